#!/usr/bin/env python3
"""The shipped levels as a person plays them, through the bot made human (a 0.5 s reaction and a 4
degree aim error, --autoplay-reaction and --autoplay-aim-error): per level, five seeds that each
win within two attempts, in 30 to 90 s; the level's first attempt lost by a bot that never fires
(from the first enemy level on) and by one that never taps; a finger held through every flight
still wins, with the energy bar warning before it runs dry. The fights as the screen shows them
(the trace's view lines): an enemy that notices the hero is whole in the view with him for 2 s of
the slow motion, at 540x960 and 720x1600, and the killer of a hero is in the picture afterwards.
A touch low on the play area fires; the first flight of the first level shows the drag-to-shoot
hint.

tools/fairness runs the same table and writes it into bench/RESULTS.md.

usage: human.py SKYRAIL CASE
"""
import json
import os

from scenario import check, main, read_data, read_trace, run

# The game's list, played in order: a counter of LEVELS more picks the same level in the next round.
LEVELS = len(read_data(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "config",
                                    "LevelContainer.json"))["levels"])
FIRST_ENEMY_LEVEL = 4
SEEDS = [1, 2, 3, 4, 5]
HUMAN = ["--autoplay-reaction", "0.5", "--autoplay-aim-error", "4"]
FPS = 60
# Frames enough for two attempts and their screens (a level takes at most 90 s).
TWO_ATTEMPTS = 2 * 95 * FPS + 30 * FPS
# The view of a fight is checked over this much of its slow motion.
FIGHT_FRAMES = 2 * FPS


def play(binary, tmp, counter, args, frames, name, seed=1, window=None):
    trace = os.path.join(tmp, name + ".jsonl")
    command = ["--headless", "--autoplay", "--frames", str(frames), "--data-dir", os.path.join(tmp, name),
               "--set-pref", f"CurrentLevel:int={counter}", "--seed", str(seed), "--trace", trace, *args]
    if window:
        command += ["--window", window]
    r = run(binary, command, tmp, timeout=300)
    check(r.returncode == 0, f"{name}: the run ends normally", r)
    return read_trace(trace)


def attempts(lines):
    """The attempts up to the first win: (won, seconds from the run's start to the end)."""
    out, start = [], None
    for l in lines:
        if l["name"] == "PlayerController.State" and l["args"] == ["Run"] and start is None:
            start = l["frame"]
        if l["name"] == "StageManager.OnLevelEndEvent":
            out.append((l["args"][0], (l["frame"] - start) / FPS if start is not None else None))
            start = None
            if l["args"][0]:
                break
    return out


def first_end(lines):
    ends = [l for l in lines if l["name"] == "StageManager.OnLevelEndEvent"]
    return ends[0] if ends else None


def human_attempts(binary, tmp, level, seed):
    """The attempts the human model needs to win a level played from the start of the game's list."""
    return attempts(play(binary, tmp, level - 1, HUMAN, TWO_ATTEMPTS, f"human{level}s{seed}", seed=seed))


def check_level(binary, tmp, level):
    for seed in SEEDS:
        tries = human_attempts(binary, tmp, level, seed)
        check(tries and tries[-1][0] and len(tries) <= 2, f"level {level}, seed {seed}: won within two attempts: {tries}")
        check(30 <= tries[-1][1] <= 90, f"level {level}, seed {seed}: the winning attempt takes 30 to 90 s: {tries}")
    if level >= FIRST_ENEMY_LEVEL:
        lines = play(binary, tmp, level - 1, ["--autoplay-without", "fire"], 6000, f"nofire{level}")
        end = first_end(lines)
        check(end and end["args"] == [False], f"level {level}: a bot that never fires loses: {end}")
        check(any(l["name"] == "Enemy.OnKillPlayerEvent" and l["frame"] <= end["frame"] for l in lines),
              f"level {level}: killed by an enemy")
    # In the list's second round: on the very first level the tap tutorial waits for a tap for ever.
    lines = play(binary, tmp, level - 1 + LEVELS, ["--autoplay-without", "taps"], 6000, f"notap{level}")
    end = first_end(lines)
    entered = [l["frame"] for l in lines if l["name"] == "StageEventsManager.OnEnterJumpZoneEvent"]
    check(end and end["args"] == [False] and entered and entered[0] <= end["frame"],
          f"level {level}: a bot that never taps loses at a tap zone: {end}")


