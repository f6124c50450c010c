#!/usr/bin/env python3
"""Enemies on the EnemyTest range: the hero's first flight passes a soldier on a sky island straight
ahead, the second flies over a tank, the third at an airship straight ahead. Each case edits a copy
of the range's level (removing, moving or adding enemies, changing the configuration) and reads the
trace: the react zone's focus, loss and release, the slow-motion locks, the kill of an escaping hero
and the visible shots, the soldier's facing, the airship's guns and wreckage, the tank's death and
the background's lag; broken enemy templates are load errors.

usage: enemies.py SKYRAIL CASE
"""
import math
import os
import shutil
import sys

from pictures import read_png
from scenario import check, main, read_data, read_trace, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
LEVEL = os.path.join("templates", "levels", "EnemyTest.json")
# The camera keeps the hero's laser near the middle row: a finger at the right edge fires along +z.
AIM_AHEAD = {"x": 530, "y": 480}
SLOW = 0.4
FRAME = 1 / 60




def still_camera(config):
    # The range's cases aim and look at fixed places on the screen: the camera keeps the running view
    # in flights here (the levels' framing of fights is tests/scenario/human.py's business).
    config["cameraSettings"].update({"flightViewWidth": 0, "flightLookAhead": 0, "slowMoveZoomValue": 0,
                                     "causeViewMargin": 0})


def assets_copy(tmp, level_edit=None, config_edit=None, name="assets"):
    copy = os.path.join(tmp, name)
    shutil.copytree(ASSETS, copy)
    if level_edit:
        path = os.path.join(copy, LEVEL)
        level = read_data(path)
        level_edit(level["children"])
        write_data(path, level)
    path = os.path.join(copy, "config", "GameConfig.json")
    config = read_data(path)
    still_camera(config)
    if config_edit:
        config_edit(config)
    write_data(path, config)
    return copy


def without(*names):
    def edit(children):
        children[:] = [c for c in children if c.get("name") not in names]
    return edit


def edits(*fns):
    def edit(children):
        for fn in fns:
            fn(children)
    return edit


def find(children, name):
    return next(c for c in children if c.get("name") == name)


def soldier(name, z, y=7.9, rotation=180):
    return {"name": name, "template": "templates/combat/EnemySoldier",
            "transform": {"position": [0, y, z], "rotation": [0, rotation, 0]}}


def play(binary, tmp, assets, script=(), frames=700):
    path = os.path.join(tmp, "script.json")
    write_data(path, list(script))
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--frames", str(frames), "--data-dir", os.path.join(tmp, "data"), "--script", path,
                     "--trace", trace, "--scene", "EnemyTest", "--assets", assets], tmp)
    check(r.returncode == 0, "the enemy range runs", r)
    lines = read_trace(trace)
    # One attempt: a lost one reloads the scene, and the next attempt is not this case's business.
    loads = [l["frame"] for l in lines if l["kind"] == "scene"]
    if len(loads) > 1:
        lines = [l for l in lines if l["frame"] < loads[1]]
    return lines


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def frames_of(lines, name):
    return [l["frame"] for l in events(lines, name)]


def locks(lines):
    return [(l["frame"], l["name"].split(".")[1], l["args"][1]) for l in lines
            if l["name"] in ("Player.BeginTimeScale", "Player.EndTimeScale")]


def frame_step(lines, frame):
    """The game time one frame advanced: 1/60 at normal speed, 0.4/60 in slow motion."""
    times = {}
    for l in lines:
        times.setdefault(l["frame"], l["time"])
    check(frame in times and frame - 1 in times, f"frames {frame - 1} and {frame} are in the trace")
    return times[frame] - times[frame - 1]


def hold(frame, aim=AIM_AHEAD):
    return [{"frame": frame, "pointer": "down", **aim}]


def before_focus(binary, tmp, assets, frames):
    """The frame `frames` before the first enemy notices the hero in a run without input: presses are
    timed from the hero's own progress, not from fixed frames that shift with his clips."""
    probe = os.path.join(tmp, "probe")
    os.makedirs(probe, exist_ok=True)
    lines = play(binary, probe, assets, frames=1500)
    focus = frames_of(lines, "EnemyReactZone.GetFocus")
    check(focus, "an enemy notices the hero in a run without input")
    return focus[0] - frames


