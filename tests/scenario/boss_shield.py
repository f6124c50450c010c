#!/usr/bin/env python3
"""The shield boss on a small duel range (fixtures/BossDuel.json): the game started as a player
starts it, with the range as its only level. The hero jumps at once onto a closed loop in front of
the boss; a finger held at the boss burns him. Each case edits the copy of the assets (the boss's
clock and hit points, the level) and reads the trace: the clock's start and end, the slow-motion
lock, the throws, the boss bar and banner, the death and the level's end. Broken boss data is
refused by --validate and by the game with exit 2, naming the file and the place.

usage: boss_shield.py SKYRAIL CASE
"""
import os
import shutil
import sys

from scenario import check, main, read_data, read_trace, run, write_data

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")
FIXTURE = os.path.join(HERE, "fixtures", "BossDuel.json")
LEVEL = os.path.join("templates", "levels", "BossDuel.json")
START = [{"frame": 30, "pointer": "down", "x": "0.5w", "y": "0.6h"},
         {"frame": 31, "pointer": "up", "x": "0.5w", "y": "0.6h"}]
# The boss stands low at the right of the loop: a finger there fires at his chest.
AT_BOSS = {"x": 530, "y": 520}
# Up and back, into the empty sky behind the hero (clear of the debug build's state panel): the beam burns nothing.
AT_SKY = {"x": 40, "y": 250}
FRAME = 1 / 60
SLOW = 0.4


def assets_copy(tmp, boss=None, level_edit=None, name="assets", player=None):
    copy = os.path.join(tmp, name)
    shutil.copytree(ASSETS, copy)
    level = read_data(FIXTURE)
    if level_edit:
        level_edit(level["children"])
    write_data(os.path.join(copy, LEVEL), level)
    write_data(os.path.join(copy, "config", "LevelContainer.json"),
               {"type": "LevelContainer", "levels": [{"template": "templates/levels/BossDuel"}]})
    if boss or player:
        path = os.path.join(copy, "config", "GameConfig.json")
        config = read_data(path)
        config["bossSettings"].update(boss or {})
        config["playerSettings"].update(player or {})
        write_data(path, config)
    return copy