def make_level_case(level):
    return lambda binary, tmp: check_level(binary, tmp, level)


for n in range(1, LEVELS + 1):
    globals()[f"case_level{n}"] = make_level_case(n)


def inside(box, view, margin=0):
    return box[0] >= view[0] + margin and box[1] >= view[1] + margin and box[2] <= view[2] - margin and box[3] <= view[3] - margin


def check_fights(lines, where):
    """Every enemy that noticed the hero is whole in the view with him from the start of its slow
    motion for FIGHT_FRAMES, or until it or the hero dies."""
    views = {}
    for l in lines:
        if l["name"] == "View.Enemy":
            views[(l["frame"], l["args"][0])] = l["args"][1:]
    focus = [(l["frame"], l["args"][0]) for l in lines if l["name"] == "EnemyReactZone.GetFocus"]
    ends = [(l["frame"], l["args"][0]) for l in lines if l["name"] == "EnemyReactZone.DeactivateThis"]
    check(focus, f"{where}: enemies notice the hero")
    for start, name in focus:
        # The fight ends when the zone lets go: the enemy burnt, or the hero killed.
        end = min([f for f, n in ends if n == name and f >= start] + [start + FIGHT_FRAMES, lines[-1]["frame"]])
        for frame in range(start, end):
            v = views.get((frame, name))
            check(v is not None, f"{where}: {name} has a view line {frame - start} frames into its fight")
            enemy, hero, view = v[0:4], v[4:8], v[8:12]
            check(inside(enemy, view) and inside(hero, view),
                  f"{where}: {name} {frame - start} frames after it noticed the hero: enemy {enemy}, hero {hero}, view {view}")


def case_fights_in_view(binary, tmp):
    # The human model at the two shapes of phone, and the bot that never fires (every fight lasts
    # until the kill). The killer stays in the picture after he fires.
    for window in ("540x960", "720x1600"):
        for level in range(FIRST_ENEMY_LEVEL, LEVELS + 1):
            lines = play(binary, tmp, level - 1, HUMAN, 7000, f"view{level}{window}", window=window)
            check_fights(lines, f"level {level} at {window}")
    for level in range(FIRST_ENEMY_LEVEL, LEVELS + 1):
        lines = play(binary, tmp, level - 1, ["--autoplay-without", "fire"], 1800, f"killed{level}")
        check_fights(lines, f"level {level}, never firing")
        killer = [l["args"] for l in lines if l["name"] == "View.Killer"]
        check(len(killer) > 30 and all(inside(k[1:5], k[5:9]) for k in killer[-30:]),
              f"level {level}: the killer is in the picture after the kill: {killer[-1:]}")


def case_held_flights(binary, tmp):
    # A new player holds the finger down through every flight (README, Controls): he still wins each
    # level, every flight ends with energy left, and the bar warns before it would run dry.
    for level in range(1, LEVELS + 1):
        lines = play(binary, tmp, level - 1, HUMAN + ["--autoplay-hold"], TWO_ATTEMPTS, f"hold{level}")
        tries = attempts(lines)
        check(tries and tries[-1][0] and len(tries) <= 2, f"level {level}: held flights win within two attempts: {tries}")
        energy, low, warned = 1.0, 1.0, False
        for l in lines:
            if l["name"] == "Bar.onValueChanged":
                energy = l["args"][0]
                low = min(low, energy)
                check(energy > 0 or warned, f"level {level}: the bar warned before it ran dry")
            elif l["name"] == "EnergyBar.Warn" and l["args"][0]:
                check(0 < l["args"][1] < 0.31, f"level {level}: the warning comes below 30%: {l}")
                warned = True
            elif l["name"] == "StageManager.OnLevelEndEvent" and l["args"][0]:
                break
        check(low > 0.05, f"level {level}: energy left at every moment of a held flight (lowest {low:.2f})")


