#!/usr/bin/env python3
"""Paths and virtual cameras in the camera demonstration: the timeline hands the view between the
cameras at its times, and the pictures show the path's line and the glider growing as the view
blends from the wide camera to the chase camera.

usage: camera.py SKYRAIL CASE
"""
import json
import os
import shutil
import sys

from pictures import read_png
from scenario import check, main, read_trace, run

FPS = 60
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def case_demo_blends(binary, tmp):
    r = run(binary, ["--headless", "--frames", "1200", "--scene", "CameraDemo", "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "the camera demonstration runs", r)
    switches = [(l["time"], l["args"]) for l in read_trace(os.path.join(tmp, "t.jsonl"))
                if l["name"] == "CameraBrain.CameraActivated"]
    # The 15 s loop: chase from 3 to 8 s, top from 10 to 13 s, the wide camera in between.
    wanted = [(0, ["Wide Cam", None]), (3, ["Chase Cam", "Wide Cam"]), (8, ["Wide Cam", "Chase Cam"]),
              (10, ["Top Cam", "Wide Cam"]), (13, ["Wide Cam", "Top Cam"]), (18, ["Chase Cam", "Wide Cam"])]
    check(len(switches) == len(wanted), f"six changes of view in 20 s: {switches}")
    for (time, args), (want_time, want_args) in zip(switches, wanted):
        check(args == want_args, f"at {want_time} s the view goes {want_args}: {switches}")
        check(abs(time - want_time) <= 1.5 / FPS, f"the change to {args[0]} comes at {want_time} s, not {time}")


def count(rows, test):
    return sum(test(p) for row in rows for p in row)


def gold(p):
    """The glider's lit gold, brighter and yellower than the pilot's orange trim."""
    r, g, b = p
    return r > 200 and g > 170 and b < 90


def line(p):
    r, g, b = p
    return g > 200 and b > 200 and r < 215


def case_demo_pictures(binary, tmp):
    # The chase camera takes over at 3 s (frame 180) with a 1.5 s blend.
    shots = {"wide": 170, "blend": 225, "chase": 300, "top": 720}
    args = ["--offscreen", "540x960", "--frames", "730", "--scene", "CameraDemo"]
    for name, frame in shots.items():
        args += ["--screenshot", f"{name}.png@{frame}"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the camera demonstration renders offscreen", r)
    pictures = {name: read_png(os.path.join(tmp, f"{name}.png")) for name in shots}
    for name, (w, h, _) in pictures.items():
        check((w, h) == (540, 960), f"the {name} picture is 540x960, got {w}x{h}")

    glider = {name: count(rows, gold) for name, (_, _, rows) in pictures.items()}
    check(0 < glider["wide"] < glider["blend"] < glider["chase"],
          f"the glider grows as the view blends in behind it: {glider}")
    _, _, chase = pictures["chase"]
    centre = [chase[y][x] for y in range(440, 520) for x in range(230, 310)]
    # A quarter: the wings' shadow from the sun darkens part of the body below them.
    check(sum(map(gold, centre)) > len(centre) // 4, "the chase camera keeps the glider in the middle of the picture")

    # From above, the looped path's line is seen all around: in every quarter of the picture.
    w, h, top = pictures["top"]
    for qx in (0, 1):
        for qy in (0, 1):
            part = [row[qx * w // 2:(qx + 1) * w // 2] for row in top[qy * h // 2:(qy + 1) * h // 2]]
            check(count(part, line) > 100, f"the path's line shows in quarter ({qx}, {qy}) of the top view")


def case_broken_path(binary, tmp):
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    scene_file = os.path.join(copy, "scenes", "CameraDemo.json")
    with open(scene_file, encoding="utf-8") as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    scene = json.loads(text)
    index = next(i for i, o in enumerate(scene["objects"]) if o["name"] == "Loop")
    path = next(c for c in scene["objects"][index]["components"] if c["type"] == "SmoothPath")
    path["waypoints"] = [[0, 1, 0]]
    with open(scene_file, "w", encoding="utf-8") as f:
        json.dump(scene, f)
    where = f"scenes/CameraDemo.json: /objects/{index}/components/1/waypoints: a path needs at least two points"
    r = run(binary, ["--validate", "--assets", copy], tmp)
    check(r.returncode == 2 and where in r.stderr, f"the validator reports {where!r}", r)
    r = run(binary, ["--headless", "--frames", "2", "--scene", "CameraDemo", "--assets", copy], tmp)
    check(r.returncode == 2 and where in r.stderr, "the game refuses to start the scene with the broken path", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
