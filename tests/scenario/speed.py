#!/usr/bin/env python3
"""What the speed work must not change, and the figures it reads: the bot's run of the heaviest level
is the same run, window for window, as the recorded one (tests/scenario/fixtures/bot-level08.json, one
list per build type: a debug build traces its developer tools where a release build traces their
removal); --stats prints its figures, adding up, with the world's counts; bad --stats-every values are
refused.

usage: speed.py SKYRAIL CASE
       speed.py SKYRAIL --record     rewrites this build type's list from this binary's run: only when
                                     the game is meant to play differently (a level, the bot, the rules)
"""
import hashlib
import json
import os
import re
import sys
import tempfile

from scenario import check, debug_build, main, run

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "bot-level08.json")
# Level08 (the counter starts at 0) under the bot, from the loader: its soldiers, tanks and airships,
# their deaths and ragdolls, the explosions and the slow motion of the react zones.
BOT_RUN = ["--headless", "--autoplay", "--frames", "3000", "--set-pref", "CurrentLevel:int=7", "--seed", "7",
           "--clock", "2026-12-23T12:00:00Z"]
WINDOW = 100  # frames per digest, so that a difference is found to the window it starts in
# The analytics session id is drawn afresh by every install: it is the one thing that differs run to run.
SESSION = re.compile(r"\b[0-9a-f]{16}\b")


def bot_trace_windows(binary, tmp):
    trace = os.path.join(tmp, "bot.jsonl")
    r = run(binary, BOT_RUN + ["--data-dir", os.path.join(tmp, "bot-data"), "--trace", trace], tmp, timeout=300)
    check(r.returncode == 0, "the bot's run ends normally", r)
    windows = {}
    with open(trace, encoding="utf-8") as f:
        for line in f:
            frame = json.loads(line)["frame"]
            windows.setdefault(frame // WINDOW, hashlib.sha256()).update(SESSION.sub("SESSION", line).encode())
    return [{"frames": [w * WINDOW, w * WINDOW + WINDOW - 1], "sha256": h.hexdigest()} for w, h in sorted(windows.items())]


def case_bot_run_as_recorded(binary, tmp):
    with open(FIXTURE, encoding="utf-8") as f:
        recorded = json.load(f)
    check(recorded["args"] == BOT_RUN, f"the fixture records this run ({recorded['args']})")
    kind = build_kind(binary)
    check(kind in recorded["windows"], f"the fixture has the {kind} build's run")
    windows = recorded["windows"][kind]
    got = bot_trace_windows(binary, tmp)
    for want, have in zip(windows, got):
        check(want == have, f"the trace of frames {want['frames'][0]}-{want['frames'][1]} differs from the recorded "
                            f"run (if the game is meant to play differently: speed.py SKYRAIL --record)")
    check(len(got) == len(windows), f"{len(got)} windows of trace, recorded {len(windows)}")


def build_kind(binary):
    return "debug" if debug_build(binary) else "release"


STATS_LINE = re.compile(r"^stats (window|total)( [a-z_]+=\S+)+$")


def stats_lines(text):
    out = []
    for line in text.splitlines():
        if line.startswith("stats "):
            check(STATS_LINE.match(line), f"a stats line is `stats KIND name=value...`: {line!r}")
            fields = dict(kv.split("=", 1) for kv in line.split()[2:])
            out.append((line.split()[1], fields))
    return out


def case_stats_figures(binary, tmp):
    r = run(binary, BOT_RUN + ["--data-dir", "d", "--stats-every", "0.001"], tmp, timeout=300)
    check(r.returncode == 0, "the run with statistics ends normally", r)
    lines = stats_lines(r.stdout)
    check(lines and lines[-1][0] == "total" and all(k == "window" for k, _ in lines[:-1]),
          f"window lines, then the total: {[k for k, _ in lines]}")
    windows = [f for k, f in lines if k == "window"]
    total = lines[-1][1]
    check(len(windows) >= 2, f"a line every 1 ms of a 3000-frame run: {len(windows)}")
    check(int(total["frames"]) == 3000 and total["from"] == "1", f"the total covers frames 1-3000: {total}")
    # Each window starts where the last one ended.
    start = 1
    for w in windows:
        check(int(w["from"]) == start, f"windows follow each other: {w['from']} after {start}")
        start += int(w["frames"])
    check(start <= 3001, "no frame counted twice")
    parts = ["bullet", "physics_sync", "animation", "game", "interface", "particles", "render", "rest"]
    f = {k: float(v) for k, v in total.items() if k.endswith("_us")}
    check(abs(sum(f[p + "_us"] for p in parts) - f["frame_us"]) <= 0.02 * f["frame_us"] + 0.05,
          f"the parts add up to the frame: {f}")
    check(abs(f["physics_us"] - f["bullet_us"] - f["physics_sync_us"]) < 0.02, "physics is Bullet and the sync")
    check(all(f[p + "_us"] >= 0 for p in parts) and f["bullet_us"] > 0 and f["animation_us"] > 0 and f["game_us"] > 0,
          f"a level simulates, animates and runs game code: {f}")
    # Headless: nothing drawn; the level's bodies, its idle ragdoll bones and its colliders counted.
    check(float(total["draw_calls"]) == 0 and float(total["triangles"]) == 0, f"nothing drawn headless: {total}")
    check(int(total["bodies"]) > 10 and 0 < int(total["idle_bodies"]) < int(total["bodies"]) and
          int(total["colliders"]) > 10, f"the world's bodies and colliders: {total}")
    # The binary counts its allocations: the loads of a run allocate, so the mean is above 0.
    check(total["allocs"] != "uncounted" and float(total["allocs"]) > 0 and 0 < int(total["allocating_frames"]) < 3000,
          f"allocations counted: {total['allocs']} a frame, {total['allocating_frames']} frames")


def case_stats_off_and_bad_values(binary, tmp):
    r = run(binary, ["--headless", "--frames", "30", "--data-dir", "d"], tmp)
    check(r.returncode == 0 and not stats_lines(r.stdout), "no statistics unless asked", r)
    for value in ["0", "-1", "abc", "1e3", "3601", "0.0001", ".5", "5.", ""]:
        r = run(binary, ["--headless", "--frames", "1", "--data-dir", "d", "--stats-every=" + value], tmp)
        check(r.returncode == 2 and "--stats-every" in r.stderr and not stats_lines(r.stdout),
              f"--stats-every {value!r} is refused, naming the option", r)
    for value in ["0.001", "3600"]:
        r = run(binary, ["--headless", "--frames", "2", "--data-dir", "d", "--stats-every", value], tmp)
        check(r.returncode == 0 and stats_lines(r.stdout)[-1][0] == "total", f"--stats-every {value} is taken", r)


def record(binary):
    binary = os.path.abspath(binary)
    with tempfile.TemporaryDirectory(prefix="skyrail-record-") as tmp:
        windows = bot_trace_windows(binary, tmp)
    recorded = {"args": BOT_RUN, "windows": {}}
    if os.path.exists(FIXTURE):
        with open(FIXTURE, encoding="utf-8") as f:
            old = json.load(f)
        if old.get("args") == BOT_RUN:
            recorded["windows"] = old["windows"]
    recorded["windows"][build_kind(binary)] = windows
    with open(FIXTURE, "w", encoding="utf-8") as f:
        json.dump(recorded, f, indent=1)
        f.write("\n")
    print(f"wrote {FIXTURE}: {len(windows)} windows of the {build_kind(binary)} build")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[2] == "--record":
        record(sys.argv[1])
        raise SystemExit(0)
    raise SystemExit(main(globals()))
