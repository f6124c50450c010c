"""The interface sample screen as a black box: driven by a script headless (trace of the controls'
events), drawn offscreen (what the title and a pressed button look like), and refused with a clear
message when its data is broken."""
import json
import os
import shutil
import sys

from pictures import read_png
from scenario import Skip, check, main, read_trace, run, window

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# Screen points of the sample at 540 x 960 (pixels from the bottom-left corner).
PLAY = (270, 750)
SLIDER_LEFT, SLIDER_Y = 100, 640
SOUND = (70, 598)
NAME = (270, 530)
LIST_TOP_ENTRY = (200, 330)
STICK = (270, 80)


def write_script(tmp, entries):
    path = os.path.join(tmp, "script.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(entries, f)
    return path


def key(frame, name):
    return [{"frame": frame, "key": name, "state": "down"}, {"frame": frame + 1, "key": name, "state": "up"}]


def events(trace, name):
    return [l["args"] for l in trace if l["kind"] == "event" and l["name"] == name]


def case_sample_screen_by_script(binary, tmp):
    script = [
        {"frame": 5, "pointer": "down", "x": PLAY[0], "y": PLAY[1]},
        {"frame": 7, "pointer": "up"},
        # A press that leaves the button before it lifts is no click.
        {"frame": 9, "pointer": "down", "x": PLAY[0], "y": PLAY[1]},
        {"frame": 10, "pointer": "move", "x": PLAY[0], "y": 400},
        {"frame": 11, "pointer": "up"},
        {"frame": 14, "pointer": "down", "x": SLIDER_LEFT, "y": SLIDER_Y},
        {"frame": 16, "pointer": "move", "x": 300, "y": SLIDER_Y},
        {"frame": 18, "pointer": "move", "x": 380, "y": SLIDER_Y},
        {"frame": 19, "pointer": "up"},
        {"frame": 22, "pointer": "down", "x": SOUND[0], "y": SOUND[1]},
        {"frame": 23, "pointer": "up"},
        {"frame": 26, "pointer": "down", "x": NAME[0], "y": NAME[1]},
        {"frame": 27, "pointer": "up"},
        {"frame": 29, "key": "LeftShift", "state": "down"},
        *key(29, "S"),
        {"frame": 31, "key": "LeftShift", "state": "up"},
        *key(32, "A"), *key(34, "M"), *key(36, "Return"),
        # Scroll the list up, let it settle, tap the entry at the top.
        {"frame": 40, "pointer": "down", "x": 270, "y": 180},
        {"frame": 42, "pointer": "move", "x": 270, "y": 220},
        {"frame": 44, "pointer": "move", "x": 270, "y": 280},
        {"frame": 46, "pointer": "move", "x": 270, "y": 340},
        {"frame": 47, "pointer": "up"},
        {"frame": 150, "pointer": "down", "x": LIST_TOP_ENTRY[0], "y": LIST_TOP_ENTRY[1]},
        {"frame": 151, "pointer": "up"},
    ]
    r = run(binary, ["--headless", "--frames", "160", "--scene", "UiDemo", "--script", write_script(tmp, script),
                     "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "the sample screen runs by script", r)
    trace = read_trace(os.path.join(tmp, "t.jsonl"))
    check(len(events(trace, "Play.onClick")) == 1, f"one click on Play: {events(trace, 'Play.onClick')}")
    volume = [a[0] for a in events(trace, "Volume.onValueChanged")]
    check(volume and volume == sorted(volume) and 70 <= volume[-1] <= 85 and all(v == int(v) for v in volume),
          f"the slider follows the drag in whole numbers: {volume}")
    check(events(trace, "Sound.onValueChanged") == [[False]], "the toggle turns sound off")
    check(events(trace, "Name.onEndEdit") == [["Sam"]], f"typed name: {events(trace, 'Name.onEndEdit')}")
    picked = [l["name"] for l in trace if l["kind"] == "event" and l["name"].startswith("Entry ")]
    check(len(picked) == 1 and picked[0] != "Entry 1.onClick",
          f"after scrolling, the tap picks an entry further down the list: {picked}")


def case_two_fingers(binary, tmp):
    # Touch entries are pointers of their own: one finger drags the slider while another taps Play.
    script = [
        {"frame": 5, "pointer": "down", "touch": 0, "x": PLAY[0], "y": PLAY[1]},
        {"frame": 5, "pointer": "down", "touch": 1, "x": SLIDER_LEFT, "y": SLIDER_Y},
        {"frame": 7, "pointer": "move", "touch": 1, "x": 400, "y": SLIDER_Y},
        {"frame": 8, "pointer": "up", "touch": 0},
        {"frame": 9, "pointer": "up", "touch": 1},
    ]
    r = run(binary, ["--headless", "--frames", "12", "--scene", "UiDemo", "--script", write_script(tmp, script),
                     "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "the sample screen runs with two fingers", r)
    trace = read_trace(os.path.join(tmp, "t.jsonl"))
    volume = [a[0] for a in events(trace, "Volume.onValueChanged")]
    check(len(events(trace, "Play.onClick")) == 1, "the first finger clicks Play")
    check(len(volume) == 2 and volume[0] < 20 and volume[1] > 75, f"the second finger drags the slider: {volume}")


def case_window_mouse(binary, tmp):
    # In an SDL window the mouse is present: it hovers (a lighter tint) as well as clicks and drags.
    if not shutil.which("xvfb-run"):
        raise Skip("no xvfb-run")
    script = [
        {"frame": 3, "pointer": "move", "x": 400, "y": PLAY[1]},
        {"frame": 8, "pointer": "down", "x": 400, "y": PLAY[1]},
        {"frame": 9, "pointer": "up"},
        {"frame": 12, "pointer": "down", "x": SLIDER_LEFT, "y": SLIDER_Y},
        {"frame": 14, "pointer": "move", "x": 380, "y": SLIDER_Y},
        {"frame": 15, "pointer": "up"},
    ]
    r = run("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", *window(binary), "--frames", "20", "--scene", "UiDemo",
                         "--script", write_script(tmp, script), "--trace", "t.jsonl", "--screenshot", "idle.png@2",
                         "--screenshot", "hover.png@6"], tmp)
    check(r.returncode == 0, "the sample screen runs in a window", r)
    trace = read_trace(os.path.join(tmp, "t.jsonl"))
    check(len(events(trace, "Play.onClick")) == 1, "the mouse clicks Play")
    volume = [a[0] for a in events(trace, "Volume.onValueChanged")]
    check(volume and volume[-1] > 75, f"the mouse drags the slider: {volume}")
    _, _, idle = read_png(os.path.join(tmp, "idle.png"))
    _, _, hover = read_png(os.path.join(tmp, "hover.png"))
    at = (90, PLAY[1] + 20)
    normal, lit = pixel(idle, *at), pixel(hover, *at)
    check(lit != normal and all(abs(l - round(n * t)) <= 6 for l, n, t in zip(lit, normal, (0.92, 0.95, 1.0))),
          f"the hovered button shows its hover tint: {lit} against {normal}")


def pixel(rows, x, y):
    """The pixel at (x, y) in bottom-left coordinates."""
    return rows[len(rows) - 1 - y][x]


def case_sample_screen_picture(binary, tmp):
    script = [{"frame": 8, "pointer": "down", "x": 400, "y": PLAY[1]}]
    # The picture of frame N shows the input of frame N: the press of frame 8 is in pressed.png@8.
    r = run(binary, ["--offscreen", "540x960", "--frames", "12", "--scene", "UiDemo", "--script",
                     write_script(tmp, script), "--screenshot", "idle.png@4", "--screenshot", "before.png@7",
                     "--screenshot", "pressed.png@8"], tmp)
    check(r.returncode == 0, "the sample screen draws offscreen", r)
    width, height, idle = read_png(os.path.join(tmp, "idle.png"))
    check((width, height) == (540, 960), f"a 540 x 960 picture, not {width} x {height}")
    # The title's box (top of the screen, 30..510 across, 35..110 down) holds the gold of its text.
    gold = [p for y in range(960 - 110, 960 - 35) for x in range(30, 510)
            for p in [pixel(idle, x, y)] if p[0] > 200 and p[1] > 150 and p[2] < 110]
    check(len(gold) > 1500, f"the title is drawn in its gold ({len(gold)} pixels)")
    outside = [p for y in range(960 - 30, 960) for x in range(0, 540, 4)
               for p in [pixel(idle, x, y)] if p[0] > 200 and p[1] > 150 and p[2] < 110]
    check(not outside, "no gold above the title's box")
    # The Play button: its blue at rest, darker by the press tint while held.
    _, _, pressed = read_png(os.path.join(tmp, "pressed.png"))
    at = (90, PLAY[1] + 20)
    normal, held = pixel(idle, *at), pixel(pressed, *at)
    check(normal[2] > 200 and normal[0] < 80, f"Play is blue at rest: {normal}")
    tint = (0.62, 0.66, 0.75)
    want = tuple(round(c * t) for c, t in zip(normal, tint))
    check(all(abs(h - w) <= 6 for h, w in zip(held, want)), f"the held button shows its press tint: {held}, want {want}")
    _, _, before = read_png(os.path.join(tmp, "before.png"))
    check(pixel(before, *at) == normal, f"the frame before the press is at rest: {pixel(before, *at)}")
    # The rest of the screen is untouched by the press.
    check(pixel(idle, 270, 330) == pixel(pressed, 270, 330), "the list does not change with the press")


BROKEN = [
    ('"anchoredPosition": [0, -70]', '"anchoredPosition": ["NaN", -70]', "anchoredPosition/0: must be a finite number, not NaN"),
    ('"sprite": "ui/Rounded"', '"sprite": "ui/Roundd"', "sprite: no texture or sprite 'ui/Roundd'"),
    ('"font": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"', '"font": "/no/such/Font.ttf"',
     "/no/such/Font.ttf: cannot open the font file"),
]


def case_bad_interface_data(binary, tmp):
    with open(os.path.join(ASSETS, "scenes", "UiDemo.json"), encoding="utf-8") as f:
        original = f.read()
    for good, bad, message in BROKEN:
        check(good in original, f"the sample scene holds {good}")
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        with open(os.path.join(copy, "scenes", "UiDemo.json"), "w", encoding="utf-8") as f:
            f.write(original.replace(good, bad, 1))
        r = run(binary, ["--headless", "--frames", "2", "--scene", "UiDemo", "--assets", copy], tmp)
        check(r.returncode == 2, f"the game refuses a sample scene with {bad}", r)
        check("scenes/UiDemo.json" in r.stderr and message in r.stderr, f"the message names the file and field: {message}", r)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2 and message in r.stderr, f"the validator reports {message}", r)

    # A default font named in project.json that is not there.
    copy = os.path.join(tmp, "assets")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(ASSETS, copy)
    project = os.path.join(copy, "project.json")
    with open(project, encoding="utf-8") as f:
        text = f.read()
    with open(project, "w", encoding="utf-8") as f:
        f.write(text.replace('"referenceResolution"', '"font": "fonts/Missing.ttf",\n  "referenceResolution"', 1))
    message = "/font: " + os.path.join(copy, "fonts", "Missing.ttf") + ": cannot open the font file"
    for args in (["--headless", "--frames", "2", "--scene", "UiDemo"], ["--validate"]):
        r = run(binary, args + ["--assets", copy], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{args[0]} names the missing project font", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