def play(binary, tmp, assets, script=(), frames=1500):
    path = os.path.join(tmp, "script.json")
    write_data(path, START + list(script))
    trace = os.path.join(tmp, "t.jsonl")
    # The second time round the one-level list: the first level's tap tutorial is not this range's.
    r = run(binary, ["--headless", "--frames", str(frames), "--data-dir", os.path.join(tmp, "data"), "--script", path,
                     "--trace", trace, "--assets", assets, "--set-pref", "CurrentLevel:int=1"], tmp, timeout=300)
    check(r.returncode == 0, "the duel range runs", r)
    lines = read_trace(trace)
    loads = [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene"]
    check(loads, "the play scene loads")
    # One attempt.
    return [l for l in lines if l["frame"] >= loads[0] and (len(loads) < 2 or l["frame"] < loads[1])]


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def first(lines, name):
    found = events(lines, name)
    check(found, f"{name} in the trace")
    return found[0]


def boss_locks(lines):
    return [(l["frame"], l["name"].split(".")[1], l["args"][1]) for l in lines
            if l["name"] in ("Player.BeginTimeScale", "Player.EndTimeScale") and l["args"][0] == "Boss"]


def level_ends(lines):
    return [l["args"] for l in events(lines, "StageManager.OnLevelEndEvent")]


def step_after(lines, frame):
    """The game time the frame after `frame` advanced."""
    times = {}
    for l in lines:
        times.setdefault(l["frame"], l["time"])
    return times[frame + 1] - times[frame]


def hold_from_flight(lines, aim):
    """A press at the first frame the hero follows the boss path (firing needs the flight)."""
    fly = next(l["frame"] for l in lines if l["name"] == "PlayerController.State" and l["args"] == ["Fly"])
    return [{"frame": fly + 1, "pointer": "down", **aim}]


def probe_flight(binary, tmp, assets):
    probe = os.path.join(tmp, "probe")
    os.makedirs(probe, exist_ok=True)
    return play(binary, probe, assets, frames=600)


# (delay before slow motion, time to kill the hero): the clock runs out with the boss alive.
CLOCKS = [(1, 10), (0, 3), (2.5, 4)]


def case_clock_runs_out(binary, tmp):
    for delay, kill in CLOCKS:
        run_dir = os.path.join(tmp, f"clock-{delay}-{kill}")
        os.makedirs(run_dir)
        assets = assets_copy(run_dir, {"delayBeforeReactingToPlayer": delay, "timeToKillPlayer": kill})
        lines = play(binary, run_dir, assets, frames=int(kill / SLOW * 60) + 400)
        what = f"clock {delay}/{kill}"
        start = first(lines, "Boss.OnEnterBossSpline")
        check(start["args"][1:] == [delay, kill], f"{what}: the clock starts with the settings: {start}")
        react = first(lines, "Boss.ReactToPlayer")
        # Delayed calls run at the first frame at or past their time.
        check(-1e-4 <= react["time"] - start["time"] - delay <= FRAME + 1e-4,
              f"{what}: slow motion {delay} s of game time after the boss path: {react['time'] - start['time']}")
        killed = events(lines, "Boss.KillPlayer")
        check(len(killed) == 1, f"{what}: the boss kills the hero once: {killed}")
        k = killed[0]
        check(-1e-4 <= k["time"] - start["time"] - kill <= FRAME + 1e-4,
              f"{what}: {kill} s of game time after the boss path: {k['time'] - start['time']}")
        check(level_ends(lines) == [[False]], f"{what}: the level fails exactly once: {level_ends(lines)}")
        check(first(lines, "StageManager.OnLevelEndEvent")["frame"] == k["frame"], f"{what}: at once")
        check(boss_locks(lines) == [(react["frame"], "BeginTimeScale", 1), (k["frame"], "EndTimeScale", 0)],
              f"{what}: the boss takes his lock and releases it at the kill: {boss_locks(lines)}")
        check(abs(step_after(lines, k["frame"] + 1) - FRAME) < 1e-6, f"{what}: normal speed after the kill")
        throws = [l for l in events(lines, "BossShield.ThrowShield") if l["frame"] > k["frame"]]
        check(throws and abs(throws[0]["time"] - k["time"] - 0.16) <= FRAME + 1e-4,
              f"{what}: the shield thrown 0.16 s after: {[t['time'] - k['time'] for t in throws]}")
        check(not events(lines, "Boss.DestroyThis"), f"{what}: the boss lives")
        shutil.rmtree(assets)


def case_clock_shorter_than_the_delay(binary, tmp):
    # The kill comes first: no slow motion starts over the lost level afterwards.
    assets = assets_copy(tmp, {"delayBeforeReactingToPlayer": 3, "timeToKillPlayer": 2})
    lines = play(binary, tmp, assets, frames=700)
    check(level_ends(lines) == [[False]], f"the level fails once: {level_ends(lines)}")
    check(not events(lines, "Boss.ReactToPlayer") and not [l for l in boss_locks(lines) if l[1] == "BeginTimeScale"],
          f"no lock taken after the end: {boss_locks(lines)}")
    end = first(lines, "StageManager.OnLevelEndEvent")["frame"]
    check(max(l["frame"] for l in lines) > end + 3 * 60 and abs(step_after(lines, end + 3 * 60) - FRAME) < 1e-6,
          "normal speed on past the delay")


def case_attack_cycle(binary, tmp):
    # Blocking 0.6, Windup 0.2 (the shield comes back), Aiming 0.5, Throw 0.16, throw, 0.2 more: 1.66 s a throw.
    lines = play(binary, tmp, assets_copy(tmp), frames=900)
    states = [l for l in lines if l["name"] == "EnemyAnimationController.State" and l["args"][0] == "Boss"]
    start = first(lines, "Boss.OnEnterBossSpline")
    played = [(round(l["time"] - start["time"], 2), l["args"][1]) for l in states if l["time"] >= start["time"]]
    expect = [(0.0, "Aiming"), (0.0, "Blocking"), (0.6, "Windup"), (0.8, "Aiming"), (1.3, "Throw"), (1.66, "Blocking"),
              (2.26, "Windup"), (2.46, "Aiming"), (2.96, "Throw"), (3.32, "Blocking")]
    # Each wait ends on the first frame past it: at most a frame late, and the lateness adds up.
    got = played[:len(expect)]
    check([s for _, s in got] == [s for _, s in expect], f"the states in order: {got}")
    check(all(0 <= t - e <= 4 * FRAME + 1e-3 for (t, _), (e, _) in zip(got, expect)), f"at their times: {got}")
    throws = [round(l["time"] - start["time"], 2) for l in events(lines, "BossShield.ThrowShield")]
    returns = [round(l["time"] - start["time"], 2) for l in events(lines, "BossShield.ReturnShield")]
    check(len(throws) >= 3 and all(abs(b - a - 1.66) <= 2 * FRAME + 1e-3 for a, b in zip(throws, throws[1:])),
          f"a throw every 1.66 s: {throws}")
    check(returns and all(abs(r - t - 0.8) <= 2 * FRAME + 1e-3 for t, r in zip(throws, returns)),
          f"back at each windup, 0.8 s after its throw: {throws} {returns}")
    # In flight the shield flies straight at where the hero's hips were, 16 units a second of game time.
    t = events(lines, "BossShield.ThrowShield")[0]
    r = events(lines, "BossShield.ReturnShield")[0]
    travelled = sum((a - b) ** 2 for a, b in zip(r["args"], t["args"][:3])) ** 0.5
    check(abs(travelled - 16 * (r["time"] - t["time"])) < 16 * FRAME + 0.05, f"16 units a second: {travelled}")
    check(t["args"][5] < -0.9, f"towards the hero, down the route: {t['args'][3:]}")


def case_dies_before_reacting(binary, tmp):
    # A boss of a few hit points and a long delay: burnt before the slow motion starts.
    assets = assets_copy(tmp, {"HP": 0.2, "delayBeforeReactingToPlayer": 6, "timeToKillPlayer": 9})
    lines = play(binary, tmp, assets, hold_from_flight(probe_flight(binary, tmp, assets), AT_BOSS), frames=1500)
    death = events(lines, "Boss.DestroyThis")
    check(len(death) == 1, f"the boss dies once: {death}")
    start = first(lines, "Boss.OnEnterBossSpline")
    check(death[0]["time"] - start["time"] < 6, "before his delay")
    check(not events(lines, "Boss.ReactToPlayer") and not events(lines, "Boss.KillPlayer"), "both pending calls dropped")
    check(boss_locks(lines) == [], f"no lock taken, none left: {boss_locks(lines)}")
    check([l["frame"] for l in events(lines, "StageEventsManager.OnBossDeadEvent")] == [death[0]["frame"]],
          "the boss-dead event once, with his death")
    check(level_ends(lines) == [[True]], f"the hero goes on to win: {level_ends(lines)}")


def case_death_ends_slow_motion(binary, tmp):
    # The shipped settings: a finger on the boss from the start of the flight burns him well inside the clock.
    assets = assets_copy(tmp)
    lines = play(binary, tmp, assets, hold_from_flight(probe_flight(binary, tmp, assets), AT_BOSS), frames=1500)
    death = events(lines, "Boss.DestroyThis")
    check(len(death) == 1, f"the boss dies once: {death}")
    d = death[0]["frame"]
    start = first(lines, "Boss.OnEnterBossSpline")
    check(d < first(lines, "Boss.ReactToPlayer")["frame"] + 60 * 9 * 2.5, "with time to spare")
    check(boss_locks(lines)[-1] == (d, "EndTimeScale", 0), f"his lock released as he dies: {boss_locks(lines)}")
    check(abs(step_after(lines, d + 1) - FRAME) < 1e-6, "normal speed again")
    check([l["frame"] for l in events(lines, "StageEventsManager.OnBossDeadEvent")] == [d], "the boss-dead event once")
    check([l["frame"] for l in events(lines, "UBoss.DeactivateBossUI")] == [d], "the bar and banner go with him")
    fall = [l["frame"] for l in lines if l["name"] == "PlayerController.State" and l["args"] == ["Fall"]]
    check(fall and fall[0] == d, f"the hero leaves the boss path: {fall}")
    # Past the time the clock would have run out, no failure: the win is the level's only end.
    check(max(l["time"] for l in lines) > start["time"] + 10, "the run goes past the clock's time")
    check(level_ends(lines) == [[True]] and not events(lines, "Boss.KillPlayer"), f"won once: {level_ends(lines)}")


def case_unhurt_before_the_fight(binary, tmp):
    # A first flight in sight of the boss, the finger on him: the beam passes him by until the
    # boss path starts his fight (burnt on the run-up, he would leave the boss path without an end).
    def early_flight(children):
        children[2:2] = [
            {"name": "EarlyJump", "layer": "Trigger", "transform": {"position": [0, 2.5, 5], "scale": [4, 5, 2]},
             "components": [{"type": "BoxCollider", "isTrigger": True},
                            {"type": "JumpZone", "jumpSettings": {"speedOnPath": 10, "jumpWithoutTap": True,
                                                                  "path": {"ref": "EarlyPath"}}}]},
            {"name": "EarlyPath", "components": [{"type": "SmoothPath",
                                                  "waypoints": [[0, 3, 7], [0, 7.6, 11], [0, 7.6, 16], [0, 3, 19]]}]}]
    assets = assets_copy(tmp, level_edit=early_flight)
    probe = probe_flight(binary, tmp, assets)
    fly = [l["frame"] for l in probe if l["name"] == "PlayerController.State" and l["args"] == ["Fly"]]
    land = [l["frame"] for l in probe if l["name"] == "PlayerController.State" and l["args"] == ["Fall"]]
    check(fly and land and fly[0] < land[0], f"a first flight: {fly} {land}")
    lines = play(binary, tmp, assets, [{"frame": fly[0] + 8, "pointer": "down", "x": 530, "y": 560},
                                       {"frame": land[0], "pointer": "up", "x": 530, "y": 560}], frames=500)
    check([l for l in events(lines, "Player.OnShootingStartedEvent") if l["args"] == [True]], "the hero fires")
    check(not [l for l in lines if l["kind"] == "damage" and l["name"] == "Boss"], "the boss takes no damage")
    check(first(lines, "UBoss.ActivateBossUI")["args"] == ["Boss", 10], "and starts his fight whole")


def case_boss_bar(binary, tmp):
    # The bar reads hit points over those at the start of the fight: 0.5 at half.
    for hp in (10, 4):
        run_dir = os.path.join(tmp, f"hp-{hp}")
        os.makedirs(run_dir)
        assets = assets_copy(run_dir, {"HP": hp})
        lines = play(binary, run_dir, assets, hold_from_flight(probe_flight(binary, run_dir, assets), AT_BOSS), frames=1500)
        shown = first(lines, "UBoss.ActivateBossUI")
        check(shown["args"] == ["Boss", hp] and shown["frame"] == first(lines, "Boss.OnEnterBossSpline")["frame"],
              f"HP {hp}: bar and banner with the boss path: {shown}")
        check(first(lines, "UBoss.PlayAnnouncer")["args"] == [2.9000001] or
              abs(first(lines, "UBoss.PlayAnnouncer")["args"][0] - 2.9) < 1e-5, "a banner of 2.9 s")
        hits = [l for l in lines if l["kind"] == "damage" and l["name"] == "Boss"]
        bars = {l["frame"]: l["args"][0] for l in lines if l["name"] == "UBoss.Bar"}
        check(hits and bars, f"HP {hp}: the beam burns him and the bar moves")
        for h in hits:
            if h["frame"] in bars and h["args"][1] > 0:
                check(abs(bars[h["frame"]] - h["args"][1] / hp) < 1e-4, f"HP {hp}: bar {bars[h['frame']]} at {h['args'][1]}")
        half = [h for h in hits if abs(h["args"][1] - hp / 2) < 0.07]
        check(half and abs(bars[half[0]["frame"]] - 0.5) < 0.01, f"HP {hp}: 0.5 at half: {half[:1]}")
        shutil.rmtree(assets)


def case_no_boss_keeps_ui_hidden(binary, tmp):
    # A boss switched off in the level: the boss path finds nobody, the interface stays hidden.
    def inactive(children):
        next(c for c in children if c["name"] == "Boss")["active"] = False
    lines = play(binary, tmp, assets_copy(tmp, level_edit=inactive), frames=400)
    check(first(lines, "StageEventsManager.OnEnterBossSplineEvent"), "the hero enters the boss path")
    check(events(lines, "UBoss.NoBoss") and not events(lines, "UBoss.ActivateBossUI") and not events(lines, "UBoss.PlayAnnouncer"),
          "no bar and no banner")


def case_energy_runs_out(binary, tmp):
    # Firing at the sky on the boss path with a fast drain (2 s of game time): the energy runs dry
    # and the level fails a second later, once; the boss's clock, running out afterwards, ends nothing again.
    assets = assets_copy(tmp, player={"energyDecreasingSpeed": 0.5})
    lines = play(binary, tmp, assets, hold_from_flight(probe_flight(binary, tmp, assets), AT_SKY), frames=1800)
    check(not [l for l in lines if l["kind"] == "damage" and l["name"] == "Boss"], "the beam misses the boss")
    stop = [l for l in events(lines, "Player.OnShootingStartedEvent") if l["args"] == [False]]
    check(stop, "the firing stops")
    end = first(lines, "StageManager.OnLevelEndEvent")
    check(end["args"] == [False] and abs(end["time"] - stop[0]["time"] - 1) <= FRAME + 1e-4,
          f"failed 1 s of game time after the energy ran out: {end['time'] - stop[0]['time']}")
    check(end["frame"] < first(lines, "Boss.KillPlayer")["frame"], "before the boss's clock")
    check(level_ends(lines) == [[False]], f"one end: {level_ends(lines)}")


def case_bot_wins_the_duel(binary, tmp):
    # --autoplay leaves the boss alone until his fight, then burns him and nothing else.
    assets = assets_copy(tmp)
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--autoplay", "--frames", "1200", "--data-dir", os.path.join(tmp, "data"),
                     "--trace", trace, "--assets", assets, "--set-pref", "CurrentLevel:int=1"], tmp, timeout=300)
    check(r.returncode == 0, "the bot's run ends normally", r)
    lines = read_trace(trace)
    check(level_ends(lines)[:1] == [[True]], f"the bot wins: {level_ends(lines)}")
    death = first(lines, "Boss.DestroyThis")
    check(not events(lines, "Boss.KillPlayer") or first(lines, "Boss.KillPlayer")["frame"] > death["frame"],
          "before the clock runs out")