def case_enter_zone(binary, tmp):
    # No finger: the soldier notices the hero once, the zone grows by 1.1 once, the game slows.
    lines = play(binary, tmp, assets_copy(tmp, without("Tank1", "Airship1")), frames=400)
    focus = events(lines, "EnemyReactZone.GetFocus")
    check(len(focus) == 1 and focus[0]["args"][0] == "Soldier1", f"one focus, by the soldier: {focus}")
    check(abs(focus[0]["args"][1] - 5.5 * 1.1) < 1e-4, f"the sphere of 5.5 grew to 6.05 once: {focus}")
    at = focus[0]["frame"]
    for name in ("Enemy.OnPlayerEnterReactZoneEvent", "StageEventsManager.OnEnterReactZoneEvent"):
        check(frames_of(lines, name) == [at], f"{name} once, with the focus")
    slow_on = [l for l in events(lines, "StageEventsManager.OnEnterSlowMoveZoneEvent") if l["args"] == [True]]
    check([l["frame"] for l in slow_on] == [at], f"slow motion true on the bus with the focus: {slow_on}")
    check(locks(lines)[0] == (at, "BeginTimeScale", 1), f"the zone holds the one lock: {locks(lines)}")
    check(abs(frame_step(lines, at - 1) - FRAME) < 1e-6, "normal speed before the focus")
    check(abs(frame_step(lines, at + 2) - SLOW * FRAME) < 1e-6, "0.4 of normal speed after it")
    aims = [l for l in lines if l["name"] == "EnemyAnimationController.State"]
    check(aims and aims[0]["args"] == ["Soldier1", "Aiming"] and aims[0]["frame"] == at, f"the soldier takes aim: {aims}")


def case_dies_while_focused(binary, tmp):
    # The held finger burns the soldier ahead: his death releases the lock, with no harm done.
    assets = assets_copy(tmp, without("Tank1", "Airship1"))
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 50)), frames=500)
    death = frames_of(lines, "EnemySmall.DestroyThis")
    check(len(death) == 1, f"the soldier dies once: {death}")
    released = [l for l in locks(lines) if l[1] == "EndTimeScale"]
    # Destroyed at the end of the frame of his death: the zone lets go as it goes.
    check(released == [(death[0], "EndTimeScale", 0)], f"the lock is released with him: {released}")
    slow_off = [l["frame"] for l in events(lines, "StageEventsManager.OnEnterSlowMoveZoneEvent") if l["args"] == [False]]
    check(slow_off == [death[0]], f"slow motion false once, at his death: {slow_off}")
    check(not events(lines, "Health.onDamage") and not events(lines, "EnemyReactZone.LoseFocus"),
          "the hero takes no damage")
    check(not events(lines, "Bullet.Spawn"), "and no shot is fired")
    check(abs(frame_step(lines, death[0] + 2) - FRAME) < 1e-6, "normal speed again")
    ragdoll = events(lines, "EnemyRagdollController.EnableRagdoll")
    check(len(ragdoll) == 1 and ragdoll[0]["args"][4] == 7, f"his ragdoll's 7 bodies are released once: {ragdoll}")


