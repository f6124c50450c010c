#!/usr/bin/env python3
"""Combat on the CombatTest range: a fixed hero whose laser fires along +z while a finger is held
to his right (J starts a flight, in which his controller allows shooting; Z stuns him: developer
keys, so the cases that need them skip on a release build). Energy drains at its rate and
slow motion stretches it; the beam's damage per real second is the same in slow motion; explosives
in each other's blast each go off once; the running hero breaks what he touches; the stun stops
firing and ends on time; an explosive without its effect template is a load error. On the play
scene: an explosion's slow motion ending while the tap tutorial has paused the game keeps it paused.

usage: combat.py SKYRAIL CASE
"""
import os
import re
import shutil
import sys

import screens
from pictures import read_png
from scenario import check, main, read_data, read_trace, require_debug_build, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SCENE = "scenes/CombatTest.json"
# The camera looks level at the laser's height, so the laser is on the middle row of the screen.
AIM_RIGHT = {"x": 520, "y": 480}
AIM_UP = {"x": 60, "y": 950}
FLIGHT = [{"frame": 2, "key": "J", "state": "down"}, {"frame": 3, "key": "J", "state": "up"}]
FPS = 60


def press(frame, aim):
    return [{"frame": frame, "pointer": "down", **aim}]


def release(frame, aim):
    return [{"frame": frame, "pointer": "up", **aim}]


def key(frame, name):
    return [{"frame": frame, "key": name, "state": "down"}, {"frame": frame + 1, "key": name, "state": "up"}]




def assets_copy(tmp, scene_edit=None, config_edit=None):
    """A copy of the assets with the test scene or the configuration changed."""
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    if scene_edit:
        path = os.path.join(copy, SCENE)
        scene = read_data(path)
        scene_edit(scene["objects"])
        write_data(path, scene)
    if config_edit:
        path = os.path.join(copy, "config", "GameConfig.json")
        config = read_data(path)
        config_edit(config)
        write_data(path, config)
    return copy


def slowed(objects):
    # An explosion time buff that outlasts the run: the whole run is in slow motion.
    objects.append({"name": "EndlessBuff", "components": [{"type": "ExplosionTimeBuff", "timeScaleDuration": 1000}]})


def without(name):
    return lambda objects: objects.remove(next(o for o in objects if o["name"] == name))


def play(binary, tmp, script, frames, assets=None):
    path = os.path.join(tmp, "script.json")
    write_data(path, script)
    args = ["--headless", "--frames", str(frames), "--data-dir", "data", "--script", path, "--trace", "t.jsonl",
            "--scene", "CombatTest"]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the combat range runs", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def shooting(lines):
    return [(l["frame"], l["args"][0]) for l in events(lines, "Player.OnShootingStartedEvent")]


def damage(lines, name):
    return [l for l in lines if l["kind"] == "damage" and l["name"] == name]


def drain_rate():
    return read_data(os.path.join(ASSETS, "config", "GameConfig.json"))["playerSettings"]["energyDecreasingSpeed"]


def firing_frames(binary, tmp, assets=None):
    # Long enough for the energy to run out in slow motion.
    frames = int(FPS / drain_rate() / 0.4) + 120
    lines = play(binary, tmp, FLIGHT + press(5, AIM_UP), frames=frames, assets=assets)
    changes = shooting(lines)
    check(len(changes) == 2 and changes[0][1] is True and changes[1][1] is False,
          f"firing starts once and stops once when the energy is gone: {changes}")
    return changes[1][0] - changes[0][0]


