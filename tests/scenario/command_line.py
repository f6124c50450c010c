#!/usr/bin/env python3
"""The skyrail command line as a black box: exit status, messages and the trace.

usage: command_line.py SKYRAIL CASE
"""
import json
import os
import shutil
import subprocess
import sys

from scenario import check, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def case_no_window_libraries_without_a_window(binary, tmp):
    # The window and sound libraries (and the tens they pull in) load only where a window opens:
    # a headless or offscreen start, the bot playing, never maps them.
    for mode in (["--headless"], ["--offscreen", "540x960"]):
        r = subprocess.run([binary, *mode, "--autoplay", "--frames", "120", "--data-dir", "data"], cwd=tmp,
                           capture_output=True, text=True, timeout=120, env={**os.environ, "LD_DEBUG": "files"})
        check(r.returncode == 0, f"{mode[0]} runs", r)
        loaded = [line for line in r.stderr.splitlines() if "file=" in line and "generating link map" in line]
        check(any("libBulletDynamics" in line for line in loaded), f"{mode[0]}: the loader lists what it maps", r)
        window = [line for line in loaded if "libSDL2" in line or "libasound" in line or "libpulse" in line]
        check(not window, f"{mode[0]} maps no window or sound library: {window}")


def case_headless_trace(binary, tmp):
    r = run(binary, ["--headless", "--frames", "120", "--trace", "t.jsonl", "--data-dir", "data"], tmp)
    check(r.returncode == 0, "a headless run ends with status 0", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    check(len(lines) >= 2, f"the trace has the start and the quit, got {lines}")
    start, quit_ = lines[0], lines[-1]
    check(start["name"] == "Application.Start" and start["args"] == ["Headless", 540, 960], f"start line: {start}")
    check(quit_["name"] == "Application.Quit" and quit_["frame"] == 120, f"quit line: {quit_}")
    check(abs(quit_["time"] - 2.0) < 1e-3, f"120 frames at 1/60 s take 2 s of game time: {quit_}")


def case_window_size(binary, tmp):
    r = run(binary, ["--headless", "--frames", "5", "--window", "300x500", "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "a headless run with --window ends with status 0", r)
    start = next(l for l in read_trace(os.path.join(tmp, "t.jsonl")) if l["name"] == "Application.Start")
    check(start["args"] == ["Headless", 300, 500], f"--window sets the virtual screen: {start}")


def case_help(binary, tmp):
    r = run(binary, ["--help"], tmp)
    check(r.returncode == 0 and r.stdout.startswith("usage: skyrail"), "--help prints usage and exits 0", r)
    for option in ["--headless", "--frames", "--script", "--trace", "--data-dir", "--seed", "--set-pref",
                   "--offline", "--window"]:
        check(option in r.stdout, f"usage lists {option}", r)


BAD_OPTIONS = [
    (["--bogus"], "unknown option '--bogus'"),
    (["--frames", "abc"], "--frames takes a whole number of frames, not 'abc'"),
    (["--frames", "-3"], "--frames takes a whole number"),
    (["--frames"], "--frames needs a value (N)"),
    (["--window", "12"], "--window takes WIDTHxHEIGHT"),
    (["--window", "0x960"], "--window takes WIDTHxHEIGHT"),
    (["--seed", "4294967296"], "--seed takes a whole number"),
    (["--set-pref", "novalue"], "--set-pref takes KEY=VALUE"),
    (["--set-pref", "Coins=lots:int", "--data-dir", "data"], "Coins"),
    (["--headless=yes"], "--headless takes no value"),
    (["--frames", "1", "--frames", "2"], "--frames is given more than once"),
    (["stray"], "unexpected argument 'stray'"),
    (["--scene", "Nowhere"], "no scene 'Nowhere'"),
    (["--scene", "../etc/passwd"], "--scene:"),
    (["--headless", "--screenshot", "a.png@3"], "--screenshot needs a window or --offscreen"),
    (["--screenshot", "a.png"], "--screenshot"),
    (["--offscreen", "12"], "--offscreen takes WIDTHxHEIGHT"),
    (["--headless", "--offscreen", "64x64"], "--headless and --offscreen exclude each other"),
    (["--autoplay", "--script", "s.json"], "--autoplay and --script exclude each other"),
    (["--trace", "missing-dir/t.jsonl", "--headless", "--frames", "1"], "cannot write the trace file"),
    # The bot's human model: numbers with limits, words it knows, and only with the bot.
    (["--autoplay", "--autoplay-reaction", "5.01"], "--autoplay-reaction takes seconds from 0 to 5 (such as 0.5), not '5.01'"),
    (["--autoplay", "--autoplay-reaction", "-0.5"], "--autoplay-reaction takes seconds from 0 to 5"),
    (["--autoplay", "--autoplay-reaction", "nan"], "--autoplay-reaction takes seconds from 0 to 5"),
    (["--autoplay", "--autoplay-reaction", "1e0"], "--autoplay-reaction takes seconds from 0 to 5"),
    (["--autoplay", "--autoplay-reaction", "."], "--autoplay-reaction takes seconds from 0 to 5"),
    (["--autoplay", "--autoplay-aim-error", "45.5"], "--autoplay-aim-error takes degrees from 0 to 45 (such as 4), not '45.5'"),
    (["--autoplay", "--autoplay-aim-error", ""], "--autoplay-aim-error takes degrees from 0 to 45"),
    (["--autoplay", "--autoplay-without", "jumps"], "--autoplay-without takes fire or taps, not 'jumps'"),
    (["--headless", "--frames", "1", "--autoplay-reaction", "0.5"],
     "--autoplay-reaction sets how the bot plays: it needs --autoplay"),
    (["--headless", "--frames", "1", "--autoplay-hold"], "--autoplay-hold sets how the bot plays: it needs --autoplay"),
]


def case_quiet_terminal(binary, tmp):
    # The game's ordinary lines (the hero's rebind, the ad stand-in's start) go to the trace and to
    # skyrail.log in the data folder; the terminal shows them only with --verbose. An error still
    # reaches standard error, and the log file too.
    os.makedirs(os.path.join(tmp, "data"))
    with open(os.path.join(tmp, "data", "services.json"), "w") as f:
        f.write("{ broken")
    args = ["--headless", "--autoplay", "--frames", "200", "--data-dir", "data", "--trace", "t.jsonl"]
    r = run(binary, args, tmp)
    check(r.returncode == 0 and r.stdout == "", "a plain run prints nothing on standard output", r)
    check("services.json" in r.stderr and "Rebind" not in r.stderr and "SdkAdsMediator" not in r.stderr,
          "only the error reaches standard error", r)
    with open(os.path.join(tmp, "data", "skyrail.log")) as f:
        log = f.read()
    for line in ("Rebind", "SdkAdsMediator: SDK initialised", "error: "):
        check(line in log, f"the log file has {line!r}: {log!r}")
    logged = [l["args"][0] for l in read_trace(os.path.join(tmp, "t.jsonl")) if l["kind"] == "log"]
    check("Rebind" in logged, f"the trace has the ordinary lines: {logged}")
    r = run(binary, args + ["--verbose"], tmp)
    check(r.returncode == 0 and "Rebind" in r.stdout and "SdkAdsMediator: SDK initialised" in r.stdout,
          "--verbose prints them", r)


def case_no_display(binary, tmp):
    # Without a display the window mode says so and names the two modes that need none, instead of
    # running where nobody sees it; ./play says it before building anything.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    for program in (binary, os.path.join(root, "play")):
        r = subprocess.run([program, "--frames", "30", "--data-dir", "data"], cwd=tmp, env=env, capture_output=True,
                           text=True, timeout=60)
        check(r.returncode == 2 and "no display" in r.stderr and "--offscreen" in r.stderr and "--headless" in r.stderr,
              f"{os.path.basename(program)}: no display, exit 2 with the way out", r)
    r = subprocess.run([binary, "--headless", "--frames", "5", "--data-dir", "data"], cwd=tmp, env=env,
                       capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, "--headless needs no display", r)


def case_bad_options(binary, tmp):
    for args, message in BAD_OPTIONS:
        r = run(binary, args, tmp)
        check(r.returncode == 2, f"{args} exits with status 2", r)
        check(message in r.stderr, f"{args} says {message!r}", r)


BAD_SCRIPTS = [
    ("missing.json", None, "missing.json: cannot read the script file"),
    ("broken.json", '[\n  {"frame": 1, "pointer": "down" "x": 1}\n]', "broken.json: line 2, column 36: malformed JSON"),
    ("action.json", '[{"frame": 1, "pointer": "down", "x": 1, "y": 1},\n {"frame": 2, "pointer": "push", "x": 1, "y": 1}]',
     "action.json: entry 2 (/1/pointer): unknown pointer action 'push'"),
    ("unit.json", '[{"frame": 1, "pointer": "down", "x": "0.5z", "y": 1}]', "unit.json: entry 1 (/0/x): bad coordinate"),
    ("noframe.json", '[{"key": "Z", "state": "down"}]', "noframe.json: entry 1 (/0): missing 'frame'"),
    ("huge.json", '[{"frame": 1, "pointer": "down", "x": 1e999, "y": 1}]',
     "huge.json: line 1, column 39: malformed JSON: number '1e999' is out of range"),
    ("far.json", '[{"frame": 1, "pointer": "down", "x": 1, "y": -1e39}]',
     "far.json: entry 1 (/0/y): coordinate -1e+39 is beyond the float range"),
    ("folder", "", "folder: is a folder, not a regular file"),
    ("deep.json", "[" * 100000 + "]" * 100000, "deep.json: line 1, column 1025: malformed JSON: nested more than 1024 deep"),
    # Frames count from 1 and end at --frames (3 here): an entry outside would never be fed.
    ("zero.json", '[{"frame": 0, "key": "Z", "state": "down"}]',
     "zero.json: entry 1 (/0/frame): frame 0 comes before the run; the first frame is 1"),
    ("late.json", '[{"frame": 4, "key": "Z", "state": "up"}, {"frame": 3, "key": "Z", "state": "down"}]',
     "late.json: entry 1 (/0/frame): frame 4 is past the end of the run (--frames 3)"),
]


def case_bad_scripts(binary, tmp):
    for name, text, message in BAD_SCRIPTS:
        if text == "":
            os.mkdir(os.path.join(tmp, name))
        elif text is not None:
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                f.write(text)
        r = run(binary, ["--headless", "--frames", "3", "--script", name, "--trace", "t.jsonl"], tmp)
        check(r.returncode == 2, f"script {name} exits with status 2", r)
        check(message in r.stderr, f"script {name} says {message!r}", r)
        check(not os.path.exists(os.path.join(tmp, "t.jsonl")), f"a bad script {name} stops the run before it starts")


def case_scripted_run(binary, tmp):
    script = [
        {"frame": 1, "pointer": "down", "x": "0.5w", "y": "0.25h"},
        {"frame": 5, "pointer": "move", "x": 100, "y": 200},
        {"frame": 6, "pointer": "up"},
        {"frame": 8, "key": "Escape", "state": "down"},
        {"frame": 9, "key": "Escape", "state": "up"},
        {"frame": 10, "pointer": "down", "x": 10, "y": 10, "touch": 0},
        {"frame": 12, "pointer": "up", "touch": 0},
    ]
    with open(os.path.join(tmp, "run.json"), "w", encoding="utf-8") as f:
        json.dump(script, f)
    args = ["--headless", "--frames", "30", "--script", "run.json", "--seed", "7", "--offline",
            "--set-pref", "Coins=5:int", "--data-dir", "data", "--trace", "t.jsonl"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "a good script runs to the end", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    check(lines[-1]["frame"] == 30, "the run lasts its 30 frames")
    kinds = [l["kind"] for l in lines]
    check(kinds[0] == "pref" and lines[0]["name"] == "Coins" and lines[0]["args"] == [5],
          f"--set-pref is traced before the start: {lines[:2]}")
    # Each entry is traced as it is fed, at the start of its frame: stamped with that frame.
    fed = [(l["frame"], l["name"], l["args"]) for l in lines if l["kind"] == "input"]
    check(fed == [
        (1, "pointer", ["down", 270.0, 240.0, 0]),
        (5, "pointer", ["move", 100.0, 200.0, 0]),
        (6, "pointer", ["up", 100.0, 200.0, 0]),
        (8, "key", ["Escape", "down"]),
        (9, "key", ["Escape", "up"]),
        (10, "touch", [0, "down", 10.0, 10.0]),
        (12, "touch", [0, "up", 10.0, 10.0]),
    ], f"every script entry reaches the input on its frame: {fed}")


def case_frame_numbering(binary, tmp):
    # A script entry of frame N is read back as frame N: the fed input, and what the interface makes
    # of it in the same frame (the start screen's tap starts the run). The first frame is 1, the
    # last is --frames; the start comes before frame 1 and the quit after the last. The bot's input
    # counts the same way.
    centre = {"x": "0.5w", "y": "0.5h"}
    script = [{"frame": 1, "clock": "+1s"},
              {"frame": 100, "pointer": "down", **centre}, {"frame": 101, "pointer": "up", **centre},
              {"frame": 150, "key": "Escape", "state": "down"}]
    with open(os.path.join(tmp, "run.json"), "w", encoding="utf-8") as f:
        json.dump(script, f)
    common = ["--headless", "--frames", "150", "--scene", "MainScene", "--data-dir", "data", "--trace", "t.jsonl"]
    r = run(binary, common + ["--script", "run.json"], tmp)
    check(r.returncode == 0, "the scripted run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    fed = [(l["frame"], l["name"], l["args"][0]) for l in lines if l["kind"] == "input"]
    check(fed == [(1, "clock", 1.0), (100, "pointer", "down"), (101, "pointer", "up"), (150, "key", "Escape")],
          f"each entry is stamped with its own frame: {fed}")
    starts = [l["frame"] for l in lines if l["name"] == "TutorialCanvas.StartRun"]
    check(starts == [100], f"the tap of frame 100 starts the run in frame 100: {starts}")
    start = next(l for l in lines if l["name"] == "Application.Start")
    check(start["frame"] == 0 and lines[-1]["name"] == "Application.Quit" and lines[-1]["frame"] == 150,
          f"the start before frame 1, the quit at the last frame: {start} {lines[-1]}")

    r = run(binary, common + ["--autoplay"], tmp)
    check(r.returncode == 0, "the bot's run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    downs = [l["frame"] for l in lines if l["kind"] == "input" and l["args"][0] == "down"]
    starts = [l["frame"] for l in lines if l["name"] == "TutorialCanvas.StartRun"]
    check(len(starts) == 1 and starts[0] in downs, f"a tap of the bot starts the run in its own frame: {downs} {starts}")


def case_seed(binary, tmp):
    # The demonstration's sparks, drawn from the shared random numbers instead of their own seed.
    assets = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, assets)
    demo = os.path.join(assets, "scenes", "Demo.json")
    with open(demo, encoding="utf-8") as f:
        text = f.read()
    check('"randomSeed": 7' in text, "the demonstration's sparks have a seed of their own")
    with open(demo, "w", encoding="utf-8") as f:
        f.write(text.replace('"randomSeed": 7', '"randomSeed": 0'))
    pictures = []
    for n, seed in enumerate(["7", "7", "8"]):
        r = run(binary, ["--offscreen", "135x240", "--frames", "12", "--screenshot", f"s{n}.png@10", "--scene", "Demo",
                         "--assets", assets, "--seed", seed], tmp)
        check(r.returncode == 0, f"an offscreen run with --seed {seed} ends with status 0", r)
        with open(os.path.join(tmp, f"s{n}.png"), "rb") as f:
            pictures.append(f.read())
    check(pictures[0] == pictures[1], "the same seed draws the same sparks")
    check(pictures[0] != pictures[2], "another seed draws other sparks")


def at(text, needle):
    """'line L, column C' of the first needle in text."""
    before = text[:text.index(needle)]
    return f"line {before.count(chr(10)) + 1}, column {len(before) - before.rfind(chr(10))}"


# A number beyond any float in each kind of file the game reads: (file, shipped text, its
# replacement, the number, a scene that reads the file).
OUT_OF_RANGE = [
    ("project.json", '"fixedTimestep": 0.02', '"fixedTimestep": 1e999', "1e999", "Demo"),
    ("scenes/Demo.json", '"fieldOfView": 60', '"fieldOfView": -1e400', "-1e400", "Demo"),
    ("templates/Track.json", '"scale": [6, 1, 200]', '"scale": [6, 1e999, 200]', "1e999", "Boot"),
    ("materials/Red.json", '[0.85, 0.12, 0.1, 1]', '[1e400, 0.12, 0.1, 1]', "1e400", "Demo"),
]


def case_out_of_range_numbers(binary, tmp):
    assets = os.path.join(tmp, "assets")
    for file, good, bad, number, scene in OUT_OF_RANGE:
        shutil.rmtree(assets, ignore_errors=True)
        shutil.copytree(ASSETS, assets)
        path = os.path.join(assets, file)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        check(good in text, f"{file} still holds {good!r}")
        text = text.replace(good, bad, 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        message = f"{file}: {at(text, number)}: number '{number}' is out of range"
        for args in (["--headless", "--frames", "2", "--scene", scene], ["--validate"]):
            r = run(binary, [*args, "--assets", assets], tmp)
            check(r.returncode == 2, f"{file} with {number}: {args} exits with status 2", r)
            check(message in r.stderr, f"{file} with {number}: {args} says {message!r}", r)
        if file == "project.json":
            problems = [l for l in r.stderr.splitlines() if not l.startswith("skyrail:")]
            check(problems == [message], "a broken project.json is reported alone, without its echoes", r)

    # A store like that is set aside, and the warning and the preference written reach the trace.
    os.mkdir(os.path.join(tmp, "data"))
    with open(os.path.join(tmp, "data", "prefs.json"), "w", encoding="utf-8") as f:
        f.write('{"Coins": 1e999}')
    for attempt in range(2):
        r = run(binary, ["--headless", "--frames", "2", "--data-dir", "data", "--set-pref", "X=1:int",
                         "--trace", "t.jsonl"], tmp)
        check(r.returncode == 0, "a run over a corrupt store starts with empty preferences", r)
        lines = read_trace(os.path.join(tmp, "t.jsonl"))
        warnings = [l for l in lines if l["kind"] == "log" and "prefs.json is unreadable" in l["args"][0]]
        check(len(warnings) == (1 if attempt == 0 else 0), f"run {attempt + 1}: the set-aside warning: {lines}")
        if attempt == 0:
            check("line 1, column 11: number '1e999' is out of range" in warnings[0]["args"][0], f"{warnings}")
        check(any(l["kind"] == "pref" and l["name"] == "X" and l["args"] == [1] for l in lines),
              f"the preference set on the command line is traced: {lines}")
    aside = [n for n in os.listdir(os.path.join(tmp, "data")) if n.startswith("prefs.json.corrupt-")]
    check(len(aside) == 1, f"the corrupt store is kept aside once: {os.listdir(os.path.join(tmp, 'data'))}")


if __name__ == "__main__":
    sys.exit(main(globals()))