def case_escape_alive(binary, tmp):
    # No finger: the hero leaves the grown sphere with the soldier alive and is killed by him.
    lines = play(binary, tmp, assets_copy(tmp, without("Tank1", "Airship1")), frames=700)
    lost = frames_of(lines, "EnemyReactZone.LoseFocus")
    check(lost, "the hero leaves the zone")
    first = lost[0]
    damage = events(lines, "Health.onDamage")
    check(len(damage) == 1 and damage[0]["frame"] == first and damage[0]["args"] == [100, 0, -100, "Soldier1"],
          f"all his health at once, from the zone's parent: {damage}")
    check(frames_of(lines, "Health.onDeath") == [first], "he dies")
    shots = events(lines, "EnemySmall.Shot")
    bullets = events(lines, "Bullet.Spawn")
    check(shots and bullets and shots[0]["frame"] == first == bullets[0]["frame"], "the soldier fires as he escapes")
    target = shots[0]["args"][1:4]
    start, forward = bullets[0]["args"][0:3], bullets[0]["args"][3:6]
    # The muzzle is at the end of the rifle in the soldier's right hand, a little above his island.
    check(abs(start[2] - 62) < 1.5 and 8.5 < start[1] < 10.5, f"the bullet starts at the muzzle: {start}")
    to = [t - s for t, s in zip(target, start)]
    length = math.sqrt(sum(c * c for c in to))
    check(all(abs(f - c / length) < 1e-3 for f, c in zip(forward, to)), f"and flies at the hips {target}: {forward}")
    slow_off = [l["frame"] for l in events(lines, "StageEventsManager.OnEnterSlowMoveZoneEvent") if l["args"] == [False]]
    check(slow_off and slow_off[0] == first, "slow motion ends with the escape")
    check(locks(lines)[-1][2] == 0, f"no lock is left: {locks(lines)}")
    # Until the level has ended the zone repeats the loss each physics step (a bullet each), then stops.
    end = frames_of(lines, "StageManager.OnLevelEndEvent")
    check(end and all(f <= end[0] for f in frames_of(lines, "Bullet.Spawn")), "no shot after the level's end")
    check(frames_of(lines, "EnemySmall.DestroyThis") == [], "the soldier lives")


def case_two_zones(binary, tmp):
    # A second soldier whose sphere overlaps the first's: the game stays slow until both let go.
    # Soldier2 stands 2 m behind Soldier1 on a longer island: he notices the hero before the beam has
    # burnt Soldier1, and burns next.
    level = edits(without("Tank1", "Airship1"), lambda c: c.append(soldier("Soldier2", 64)),
                  lambda c: find(c, "Island1")["transform"].update({"position": [0, 7.4, 63], "scale": [3, 1, 5]}))
    assets = assets_copy(tmp, level)
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 50)), frames=700)
    held = locks(lines)
    counts = [n for _, _, n in held]
    check(max(counts) == 2, f"both zones hold a lock at once: {held}")
    check(counts[-1] == 0 and counts.count(0) == 1, f"normal speed only once both have let go: {held}")
    deaths = frames_of(lines, "EnemySmall.DestroyThis")
    check(len(deaths) == 2, f"the finger burns both soldiers: {deaths}")
    first_release = next(f for f, what, n in held if what == "EndTimeScale")
    last_release = held[-1][0]
    check(first_release < last_release, "one after the other")
    check(abs(frame_step(lines, first_release + 2) - SLOW * FRAME) < 1e-6, "still slow between the two releases")
    check(abs(frame_step(lines, last_release + 2) - FRAME) < 1e-6, "normal speed after the second")
    check(not events(lines, "Health.onDamage"), "the hero is unhurt")


def case_facing(binary, tmp):
    # Soldiers square up to one of the two directions of the plane, mirroring the horizontal aim.
    table = [(270, 180, -1), (45, 0, 1), (90, 0, 1), (91, 180, -1), (180, 180, -1), (0, 0, 1)]
    placed = [soldier(f"Facing{y}", 50 + 0.001 * i, rotation=y) for i, (y, _, _) in enumerate(table)]
    lines = play(binary, tmp, assets_copy(tmp, edits(without("Soldier1", "Tank1", "Airship1"), lambda c: c.extend(placed))),
                 frames=360)
    faced = {l["args"][0]: l["args"][1:] for l in events(lines, "EnemySmallAnimationController.Face")}
    for y, facing, sign in table:
        check(faced.get(f"Facing{y}") == [facing, sign], f"placed at {y}°: faces {facing}° with sign {sign}, not {faced.get(f'Facing{y}')}")
    # The hero comes from behind them (smaller z): the aim's horizontal value is the sign times d.z < 0.
    aim = {}
    for l in lines:
        if l["name"] == "EnemyAnimationController.Aim":
            aim.setdefault(l["args"][0], l["args"][1])
    check(len(aim) == len(table), f"every soldier aims: {aim}")
    for y, _, sign in table:
        # Each soldier's animation controller sits on his root, named after him.
        x = aim[f"Facing{y}"]
        check(x * sign < 0, f"placed at {y}°: horizontal aim {x} carries the sign {sign}")