def case_touch_low_fires(binary, tmp):
    # In a flight a finger low on the play area (where the targets below the flight are) fires and
    # aims there; a person touching a block on a pillar burns it. The shipped first level's first
    # flight, played in the second round (no tutorial pause).
    counter = LEVELS
    probe = play(binary, tmp, counter, [], 2000, "probe")
    fly = next(l["frame"] for l in probe if l["name"] == "PlayerController.State" and l["args"] == ["Fly"])
    # The bot fires at what it touches: some of its presses in flights are low, where taps did not
    # count before, and each starts the beam on what lies under the finger.
    state, low = None, []
    for l in probe:
        if l["name"] == "PlayerController.State":
            state = l["args"][0]
        if l["kind"] == "input" and l["args"][0] == "down" and state in ("Fly", "Shoot") and l["args"][2] < 0.3 * 960:
            low.append(l["frame"])
    check(low, "the bot touches targets low on the screen")
    starts = [l["frame"] for l in probe if l["name"] == "Player.OnShootingStartedEvent" and l["args"] == [True]]
    check(all(any(f <= s <= f + 1 for s in starts) for f in low), f"each low touch fires: {low} {starts}")
    hits = [l["frame"] for l in probe if l["kind"] == "damage"]
    check(all(any(f <= h <= f + 10 for h in hits) for f in low), f"and burns what it touches: {low} {hits[:20]}")
    # A scripted finger at the bottom of the screen, ahead of the hero.
    script = [{"frame": 30, "pointer": "down", "x": "0.5w", "y": "0.6h"},
              {"frame": 31, "pointer": "up", "x": "0.5w", "y": "0.6h"},
              {"frame": fly + 10, "pointer": "down", "x": "0.6w", "y": "0.12h"},
              {"frame": fly + 40, "pointer": "up", "x": "0.6w", "y": "0.12h"}]
    path = os.path.join(tmp, "low.json")
    with open(path, "w") as f:
        json.dump(script, f)
    trace = os.path.join(tmp, "low.jsonl")
    r = run(binary, ["--headless", "--frames", str(fly + 60), "--data-dir", os.path.join(tmp, "low"), "--script", path,
                     "--set-pref", f"CurrentLevel:int={counter}", "--trace", trace], tmp)
    check(r.returncode == 0, "the scripted run ends normally", r)
    lines = read_trace(trace)
    down = [l["frame"] for l in lines if l["name"] == "StageManager.OnTapDownEvent"]
    fired = [l["frame"] for l in lines if l["name"] == "Player.OnShootingStartedEvent" and l["args"] == [True]]
    check(fly + 10 in down, f"a touch at the bottom of the play area is a tap: {down}")
    check(fired and fly + 10 <= fired[0] <= fly + 11, f"and in a flight it fires: {fired}")


def case_first_flight_hint(binary, tmp):
    # On the first level the drag-to-shoot hint shows as its first flight starts (the hint of a react
    # zone never would: the level has no enemies), and goes after the finger has been down a while;
    # on a later level it does not show.
    lines = play(binary, tmp, 0, [], 1200, "first")
    jumps = [l["frame"] for l in lines if l["name"] == "StageEventsManager.OnJumpStartedEvent" and l["args"] == [True]]
    hint = [l["frame"] for l in lines if l["name"] == "UTutorial.OnFirstFlight"]
    gone = [l["frame"] for l in lines if l["name"] == "UTutorial.DisableRootObjDelayed"]
    check(jumps and hint == [jumps[0]], f"the hint with the first flight: {hint}, flights {jumps}")
    check(gone and gone[0] > hint[0], f"and it goes: {gone}")
    later = play(binary, tmp, 1, [], 1200, "second")
    check(not [l for l in later if l["name"] == "UTutorial.OnFirstFlight"], "no hint on the second level")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
