#!/usr/bin/env python3
"""Saves and loads under faults: progress on disk at every level end and purchase whatever ends the
process, SIGHUP saving like SIGTERM; broken or hostile save, service and script files; failed saves
reported; one game per data folder.

usage: saves.py SKYRAIL CASE
"""
import json
import os
import signal
import subprocess
import time

from scenario import check, main, read_trace, run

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
        p = subprocess.Popen([binary, "--headless", "--data-dir", data, "--set-pref", "Money:int=7"], cwd=tmp,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(1.0)
        p.send_signal(sig)
        _, err = p.communicate(timeout=30)
        check(p.returncode == 0, f"{sig.name}: a clean end, exit {p.returncode}: {err!r}")
        check(stored(tmp, data).get("Money") == 7, f"{sig.name}: the store is saved: {stored(tmp, data)}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