def remove_component_field(t, kind, field):
    next(c for c in t["components"] if c["type"] == kind).pop(field)


def edit_file(rel, change):
    def apply(root):
        path = os.path.join(root, rel)
        data = read_data(path)
        change(data)
        write_data(path, data)
    return apply


def drop_state(name):
    def change(controller):
        layer = controller["layers"][0]
        layer["states"] = [s for s in layer["states"] if s["name"] != name]
    return change


def no_boss(root):
    level = read_data(os.path.join(root, LEVEL))
    level["children"] = [c for c in level["children"] if c["name"] != "Boss"]
    write_data(os.path.join(root, LEVEL), level)


BOSS = "templates/combat/ShieldBoss.json"
# (name, the damage, what --validate and the game both name)
BROKEN = [
    ("no shield", edit_file(BOSS, lambda t: remove_component_field(t, "BossAnimationController", "bossShield")),
     "templates/combat/ShieldBoss.json: /components/1/bossShield: a boss animation controller needs the boss's shield"),
    ("no mount", edit_file(BOSS, lambda t: t["children"][2]["components"][0].pop("shieldPlace")),
     "templates/combat/ShieldBoss.json: /children/2/components/0/shieldPlace: a boss shield needs its mount"),
    ("no Throw state", edit_file("anim/ShieldBoss.json", drop_state("Throw")),
     "the boss's animator controller 'anim/ShieldBoss' has no state 'Throw'"),
    ("no hit points", edit_file("config/GameConfig.json", lambda c: c["bossSettings"].update(HP=0)),
     "config/GameConfig.json: /bossSettings/HP: must be more than 0 and at most 1000000, not 0"),
    ("too many hit points", edit_file("config/GameConfig.json", lambda c: c["bossSettings"].update(HP=1000001)),
     "config/GameConfig.json: /bossSettings/HP: must be more than 0 and at most 1000000"),
    ("a clock past ten minutes", edit_file("config/GameConfig.json", lambda c: c["bossSettings"].update(timeToKillPlayer=600.5)),
     "config/GameConfig.json: /bossSettings/timeToKillPlayer: must be more than 0 and at most 600 seconds"),
    ("a negative delay", edit_file("config/GameConfig.json", lambda c: c["bossSettings"].update(delayBeforeReactingToPlayer=-0.5)),
     "config/GameConfig.json: /bossSettings/delayBeforeReactingToPlayer: must be from 0 to 600 seconds"),
    ("an infinite delay", edit_file("config/GameConfig.json",
                                    lambda c: c["bossSettings"].update(delayBeforeReactingToPlayer="Infinity")),
     "config/GameConfig.json: /bossSettings/delayBeforeReactingToPlayer: must be a finite number, not Infinity"),
    ("a boss path without a boss", no_boss,
     "templates/levels/BossDuel.json: /children/2/components/1/jumpSettings/isBossSpline: a boss path needs a boss"),
]