def case_energy_drain(binary, tmp):
    # Full energy is 1 and drains at the configured rate per second of game time: 1 / rate seconds
    # of firing at normal speed.
    require_debug_build(binary, "the range's flight starts by a debug build's key")
    seconds = 1 / drain_rate()
    normal = firing_frames(binary, tmp)
    check(abs(normal - seconds * FPS) <= 2, f"energy lasts {seconds:.2f} s of firing at normal speed, not {normal} frames")
    # At 0.4 of normal speed the same energy lasts 1 / 0.4 times as long in real time.
    slow = firing_frames(binary, tmp, assets_copy(tmp, scene_edit=slowed))
    check(abs(slow - seconds / 0.4 * FPS) <= 3, f"slow motion stretches the energy to {seconds / 0.4:.2f} s, not {slow} frames")


def case_hold_without_flight_and_release(binary, tmp):
    # Outside a flight a held finger fires nothing; in one, lifting it stops the beam, a new press
    # starts it again, and the end of the flight stops it with the finger still down.
    require_debug_build(binary, "the range's flight starts by a debug build's key")
    lines = play(binary, tmp, press(3, AIM_RIGHT) + release(8, AIM_RIGHT) + key(10, "J") + press(14, AIM_RIGHT) + release(20, AIM_RIGHT) + press(24, AIM_RIGHT), frames=30)
    changes = shooting(lines)
    check([v for _, v in changes] == [True, False, True], f"fire on the press in flight, stop on release: {changes}")
    flight = events(lines, "StageEventsManager.OnJumpStartedEvent")[0]["frame"]
    check(changes[0][0] > flight, f"nothing fires before the flight: {changes}")


def damage_per_real_second(lines, name, start, frames):
    return sum(l["args"][0] for l in damage(lines, name) if start <= l["frame"] < start + frames)


def case_laser_damage_in_slow_motion(binary, tmp):
    require_debug_build(binary, "the range's flight starts by a debug build's key")
    tough = lambda config: config["blockSettings"].update({"HP": 100})
    normal = play(binary, tmp, FLIGHT + press(5, AIM_RIGHT), frames=80, assets=assets_copy(tmp, config_edit=tough))
    per_step = [l["args"][0] for l in damage(normal, "Block1")]
    check(per_step and all(abs(a - 0.06) < 1e-6 for a in per_step), "3 per second at 0.02 s a step is 0.06 a step")
    slow_assets = os.path.join(tmp, "slow")
    os.makedirs(slow_assets)
    slow = play(binary, slow_assets, FLIGHT + press(5, AIM_RIGHT), frames=80,
                assets=assets_copy(slow_assets, scene_edit=slowed, config_edit=tough))
    for lines, what in ((normal, "normal speed"), (slow, "time scale 0.4")):
        dealt = damage_per_real_second(lines, "Block1", 10, FPS)
        check(abs(dealt - 3) <= 0.13, f"one real second of beam deals 3 at {what}, not {dealt}")


def case_barrel_chain(binary, tmp):
    # HP 5 blocks outlive a blast, so one in reach of both barrels shows each blast once.
    require_debug_build(binary, "the range's flight starts by a debug build's key")
    tough = lambda config: config["blockSettings"].update({"HP": 5})
    lines = play(binary, tmp, FLIGHT + press(5, AIM_RIGHT), frames=90,
                 assets=assets_copy(tmp, scene_edit=without("Block1"), config_edit=tough))
    for cls, name in (("ExplosionBarrel", "Barrel1"), ("ExplosionBarrel", "Barrel2"), ("ExplosionTNT", "TNT1")):
        deaths = [l for l in events(lines, cls + ".DestroyThis") if l["args"] == [name]]
        check(len(deaths) == 1, f"{name} explodes once, not {len(deaths)} times")
    spawned = [l for l in lines if l["kind"] == "spawn" and l["path"] == "templates/combat/Explosion"]
    check(len(spawned) == 3, f"one explosion effect per explosive, not {len(spawned)}")
    check(len({l["frame"] for l in spawned}) == 1, "the chain goes off in one frame")
    check([l["args"] for l in damage(lines, "Lid")] == [[1.0, 4.0], [1.0, 3.0]],
          f"the block in both blasts is hit once by each: {damage(lines, 'Lid')}")
    check(len([l for l in damage(lines, "Barrel1") if l["args"][0] == 1.0]) == 0,
          "the second barrel's blast skips the first, already dead")
    check(not damage(lines, "FarBlock") or damage(lines, "FarBlock")[0]["args"][0] < 1,
          "the far block is outside every blast")
    locks = events(lines, "Player.BeginTimeScale")
    releases = events(lines, "Player.EndTimeScale")
    check(len(locks) == 3 and len(releases) == 3 and releases[-1]["args"][1] == 0,
          f"each explosion's time buff locks and releases slow motion once: {locks} {releases}")
    # The buff's 0.6 s are real time: 36 frames whatever the slow motion.
    check(abs(releases[-1]["frame"] - locks[0]["frame"] - 36) <= 1, "the buff's span is real time")