def case_stops_aiming(binary, tmp):
    # An aiming soldier whose state leaves "Aiming" stops updating his aim: the enemy dies, the
    # animator is switched off and the routine ends (no aim line after the death frame).
    assets = assets_copy(tmp, without("Tank1", "Airship1"))
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 50)), frames=500)
    death = frames_of(lines, "EnemySmall.DestroyThis")[0]
    aims = [l["frame"] for l in lines if l["name"] == "EnemyAnimationController.Aim"]
    check(aims and min(aims) < death and max(aims) <= death, f"aims until his death at {death}: {aims[-3:]}")


def airship_only(children):
    without("Soldier1", "Tank1")(children)


def case_airship_guns(binary, tmp):
    # 3 hit points and three guns: a gun goes at 2, 1 and 0, one per hit; then the wreck falls.
    three = lambda config: config["airshipSettings"].update({"HP": 3})
    assets = assets_copy(tmp, airship_only, three)
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 62)), frames=1500)
    blown = events(lines, "Airship.BlowOffGun")
    check(len(blown) == 3, f"three guns blown off: {blown}")
    hp = [l["args"][2] for l in blown]
    check(1 < hp[0] <= 2 and 0 < hp[1] <= 1 and hp[2] <= 0, f"at the thresholds 2, 1 and 0: {hp}")
    check([l["args"][3] for l in blown] == [2, 1, 0], "one at a time")
    check(len({l["frame"] for l in blown}) == 3, "each on its own hit")
    check(len({l["args"][1] for l in blown}) == 3, "three different guns")
    death = frames_of(lines, "Airship.DestroyThis")
    check(death and death[0] == blown[2]["frame"], "the last gun goes with the airship")
    spawned = [l for l in lines if l["kind"] == "spawn" and l["name"] == "GunExplosion"]
    check(len(spawned) == 3, f"an explosion where each gun was: {len(spawned)}")
    landed = events(lines, "AirshipObject.DeadCollided")
    check(sorted(l["args"][0] for l in landed) == ["Envelope", "Gondola", "Tail"] and
          all(l["args"][1] in ("Ground", "Hero") for l in landed), f"the three wreck parts fall onto the ground or the hero: {landed}")


def case_wreckage_ground_or_player(binary, tmp):
    # The hero flies above the airship and burns it from there; its wreck falls through an untagged
    # shelf under it and stops only on the tagged ground.
    def above(children):
        airship_only(children)
        find(children, "Path3")["components"][0]["waypoints"] = [[0, 3, 200], [0, 12, 210], [0, 17, 222], [0, 17, 250], [0, 6, 266]]
        find(children, "Airship1")["transform"] = {"position": [0, 8, 246]}
        children.append({"name": "Shelf", "transform": {"position": [0, 2.5, 246], "scale": [6, 0.5, 14]},
                         "components": [{"type": "BoxCollider"}]})
    assets = assets_copy(tmp, above)
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 110), {"x": 470, "y": 300}), frames=1500)
    death = frames_of(lines, "Airship.DestroyThis")
    check(len(death) == 1, f"the airship is burnt: {death}")
    landed = events(lines, "AirshipObject.DeadCollided")
    check(sorted(l["args"][0] for l in landed) == ["Envelope", "Gondola", "Tail"] and
          all(l["args"][1] == "Ground" for l in landed), f"through the shelf to the ground: {landed}")
    # From 8 m up at 9.81 m/s² of game time the parts need about a second, not more.
    check(all(0 < l["frame"] - death[0] < 120 for l in landed), f"falling with gravity: {[l['frame'] - death[0] for l in landed]}")