def case_broken_boss_data(binary, tmp):
    for name, damage, message in BROKEN:
        assets = assets_copy(tmp, name=name.replace(" ", "-"))
        damage(assets)
        r = run(binary, ["--validate", "--assets", assets], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: --validate names {message!r}", r)
        r = run(binary, ["--headless", "--frames", "300", "--assets", assets, "--data-dir", os.path.join(tmp, "d-" + name),
                         "--set-pref", "CurrentLevel:int=1"], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: the game names {message!r}", r)
        check("Segmentation" not in r.stderr and "terminate" not in r.stderr, f"{name}: no crash", r)
        shutil.rmtree(assets)
    # At the limits: accepted.
    assets = assets_copy(tmp, {"HP": 1000000, "delayBeforeReactingToPlayer": 600, "timeToKillPlayer": 600}, name="limits")
    r = run(binary, ["--validate", "--assets", assets], tmp)
    check(r.returncode == 0, "HP 1000000 and clocks of 600 s are accepted", r)
    # A configuration without the block: the defaults, a boss of 10 hit points.
    assets = assets_copy(tmp, name="no-block")
    edit_file("config/GameConfig.json", lambda c: c.pop("bossSettings"))(assets)
    r = run(binary, ["--validate", "--assets", assets], tmp)
    check(r.returncode == 0, "a configuration without bossSettings is valid", r)
    lines = play(binary, tmp, assets, frames=200)
    check(first(lines, "Boss.OnEnterBossSpline")["args"] == ["Boss", 1, 10] and
          first(lines, "UBoss.ActivateBossUI")["args"] == ["Boss", 10], "with the defaults: 10 hit points, 1 s, 10 s")


if __name__ == "__main__":
    sys.exit(main(globals()))
