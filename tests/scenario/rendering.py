#!/usr/bin/env python3
"""The game's pictures as a player sees them: the demonstration scene offscreen and in a window, and
the art features (shadows, bloom, the slow-motion look) in a level, each on and off.

usage: rendering.py SKYRAIL CASE
"""
import ctypes
import ctypes.util
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

from pictures import read_png
from scenario import Skip, check, main, read_data, read_trace, run, window, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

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
        raise Skip("no xvfb-run")


def case_window_demo(binary, tmp):
    need_xvfb()
    r = run("xvfb-run", ["-a", *window(binary), "--frames", "30", "--screenshot", "w.png@20", "--scene", "Demo"],
            tmp)
    check(r.returncode == 0, "a window run under a virtual display ends with status 0", r)
    check_demo(os.path.join(tmp, "w.png"), 540, 960)
    # Without a sound device the run says so once, in its own words, and the sound library is quiet.
    check("ALSA lib" not in r.stderr and r.stderr.count("audio:") <= 1, "no device noise on standard error", r)


def case_fullscreen(binary, tmp):
    need_xvfb()
    r = run("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", *window(binary), "--fullscreen", "--frames", "30",
                         "--screenshot", "f.png@20", "--scene", "Demo"], tmp)
    check(r.returncode == 0, "a full-screen run under a virtual display ends with status 0", r)
    w, h, rows = read_png(os.path.join(tmp, "f.png"))
    check((w, h) == (1280, 1024), f"the full-screen picture is the display's 1280x1024, got {w}x{h}")
    # The first window size was 540x960 at the bottom left: the top right is where it fell short.
    for fx, fy, name in [(0.9, 0.05, "sky"), (0.9, 0.9, "ground"), (0.5, 0.05, "sky")]:
        pixel = rows[int(fy * h)][int(fx * w)]
        check(looks_like(pixel, name), f"at ({fx}, {fy}) the full-screen picture is {name}, got {pixel}")


