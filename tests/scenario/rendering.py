#!/usr/bin/env python3
"""The game's pictures as a player sees them: the demonstration scene offscreen and in a window.

usage: rendering.py SKYRAIL CASE
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

from pictures import read_png
from scenario import check, main, run

SKIPPED = 77  # SKIP_RETURN_CODE in tests/scenario/CMakeLists.txt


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

    # Most of a small patch, so a passing spark does not decide it.
    def patch(fx, fy, name):
        cx, cy, r = int(fx * w), int(fy * h), max(2, w // 60)
        pixels = [rows[y][x] for y in range(cy - r, cy + r + 1) for x in range(cx - r, cx + r + 1)]
        share = sum(looks_like(p, name) for p in pixels) / len(pixels)
        check(share > 0.6, f"around ({fx}, {fy}) the picture is {name}: only {share:.0%}, e.g. {rows[cy][cx]}")

    patch(0.5, 0.05, "sky")
    patch(0.5, 0.9, "ground")
    patch(0.12, 0.55, "red")    # the box on the left
    patch(0.79, 0.50, "blue")   # the sphere on the right


def case_offscreen_demo(binary, tmp):
    r = run(binary, ["--offscreen", "540x960", "--frames", "30", "--screenshot", "s.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "an offscreen run ends with status 0", r)
    check_demo(os.path.join(tmp, "s.png"), 540, 960)
    r = run(binary, ["--offscreen", "270x480", "--frames", "3", "--screenshot", "small.png@2", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a smaller offscreen run ends with status 0", r)
    check_demo(os.path.join(tmp, "small.png"), 270, 480)


def need_xvfb():
    if not shutil.which("xvfb-run"):
        print("skipped: no xvfb-run")
        sys.exit(SKIPPED)


def case_window_demo(binary, tmp):
    need_xvfb()
    r = run("xvfb-run", ["-a", binary, "--frames", "30", "--screenshot", "w.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a window run under a virtual display ends with status 0", r)
    check_demo(os.path.join(tmp, "w.png"), 540, 960)
    # Without a sound device the run says so once, in its own words, and the sound library is quiet.
    check("ALSA lib" not in r.stderr and r.stderr.count("audio:") <= 1, "no device noise on standard error", r)


def case_fullscreen(binary, tmp):
    need_xvfb()
    r = run("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", binary, "--fullscreen", "--frames", "30",
                         "--screenshot", "f.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a full-screen run under a virtual display ends with status 0", r)
    w, h, rows = read_png(os.path.join(tmp, "f.png"))
    check((w, h) == (1280, 1024), f"the full-screen picture is the display's 1280x1024, got {w}x{h}")
    # The first window size was 540x960 at the bottom left: the top right is where it fell short.
    for fx, fy, name in [(0.9, 0.05, "sky"), (0.9, 0.9, "ground"), (0.5, 0.05, "sky")]:
        pixel = rows[int(fy * h)][int(fx * w)]
        check(looks_like(pixel, name), f"at ({fx}, {fy}) the full-screen picture is {name}, got {pixel}")


def small_files():
    # A full disk for this run alone: writes past 2 kB fail (EFBIG) instead of killing the process.
    resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def case_write_failures(binary, tmp):
    offscreen = ["--offscreen", "270x480", "--frames", "3", "--scene", "Demo"]
    cases = [  # (arguments, limit file sizes, what stderr must say, a file that must not be left)
        (offscreen + ["--screenshot", "/dev/full@2"], False, "/dev/full: cannot write the PNG file (No space", None),
        (offscreen + ["--screenshot", "cut.png@2"], True, "cut.png: cannot write the PNG file", "cut.png"),
        (["--headless", "--frames", "3", "--trace", "/dev/full"], False,
         "cannot write the trace file '/dev/full': No space left on device", None),
    ]
    for args, limit, message, gone in cases:
        r = subprocess.run([binary, *args], cwd=tmp, capture_output=True, text=True, timeout=120,
                           preexec_fn=small_files if limit else None)
        check(r.returncode == 2, f"a failed write ends the run with status 2: {args}", r)
        check(message in r.stderr, f"the reason is given ({message!r}): {args}", r)
        check(gone is None or not os.path.exists(os.path.join(tmp, gone)), f"no cut-off {gone} is left", r)


def case_bad_output_arguments(binary, tmp):
    cases = [  # (arguments, the one line of the error)
        (["--offscreen", "20000x100"], "--offscreen '20000x100': at most 16384 pixels a side"),
        (["--frames", "5", "--screenshot", "a.png@9"],
         "--screenshot 'a.png@9': frame 9 is past the end of the run (--frames 5)"),
        (["--screenshot", "a.png@0", "--frames", "5"], "--screenshot 'a.png@0': frames are numbered from 1"),
        (["--screenshot", "a.png"], "--screenshot 'a.png': expected FILE@FRAME"),
    ]
    for args, message in cases:
        r = run(binary, [*args, "--offscreen", "64x64"] if "--offscreen" not in args else args, tmp)
        check(r.returncode == 2, f"{args} is a bad argument", r)
        check(message in r.stderr and r.stderr.count("--screenshot") <= 1,
              f"{args} is reported once as {message!r}", r)
        check(not os.path.exists(os.path.join(tmp, "a.png")), f"{args} runs nothing", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
