#!/usr/bin/env python3
"""The flying prototype and the test components, on their own scenes. Gyrant hovers at the origin
of the Prototype arena (hands about 1 m up, the camera on his chest, the crystal "Target NE" up and
to the right within the beams' 5 m): holding the pointer switches the attack on (beam lines on, a
cross-fade to "Attack") and off; a beam that hits is as long as the hit distance and plays the impact
once per contact, a miss is 5 + 1 long; the attack pushes him back against the aim, the keys fly
him along it; the texture animators add their speeds once a frame and the shader shows it; PathTest
reaches its path's end; "Cancel" released ends the run with exit 0; broken prototype data is an
error naming the file and the field.

usage: prototype.py SKYRAIL CASE
"""
import math
import os
import shutil
import sys

from pictures import read_png
from scenario import check, main, read_data, read_trace, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# The direction from the hands to Target NE, as a pointer offset from the screen's centre.
CENTRE = (270, 480)
AIM_NE = {"x": 384, "y": 645}
AIM_EAST = {"x": 470, "y": 480}  # nothing within reach to the right
FRAME = 1 / 60
FULL_LENGTH = 5 + 1  # baseLength + fadeLength


def pointer(frame, action, aim):
    return {"frame": frame, "pointer": action, **aim}


def key(frame, name, state):
    return {"frame": frame, "key": name, "state": state}


