#!/usr/bin/env python3
"""The humanoid rig in motion: the demonstration scene cycles through its clips, and a picture of the
rig mid-run shows its limbs where the pose put them.

usage: anim.py SKYRAIL CASE
"""
import json
import math
import os
import shutil
import sys

from pictures import read_png
from scenario import check, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
BONES = ["Head", "LeftLowerArm", "LeftHand", "RightLowerArm", "RightHand",
         "LeftLowerLeg", "LeftFoot", "LeftToes", "RightLowerLeg", "RightFoot", "RightToes"]

# The game's side view: the camera on +x looking down -x, +z to the right of the picture.
CAMERA = {"position": [4.2, 0.95, 0.0], "yaw": -90.0, "fov": 40.0}
SIDE_SCENE = {
    "objects": [
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": CAMERA["position"], "rotation": [0, CAMERA["yaw"], 0]},
         "components": [{"type": "Camera", "fieldOfView": CAMERA["fov"], "clearFlags": "Sky",
                         "skyTopColor": [0.95, 0.9, 0.55, 1], "skyBottomColor": [0.95, 0.9, 0.55, 1]}]},
        {"name": "Sun", "transform": {"rotation": [30, -90, 0]},
         "components": [{"type": "Light", "color": [1, 1, 1, 1], "intensity": 1.2}]},
        {"template": "templates/Humanoid", "name": "Hero",
         "components": [{"type": "StateCycler", "tracePose": True, "steps": [{"state": "Run", "seconds": 100}]}]},
    ]
}


def poses(trace, who):
    out = {}
    for line in trace:
        if line.get("name") == "StateCycler.Pose" and line["args"][0] == who:
            state, t, *points = line["args"][1:]
            out[line["frame"]] = (state, t, dict(zip(BONES, points)))
    return out


def project(point, width, height):
    """World point to picture pixel (x right, y down) for the side camera."""
    cx, cy, cz = CAMERA["position"]
    yaw = math.radians(CAMERA["yaw"])
    dx, dy, dz = point[0] - cx, point[1] - cy, point[2] - cz
    # Undo the camera's turn about y: its right is (cos, 0, -sin), its forward (sin, 0, cos).
    right = dx * math.cos(yaw) - dz * math.sin(yaw)
    forward = dx * math.sin(yaw) + dz * math.cos(yaw)
    t = math.tan(math.radians(CAMERA["fov"]) / 2)
    sx = 0.5 + 0.5 * right / (forward * t * width / height)
    sy = 0.5 - 0.5 * dy / (forward * t)
    return int(sx * width), int(sy * height)


def kind(p):
    r, g, b = p
    if r > 170 and g > 170 and b > 170:
        return "white"
    if r < 90 and g < 90 and b < 100:
        return "dark"
    if r > 200 and g > 190 and b < 170:
        return "backdrop"
    if b > 120 and b > r + 60:
        return "suit"
    return "other"


def mix(a, b, f):
    return [x + (y - x) * f for x, y in zip(a, b)]


def side_assets(tmp):
    root = os.path.join(tmp, "assets")
    os.makedirs(os.path.join(root, "scenes"))
    for entry in os.listdir(ASSETS):
        if entry != "scenes":
            os.symlink(os.path.abspath(os.path.join(ASSETS, entry)), os.path.join(root, entry))
    with open(os.path.join(root, "scenes", "RigSide.json"), "w") as f:
        json.dump(SIDE_SCENE, f)
    return root


def case_run_pose_picture(binary, tmp):
    root = side_assets(tmp)
    w, h = 360, 640
    frames = list(range(40, 80, 3))
    shots = [a for f in frames for a in ("--screenshot", f"f{f}.png@{f}")]
    r = run(binary, ["--assets", root, "--offscreen", f"{w}x{h}", "--frames", str(frames[-1] + 2),
                     "--trace", "t.jsonl", "--scene", "RigSide", *shots], tmp)
    check(r.returncode == 0, "the side-view run ends with status 0", r)
    pose = poses(read_trace(os.path.join(tmp, "t.jsonl")), "Hero")
    # The widest stride among the pictures: one foot planted ahead, the other pushing off behind.
    frame = max(frames, key=lambda f: abs(pose[f][2]["LeftFoot"][2] - pose[f][2]["RightFoot"][2]))
    state, _, bones = pose[frame]
    check(state == "Run", f"frame {frame} plays Run, not {state}")
    stride = abs(bones["LeftFoot"][2] - bones["RightFoot"][2])
    check(stride > 0.45, f"a run's stride spreads the feet along the run: {stride:.2f} m at frame {frame}")
    ahead = "Left" if bones["LeftFoot"][2] > bones["RightFoot"][2] else "Right"
    behind = "Right" if ahead == "Left" else "Left"
    check(bones[ahead + "Hand"][2] < bones[behind + "Hand"][2],
          "the arm on the side of the forward leg swings back", None)

    _, _, rows = read_png(os.path.join(tmp, f"f{frame}.png"))

    def look(point, expected, what):
        x, y = project(point, w, h)
        around = [kind(rows[j][i]) for j in range(y - 1, y + 2) for i in range(x - 1, x + 2)]
        got = max(set(around), key=around.count)
        check(got in expected, f"frame {frame}: {what} at pixel ({x}, {y}) is {got}, expected {' or '.join(expected)}"
                               f" (e.g. {rows[y][x]})")

    for side in ("Left", "Right"):
        knee, ankle, toes = bones[side + "LowerLeg"], bones[side + "Foot"], bones[side + "Toes"]
        look(mix(knee, ankle, 0.5), ["white"], side + " shin")
        look(mix(ankle, toes, 0.5), ["dark"], side + " boot")
    # The right arm faces the camera (the left one swings behind the body).
    look(mix(bones["RightLowerArm"], bones["RightHand"], 1.25), ["dark"], "right glove")
    head = bones["Head"]
    look([head[0], head[1] + 0.11, head[2]], ["white", "other"], "helmet")
    # Under the hips, where the feet stand at rest, there is nothing in mid-stride.
    look([0, 0.05, 0], ["backdrop"], "the spot between the feet")