def case_overlapping_buffs(binary, tmp):
    # Two time buffs of 0.5 s and 1 s of real time: slow motion holds until the later lets go.
    def two_buffs(objects):
        objects += [{"name": "ShortBuff", "components": [{"type": "ExplosionTimeBuff", "timeScaleDuration": 0.5}]},
                    {"name": "LongBuff", "components": [{"type": "ExplosionTimeBuff", "timeScaleDuration": 1}]}]
    lines = play(binary, tmp, [], frames=80, assets=assets_copy(tmp, scene_edit=two_buffs))
    locks = [(l["args"][0], l["args"][1]) for l in events(lines, "Player.BeginTimeScale")]
    check(locks == [("ShortBuff", 1), ("LongBuff", 2)], f"both buffs hold a lock: {locks}")
    releases = [(l["frame"], l["args"][0], l["args"][1]) for l in events(lines, "Player.EndTimeScale")]
    check([(n, c) for _, n, c in releases] == [("ShortBuff", 1), ("LongBuff", 0)], f"the shorter lets go first: {releases}")
    check(abs(releases[0][0] - 30) <= 1 and abs(releases[1][0] - 60) <= 1, f"after their real-time spans: {releases}")
    # Game time runs at 0.4 until the last release, then at 1.
    at = {l["frame"]: l["time"] for l in lines if "time" in l}
    last = releases[1][0]
    check(abs(at[last] - 0.4 * last / FPS) < 0.03, f"slowed until the later buff let go: {at[last]} s at frame {last}")


def states(lines):
    return [(l["frame"], l["args"][0]) for l in lines if l["kind"] == "state" and l["name"] == "PlayerController.State"]


def case_stun(binary, tmp):
    # Firing at the sky; a stun stops it, a second stun during the first changes nothing, and the
    # finger still held fires again once the stun (1 s of game time) is over.
    require_debug_build(binary, "the stun key is a debug build's")
    lines = play(binary, tmp, FLIGHT + press(5, AIM_UP) + key(20, "Z") + key(40, "Z"), frames=110)
    st = states(lines)
    check([s for _, s in st] == ["Fly", "Shoot", "Stun", "Shoot"], f"one stun, then back to firing: {st}")
    stun, back = st[2][0], st[3][0]
    # The state checks the time before adding the frame, and 60 float frames sum to just under 1 s.
    check(60 <= back - stun <= 62, f"the stun lasts its second and is not extended: {st}")
    changes = shooting(lines)
    check([v for _, v in changes] == [True, False, True], f"the stun stops firing and the held finger resumes: {changes}")
    check(changes[1][0] == stun and changes[2][0] - back <= 1, f"firing follows the stun: {changes} {st}")


