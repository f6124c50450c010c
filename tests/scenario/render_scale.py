#!/usr/bin/env python3
"""The dynamic render scale on the engine clock: headless runs of the play scene at fixed frame
deltas (--delta, a script's delta entries) play a slow or a fast device, and the trace shows the
level changes, the stored level and the pipeline's render scale.

usage: render_scale.py SKYRAIL CASE
"""
import json
import os

from scenario import check, debug_build, main, read_trace, run

LEVEL_EVENT = "RenderScaleManager.OnRenderScaleChangedEvent"
SCALES = {1: 0.6, 2: 0.7, 3: 0.8, 4: 1.0}


def play(binary, tmp, name, args, frames, data="data", script=None):
    trace = os.path.join(tmp, f"{name}.jsonl")
    extra = []
    if script is not None:
        path = os.path.join(tmp, f"{name}.script.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(script, f)
        extra = ["--script", path]
    r = run(binary, ["--headless", "--frames", str(frames), "--data-dir", os.path.join(tmp, data), "--trace", trace,
                     *extra, *args], tmp)
    check(r.returncode == 0, f"{name}: the run ends with status 0", r)
    return read_trace(trace)


def named(lines, kind, name):
    return [line for line in lines if line["kind"] == kind and line["name"] == name]


def levels(lines):
    return [line["args"][0] for line in named(lines, "event", LEVEL_EVENT)]


def scales(lines):
    return [round(line["args"][0], 3) for line in named(lines, "state", "RenderPipeline.RenderScale")]


def stored(lines):
    return [line["args"][0] for line in named(lines, "pref", "renderScaleLevel") if line["frame"] > 0]


def removed(lines, name):
    return [line["args"][0] for line in named(lines, "event", f"{name}.Removed")]


def case_sequences(binary, tmp):
    debug = debug_build(binary)
    level2 = ["--set-pref", "renderScaleLevel:int=2"]
    off = ["--set-pref", "IsEnabledRenderScale:int=0"]
    # (name, arguments, frames, script, levels raised in order)
    table = [
        ("first run", [], 300, None, [4]),
        ("steady 30 fps", ["--delta", "0.0333333333"], 420, None, [4, 3, 2, 1]),
        ("exactly 59 fps", ["--delta", "0.0169491525", *level2], 600, None, [2]),
        ("exactly 44 fps", ["--delta", "0.0227272727", *level2], 600, None, [2]),
        ("just above 59", ["--delta", "0.0169", *level2], 600, None, [2, 3, 4]),
        ("just below 44", ["--delta", "0.0228", *level2], 400, None, [2, 1]),
        ("switched off", ["--delta", "0.0333333333", *level2, *off], 300, None, [4]),
        ("damaged store", ["--set-pref", "renderScaleLevel:int=9"], 200, None, [4]),
        ("slows down", [], 500, [{"frame": 200, "delta": 0.05}], [4, 3, 2, 1]),
    ]
    for name, args, frames, script, expected in table:
        lines = play(binary, tmp, name.replace(" ", "_"), args, frames, data=name.replace(" ", "_"), script=script)
        raised = levels(lines)
        check(raised == expected, f"{name}: levels {expected}, got {raised}")
        # Each change in the order: the event, the stored level, the pipeline's scale.
        check(stored(lines) == expected, f"{name}: stored {expected}, got {stored(lines)}")
        check(scales(lines) == [SCALES[l] for l in expected], f"{name}: scales {scales(lines)}")
        for event in named(lines, "event", LEVEL_EVENT):
            after = lines[lines.index(event) + 1:]
            first_pref = next(l for l in after if l["kind"] == "pref" and l["name"] == "renderScaleLevel")
            first_scale = next(l for l in after if l["name"] == "RenderPipeline.RenderScale")
            check(after.index(first_pref) < after.index(first_scale), f"{name}: stored before the scale is set")
        # At most one step about every 1.6 s: a 0.6 s pause, then a whole 1 s window.
        times = [line["time"] for line in named(lines, "event", LEVEL_EVENT)]
        gaps = [b - a for a, b in zip(times, times[1:])]
        check(all(g >= 1.6 - 1e-3 for g in gaps), f"{name}: steps at least 1.6 s apart, got {gaps}")

        label = [line["args"][0] for line in named(lines, "state", "URenderScale.Text")]
        if name == "first run":
            if debug:
                check(label == ["RS: Ultra"], f"first run: the label shows RS: Ultra, got {label}")
            else:
                check(label == [] and removed(lines, "URenderScale") == ["release build"] and
                      removed(lines, "UFPS") == ["release build"], "release builds show neither debug label")
        if name == "steady 30 fps" and debug:
            check(label == ["RS: Ultra", "RS: High", "RS: Medium", "RS: Low"], f"the label follows the level: {label}")
        if name == "switched off":
            check(removed(lines, "RenderScaleManager") == ["render scale off"], "the manager removes itself")
            check(removed(lines, "URenderScale") == (["render scale off"] if debug else ["release build"]),
                  "the level label removes itself")
        if name == "damaged store":
            warned = [l for l in named(lines, "log", "warning") if "renderScaleLevel 9" in l["args"][0]]
            check(len(warned) == 1, "a stored level off the table is named in one warning")
        if name == "slows down":
            change = named(lines, "input", "delta")
            check(len(change) == 1 and change[0]["frame"] == 200, "the script's delta entry is fed at frame 200")
            check(named(lines, "event", LEVEL_EVENT)[1]["frame"] > 200, "the first step down comes after the slow-down")


def case_restart(binary, tmp):
    # A slow device ends at level 1; the next run starts there, scale 0.6 first, and at 60 frames a
    # second climbs back one level at a time.
    first = play(binary, tmp, "slow", ["--delta", "0.0333333333"], 420)
    check(levels(first)[-1] == 1, f"the slow run ends at level 1: {levels(first)}")
    second = play(binary, tmp, "fast", [], 600)
    check(levels(second) == [1, 2, 3, 4], f"the next run starts at 1 and climbs: {levels(second)}")
    check(scales(second)[0] == 0.6, f"its first scale is 0.6: {scales(second)}")


def case_delta_limits(binary, tmp):
    base = ["--headless", "--frames", "2", "--scene", "Demo", "--data-dir", os.path.join(tmp, "data")]
    for value, ok in [("0.001", True), ("1", True), ("0.0333", True), ("0.0009", False), ("1.0001", False),
                      ("0", False), ("-0.02", False), ("fast", False), ("", False)]:
        r = run(binary, [*base, "--delta", value], tmp)
        if ok:
            check(r.returncode == 0, f"--delta {value} is taken", r)
        else:
            check(r.returncode == 2 and "--delta" in r.stderr, f"--delta {value!r} is refused, naming the option", r)
    r = run(binary, ["--frames", "2", "--delta", "0.02", "--scene", "Demo"], tmp)
    check(r.returncode == 2 and "--delta needs --headless or --offscreen" in r.stderr, "a window keeps the real clock", r)

    script = os.path.join(tmp, "s.json")
    for entry, message in [({"frame": 1, "delta": 0.001}, None), ({"frame": 1, "delta": 1}, None),
                           ({"frame": 1, "delta": 1.5}, "entry 1 (/0/delta): delta must be a number of seconds from 0.001 to 1"),
                           ({"frame": 1, "delta": "0.02"}, "entry 1 (/0/delta)"),
                           ({"frame": 1, "delta": 0.02, "key": "Z", "state": "down"}, "not several")]:
        with open(script, "w", encoding="utf-8") as f:
            json.dump([entry], f)
        r = run(binary, [*base, "--script", script], tmp)
        if message is None:
            check(r.returncode == 0, f"{entry} is taken", r)
        else:
            check(r.returncode == 2 and "s.json: entry 1" in r.stderr and message in r.stderr,
                  f"{entry} is refused: {message}", r)
    # A delta entry takes effect in the frame it names: frame 3 of 0.25 s ends at 0.25 + 2/60 s.
    with open(script, "w", encoding="utf-8") as f:
        json.dump([{"frame": 3, "delta": 0.25}], f)
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--frames", "3", "--scene", "Demo", "--script", script, "--trace", trace], tmp)
    check(r.returncode == 0, "the script runs", r)
    quit_line = [l for l in read_trace(trace) if l["name"] == "Application.Quit"][0]
    check(abs(quit_line["time"] - (0.25 + 2 / 60)) < 1e-4, f"frame 3 took 0.25 s: {quit_line}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