def case_tank_killed_first(binary, tmp):
    # The finger burns the tank before the hero leaves its sphere: no shot, an explosion where it was.
    # The hero flies over the tank: a finger down and ahead sweeps the beam over its hull, long
    # enough for 2 hit points.
    weaker = lambda config: config["tankSettings"].update({"HP": 2})
    assets = assets_copy(tmp, without("Soldier1", "Airship1"), weaker)
    lines = play(binary, tmp, assets, hold(before_focus(binary, tmp, assets, 53), {"x": 470, "y": 300}), frames=1000)
    death = frames_of(lines, "Tank.DestroyThis")
    check(len(death) == 1, f"the tank dies: {death}")
    check(not events(lines, "Tank.Shot") and not events(lines, "Bullet.Spawn"), "without a shot")
    boom = [l for l in lines if l["kind"] == "spawn" and l["name"] == "VehicleExplosion"]
    check(len(boom) == 1 and boom[0]["frame"] == death[0], f"one explosion at its death: {boom}")
    check(not events(lines, "Health.onDamage"), "the hero is unhurt")


def case_tank_shoots(binary, tmp):
    # Left alive, the tank's turret tracks the hero and fires at him as he escapes.
    lines = play(binary, tmp, assets_copy(tmp, without("Soldier1", "Airship1")), frames=1000)
    shots = events(lines, "Tank.Shot")
    check(shots and shots[0]["frame"] == frames_of(lines, "EnemyReactZone.LoseFocus")[0], "it fires at the escape")
    bullet = events(lines, "Bullet.Spawn")[0]["args"]
    target = shots[0]["args"][1:4]
    to = [t - s for t, s in zip(target, bullet[0:3])]
    length = math.sqrt(sum(c * c for c in to))
    check(all(abs(f - c / length) < 1e-3 for f, c in zip(bullet[3:6], to)), f"at the hips: {bullet}")
    # The barrel has turned onto the hero: the muzzle lies on the line from the turret to him.
    check(bullet[2] > 142 and bullet[1] > 3, f"the barrel's tip points up the route, at him: {bullet[0:3]}")


def case_background_lag(binary, tmp):
    # The picture's offset is the hero's z × speedPerPlayerMovement / 1000 of the frame before.
    speed = read_data(os.path.join(ASSETS, "config", "GameConfig.json"))["bgSettings"]["speedPerPlayerMovement"]
    check(speed > 0, "the shipped background drifts")
    lines = play(binary, tmp, assets_copy(tmp, without("Soldier1", "Tank1", "Airship1")), frames=400)
    rows = [l["args"] for l in lines if l["name"] == "BGController.Offset"]
    check(len(rows) > 300, "the background follows the hero every frame")
    check(rows[0][0] == 0, "nothing shown before the first frame's position")
    for before, now in zip(rows, rows[1:]):
        check(abs(now[0] - before[1] * speed / 1000) < 1e-5, f"one frame behind: {before} then {now}")
    check(rows[-1][1] > 30, "the hero has come a long way")


def case_bot_wins_enemy_levels(binary, tmp):
    # From the loader, as a player starts the game with four levels behind him: the bot wins the five
    # enemy levels in turn, each in 30 to 90 s, burning its enemies in slow motion.
    trace = os.path.join(tmp, "t.jsonl")
    # Each win screen adds the rewarded video the bot watches (about 10 s); the run may reach past
    # the fifth.
    r = run(binary, ["--headless", "--autoplay", "--frames", "20000", "--data-dir", os.path.join(tmp, "data"),
                     "--set-pref", "CurrentLevel=3:int", "--trace", trace], tmp, timeout=300)
    check(r.returncode == 0, "the run ends normally", r)
    attempts = []
    for l in read_trace(trace):
        if l["kind"] == "scene" and l["name"] == "MainScene":
            attempts.append({"level": None, "lines": []})
        if attempts:
            attempts[-1]["lines"].append(l)
            if l["kind"] == "spawn" and l.get("path", "").startswith("templates/levels/"):
                attempts[-1]["level"] = l["path"]
    ended = [a for a in attempts if events(a["lines"], "StageManager.OnLevelEndEvent")][:5]
    levels = [f"templates/levels/Level0{n}" for n in range(4, 9)]
    check([a["level"] for a in ended] == levels, f"the five enemy levels in turn: {[a['level'] for a in ended]}")
    for a in ended:
        lines = a["lines"]
        check([l["args"] for l in events(lines, "StageManager.OnLevelEndEvent")] == [[True]], f"{a['level']}: won")
        kills = [l for l in lines if l["name"] in ("EnemySmall.DestroyThis", "Tank.DestroyThis", "Airship.DestroyThis")]
        focused = {l["args"][0] for l in events(lines, "EnemyReactZone.GetFocus")}
        # The wide view of a flight shows an enemy before it notices the hero: some burn earlier.
        burnt = {l["args"][0] for l in lines if l["name"] in ("EnemySmall.DestroyThis", "Tank.DestroyThis", "Airship.DestroyThis")}
        check(kills and focused <= burnt, f"{a['level']}: every enemy that noticed him is burnt ({sorted(burnt)} of {sorted(focused)})")
        # Real seconds (slow motion stretches a level): frames at 60 a second.
        run_start = next(l["frame"] for l in lines if l["name"] == "PlayerController.State" and l["args"] == ["Run"])
        seconds = (events(lines, "StageManager.OnLevelEndEvent")[0]["frame"] - run_start) / 60
        check(30 <= seconds <= 90, f"{a['level']}: 30 to 90 s to play, not {seconds:.1f}")


