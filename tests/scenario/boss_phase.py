#!/usr/bin/env python3
"""The phase boss on his range (boss_phase/PhaseBossRange.json, put in place of the enemy range's
level): a short run, a jump onto a small flat looped boss path that hovers the hero before the
boss's shield, and a finish for after his death. Each case edits a copy of the range or of
config/BossSettings.json and reads the trace: the phases and their lengths, the clock, the bounced
beam (hit or miss, its length, how long it stays), the shield's loss, the adds; broken boss data
is a load error.

usage: boss_phase.py SKYRAIL CASE
"""
import os
import shutil

from enemies import events, frames_of, play  # the same range scene, one attempt
from scenario import check, main, read_data, run, write_data

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")
RANGE = os.path.join(HERE, "boss_phase", "PhaseBossRange.json")
LEVEL = os.path.join("templates", "levels", "EnemyTest.json")
SETTINGS = os.path.join("config", "BossSettings.json")
# A finger at the right edge of the middle row, moved a pixel every frame so that the aim follows
# the hero's laser on the screen: the beam meets the shield about its middle.
AIM_AHEAD = {"x": 530, "y": 500}
FRAME = 1 / 60
AIM, REFLECT, IDLE = 1, 2, 3


def assets_copy(tmp, boss=None, settings=None, children=None, name="assets"):
    """A copy of the game's data with the range as the enemy range's level. `boss` is merged into
    the boss's overrides, `settings` into BossSettings, `children` edits the level's list."""
    out = os.path.join(tmp, name)
    shutil.copytree(ASSETS, out)
    level = read_data(RANGE)
    if boss:
        node = find(level["children"], "Boss")
        node.setdefault("overrides", {}).update(boss)
    if children:
        children(level["children"])
    write_data(os.path.join(out, LEVEL), level)
    if settings:
        path = os.path.join(out, SETTINGS)
        data = read_data(path)
        data.update(settings)
        write_data(path, data)
    return out


def find(children, name):
    return next(c for c in children if c.get("name") == name)


def shield(**fields):
    """Boss overrides giving the shield these fields (and "tilt": degrees about x, so the bounce
    rises past the hero)."""
    tilt = fields.pop("tilt", None)
    node = {"components": [dict({"type": "PhaseBossShield"}, **fields)]}
    if tilt is not None:
        node["transform"] = {"position": [0, 1.75, 0.85], "rotation": [tilt, 0, 0]}
    return {"Shield": node}


def phases(lines):
    return [(l["frame"], l["time"], l["args"][0]) for l in events(lines, "PhaseBoss.onPhase")]


def hold(down, up, aim=AIM_AHEAD):
    moves = [{"frame": f, "pointer": "move", "x": aim["x"] + f % 2, "y": aim["y"]} for f in range(down + 1, up)]
    return [{"frame": down, "pointer": "down", **aim}, *moves, {"frame": up, "pointer": "up", **aim}]


def reflect_windows(binary, tmp, assets):
    """The Reflect phases of a run without input, as (first frame, last frame): the phases run in
    game time and the hero's flight is the same, so a finger can be timed into one."""
    probe = os.path.join(tmp, "probe")
    os.makedirs(probe, exist_ok=True)
    lines = play(binary, probe, assets, frames=1200)
    seen = phases(lines)
    flying = [l["frame"] for l in lines if l["name"] == "PlayerController.State" and l["args"] == ["Fly"]]
    check(flying, "the hero reaches the boss path")
    # Closed phases still going on well after the hero has reached the path, from then on.
    windows = [(max(f, flying[0] + 5), seen[i + 1][0] - 1) for i, (f, _, p) in enumerate(seen[:-1])
               if p == REFLECT and seen[i + 1][0] > flying[0] + 50]
    check(windows, f"the boss closes while the hero flies the boss path: {seen}")
    return windows


