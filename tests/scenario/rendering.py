#!/usr/bin/env python3
"""The game's pictures as a player sees them: the demonstration scene offscreen and in a window.

usage: rendering.py SKYRAIL CASE
"""
import os
import shutil
import sys

from pictures import read_png
from scenario import check, main, run


def looks_like(pixel, name):
    r, g, b = pixel
    return {
        "red": r > 150 and g < 80 and b < 80,
        "blue": b > 130 and r < 60 and g < 110,
        "sky": b > 150 and b > r + 40,
        "ground": 60 < g < 140 and abs(r - g) < 40 and abs(g - b) < 40,
    }[name]


def check_demo(path, width, height):
    w, h, rows = read_png(path)
    check((w, h) == (width, height), f"the screenshot is {width}x{height}, got {w}x{h}")
    at = lambda fx, fy: rows[int(fy * h)][int(fx * w)]
    check(looks_like(at(0.5, 0.05), "sky"), f"the top of the picture is sky, got {at(0.5, 0.05)}")
    check(looks_like(at(0.5, 0.9), "ground"), f"the bottom of the picture is ground, got {at(0.5, 0.9)}")
    check(looks_like(at(0.12, 0.55), "red"), f"the red box stands on the left, got {at(0.12, 0.55)}")
    check(looks_like(at(0.79, 0.50), "blue"), f"the blue sphere stands on the right, got {at(0.79, 0.50)}")


def case_offscreen_demo(binary, tmp):
    r = run(binary, ["--offscreen", "540x960", "--frames", "30", "--screenshot", "s.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "an offscreen run ends with status 0", r)
    check_demo(os.path.join(tmp, "s.png"), 540, 960)
    r = run(binary, ["--offscreen", "270x480", "--frames", "3", "--screenshot", "small.png@2", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a smaller offscreen run ends with status 0", r)
    check_demo(os.path.join(tmp, "small.png"), 270, 480)


def case_window_demo(binary, tmp):
    if not shutil.which("xvfb-run"):
        print("skipped: no xvfb-run")
        return
    r = run("xvfb-run", ["-a", binary, "--frames", "30", "--screenshot", "w.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a window run under a virtual display ends with status 0", r)
    check_demo(os.path.join(tmp, "w.png"), 540, 960)


if __name__ == "__main__":
    sys.exit(main(globals()))