def resize_window(title, width, height, timeout=20.0):
    """Resizes the top-level window called title on $DISPLAY as a person dragging its corner would."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    ptr, win = ctypes.c_void_p, ctypes.c_ulong
    x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ptr, [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype, x11.XDefaultRootWindow.argtypes = win, [ptr]
    x11.XQueryTree.argtypes = [ptr, win, ctypes.POINTER(win), ctypes.POINTER(win),
                               ctypes.POINTER(ctypes.POINTER(win)), ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ptr, win, ctypes.POINTER(ctypes.c_char_p)]
    x11.XResizeWindow.argtypes = [ptr, win, ctypes.c_uint, ctypes.c_uint]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ptr]
    display = x11.XOpenDisplay(None)
    check(display, "the virtual display opens")
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            root, parent, children, count = win(), win(), ctypes.POINTER(win)(), ctypes.c_uint()
            x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(children), ctypes.byref(count))
            for i in range(count.value):
                name = ctypes.c_char_p()
                if x11.XFetchName(display, children[i], ctypes.byref(name)) and name.value == title.encode():
                    x11.XResizeWindow(display, children[i], width, height)
                    x11.XFlush(display)
                    return
            time.sleep(0.05)
    finally:
        x11.XCloseDisplay(display)
    check(False, f"no window called {title} appeared")


def case_resize(binary, tmp):
    need_xvfb()
    if not ctypes.util.find_library("X11"):
        raise Skip("no libX11 to resize the window with")
    r = run("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__), binary,
                         "resize_under_display"], tmp)
    check(r.returncode == 0, "the window follows a resize", r)


def case_resize_under_display(binary, tmp):
    # Frames are paced at 60 a second: frame 290 comes seconds after the resize.
    game = subprocess.Popen([*window(binary), "--window", "270x480", "--frames", "300", "--screenshot", "r.png@290",
                             "--scene", "Demo"], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        resize_window("Skyrail", 640, 360)
        out, err = game.communicate(timeout=120)
    finally:
        game.kill()
    check(game.returncode == 0, f"a resized window run ends with status 0\n{out}{err}")
    w, h, rows = read_png(os.path.join(tmp, "r.png"))
    check((w, h) == (640, 360), f"the picture after the resize is 640x360, got {w}x{h}")
    for fx, fy, name in [(0.95, 0.05, "sky"), (0.95, 0.95, "ground"), (0.05, 0.05, "sky")]:
        pixel = rows[int(fy * h)][int(fx * w)]
        check(looks_like(pixel, name), f"at ({fx}, {fy}) the resized picture is {name}, got {pixel}")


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


def assets_with_rendering(tmp, name, change):
    """A copy of the shipped assets (links, but for project.json) whose "rendering" block change() edits."""
    root = os.path.join(tmp, name)
    os.makedirs(root)
    for entry in os.listdir(ASSETS):
        if entry != "project.json":
            os.symlink(os.path.join(os.path.abspath(ASSETS), entry), os.path.join(root, entry))
    project = read_data(os.path.join(ASSETS, "project.json"))
    change(project["rendering"])
    write_data(os.path.join(root, "project.json"), project)
    return root


LEVEL05 = ["--autoplay", "--set-pref", "CurrentLevel:int=4"]


def level05_moments(binary, tmp):
    """Frames of Level05 under the bot, from a headless run of the same game: the start screen (60),
    one well into the first slow motion that lasts (its look faded in), one at full speed after it
    (its look faded out)."""
    trace = os.path.join(tmp, "level05.jsonl")
    r = run(binary, ["--headless", "--frames", "1500", "--trace", trace, "--data-dir", os.path.join(tmp, "trace-data")]
            + LEVEL05, tmp)
    check(r.returncode == 0, "the headless run of Level05 ends with status 0", r)
    # The game is slowed down while it holds a lock (the count after each change is its last arg).
    spans, since = [], None
    for l in read_trace(trace):
        if l["name"] not in ("Player.BeginTimeScale", "Player.EndTimeScale"):
            continue
        if since is None and l["args"][-1] > 0:
            since = l["frame"]
        elif since is not None and l["args"][-1] == 0:
            spans.append((since, l["frame"]))
            since = None
    check(spans and spans[0][0] > 60, f"the start screen (frame 60) is at full speed: {spans}")
    for (begin, end), after in zip(spans, spans[1:] + [(10**9, 10**9)]):
        if end - begin >= 25 and after[0] > end + 45:
            return {"start": 60, "slow": begin + 18, "full": end + 45}
    check(False, f"Level05 has a slow motion of 25 frames or more with 45 at full speed after it: {spans}")


def level05(binary, tmp, assets, prefix, moments):
    """Level05 under the bot at 270x480, the pictures of the moments."""
    data = os.path.join(tmp, prefix + "-data")
    last = max(moments.values())
    args = ["--offscreen", "270x480", "--frames", str(last), "--data-dir", data] + LEVEL05
    for f in moments.values():
        args += ["--screenshot", f"{prefix}{f}.png@{f}"]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp)
    check(r.returncode == 0, f"the {prefix} run ends with status 0", r)
    return {name: read_png(os.path.join(tmp, f"{prefix}{f}.png"))[2] for name, f in moments.items()}


def case_art_features(binary, tmp):
    # The same moments with shadows, bloom and the slow-motion look switched off in project.json
    # (the sky ambient and tone mapping stay, so what differs is theirs).
    def off(rendering):
        for feature in ("shadows", "bloom", "slowMotionLook"):
            rendering[feature]["enabled"] = False
    moments = level05_moments(binary, tmp)
    plain = level05(binary, tmp, assets_with_rendering(tmp, "assets-off", off), "off", moments)
    art = level05(binary, tmp, None, "on", moments)
    w, h = 270, 480

    def level(p):
        return p[0] + p[1] + p[2]

    def pixels(fx0, fx1, fy0, fy1):
        return [(x, y) for y in range(int(fy0 * h), int(fy1 * h)) for x in range(int(fx0 * w), int(fx1 * w))]

    def changed(frame, area, by=6):
        return sum(abs(level(art[frame][y][x]) - level(plain[frame][y][x])) > by for x, y in area)

    # The hero on the start screen throws a shadow onto the ground: a dark patch, and nothing else
    # on the ground or in the sky changes (no acne).
    ground = pixels(0, 1, 0.5, 0.72)
    shadow = sum(level(art["start"][y][x]) < 0.75 * level(plain["start"][y][x]) for x, y in ground)
    check(100 < shadow < len(ground) // 20, f"a shadow patch lies on the ground near the hero: {shadow} pixels")
    for name, area in [("the far ground", pixels(0.55, 1, 0.62, 0.72)), ("the sky", pixels(0.3, 1, 0.08, 0.2))]:
        check(changed("start", area) <= len(area) // 100, f"shadows leave {name} as it was: {changed('start', area)} changed")

    # The slow-motion look darkens the image's corners in slow motion only.
    corners = [(0.03, 0.12), (0.97, 0.12), (0.03, 0.85), (0.97, 0.85)]
    for fx, fy in corners:
        x, y = int(fx * w), int(fy * h)
        check(abs(level(art["full"][y][x]) - level(plain["full"][y][x])) <= 3,
              f"at full speed the corner ({fx}, {fy}) is as it was")
        check(level(art["slow"][y][x]) < 0.8 * level(plain["slow"][y][x]),
              f"in slow motion the corner ({fx}, {fy}) is darker: {art['slow'][y][x]} against {plain['slow'][y][x]}")

    # Bloom: the flames (and the beam, when it burns) glow, the light they add brightens what is around them.
    image = pixels(0, 1, 0.08, 0.9)
    glowing = sum(level(art["slow"][y][x]) > level(plain["slow"][y][x]) + 24 for x, y in image)
    check(glowing > 1000, f"the fire blooms: {glowing} pixels are brighter")

    # The interface is drawn after every effect: the banner at the bottom is the same in both.
    banner = pixels(0, 1, 0.93, 0.99)
    check(changed("slow", banner, by=0) == 0, "the interface stays out of the effects")


def case_bad_rendering_settings(binary, tmp):
    def bad(rendering):
        rendering["shadows"]["resolution"] = 100
        rendering["bloom"]["iterations"] = "many"
    assets = assets_with_rendering(tmp, "assets-bad", bad)
    for args in (["--headless", "--frames", "2"], ["--validate"]):
        r = run(binary, args + ["--assets", assets], tmp)
        check(r.returncode != 0, f"{args}: bad rendering settings stop the run", r)
        for message in ("project.json: /rendering/shadows/resolution: expected a number from 256 to 4096",
                        "project.json: /rendering/bloom/iterations: expected an integer"):
            check(message in r.stderr, f"{args}: the error names the file and the field ({message!r})", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
