#!/usr/bin/env python3
"""Saves and loads under faults: progress on disk at every level end and purchase whatever ends the
process, SIGHUP saving like SIGTERM; broken or hostile save, service and script files; failed saves
reported; one game per data folder.

usage: saves.py SKYRAIL CASE
"""
import json
import os
import resource
import signal
import subprocess
import time

from pictures import read_png
from scenario import Skip, check, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
STORE_BUTTON = (270, 115)
EMBER_SET = (207, 180)
ARMS_ELEMENT = (335, 396)


def tap(frame, point):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y}, {"frame": frame + 1, "pointer": "up", "x": x, "y": y}]


def trace_lines(path):
    """The complete lines of a trace still being written."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return [json.loads(l) for l in text.split("\n")[:-1] if l.strip()]


def start(binary, tmp, args):
    return subprocess.Popen([binary, *args], cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def wait_for(p, trace, found, what, timeout=120):
    """Polls the trace of a running game until found(lines) holds; the lines then."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        lines = trace_lines(trace)
        if found(lines):
            return lines
        check(p.poll() is None, f"the game still runs while waiting for {what}: exit {p.returncode}")
        time.sleep(0.02)
    p.kill()
    raise AssertionError(f"no {what} within {timeout} s")


def pref_values(lines, key, before_frame=None):
    return [l["args"][0] for l in lines
            if l["kind"] == "pref" and l["name"] == key and (before_frame is None or l["frame"] <= before_frame)]


