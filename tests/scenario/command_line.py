#!/usr/bin/env python3
"""The skyrail command line as a black box: exit status, messages and the trace.

usage: command_line.py SKYRAIL CASE
"""
import json
import os
import sys

from scenario import check, main, read_trace, run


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
    (["--autoplay"], "--autoplay is not available yet"),
    (["--trace", "missing-dir/t.jsonl", "--headless", "--frames", "1"], "cannot write the trace file"),
]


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
]


def case_bad_scripts(binary, tmp):
    for name, text, message in BAD_SCRIPTS:
        if text is not None:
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
    check(read_trace(os.path.join(tmp, "t.jsonl"))[-1]["frame"] == 30, "the run lasts its 30 frames")


if __name__ == "__main__":
    sys.exit(main(globals()))