def case_demo_cycles_states(binary, tmp):
    r = run(binary, ["--headless", "--frames", "1700", "--trace", "t.jsonl", "--scene", "AnimDemo"], tmp)
    check(r.returncode == 0, "the demonstration runs with status 0", r)
    trace = read_trace(os.path.join(tmp, "t.jsonl"))
    steps = [l["args"][1] for l in trace if l.get("name") == "StateCycler.Step" and l["args"][0] == "Hero"]
    expected = ["Idle", "Run", "Jump", "Fall", "Land1", "Run", "TakeOff1", "Fly", "Shoot", "Land2", "Dizzy",
                "TakeOff2", "Flying", "Win"]
    check(steps[:len(expected)] == expected, f"the hero plays every state in turn: {steps}")
    soldier = [l["args"][1] for l in trace if l.get("name") == "StateCycler.Step" and l["args"][0] == "Soldier"]
    check(soldier[:3] == ["Idle", "Aiming", "Dead"], f"the soldier idles, aims and dies: {soldier}")
    problems = [l for l in trace if l.get("kind") == "log" and l.get("name") in ("warning", "error")]
    check(not problems, f"no warnings or errors: {problems[:3]}")
    # Each landing and take-off clip calls its method once, as the clip passes the event.
    events = [(l["name"], l["frame"]) for l in trace if l.get("name") in ("StateCycler.Land", "StateCycler.TakeOff")]
    names = [n.split(".")[1] for n, _ in events]
    check(names[:4] == ["Land", "TakeOff", "Land", "TakeOff"], f"landings and take-offs fire their events: {events}")
    pose = poses(trace, "Hero")
    heads = [p[2]["Head"][1] for p in pose.values()]
    check(min(heads) < 0.9 and max(heads) > 1.5, f"the head travels between crouches, flight and standing: "
                                                 f"{min(heads):.2f} to {max(heads):.2f} m")


def edit_json(path, change):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n", 1)
    data = json.loads(lines[1] if lines[0].startswith("//") else "\n".join(lines))
    change(data)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)


def one_motion(controller):
    shoot = next(s for s in controller["layers"][0]["states"] if s["name"] == "Shoot")
    shoot["blend"]["motions"] = shoot["blend"]["motions"][:1]


BROKEN = [
    ("anim/Humanoid/Run.json", lambda c: c["bones"].update({"Tail": c["bones"].pop("LeftUpperLeg")}),
     "anim/Humanoid/Run.json: /bones: no humanoid bone 'Tail'"),
    ("anim/Humanoid.json", lambda c: c["layers"][0].update({"defaultState": "Sleep"}),
     "anim/Humanoid.json: /layers/0/defaultState: no state 'Sleep' in layer 'Base'"),
    ("anim/Humanoid.json", one_motion,
     "anim/Humanoid.json: /layers/0/states/4/blend/motions: a blend needs at least two motions, found 1"),
    ("anim/Soldier.json", lambda c: c["layers"][0]["states"][0].update({"clip": {"asset": "anim/Soldier/Nap"}}),
     "anim/Soldier.json: /layers/0/states/0/clip/asset: no asset 'anim/Soldier/Nap'"),
]


def case_validate_broken_rig(binary, tmp):
    for file, change, message in BROKEN:
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        edit_json(os.path.join(copy, file), change)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2 and message in r.stderr, f"--validate reports the broken {file} as {message!r}", r)
        r = run(binary, ["--headless", "--frames", "2", "--assets", copy, "--scene", "AnimDemo"], tmp)
        check(r.returncode == 2 and message in r.stderr, f"the demonstration refuses to start with the broken {file}", r)

    # A clip that nothing names yet is still checked.
    copy = os.path.join(tmp, "assets")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(ASSETS, copy)
    with open(os.path.join(ASSETS, "anim", "Humanoid", "Dizzy.json")) as f:
        text = f.read()
    with open(os.path.join(copy, "anim", "Humanoid", "Orphan.json"), "w") as f:
        f.write(text.replace('"Chest":', '"Tail":', 1))
    r = run(binary, ["--validate", "--assets", copy], tmp)
    check(r.returncode == 2 and "anim/Humanoid/Orphan.json: /bones: no humanoid bone 'Tail'" in r.stderr,
          "--validate checks a clip that nothing names", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