def play(binary, tmp, scene, script, frames, assets=None, extra=()):
    path = os.path.join(tmp, "script.json")
    write_data(path, script)
    args = ["--headless", "--frames", str(frames), "--data-dir", "data", "--script", path, "--trace", "t.jsonl",
            "--scene", scene, *extra]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp)
    check(r.returncode == 0, f"the {scene} scene runs", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def assets_copy(tmp, edits):
    """A copy of the assets with some data files changed: {path: fn(data)}."""
    copy = os.path.join(tmp, "assets")
    if os.path.exists(copy):
        shutil.rmtree(copy)
    shutil.copytree(ASSETS, copy)
    for rel, edit in edits.items():
        path = os.path.join(copy, rel)
        data = read_data(path)
        edit(data)
        write_data(path, data)
    return copy


def casts(lines):
    """(frame, hit, length, fade, origin, direction, point, collider) per beam cast."""
    out = []
    for l in events(lines, "Gyrant.Cast"):
        a = l["args"]
        out.append((l["frame"], a[0], a[1], a[2], a[3], a[4], a[5] if a[0] else None, a[6] if a[0] else None))
    return out


def case_attack_switch(binary, tmp):
    # Press, release; then a press and release a frame apart.
    script = [pointer(5, "move", AIM_NE), pointer(10, "down", AIM_NE), pointer(40, "up", AIM_NE),
              pointer(60, "down", AIM_NE), pointer(61, "up", AIM_NE)]
    lines = play(binary, tmp, "Prototype", script, 80)
    switches = [(l["frame"], *l["args"]) for l in events(lines, "Gyrant.Attack")]
    # (frame, attacking, the state asked for, cross-fading, beam lines enabled)
    check(switches == [(10, True, "Attack", True, 2), (40, False, "Fly", True, 0),
                       (60, True, "Attack", True, 2), (61, False, "Fly", True, 0)],
          f"the attack turns on with both beam lines and a cross-fade to Attack, and off again: {switches}")
    frames = sorted({c[0] for c in casts(lines)})
    check(frames == list(range(10, 40)) + [60], f"the beam is cast only while attacking: {frames}")


def case_beam_hit_and_miss(binary, tmp):
    # On the crystal, swung off it to the empty right and back, let go, and pressed again on it at once.
    script = [pointer(5, "move", AIM_NE), pointer(10, "down", AIM_NE), pointer(40, "move", AIM_EAST),
              pointer(48, "move", AIM_NE), pointer(80, "up", AIM_NE), pointer(83, "down", AIM_NE),
              pointer(110, "up", AIM_NE)]
    lines = play(binary, tmp, "Prototype", script, 120)
    all_casts = casts(lines)
    hits = [c for c in all_casts if c[1]]
    misses = [c for c in all_casts if not c[1]]
    check(len(hits) > 50 and len(misses) > 5, f"the beam both hits and misses: {len(hits)} hits, {len(misses)} misses")
    for frame, _, length, fade, origin, _, point, collider in hits:
        check(collider == "Target NE", f"frame {frame}: the beam hits the crystal it is aimed at, not {collider}")
        check(abs(length - math.dist(origin, point)) < 1e-3 and fade,
              f"frame {frame}: a hit beam is as long as the hit distance ({math.dist(origin, point)}), not {length}")
        check(length < 5, f"frame {frame}: a hit lies within reach: {length}")
    for frame, _, length, fade, *_ in misses:
        check(length == FULL_LENGTH and fade, f"frame {frame}: a miss is {FULL_LENGTH} long with the tip fade: {length}")

    impacts = [(l["frame"], l["args"][0], l["args"][1]) for l in events(lines, "Gyrant.Impact")]
    kinds = [k for _, k, _ in impacts]
    # One play per contact: the first hit, the first hit after the miss, the first hit of the new press.
    check(kinds == ["play", "stop", "play", "stop", "play", "stop"],
          f"the impact plays once per contact and stops on a miss or a release: {impacts}")
    check([i[2] for i in impacts if i[1] == "stop"] == ["miss", "release", "release"], f"why it stops: {impacts}")
    hit_frames = {c[0] for c in hits}
    for frame, kind, where in impacts:
        if kind != "play":
            continue
        check(frame in hit_frames and frame - 1 not in hit_frames,
              f"the impact plays on the first frame of a contact, not at {frame}")
        cast = next(c for c in hits if c[0] == frame)
        check(math.dist(where, cast[6]) < 1e-4, f"at the hit point: {where} vs {cast[6]}")
    # The hit flag stays set over a release; the impact, stopped by it, still comes back with the next press.
    check(impacts[4][0] == 83, f"a new press on the same crystal shows the impact again at once: {impacts}")


def case_recoil_and_flight(binary, tmp):
    # D flies him right; then the beams, aimed up and right, push him down and left.
    script = [key(5, "D", "down"), key(45, "D", "up"), pointer(79, "move", AIM_NE), pointer(80, "down", AIM_NE),
              pointer(140, "up", AIM_NE)]
    lines = play(binary, tmp, "Prototype", script, 150)
    moves = [(l["frame"], *l["args"]) for l in events(lines, "Locomotion.Move")]  # frame, attacking, in x, y, at x, y, z
    flying = [m for m in moves if 5 <= m[0] < 45]
    check(flying and not any(m[1] for m in flying), "the keys fly him, not the attack")
    check(all(m[5] == 0 for m in flying) and flying[-1][4] > flying[0][4] + 2,
          f"D flies him to the right at his flying speed: {flying[0]} .. {flying[-1]}")
    attack = [m for m in moves if 80 <= m[0] < 140]
    check(attack and all(m[1] for m in attack), "while the pointer is held he attacks")
    dx, dy = attack[-1][4] - attack[0][4], attack[-1][5] - attack[0][5]
    travel = math.hypot(dx, dy)
    aim = (AIM_NE["x"] - CENTRE[0], AIM_NE["y"] - CENTRE[1])
    cosine = (dx * aim[0] + dy * aim[1]) / (travel * math.hypot(*aim))
    check(cosine < -0.999, f"the recoil moves him straight against the aim: {dx:.3f}, {dy:.3f}")
    # attackSpeed 1.2 for one second, the input still growing toward its unit length at the start.
    check(0.6 < travel < 1.2, f"at the attack speed: {travel:.3f} m in a second")
    check(not any(m[1] for m in moves if m[0] >= 140), "letting go ends the recoil")


def offsets(lines, name, who):
    found = [l["args"] for l in events(lines, name) if l["args"][0] == who]
    check([a[1] for a in found] == ["enable", "quit"], f"{who}'s offsets are told when enabled and at the end: {found}")
    return found[0][2:], found[1][2:]


def case_scrolling_offsets(binary, tmp):
    frames = 90
    lines = play(binary, tmp, "Prototype", [], frames)
    templates = os.path.join(ASSETS, "templates", "prototype")
    muzzle = next(c for c in read_data(os.path.join(templates, "Muzzle.json"))["components"] if c["type"] == "TextureUVAnimator")
    thruster = next(c for c in read_data(os.path.join(templates, "Thruster.json"))["components"] if c["type"] == "DotController")
    # Per frame, not per second: after N frames each vector is its start plus N times its speed.
    (base0, noise0), (base1, noise1) = offsets(lines, "TextureUVAnimator.Offsets", "Muzzle")
    tiling = muzzle["noiseTiling"]
    check(math.dist(base0, muzzle["tilingOffsetBase"]) < 1e-6 and math.dist(noise0, [tiling[0], tiling[1], 0, 0]) < 1e-6,
          f"the muzzle starts at its base and noise tiling: {base0}, {noise0}")
    for start, end, speed, what in ((base0, base1, muzzle["tilingOffsetSpeed"], "base"),
                                    (noise0, noise1, muzzle["noiseTilingOffsetSpeed"], "noise")):
        for a, b, s in zip(start, end, speed):
            check(abs(b - (a + frames * s)) < 1e-4, f"the muzzle's {what} vector scrolled {frames} frames: {start} -> {end}")
    for engine in ("LeftArmEngine", "RightLegEngine"):
        (noise0,), (noise1,) = offsets(lines, "DotController.Offset", engine)
        for a, b, s in zip(noise0, noise1, thruster["noiseTilingOffsetSpeed"]):
            check(abs(b - (a + frames * s)) < 1e-4, f"{engine}'s noise scrolled {frames} frames: {noise0} -> {noise1}")


def case_scrolling_seen(binary, tmp):
    # The glowing pad of the animation test scrolls its noise: the picture there changes from frame to
    # frame; with the animator's speeds at zero the same pixels stay exactly the same.
    def still(field):
        for c in field["components"]:
            if c["type"] == "TextureUVAnimator":
                c["tilingOffsetSpeed"] = c["noiseTilingOffsetSpeed"] = [0, 0, 0, 0]

    def shots(assets, tag):
        names = [os.path.join(tmp, f"{tag}{f}.png") for f in (30, 90)]
        args = ["--offscreen", "540x960", "--frames", "90", "--scene", "AnimationTest", "--data-dir", "data",
                "--screenshot", f"{names[0]}@30", "--screenshot", f"{names[1]}@90"]
        if assets:
            args += ["--assets", assets]
        r = run(binary, args, tmp)
        check(r.returncode == 0, "the pictures are written", r)
        return [read_png(n)[2] for n in names]

    def change(a, b):
        region = [(x, y) for y in range(700, 770) for x in range(330, 440)]  # the pad's glow, beside the feet
        return sum(abs(p - q) for x, y in region for p, q in zip(a[y][x], b[y][x])) / len(region)

    moving = change(*shots(None, "m"))
    held = change(*shots(assets_copy(tmp, {"templates/prototype/ForceField.json": still}), "s"))
    check(moving > 10, f"the scrolling shows on the glow: {moving:.1f} per pixel")
    check(held == 0, f"without scrolling the glow holds still: {held:.1f} per pixel")


def case_path_end(binary, tmp):
    scene = read_data(os.path.join(ASSETS, "scenes", "PathTest.json"))["objects"]
    route = next(o for o in scene if o["name"] == "Route")
    waypoints = next(c for c in route["components"] if c["type"] == "SmoothPath")["waypoints"]
    runner = next(o for o in scene if o["name"] == "Runner")
    speed = next(c for c in runner["components"] if c["type"] == "PathTest")["speed"]
    lines = play(binary, tmp, "PathTest", [], 480)
    starts = {l["args"][0]: l for l in events(lines, "PathTest.Start")}
    ends = {l["args"][0]: l for l in events(lines, "PathTest.End")}
    check(starts["Runner"]["frame"] == 0 and math.dist(starts["Runner"]["args"][1], waypoints[0]) < 1e-4,
          f"the runner starts at the path's first point: {starts['Runner']}")
    check(list(ends) == ["Runner"], f"the runner reaches the end, the lapper on its loop never does: {list(ends)}")
    end = ends["Runner"]
    frame, distance, where = end["frame"], end["args"][1], end["args"][2]
    check(math.dist(where, waypoints[-1]) < 1e-3, f"at the path's last point: {where}")
    check(abs(distance - speed * frame * FRAME) < 1e-3, f"at its speed: {distance} after {frame} frames")


def case_cancel_quits(binary, tmp):
    # Holding Escape does nothing; letting go ends the run after that frame.
    script = [key(10, "Escape", "down"), key(20, "Escape", "up")]
    lines = play(binary, tmp, "Prototype", script, 600)
    quits = events(lines, "Gyrant.Quit")
    check([l["frame"] for l in quits] == [20], f"Cancel quits when released: {quits}")
    last = lines[-1]
    check(last["kind"] == "app" and last["name"] == "Application.Quit" and last["frame"] == 20,
          f"the run ends after that frame: {last}")


def case_bad_data(binary, tmp):
    gyrant = "templates/prototype/Gyrant.json"

    def gyrant_field(name, value):
        return {gyrant: lambda t: t["components"][0].update({name: value})}

    def locomotion_field(name, value):
        return {gyrant: lambda t: t["components"][1].update({name: value})}

    def runner_without_path(scene):
        runner = next(o for o in scene["objects"] if o["name"] == "Runner")
        del runner["components"][0]["path"]

    def gyrant_without_rig(scene):
        scene["objects"].append({"name": "Stray", "components": [{"type": "Gyrant"}]})

    def still_speed(value):
        return {"templates/prototype/Muzzle.json": lambda t: t["components"][1].update({"noiseTilingOffsetSpeed": value})}

    cases = [
        # (edits, the scene that reaches it, what the message says; None: valid)
        ({gyrant: lambda t: t["components"][0]["attackRenderers"][0].update({"ref": "BeamGlowX"})}, "Prototype",
         f"{gyrant}: /components/0/attackRenderers/0: no object 'BeamGlowX' in this template"),
        ({gyrant: lambda t: t["components"][0]["hitParticles"][0].update({"component": "LineRenderer"})}, "Prototype",
         f"{gyrant}: /components/0/hitParticles/0"),
        ({"scenes/PathTest.json": runner_without_path}, "PathTest",
         "scenes/PathTest.json: /objects/6/components/0/path: a path test needs its path"),
        ({"scenes/Prototype.json": gyrant_without_rig}, "Prototype", "a gyrant needs an Animator on its object"),
        (gyrant_field("inputDelay", 60), "Prototype", None),
        (gyrant_field("inputDelay", 60.5), "Prototype", f"{gyrant}: /components/0/inputDelay: must be a number from 0 to 60"),
        (gyrant_field("baseLength", 0), "Prototype", None),
        (gyrant_field("baseLength", -0.01), "Prototype", f"{gyrant}: /components/0/baseLength: must be a number from 0 to 1000"),
        (gyrant_field("fadeLength", "Infinity"), "Prototype", f"{gyrant}: /components/0/fadeLength: must be"),
        (locomotion_field("attackSpeed", -1000), "Prototype", None),
        (locomotion_field("flySpeed", 1000.5), "Prototype", f"{gyrant}: /components/1/flySpeed: must be a number from -1000 to 1000"),
        (still_speed([0, 0, "NaN", 0]), "Prototype",
         "templates/prototype/Muzzle.json: /components/1/noiseTilingOffsetSpeed"),
    ]
    for edits, scene, message in cases:
        copy = assets_copy(tmp, edits)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        if message is None:
            check(r.returncode == 0, f"{edits.keys()}: a value at its limit is valid", r)
            continue
        check(r.returncode == 2 and message in r.stdout + r.stderr, f"--validate names the place: {message}", r)
        r = run(binary, ["--headless", "--frames", "5", "--data-dir", "data", "--assets", copy, "--scene", scene], tmp)
        check(r.returncode == 2 and message in r.stderr, f"the {scene} scene refuses to load: {message}", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
