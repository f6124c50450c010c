#!/usr/bin/env python3
"""--record and --replay: a bot run of 20,000 frames, one ended by a signal, and a scripted attempt (taps, holds, a drag,
two fingers, keys, a store visit and a purchase, a trip to the background and the interstitial it
brings, closed by hand, service settings, a save to start from and remote values that change while
the run goes) replay with the very same trace; so does a run in a window, with its measured frame
times. A recording of another build or other game data is refused naming both; a broken one names
the file and the line; a replay that leaves the recorded run says where.

usage: replay.py SKYRAIL CASE
"""
import json
import os
import shutil
import signal
import subprocess
import time

from scenario import Skip, check, main, read_trace, run, window

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# Screen points (540x960, y from the bottom).
STORE_BUTTON = (270, 115)
EMBER_SET = (207, 180)
ARMS_ELEMENT = (335, 396)
STORE_CLOSE = ("0.843w", "0.953h")


def tap(frame, point, length=1):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y},
            {"frame": frame + length, "pointer": "up", "x": x, "y": y}]


def lines_of(path, own=()):
    """The trace's lines as text, without those naming the run's own files."""
    with open(path, encoding="utf-8") as f:
        return [l for l in f if not any(o in l for o in own)]


def check_same_trace(original, replayed, own=()):
    a, b = lines_of(original, own), lines_of(replayed, own)
    for n, (x, y) in enumerate(zip(a, b)):
        check(x == y, f"the traces part at line {n + 1}:\n  recorded: {x.strip()}\n  replayed: {y.strip()}")
    check(len(a) == len(b), f"the traces have {len(a)} and {len(b)} lines")
    return a


def recording(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(l) for l in f]


def replay(binary, tmp, rec, name, extra=()):
    trace = os.path.join(tmp, f"{name}.jsonl")
    r = run(binary, ["--headless", "--replay", rec, "--trace", trace, *extra], tmp, timeout=300)
    check(r.returncode == 0, f"{name}: the replay ends normally", r)
    return trace


def case_bot_run(binary, tmp):
    data = os.path.join(tmp, "data")
    rec = os.path.join(tmp, "bot.rec")
    r = run(binary, ["--headless", "--autoplay", "--frames", "20000", "--data-dir", data, "--trace", "t.jsonl",
                     "--record", rec], tmp, timeout=300)
    check(r.returncode == 0, "the recorded run ends normally", r)
    tape = recording(rec)
    check(tape[-1] == {"end": "frames", "frames": 20000, "lines": len(tape) - 1}, f"the end line: {tape[-1]}")
    presses = [l for l in tape if l.get("pointer") == "down" and l["by"] == "bot"]
    answers = {l["answer"] for l in tape if "answer" in l}
    check(len(presses) > 50 and answers >= {"sdk", "interstitial", "rewarded", "banner"},
          f"the bot's presses and the network's answers are kept: {len(presses)} presses, answers {answers}")
    replayed = replay(binary, tmp, rec, "r")
    lines = check_same_trace(os.path.join(tmp, "t.jsonl"), replayed, own=[data])
    ends = [l for l in lines if '"StageManager.OnLevelEndEvent"' in l]
    check(len(ends) >= 4, f"the run plays levels: {len(ends)} level ends")
    check(not os.path.exists(os.path.join(tmp, "skyrail-replay")), "nothing is left behind")