def case_touched_by_hero(binary, tmp):
    # On the hero's own test level, a block and a barrel in his running line break on his touch.
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, "templates", "levels", "HeroTest.json")
    level = read_data(path)
    level["children"] += [{"template": "templates/combat/Block", "name": "RunBlock", "transform": {"position": [0, 0.7, 8]}},
                          {"template": "templates/combat/Barrel", "name": "RunBarrel", "transform": {"position": [0, 0.65, 13]}}]
    write_data(path, level)
    r = run(binary, ["--headless", "--scene", "HeroTest", "--frames", "120", "--data-dir", "data", "--trace", "t.jsonl",
                     "--assets", copy], tmp)
    check(r.returncode == 0, "the hero's level runs", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    block = [l for l in events(lines, "Block.DestroyThis") if l["args"] == ["RunBlock"]]
    barrel = [l for l in events(lines, "ExplosionBarrel.DestroyThis") if l["args"] == ["RunBarrel"]]
    check(len(block) == 1 and len(barrel) == 1, f"the block and the barrel break once each: {block} {barrel}")
    check(block[0]["frame"] < barrel[0]["frame"], "in the order he reaches them")
    check(not damage(lines, "RunBlock") and not damage(lines, "RunBarrel"), "a touch destroys without a hit")
    spawned = [l for l in lines if l["kind"] == "spawn" and l["path"] == "templates/combat/Explosion"]
    check(len(spawned) == 1, "the barrel blows up with its effect")


def case_slow_motion_ends_in_tutorial_pause(binary, tmp):
    # A fresh save's first level with a barrel where the tap zone begins: the hero runs into it, its
    # explosion slows the game for 0.6 s of real time, and the tutorial pauses the game 0.16 s of
    # (slowed) game time after the zone's entry, so the slow motion ends during the pause. The game
    # stays paused and the level is not lost while the tutorial waits; the tap resumes at full speed.
    assets = screens.screens_copy(tmp)
    first = read_data(os.path.join(assets, "config", "LevelContainer.json"))["levels"][0]["template"]
    path = os.path.join(assets, first + ".json")
    level = read_data(path)
    zone = next(c for c in level["children"] if c["name"] == "TapZone01")
    begins = zone["transform"]["position"][2] - zone["transform"]["scale"][2] / 2
    level["children"].append({"template": "templates/combat/Barrel", "name": "ZoneBarrel",
                              "transform": {"position": [0, 0.65, begins + 0.5]}})
    write_data(path, level)
    start = screens.tap(3, screens.CENTRE)
    waited = screens.play(binary, tmp, assets, start, frames=2400)
    paused = events(waited, "StageManager.OnGamePausedEvent")
    check([l["args"] for l in paused] == [[True]], f"the tutorial pauses once and nothing resumes: {paused}")
    shown = paused[0]["frame"]
    released = [l for l in events(waited, "Player.EndTimeScale") if l["args"][0] == "Explosion"]
    check(len(released) == 1 and released[0]["frame"] > shown and released[0]["args"][1] == 0,
          f"the explosion's lock, the last, ends during the pause at {shown}: {released}")
    check(events(waited, "StageManager.OnLevelEndEvent") == [], "the level is not lost while the tutorial waits")
    times = {l["time"] for l in waited if l["frame"] >= shown and "time" in l}
    check(len(times) == 1, f"game time stands still from the pause on: {sorted(times)[:5]}")
    tapped = screens.play(binary, tmp, assets, start + screens.tap(shown + 60, screens.CENTRE), frames=shown + 120)
    paused = [(l["frame"], l["args"]) for l in events(tapped, "StageManager.OnGamePausedEvent")]
    check([a for _, a in paused] == [[True], [False]] and paused[1][0] > released[0]["frame"],
          f"the tap after the release resumes: {paused}")
    resumed = paused[1][0]
    jumps = [l["frame"] for l in events(tapped, "StageEventsManager.OnJumpEvent")]
    check(jumps and jumps[-1] == resumed, f"the resuming tap jumps: {jumps}")
    at = {l["frame"]: l["time"] for l in tapped if "time" in l}
    later = max(f for f in at if f <= resumed + 30)
    check(abs((at[later] - at[resumed]) - (later - resumed) / FPS) < 1e-3, "at full speed after the resume")


def case_pictures(binary, tmp):
    # Offscreen, as a phone shows it: before the shot nothing red crosses the gap between the hero and
    # the first block; while firing a red band with a white core does, with sparks at the block;
    # when the chain goes off, fire covers the barrels.
    require_debug_build(binary, "the range's flight starts by a debug build's key")
    path = os.path.join(tmp, "script.json")
    write_data(path, FLIGHT + press(5, AIM_RIGHT))
    shots = {frame: os.path.join(tmp, f"f{frame}.png") for frame in (3, 18, 50)}
    args = ["--offscreen", "540x960", "--frames", "52", "--scene", "CombatTest", "--data-dir", "data", "--script", path]
    for frame, shot in shots.items():
        args += ["--screenshot", f"{shot}@{frame}"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the pictures are written", r)

    def count(shot, x0, x1, y0, y1, test):
        _, _, rows = read_png(shot)
        return sum(1 for y in range(y0, y1) for p in rows[y][x0:x1] if test(*p[:3]))

    red = lambda r, g, b: r > 200 and g < 140 and b < 100
    white = lambda r, g, b: min(r, g, b) > 225
    gap = (95, 150, 455, 505)  # between the hero and Block1, on the laser's row
    check(count(shots[3], *gap, red) == 0, "no beam before the shot")
    check(count(shots[18], *gap, red) > 450, "a wide red beam crosses the gap")
    check(count(shots[18], *gap, white) > 150, "with a white core")
    yellow = lambda r, g, b: r > 200 and g > 150 and b < 150
    check(count(shots[18], 150, 190, 450, 505, yellow) > 100, "yellow sparks at the hit")
    check(count(shots[18], 95, 150, 450, 505, yellow) == 0, "and only there")
    fire = lambda r, g, b: r > 200 and g > 150 and b < 200 and r - b > 40
    check(count(shots[50], 270, 480, 420, 540, fire) > 2000, "fire over the barrels and the box when the chain goes off")


def case_bad_energy_bar(binary, tmp):
    # The bar's warning past its limits (a fraction over 1, a blink shorter than 0.05 s) is an error
    # naming the field; at its limits it is good data.
    for field, bad, message in (("warnBelow", 1.01, "must be from 0 to 1"), ("warnPeriod", 0.04, "must be from 0.05 to 5 seconds")):
        for value, good in ((bad, False), ({"warnBelow": 1, "warnPeriod": 0.05}[field], True)):
            copy = os.path.join(tmp, f"{field}{value}")
            shutil.copytree(ASSETS, copy)
            path = os.path.join(copy, "templates", "combat", "EnergyBar.json")
            bar = read_data(path)
            index = next(i for i, c in enumerate(bar["components"]) if c["type"] == "EnergyBar")
            bar["components"][index][field] = value
            write_data(path, bar)
            r = run(binary, ["--validate", "--assets", copy], tmp)
            if good:
                check(r.returncode == 0, f"{field} {value} is good data", r)
            else:
                check(r.returncode == 2 and f"templates/combat/EnergyBar.json: /components/{index}/{field}: {message}" in r.stderr,
                      f"{field} {value} is refused, naming the field", r)


def case_bad_explosive(binary, tmp):
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, "templates", "combat", "Barrel.json")
    barrel = read_data(path)
    index = next(i for i, c in enumerate(barrel["components"]) if c["type"] == "ExplosionBarrel")
    del barrel["components"][index]["explosionParticlePrefab"]
    write_data(path, barrel)
    where = f"templates/combat/Barrel.json: /components/{index}/explosionParticlePrefab"
    r = run(binary, ["--validate", "--assets", copy], tmp)
    check(r.returncode == 2 and where in r.stderr, f"the validator names {where!r}", r)
    r = run(binary, ["--headless", "--frames", "2", "--scene", "CombatTest", "--assets", copy], tmp)
    check(r.returncode == 2 and "Barrel.json" in r.stderr, "the range does not start with a broken barrel", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