def stored(tmp, data="data"):
    """The saved store; {} when nothing was saved."""
    path = os.path.join(tmp, data, "prefs.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def registrations(lines):
    """Frames at which an attempt registered its counters (the level end's progress is then complete)."""
    return [l["frame"] for l in lines if l["kind"] == "pref" and l["name"] == "CurrentLevelCount"]


def case_progress_survives_kill(binary, tmp):
    # The bot wins levels; kill -9 once the second level's end has been registered and play went
    # on: the next start finds that progress (counters and credit), not an empty save.
    trace = os.path.join(tmp, "t.jsonl")
    p = start(binary, tmp, ["--headless", "--autoplay", "--data-dir", "data", "--trace", trace])

    def after_second_win(lines):
        regs = registrations(lines)
        return any(v >= 2 for v in pref_values(lines, "CurrentLevel")) and any(l["frame"] > regs[-1] for l in lines)

    wait_for(p, trace, after_second_win, "second level end")
    p.kill()
    p.wait(timeout=30)
    # Everything the game wrote before it died; its last registration may have been cut short.
    lines = trace_lines(trace)
    regs = registrations(lines)
    done = [r for r in regs if any(l["frame"] > r for l in lines)]
    keys = ("CurrentLevel", "CurrentLevelCount", "Money")
    allowed = [{key: pref_values(lines, key, r)[-1] for key in keys} for r in {done[-1], regs[-1]}]
    check(all(a["CurrentLevel"] >= 2 and a["Money"] > 0 for a in allowed), f"two levels won and credited: {allowed}")
    got = stored(tmp)
    check({k: got.get(k) for k in keys} in allowed, f"the save holds the last level end's progress {allowed}: {got}")


def case_purchase_survives_kill(binary, tmp):
    # An element bought in the store, then kill -9: the purchase and its payment are on disk.
    trace = os.path.join(tmp, "t.jsonl")
    script = os.path.join(tmp, "buy.json")
    with open(script, "w") as f:
        json.dump(tap(10, STORE_BUTTON) + tap(40, EMBER_SET) + tap(70, ARMS_ELEMENT), f)
    p = start(binary, tmp, ["--headless", "--data-dir", "data", "--trace", trace, "--script", script,
                            "--set-pref", "Money:int=150"])

    def bought(lines):
        clicks = [l for l in lines if l["kind"] == "event" and l["name"] == "SuitElementButton.CurrencyClick"]
        return clicks and any(l["frame"] > clicks[0]["frame"] for l in lines)

    lines = wait_for(p, trace, bought, "the purchase")
    p.kill()
    p.wait(timeout=30)
    click = next(l for l in lines if l["kind"] == "event" and l["name"] == "SuitElementButton.CurrencyClick")
    check(click["args"][2] is True, f"the element was bought: {click}")
    got = stored(tmp)
    check(got.get("Money") == 0 and json.loads(got.get(click["args"][0], "{}")).get("isLocked") is False,
          f"the payment and the unlocked element are saved: {got}")


def case_hangup_saves(binary, tmp):
    # A closed terminal (SIGHUP) ends the game like SIGTERM: quit handlers run, the store is saved.
    for sig in (signal.SIGHUP, signal.SIGTERM):
        data = f"data-{sig.name}"
        trace = os.path.join(tmp, f"t-{sig.name}.jsonl")
        p = start(binary, tmp, ["--headless", "--data-dir", data, "--set-pref", "Money:int=7", "--trace", trace])
        # Once the game runs: before its start a signal ends it the default way, with nothing to save.
        wait_for(p, trace, lambda lines: any(l["kind"] == "scene" for l in lines), "the scene")
        p.send_signal(sig)
        _, err = p.communicate(timeout=30)
        check(p.returncode == 0, f"{sig.name}: a clean end, exit {p.returncode}: {err!r}")
        check(stored(tmp, data).get("Money") == 7, f"{sig.name}: the store is saved: {stored(tmp, data)}")


def small_files():
    # A full disk for this run alone: writes past 1 kB fail (EFBIG) instead of killing the process.
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def case_failed_saves(binary, tmp):
    # Every save fails: the run ends with status 2 and the reason, and the player is told once.
    def tmp_folder(data):
        os.makedirs(os.path.join(data, "prefs.json.tmp"))

    def folder_is_a_file(data):
        open(data, "w").close()

    def read_only(data):
        os.makedirs(data)
        os.chmod(data, 0o500)

    cases = [  # (name, set-up of the data folder, limit file sizes, the reason given)
        ("prefs.json.tmp a folder", tmp_folder, False, "prefs.json.tmp: a folder or other entry of that name is in the way"),
        ("the data folder a file", folder_is_a_file, False, "prefs.json.tmp: Not a directory"),
        ("a full disk", os.makedirs, True, "prefs.json.tmp: File too large"),
        ("a read-only folder", read_only, False, "prefs.json.tmp: Permission denied"),
    ]
    for name, setup, limit, reason in cases:
        if name == "a read-only folder" and os.geteuid() == 0:
            continue  # the superuser writes anyway
        data = os.path.join(tmp, name.replace(" ", "-"))
        setup(data)
        # The trace would hit the size limit too: the full disk runs without one.
        trace = [] if limit else ["--trace", os.path.join(tmp, "t.jsonl")]
        r = subprocess.run([binary, "--headless", "--frames", "30", "--data-dir", data, "--set-pref", "Money:int=5", *trace],
                           cwd=tmp, capture_output=True, text=True, timeout=120, preexec_fn=small_files if limit else None)
        check(r.returncode == 2 and "progress could not be saved: " in r.stderr and reason in r.stderr,
              f"{name}: exit 2 with {reason!r}", r)
        if not limit:
            lines = read_trace(os.path.join(tmp, "t.jsonl"))
            failed = [l for l in lines if l["kind"] == "log" and "prefs: cannot write" in l["args"][0]]
            told = [l for l in lines if l["kind"] == "event" and l["name"] == "SaveFailureNotice.Show"]
            check(len(failed) >= 2 and len(told) == 1 and reason in told[0]["args"][0],
                  f"{name}: {len(failed)} failed saves, the player told once: {told}")

    # On screen: a strip across the top says so (offscreen stands for the window).
    data = os.path.join(tmp, "shown")
    tmp_folder(data)
    r = run(binary, ["--offscreen", "270x480", "--frames", "30", "--data-dir", data, "--screenshot", "s.png@29"], tmp)
    if r.returncode != 2 and "offscreen:" in r.stderr:
        raise Skip("no offscreen GL here")
    check(r.returncode == 2, "offscreen: exit 2", r)
    w, h, rows = read_png(os.path.join(tmp, "s.png"))
    strip = [rows[y][x] for y in range(int(0.02 * h), int(0.11 * h)) for x in range(int(0.05 * w), int(0.95 * w))]
    red = [p for p in strip if p[0] > 100 and p[1] < 70 and p[2] < 70]
    check(len(red) > 0.6 * len(strip), f"the notice's red strip at the top: {len(red)} of {len(strip)} pixels red")


def case_one_game_per_data_folder(binary, tmp):
    # A second game on the same data folder is told and exits 2; the first plays on and saves.
    trace = os.path.join(tmp, "t.jsonl")
    first = start(binary, tmp, ["--headless", "--data-dir", "data", "--trace", trace, "--set-pref", "Money:int=3"])
    wait_for(first, trace, lambda lines: any(l["kind"] == "scene" for l in lines), "the first game's scene")
    r = run(binary, ["--headless", "--frames", "5", "--data-dir", "data", "--set-pref", "Money:int=9"], tmp)
    check(r.returncode == 2 and f"(process {first.pid}) is using the data folder data" in r.stderr,
          "the second game is refused, naming the first", r)
    check(first.poll() is None, "the first game plays on")
    first.send_signal(signal.SIGTERM)
    _, err = first.communicate(timeout=30)
    check(first.returncode == 0 and stored(tmp).get("Money") == 3, f"the first game's save: {stored(tmp)} {err!r}")
    r = run(binary, ["--headless", "--frames", "5", "--data-dir", "data", "--set-pref", "Money:int=9"], tmp)
    check(r.returncode == 0 and stored(tmp).get("Money") == 9, "once it ended, the folder is free again", r)


def case_linked_temporary(binary, tmp):
    # A link where the temporary file goes is replaced, never written through.
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    victim = os.path.join(tmp, "victim.txt")
    with open(victim, "w") as f:
        f.write("keep me")
    os.symlink(victim, os.path.join(data, "prefs.json.tmp"))
    r = run(binary, ["--headless", "--frames", "10", "--data-dir", "data", "--set-pref", "Money:int=4"], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    with open(victim) as f:
        check(f.read() == "keep me", "the linked file is untouched")
    prefs = os.path.join(data, "prefs.json")
    check(not os.path.islink(prefs) and stored(tmp).get("Money") == 4, f"prefs.json is a file of its own: {stored(tmp)}")
    # Level-<n>.json: a debug build's log recorder.
    left = sorted(n for n in set(os.listdir(data)) - {"analytics_queue.jsonl"} if not n.startswith("Level-"))
    check(left == ["prefs.json", "skyrail.lock", "skyrail.log"], f"nothing else is left: {os.listdir(data)}")


def case_fifos_and_devices(binary, tmp):
    # A FIFO or a device where a data file belongs is refused at once with a clear message; nothing
    # waits for a writer, nothing reads an endless device.
    cases = [  # (name, the file, make it, exit status, what stderr says)
        ("prefs.json a FIFO", "data/prefs.json", lambda p: os.mkfifo(p), 0, "prefs.json is unreadable (is a FIFO, not a regular file); kept as"),
        ("prefs.json linked to /dev/zero", "data/prefs.json", lambda p: os.symlink("/dev/zero", p), 0,
         "prefs.json is unreadable (is a character device, not a regular file); kept as"),
        ("services.json a FIFO", "data/services.json", lambda p: os.mkfifo(p), 0, "services.json: is a FIFO, not a regular file"),
        ("the script a FIFO", "script.json", lambda p: os.mkfifo(p), 2, "script.json: is a FIFO, not a regular file"),
    ]
    for name, file, make, status, message in cases:
        case = os.path.join(tmp, name.replace(" ", "-").replace("/", "-"))
        os.makedirs(os.path.join(case, "data"))
        make(os.path.join(case, file))
        args = ["--headless", "--frames", "10", "--data-dir", "data"] + (["--script", "script.json"] if "script" in file else [])
        try:
            r = run(binary, args, case, timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{name}: the game hangs")
        check(r.returncode == status and message in r.stderr, f"{name}: exit {status} saying {message!r}", r)


def case_huge_store(binary, tmp):
    # 600,000 keys (11 MB, under the 16 MiB cap): read, kept and written back in about a second; an
    # object used to cost the square of its keys (100,000 took 8 s, this would take minutes).
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    keys = {f"Key{i}": i for i in range(600000)}
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(keys, f)
    r = run(binary, ["--headless", "--frames", "5", "--data-dir", "data"], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    got = stored(tmp)
    check(all(got.get(k) == v for k, v in keys.items()) and "CurrentLevel" in got, f"every key kept: {len(got)} keys")


def case_clock_jumps_beyond_the_range(binary, tmp):
    # The clock runs from the year 1 to 9999: a jump past its end is an error, never a wrap.
    cases = [  # (name, script, extra arguments, what stderr says)
        ("one huge jump", [{"frame": 2, "clock": "+9999999999999999d"}], [],
         "script.json: entry 1 (/0/clock): bad clock jump \"+9999999999999999d\": longer than the clock's whole range"),
        ("jumps adding up", [{"frame": 2, "clock": "+3000000d"}, {"frame": 3, "clock": "+3000000d"}], [],
         "script.json: entry 2 (/1/clock): the script's clock jumps add up to more than the clock's whole range"),
        ("a jump past the last day", [{"frame": 2, "clock": "+2d"}], ["--clock", "9999-12-31T00:00:00Z"],
         "script.json: a clock jump passed the end of the clock's range (9999-12-31T23:59:59.9999999Z)"),
    ]
    for name, script, extra, message in cases:
        with open(os.path.join(tmp, "script.json"), "w") as f:
            json.dump(script, f)
        r = run(binary, ["--headless", "--frames", "5", "--script", "script.json", "--data-dir", "data", *extra], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: exit 2 saying {message!r}", r)


def case_stored_values_out_of_range(binary, tmp):
    # Values of the account the game cannot play with read as the nearest end of their range, each
    # with one warning: the bot starts at the first level, and the hero fires (a threshold of 3.4e38
    # was never reached).
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    save = {"Money": -50, "CurrentLevel": -3, "CurrentLevelCount": -1, "JoystickDistanceToShootThreshold": 3.4e38,
            "IsEnabledAds": 0}
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(save, f)
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--autoplay", "--frames", "3000", "--data-dir", "data", "--trace", trace], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(trace)
    warnings = [l["args"][0] for l in lines if l["kind"] == "log" and l["name"] == "warning"]
    for key, limit in [("Money", "0"), ("CurrentLevel", "0"), ("CurrentLevelCount", "0"),
                       ("JoystickDistanceToShootThreshold", "1")]:
        said = [w for w in warnings if f"'{key}' holds " in w]
        check(len(said) == 1 and "outside its range" in said[0] and said[0].endswith(f"it reads as {limit}"),
              f"{key}: one warning, reading as {limit}: {said}")
    spawned = [l["path"] for l in lines if l["kind"] == "spawn" and l["path"].startswith("templates/levels/")]
    check(spawned[:1] == ["templates/levels/Level01"] and pref_values(lines, "CurrentLevel")[:1] == [0],
          f"the first level: {spawned}")
    burnt = [l for l in lines if l["kind"] == "event" and l["name"].endswith(".DestroyThis")]
    check(burnt, "the hero fires and burns something")
    check(stored(tmp).get("IsEnabledAds") == 0, "the rest of the save is kept")


def case_one_bad_value_keeps_the_save(binary, tmp):
    # One value of an unknown kind costs only its key (one warning naming it and the value); the rest
    # of the save plays on, and the file as it was is kept aside once.
    cases = [  # (key, the value as written, the money and level counter the game then has, the warning)
        ("Money", "true", 0, 2, "/Money holds true, not an int"),
        ("Money", "null", 0, 2, "/Money holds null, not an int"),
        ("Money", "[4000]", 0, 2, "/Money holds [4000], not an int"),
        ("JoystickScaleMult", "1e308", 4000, 2, "/JoystickScaleMult holds 1e+308, not an int"),
        ("CurrentLevel", '{"level": 2}', 4000, 0, '/CurrentLevel holds {"level":2}, not an int'),
        ("Money", "2147483648", 2147483647, 2, "/Money holds 2147483648, beyond the int range"),
    ]
    for key, value, money, level, warning in cases:
        save = {"Money": "4000", "CurrentLevel": "2", "CurrentLevelCount": "5", "IsEnabledAds": "0", key: value}
        text = "{" + ",".join(f'"{k}":{v}' for k, v in save.items()) + "}"
        case = os.path.join(tmp, f"{key}-{len(os.listdir(tmp))}")
        os.makedirs(os.path.join(case, "data"))
        with open(os.path.join(case, "data", "prefs.json"), "w") as f:
            f.write(text)
        r = run(binary, ["--headless", "--frames", "5", "--data-dir", "data", "--trace", "t.jsonl"], case)
        check(r.returncode == 0, f"{key}={value}: the run ends normally", r)
        lines = read_trace(os.path.join(case, "t.jsonl"))
        said = [l["args"][0] for l in lines if l["kind"] == "log" and "prefs.json: /" in l["args"][0]]
        check(len(said) == 1 and warning in said[0], f"{key}={value}: one warning naming it: {said}")
        spawned = [l["path"] for l in lines if l["kind"] == "spawn" and l["path"].startswith("templates/levels/")]
        check(spawned == [f"templates/levels/Level0{level + 1}"], f"{key}={value}: level {level + 1} is played: {spawned}")
        got = stored(case)
        check(got.get("Money", 0) == money and got.get("CurrentLevelCount") == 5 and got.get("IsEnabledAds") == 0,
              f"{key}={value}: the rest is kept: {got}")
        aside = [n for n in os.listdir(os.path.join(case, "data")) if n.startswith("prefs.json.corrupt-")]
        clamped = "beyond" in warning
        check(len(aside) == (0 if clamped else 1), f"{key}={value}: kept aside {'never' if clamped else 'once'}: {aside}")
        if aside:
            with open(os.path.join(case, "data", aside[0])) as f:
                check(f.read() == text, f"{key}={value}: the copy is the file as it was")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