def case_ended_by_a_signal(binary, tmp):
    # No --frames: the run ends when it is told to (SIGTERM), at whatever frame it has reached; the
    # replay ends there too.
    data = os.path.join(tmp, "data")
    rec = os.path.join(tmp, "quit.rec")
    trace = os.path.join(tmp, "t.jsonl")
    p = subprocess.Popen([binary, "--headless", "--autoplay", "--data-dir", data, "--trace", trace, "--record", rec],
                         cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 60
    while time.time() < deadline and not (os.path.exists(trace) and os.path.getsize(trace) > 30000):
        time.sleep(0.01)
    p.send_signal(signal.SIGTERM)
    _, err = p.communicate(timeout=60)
    check(p.returncode == 0, f"the recorded run ends normally: {err}")
    tape = recording(rec)
    quits = [l for l in tape if "quit" in l]
    # Heard as frame N begins, which then does not run.
    check(len(quits) == 1 and tape[-1]["end"] == "quit" and tape[-1]["frames"] == quits[0]["f"] - 1,
          f"the quit is recorded in its frame: {quits}, {tape[-1]}")
    check_same_trace(trace, replay(binary, tmp, rec, "r"), own=[data])


def human_script():
    s = []
    # The store from the start screen: a set, an element bought, closed (which starts the run).
    s += tap(30, STORE_BUTTON) + tap(60, EMBER_SET) + tap(90, ARMS_ELEMENT) + tap(150, STORE_CLOSE)
    # Half a minute in the background while the store is open brings an interstitial (a menu's
    # return; in a level it would not), closed by hand.
    s += [{"frame": 100, "app": "background"}, {"frame": 101, "clock": "+31s"}, {"frame": 102, "app": "foreground"},
          {"frame": 130, "ad": "close"}]
    # Taps and holds while the hero runs; one hold drags across the screen.
    for f in range(200, 1400, 90):
        s += tap(f, ("0.5w", "0.6h"), length=2 if f % 180 else 40)
    s.append({"frame": 1450, "pointer": "down", "x": 200, "y": 600})
    s += [{"frame": 1450 + k, "pointer": "move", "x": 200 + 6 * k, "y": 600 - 3 * k} for k in range(1, 30)]
    s.append({"frame": 1480, "pointer": "up"})
    # Two fingers, and keys.
    s += [{"frame": 1500, "pointer": "down", "x": 100, "y": 500, "touch": 0},
          {"frame": 1502, "pointer": "down", "x": 400, "y": 500, "touch": 1},
          {"frame": 1510, "pointer": "move", "x": 420, "y": 520, "touch": 1},
          {"frame": 1512, "pointer": "up", "touch": 0}, {"frame": 1514, "pointer": "up", "touch": 1},
          {"frame": 1520, "key": "Space", "state": "down"}, {"frame": 1521, "key": "Space", "state": "up"}]
    # Whatever screen the attempt ended on: its buttons.
    for f in range(1800, 2900, 100):
        s += tap(f, ("0.5w", "0.4h")) + tap(f + 50, ("0.5w", "0.16h"))
    return s


def case_human_attempt(binary, tmp):
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump({"Money": 900}, f)
    with open(os.path.join(data, "services.json"), "w") as f:
        json.dump({"interstitial_latency": 0.7, "rewarded_fill": 0.5}, f)
    remote = os.path.join(data, "remote_values.json")
    with open(remote, "w") as f:
        json.dump({"inters_cd": "30", "inters_level": "1"}, f)
    with open(os.path.join(tmp, "human.json"), "w") as f:
        json.dump(human_script(), f)
    rec = os.path.join(tmp, "human.rec")
    args = ["--headless", "--frames", "3000", "--script", "human.json", "--data-dir", data, "--trace", "t.jsonl",
            "--record", rec, "--services", "banner_fill=0.5", "--seed", "99"]
    process = subprocess.Popen([binary, *args], cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # The remote values change while the run goes, at whatever frame it has reached.
    trace = os.path.join(tmp, "t.jsonl")
    deadline = time.time() + 60
    while time.time() < deadline and process.poll() is None:
        if os.path.exists(trace) and os.path.getsize(trace) > 20000:
            # Replaced whole, as a download lands: the game polls the file and must not catch it half written.
            with open(remote + ".part", "w") as f:
                json.dump({"inters_cd": "45", "inters_level": "1", "fresh": True}, f)
            os.replace(remote + ".part", remote)
            break
        time.sleep(0.002)
    _, err = process.communicate(timeout=120)
    check(process.returncode == 0, f"the recorded run ends normally: {err}")
    tape = recording(rec)
    readings = [l for l in tape if "remote" in l]
    check(len(readings) == 2 and readings[1]["remote"].get("fresh") == "true",
          f"both readings of the remote values are kept: {readings}")
    header = tape[0]
    check(json.loads(header["prefs_json"]) == {"Money": 900} and "0.7" in header["services_json"]
          and header["seed"] == 99 and header["services"] == "banner_fill=0.5", "the start is kept")
    # The replay runs elsewhere: the run's own folder may go.
    shutil.rmtree(data)
    own = [data, os.path.join(tmp, "again")]
    replayed = replay(binary, tmp, rec, "r", ["--data-dir", "again"])
    lines = [json.loads(l) for l in check_same_trace(trace, replayed, own)]
    names = [l["name"] for l in lines]
    check("SuitElementButton.CurrencyClick" in names, "the store visit bought something")
    check("AdsManager.Shown" in names and "AdsManager.Closed" in names, "an interstitial was shown and closed")
    check(sum(1 for l in lines if l["kind"] == "input" and l["name"] == "touch") == 5, "the touches are fed again")
    check(os.path.exists(os.path.join(tmp, "again", "prefs.json")), "the replay's own save is in --data-dir")


def case_window_run(binary, tmp):
    if not shutil.which("xvfb-run"):
        raise Skip("no xvfb-run")
    with open(os.path.join(tmp, "s.json"), "w") as f:
        json.dump(tap(40, STORE_BUTTON) + tap(70, STORE_CLOSE) + tap(100, ("0.5w", "0.6h"), 30), f)
    rec = os.path.join(tmp, "w.rec")
    r = run("xvfb-run", ["-a", *window(binary), "--frames", "180", "--script", "s.json", "--data-dir", "data",
                         "--trace", "t.jsonl", "--record", rec], tmp)
    check(r.returncode == 0, "the recorded window run ends normally", r)
    tape = recording(rec)
    deltas = [l["dt"] for l in tape if "dt" in l]
    check(tape[0]["fixed_delta"] == 0 and len(deltas) == 180, f"a window's frame times are measured: {len(deltas)}")
    # Watched in a window again, the trace is the recorded one.
    r = run("xvfb-run", ["-a", *window(binary), "--replay", rec, "--trace", "w.jsonl", "--data-dir", "again"], tmp)
    check(r.returncode == 0, "the watched replay ends normally", r)
    own = [os.path.join(tmp, "data"), "data", "again"]
    check_same_trace(os.path.join(tmp, "t.jsonl"), os.path.join(tmp, "w.jsonl"), own)
    # Headless, only the window's own reports of itself (its window, its sound device) are missing.
    replayed = replay(binary, tmp, rec, "h")
    check_same_trace(os.path.join(tmp, "t.jsonl"), replayed, own + ['"window: ', '"audio: '])


def short_recording(binary, tmp):
    with open(os.path.join(tmp, "s.json"), "w") as f:
        json.dump(tap(20, ("0.5w", "0.6h")) + [{"frame": 30, "key": "Space", "state": "down"}], f)
    rec = os.path.join(tmp, "short.rec")
    r = run(binary, ["--headless", "--frames", "120", "--script", "s.json", "--data-dir", "data", "--record", rec], tmp)
    check(r.returncode == 0, "the recorded run ends normally", r)
    with open(rec, encoding="utf-8") as f:
        return rec, f.read().splitlines(keepends=True)


def refused(binary, tmp, rec, expect, extra=(), what=None):
    trace = os.path.join(tmp, "refused.jsonl")
    if os.path.exists(trace):
        os.remove(trace)
    r = run(binary, ["--headless", "--replay", rec, "--trace", trace, *extra], tmp, timeout=20)
    check(r.returncode == 2 and expect in r.stderr, f"{what or expect}: refused with exit 2 and '{expect}'", r)
    check(not os.path.exists(trace), f"{what or expect}: nothing runs")
    return r


def case_other_build_or_data(binary, tmp):
    rec, lines = short_recording(binary, tmp)
    header = json.loads(lines[0])
    ours = header["version"]
    header["version"] = "release-0000000000000000"
    header["build"] = "commit 0123456789ab"
    with open(os.path.join(tmp, "other.rec"), "w", encoding="utf-8") as f:
        f.write(json.dumps(header) + "\n" + "".join(lines[1:]))
    r = refused(binary, tmp, os.path.join(tmp, "other.rec"), "recorded by skyrail release-0000000000000000 (commit 0123456789ab)")
    check(f"this is skyrail {ours} (" in r.stderr, f"both versions are named: {r.stderr}")
    # The same build on edited game data.
    assets = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, assets)
    with open(os.path.join(assets, "config", "GameConfig.json"), "a", encoding="utf-8") as f:
        f.write("\n")
    refused(binary, tmp, rec, f"recorded with game data {header['data']}; the assets in {assets} are ",
                ["--assets", assets])


def case_broken_recordings(binary, tmp):
    rec, lines = short_recording(binary, tmp)
    header = json.loads(lines[0])
    events = [i for i, l in enumerate(lines) if '"pointer"' in l]
    first = events[0]
    n = len(lines)

    def edit(index, change):
        out = list(lines)
        line = json.loads(out[index])
        change(line)
        out[index] = json.dumps(line) + "\n"
        return out

    def header_with(**fields):
        return edit(0, lambda h: h.update(fields))

    cases = [
        ("cut in a line", "".join(lines)[:-7], f"line {n}: the recording is cut short in the middle of a line"),
        ("no end line", "".join(lines[:-1]), f"line {n - 1}: the recording stops without its end line"),
        ("malformed line", lines[:first] + ['{"f": 3, "pointer": \n'] + lines[first + 1:],
         f"line {first + 1}: malformed JSON at column"),
        ("not an object", lines[:first] + ["[1, 2]\n"] + lines[first + 1:], f"line {first + 1}: a line is a JSON object"),
        ("unknown field", edit(first, lambda l: l.update(speed=3)), f"line {first + 1} (/speed): unknown field 'speed'"),
        ("two events", edit(first, lambda l: l.update(key="Space")), f"line {first + 1}: a line has one of 'pointer' and 'key'"),
        ("frame 0", edit(first, lambda l: l.update(f=0)), f"line {first + 1} (/f): must be from 1 to"),
        ("frame back", edit(first + 1, lambda l: l.update(f=1)), f"line {first + 2} (/f): frame 1 comes after frame"),
        ("bad number", edit(first, lambda l: l.update(x="abc")), f"line {first + 1} (/x): must be a number"),
        ("huge number", edit(first, lambda l: l.update(x=1e300)), f"line {first + 1} (/x): 1e+300 is beyond the float range"),
        ("bad key", lines[:first] + ['{"f": 20, "key": "Spacebar", "down": true, "by": "script"}\n'] + lines[first + 1:],
         f"line {first + 1} (/key): unknown key 'Spacebar'"),
        ("bad answer", lines[:first] + ['{"f": 20, "answer": "rewarded", "n": 1, "result": "Maybe", "latency": 1}\n']
         + lines[first + 1:], f"line {first + 1} (/result): 'Maybe' is not an answer to a rewarded request"),
        ("a line less", lines[:first] + lines[first + 1:], f"line {n - 1} (/lines): the end line counts {n - 1} lines"),
        ("after the end", lines + ['{"f": 5, "quit": true}\n'], f"line {n + 1}: there is more after the end line"),
        ("not a recording", ['{"frame": 1, "pointer": "down"}\n'], "line 1: this is not a skyrail recording"),
        ("other format", header_with(skyrail_recording=2), "line 1 (/skyrail_recording): recording format 2; this build reads format 1"),
        ("bad screen", header_with(screen=[0, 960]), "line 1 (/screen/0): must be from 1 to 16384"),
        ("bad save", header_with(prefs_json={"base64": "@@@@"}), "line 1 (/prefs_json/base64): is not base64"),
        ("empty", "", "is empty, not a recording"),
    ]
    for what, content, expect in cases:
        path = os.path.join(tmp, "broken.rec")
        with open(path, "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else "".join(content))
        refused(binary, tmp, path, f"{path}: {expect}", what=what)
    refused(binary, tmp, os.path.join(tmp, "none.rec"), "none.rec: no such file")
    refused(binary, tmp, tmp, f"{tmp} is a folder, not a regular file")
    fifo = os.path.join(tmp, "fifo.rec")
    os.mkfifo(fifo)
    refused(binary, tmp, fifo, f"{fifo} is a FIFO, not a regular file")
    # What the recording holds is not the command line's to change; a replay never writes over a save.
    refused(binary, tmp, rec, "--seed cannot be given with --replay", ["--seed", "3"])
    refused(binary, tmp, rec, "--script cannot be given with --replay", ["--script", "s.json"])
    r = run(binary, ["--headless", "--replay", rec, "--trace", rec], tmp)
    check(r.returncode == 2 and "--trace and --replay name the same file" in r.stderr, "the trace never overwrites a recording", r)
    check(os.path.getsize(rec) > 0, "the recording is kept")
    os.makedirs(os.path.join(tmp, "mine"))
    with open(os.path.join(tmp, "mine", "prefs.json"), "w") as f:
        f.write('{"Money":7}')
    refused(binary, tmp, rec, "--data-dir mine: a replay writes the recorded save there", ["--data-dir", "mine"])
    with open(os.path.join(tmp, "mine", "prefs.json")) as f:
        check(f.read() == '{"Money":7}', "the folder's save is untouched")
    # Recording needs a file to write and a save it can keep.
    r = run(binary, ["--headless", "--frames", "5", "--record", tmp], tmp)
    check(r.returncode == 2 and "is a directory" in r.stderr, "--record into a folder is refused", r)
    os.makedirs(os.path.join(tmp, "fifo-data"))
    os.mkfifo(os.path.join(tmp, "fifo-data", "prefs.json"))
    r = run(binary, ["--headless", "--frames", "5", "--data-dir", "fifo-data", "--record", "x.rec"], tmp, timeout=20)
    check(r.returncode == 2 and "fifo-data/prefs.json is a FIFO, not a regular file" in r.stderr,
          "a save that is no file cannot be kept", r)


def case_replay_that_goes_elsewhere(binary, tmp):
    # The start screen's tap moved off the screen: the run never starts, so what the network
    # answered later in the recorded run is never asked for.
    data = os.path.join(tmp, "data")
    rec = os.path.join(tmp, "bot.rec")
    r = run(binary, ["--headless", "--autoplay", "--frames", "1500", "--data-dir", data, "--record", rec], tmp)
    check(r.returncode == 0, "the recorded run ends normally", r)
    with open(rec, encoding="utf-8") as f:
        lines = f.readlines()
    moved = []
    for i, l in enumerate(lines):
        line = json.loads(l)
        if "pointer" in line and line["f"] < 200:
            line["x"], line["y"] = -500.0, -500.0
            lines[i] = json.dumps(line) + "\n"
            moved.append(line["f"])
    check(moved, "the bot tapped the start screen")
    with open(rec, "w", encoding="utf-8") as f:
        f.writelines(lines)
    r = run(binary, ["--headless", "--replay", rec], tmp)
    check(r.returncode == 2 and f"{rec}: the replay went another way than the recorded run: line " in r.stderr,
          f"the replay says where it left the recorded run (presses at frames {moved})", r)


if __name__ == "__main__":
    raise SystemExit(main(globals()))