def case_phases(binary, tmp):
    # Aim and Reflect alternate, each as long as its setting says, in game time from the boss path.
    table = [(1.5, 1.5), (1.5, 3), (0.5, 2)]
    for first, second in table:
        case = os.path.join(tmp, f"{first}-{second}")
        os.makedirs(case)
        lines = play(binary, case, assets_copy(case, settings={"FirstPhaseTime": first, "SecondPhaseTime": second}),
                     frames=1100)
        seen = phases(lines)
        entered = frames_of(lines, "StageEventsManager.OnEnterBossSplineEvent")
        check(len(entered) == 1 and seen and seen[0][0] == entered[0] and seen[0][2] == AIM,
              f"{first}/{second}: he opens (Aim) as the hero enters the boss path: {seen}")
        kinds = [p for _, _, p in seen]
        check(kinds == [AIM, REFLECT] * (len(kinds) // 2) + [AIM] * (len(kinds) % 2) and len(kinds) >= 4,
              f"{first}/{second}: Aim and Reflect alternate: {kinds}")
        for (f0, t0, p), (_, t1, _) in zip(seen, seen[1:]):
            want = first if p == AIM else second
            # The change comes on the first frame the phase's time exceeds its length; the boss path's
            # Aim may count its own frame.
            check(abs(t1 - t0 - want) <= FRAME + 1e-4, f"{first}/{second}: phase {p} from frame {f0} lasted {t1 - t0}")


def case_clock(binary, tmp):
    # The clock fails the level once, timeToKillPlayer seconds of game time after the boss path.
    for seconds in (14, 3):
        case = os.path.join(tmp, str(seconds))
        os.makedirs(case)
        lines = play(binary, case, assets_copy(case, settings={"timeToKillPlayer": seconds}), frames=1200)
        start = events(lines, "PhaseBoss.ClockStart")
        end = events(lines, "PhaseBoss.ClockEnd")
        check(len(start) == 1 and start[0]["args"] == ["Boss", seconds], f"{seconds}: one clock: {start}")
        check(len(end) == 1, f"{seconds}: it runs out once: {end}")
        check(abs(end[0]["time"] - start[0]["time"] - seconds) <= FRAME + 1e-4,
              f"{seconds}: after {seconds} s of game time: {start[0]['time']} to {end[0]['time']}")
        kill = frames_of(lines, "Enemy.OnKillPlayerEvent")
        fails = [l for l in events(lines, "StageManager.OnLevelEndEvent")]
        check(kill == [end[0]["frame"]], f"{seconds}: the boss kills the hero as it runs out: {kill}")
        check([(l["frame"], l["args"]) for l in fails] == [(end[0]["frame"], [False])],
              f"{seconds}: the level fails exactly once, then: {fails}")


def case_bounce(binary, tmp):
    # The hero's laser held on the closed boss: the bounce back along the shield's normal finds him
    # within maxLength (hurt, stunned, the boss opens, the beam lingers onHitFadeTime real seconds)
    # or not (drawn maxLength long with its faded tip, gone within two physics steps of letting go).
    # The fourth row holds the hero in an add's slow motion: the linger is still real time.
    island = {"name": "Perch", "tag": "Ground", "layer": "Ground", "transform": {"position": [0, 4.2, 52], "scale": [1.5, 0.4, 1.5]},
              "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["materials/Block"]}, {"type": "BoxCollider"}]}

    def watcher(children):
        children.append(island)
        find(children, "Add1")["transform"]["position"] = [0, 4.4, 52]

    table = [
        # name, shield fields, level edit, expected outcome, drawn length (None: the hit distance), linger frames
        ("hit", {}, None, "hit", None, 4),
        ("hit-harder", {"damage": 34}, None, "hit", None, 4),
        ("hit-long-linger", {"onHitFadeTime": 0.5}, None, "hit", None, 30),
        ("hit-slow-motion", {"onHitFadeTime": 0.5}, watcher, "hit", None, 30),
        ("miss-short-reach", {"maxLength": 2}, None, "miss", 2, None),
        ("miss-tilted", {"tilt": -25}, None, "miss", 10, None),
    ]
    for name, fields, edit, outcome, length, linger in table:
        case = os.path.join(tmp, name)
        os.makedirs(case)
        assets = assets_copy(case, boss=shield(**fields), children=edit)
        start, stop = reflect_windows(binary, case, assets)[0]
        down, up = start + 10, start + 40
        lines = play(binary, case, assets, hold(down, up), frames=start + 120)
        bounces = events(lines, "PhaseBossShield.Reflect")
        check(bounces and bounces[0]["args"][1] == outcome, f"{name}: the bounce is a {outcome}: {bounces}")
        first = bounces[0]
        off = events(lines, "PhaseBossShield.LaserOff")
        damage = events(lines, "Health.onDamage")
        if outcome == "hit":
            check(0 < first["args"][2] < 10, f"{name}: drawn to the hero, within reach: {first}")
            hurt = fields.get("damage", shield_fields(read_data(os.path.join(assets, "templates/combat/PhaseBoss.json")))["damage"])
            check([(l["frame"], l["args"]) for l in damage] == [(first["frame"], [100, 100 - hurt, -hurt, "Shield"])],
                  f"{name}: he loses the shield's {hurt} once, from the shield: {damage}")
            stun = [l["frame"] for l in lines if l["name"] == "PlayerController.State" and l["args"] == ["Stun"]]
            check(stun and stun[0] == first["frame"], f"{name}: and is stunned at once: {stun}")
            opened = [f for f, _, p in phases(lines) if f >= first["frame"]]
            after = [p for f, _, p in phases(lines) if f >= first["frame"]]
            check(opened and opened[0] == first["frame"] and after[0] == AIM,
                  f"{name}: the boss opens as the bounce hits: {phases(lines)}")
            check(len(bounces) == 1, f"{name}: one bounce: the hero stopped firing: {bounces}")
            check(off and off[0]["args"][1] == "faded" and abs(off[0]["frame"] - first["frame"] - linger) <= 1,
                  f"{name}: the beam lingers {linger} frames of real time: {first['frame']} to {off}")
            if edit:
                slow = events(lines, "Player.BeginTimeScale")
                check(slow and slow[0]["frame"] < first["frame"], f"{name}: the game is slowed by the add: {slow}")
        else:
            check(abs(first["args"][2] - length) < 1e-4, f"{name}: drawn {length} long: {first}")
            check(not damage, f"{name}: the hero is unhurt: {damage}")
            released = [l["frame"] for l in events(lines, "Player.OnShootingStartedEvent") if l["args"] == [False]]
            check(released, f"{name}: the hero lets go")
            check(off and off[0]["args"][1] == "released" and 0 <= off[0]["frame"] - released[0] <= 3,
                  f"{name}: the beam goes within two physics steps of letting go (frame {released[0]}): {off}")
            check(all(l["frame"] < off[0]["frame"] for l in bounces), f"{name}: and is not drawn again")


def case_shield_destroyed(binary, tmp):
    # The tilted shield bounces the beam past the hero; held on it, the beam burns its 1 hit point
    # away in the Reflect phase: the boss opens (Idle) for good, and the held beam burns his 3 to
    # death; his death ends the clock, and no failure follows where it would have run out (4.5 s
    # after the boss path, while the hero is on his way to the finish).
    assets = assets_copy(tmp, boss=shield(tilt=-25, maxHealth=1), settings={"MaxHealth": 3, "timeToKillPlayer": 4.5})
    start, stop = reflect_windows(binary, tmp, assets)[0]
    lines = play(binary, tmp, assets, hold(start + 10, start + 600), frames=1400)
    destroyed = frames_of(lines, "PhaseBossShield.onShieldDestroy")
    check(len(destroyed) == 1 and start + 10 < destroyed[0] < stop, f"the shield goes once, while closed: {destroyed}")
    after = [(f, p) for f, _, p in phases(lines) if f >= destroyed[0]]
    check(after == [(destroyed[0], IDLE)], f"Idle with the shield's loss, and no phase after it: {after}")
    off = events(lines, "PhaseBossShield.LaserOff")
    check([(l["frame"], l["args"][1]) for l in off] == [(destroyed[0], "destroyed")], f"the bounced beam goes with it: {off}")
    gone = next(i for i, l in enumerate(lines) if l["name"] == "PhaseBossShield.onShieldDestroy")
    late = [l for l in lines[gone:] if l["name"] == "PhaseBossShield.Reflect"]
    check(not late, f"and the step that burnt the shield bounces nothing more: {late}")
    burnt = [l for l in lines if l["kind"] == "damage" and l["name"] == "Boss"]
    check(burnt and burnt[0]["frame"] > destroyed[0], "the held beam now burns the boss")
    dead = frames_of(lines, "StageEventsManager.OnBossDeadEvent")
    check(len(dead) == 1, f"he dies once: {dead}")
    clock = events(lines, "PhaseBoss.ClockEnd")
    check([l["frame"] for l in clock] == dead, f"his death ends the clock: {clock}")
    start_time = events(lines, "PhaseBoss.ClockStart")[0]["time"]
    check(lines[-1]["time"] > start_time + 4.5, "the attempt goes on past the clock's end")
    ends = [(l["frame"], l["args"]) for l in events(lines, "StageManager.OnLevelEndEvent")]
    check(not frames_of(lines, "Enemy.OnKillPlayerEvent") and all(a == [True] for _, a in ends),
          f"no kill and no failure after his death: {ends}")
    check(ends, "the hero falls, runs on and wins at the finish")


def case_adds(binary, tmp):
    # Two adds asleep until the fight: one on the run-up, which would otherwise notice the hero as he
    # runs by, and one above the boss path, which notices him once awake.
    def place(children):
        find(children, "Add1")["transform"]["position"] = [0, 0, 25]
        find(children, "Add2")["transform"]["position"] = [0, 4.4, 52]
        children.append({"name": "Perch", "tag": "Ground", "layer": "Ground",
                         "transform": {"position": [0, 4.2, 52], "scale": [1.5, 0.4, 1.5]},
                         "components": [{"type": "BoxCollider"}]})

    lines = play(binary, tmp, assets_copy(tmp, children=place), frames=400)
    entered = frames_of(lines, "StageEventsManager.OnEnterBossSplineEvent")
    woken = events(lines, "BossAddsSequence.PlayerHandler")
    check(len(entered) == 1 and [(l["frame"], l["args"]) for l in woken] == [(entered[0], ["Adds", 2])],
          f"both adds wake as the fight starts: {woken}")
    focus = events(lines, "EnemyReactZone.GetFocus")
    check(focus and all(l["frame"] > entered[0] for l in focus), f"no add noticed the hero before: {focus}")
    check([l["args"][0] for l in focus] == ["Add2"], f"the add above the path notices him once awake: {focus}")
    check(not frames_of(lines, "EnemyReactZone.LoseFocus"), "nobody kills him on the way")


BAD = [
    # file, edit, expected JSON path, words of the reason
    (SETTINGS, lambda d: d.pop("MaxHealth"), "/MaxHealth", "must be given"),
    (SETTINGS, lambda d: d.update({"FirstPhaseTime": "NaN"}), "/FirstPhaseTime", "finite"),
    (SETTINGS, lambda d: d.update({"CrossFade": "Infinity"}), "/CrossFade", "finite"),
    (SETTINGS, lambda d: d.update({"SecondPhaseTime": 0}), "/SecondPhaseTime", "above 0"),
    (SETTINGS, lambda d: d.update({"timeToKillPlayer": 600.5}), "/timeToKillPlayer", "to 600"),
    (SETTINGS, lambda d: d.pop("VerticlaParameter"), "/VerticlaParameter", "must be given"),
    (SETTINGS, lambda d: d.update({"ReflectState": "Block"}), "/components/1/animator", "no animator state 'Block'"),
    (SETTINGS, lambda d: d.update({"HorizontalParameter": "Yaw"}), "/components/1/animator", "no animator parameter 'Yaw'"),
    ("templates/combat/PhaseBoss.json", lambda d: d["components"][1].pop("shieldCollider"), "/components/1/shieldCollider", "shield"),
    ("templates/combat/PhaseBoss.json", lambda d: d["components"][1].update({"shieldCollider": {"ref": "HitBox"}}),
     "/components/1/shieldCollider", "no PhaseBossShield"),
    ("templates/combat/PhaseBoss.json", lambda d: d["components"][1].pop("bossCollider"), "/components/1/bossCollider", "body"),
    ("templates/combat/PhaseBoss.json", lambda d: d["components"][1].pop("settings"), "/components/1/settings", "BossSettings"),
    # Without his own animator the rig's soldier controller is left, which lacks his states.
    ("templates/combat/PhaseBoss.json", lambda d: d["components"].pop(0), "/components/0/animator",
     "no animator state 'Aim' in 'anim/Soldier'"),
    ("templates/combat/PhaseBoss.json", lambda d: shield_fields(d).update({"maxLength": 1000.5}), "maxLength", "to 1000"),
    ("templates/combat/PhaseBoss.json", lambda d: shield_fields(d).update({"onHitFadeTime": -0.01}), "onHitFadeTime", "from 0"),
    ("templates/combat/PhaseBoss.json", lambda d: shield_fields(d).update({"maxHealth": 0}), "maxHealth", "above 0"),
]


def shield_fields(template):
    return next(c for c in find(template["children"], "Shield")["components"] if c["type"] == "PhaseBossShield")


def case_bad_data(binary, tmp):
    # Each slip is an error naming the file and the JSON path, from --validate and from the loader
    # (exit 2); the numbers at their limits load.
    for i, (file, edit, path, words) in enumerate(BAD):
        case = os.path.join(tmp, str(i))
        os.makedirs(case)
        assets = os.path.join(case, "assets")
        shutil.copytree(ASSETS, assets)
        data = read_data(os.path.join(assets, file))
        edit(data)
        write_data(os.path.join(assets, file), data)
        r = run(binary, ["--validate", "--assets", assets], case)
        out = r.stdout + r.stderr
        check(r.returncode == 2, f"case {i}: --validate fails", r)
        where = "templates/combat/PhaseBoss.json" if path.startswith("/components/1/animator") else file
        check(any(where in line and path in line and words in line for line in out.splitlines()),
              f"case {i}: the error names {where}, {path} and says '{words}'", r)
    # The loader: a level with the broken boss does not start, and says why.
    assets = assets_copy(tmp, settings={"FirstPhaseTime": -1}, name="broken")
    write_data(os.path.join(tmp, "none.json"), [])
    r = run(binary, ["--headless", "--frames", "60", "--data-dir", os.path.join(tmp, "d"), "--script",
                     os.path.join(tmp, "none.json"), "--scene", "EnemyTest", "--assets", assets], tmp)
    check(r.returncode == 2 and "config/BossSettings.json" in r.stderr and "/FirstPhaseTime" in r.stderr,
          "the game does not start the broken level", r)
    # At the limits: all of this is valid.
    limits = os.path.join(tmp, "limits")
    shutil.copytree(ASSETS, limits)
    settings = read_data(os.path.join(limits, SETTINGS))
    settings.update({"timeToKillPlayer": 600, "FirstPhaseTime": 600, "CrossFade": 0, "delayBeforeReactingToPlayer": 0,
                     "ReflectedDamage": 0, "MaxHealth": 1000000})
    write_data(os.path.join(limits, SETTINGS), settings)
    template = read_data(os.path.join(limits, "templates/combat/PhaseBoss.json"))
    shield_fields(template).update({"maxLength": 1000, "onHitFadeTime": 0, "damage": 0, "maxHealth": 1000000})
    write_data(os.path.join(limits, "templates/combat/PhaseBoss.json"), template)
    r = run(binary, ["--validate", "--assets", limits], tmp)
    check(r.returncode == 0, "numbers at their limits are valid", r)


if __name__ == "__main__":
    raise SystemExit(main({k: v for k, v in globals().items() if k.startswith("case_")}))