def case_pictures(binary, tmp):
    # Offscreen, as a phone shows it: the level's picture behind (its lit city windows), no aim line
    # before the soldier notices the hero, then a red line from his rifle to the hero.
    assets = assets_copy(tmp, without("Tank1", "Airship1"))
    focus = before_focus(binary, tmp, assets, 0)
    shots = {"before": (focus - 10, os.path.join(tmp, "before.png")), "after": (focus + 15, os.path.join(tmp, "after.png"))}
    args = ["--offscreen", "540x960", "--frames", str(focus + 20), "--scene", "EnemyTest", "--data-dir", "data",
            "--assets", assets]
    for frame, path in shots.values():
        args += ["--screenshot", f"{path}@{frame}"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the pictures are written", r)

    def count(path, x0, x1, y0, y1, test):
        _, _, rows = read_png(path)
        return sum(1 for y in range(y0, y1) for p in rows[y][x0:x1] if test(*p[:3]))

    # Up to 150 blue: once the soldier slows the game down, its look takes a little colour out.
    window = lambda r, g, b: r > 230 and g > 200 and 80 < b < 150
    red = lambda r, g, b: r > 150 and g < 90 and b < 90
    for name, (_, path) in shots.items():
        check(count(path, 0, 540, 0, 670, window) > 200, f"{name}: the level's city stands in the background")
    # The band between the hero (left third, middle row) and the soldier ahead, off the soldier himself.
    band = (240, 480, 340, 440)
    check(count(shots["before"][1], *band, red) == 0, "no aim line before the soldier notices the hero")
    check(count(shots["after"][1], *band, red) > 150, "a red aim line from the soldier to the hero once he has")


def case_broken_enemies(binary, tmp):
    def no_zone(soldier_t):
        soldier_t["components"][0].pop("reactZone")

    def zone_without_sphere(tank):
        zone = next(c for c in tank["children"] if c["name"] == "ReactZone")
        zone["components"] = [c for c in zone["components"] if c["type"] != "SphereCollider"]

    def loose_gun(airship):
        gondola = next(c for c in airship["children"] if c["name"] == "Gondola")
        gun = gondola["children"].pop(2)
        airship["components"] = [c for c in airship["components"] if c["type"] != "Airship"]
        airship["children"].append(gun)

    table = [
        ("EnemySoldier", no_zone, "/components/0/reactZone", "an enemy needs its react zone"),
        ("Tank", zone_without_sphere, "/children/2/components/0", "a react zone needs a sphere collider"),
        ("Airship", loose_gun, "/children/5/components/0", "an airship gun must be inside an airship"),
    ]
    for name, edit, where, reason in table:
        copy = os.path.join(tmp, name)
        shutil.copytree(ASSETS, copy)
        path = os.path.join(copy, "templates", "combat", name + ".json")
        t = read_data(path)
        edit(t)
        write_data(path, t)
        message = f"templates/combat/{name}.json: {where}: {reason}"
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2 and message in r.stderr, f"the validator says {message!r}", r)
        r = run(binary, ["--headless", "--frames", "2", "--scene", "EnemyTest", "--assets", copy], tmp)
        check(r.returncode == 2 and f"templates/combat/{name}.json" in r.stderr, f"the range does not start with a broken {name}", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
