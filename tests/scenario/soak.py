#!/usr/bin/env python3
"""Soak: headless attempts under random input (taps, holds, drags, keys, trips to the background,
ad closes), each attempt ending and the resident size flat across the run; and kill -9 at random
moments of a bot run, each followed by a start that finds the last level end's progress on disk.
tools/soak runs the long versions of both for release checks.

usage: soak.py SKYRAIL CASE
"""
import json
import os
import random
import signal
import struct
import subprocess
import time

from scenario import check, main

# Screen points of the controls random taps favour (fractions of 540x960, y from the bottom): the
# result screens' retry, video and skip, the start screen, the store's button and its close.
CONTROLS = [(0.5, 0.4), (0.5, 0.36), (0.5, 0.16), (0.5, 0.6), (0.5, 0.12), (0.843, 0.953)]
# Keys a keyboard gives. In a debug build the developer keys act (win, lose, stun, slow motion,
# reload, reset the save...); the pause key is left out, since only its partner key ends that pause.
KEYS = ["Space", "Return", "Escape", "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "LeftControl", "Tab",
        "W", "L", "Z", "S", "J", "K", "M", "C", "N", "X", "D", "A", "Q", "E", "1", "F1"]
# No attempt may take longer than this many frames: ten minutes at 60 frames a second (a level is a
# minute, its result screen and ads half a minute, but random keys in a debug build can leave slow
# motion on, and random taps find the store's close button only now and then).
LONGEST_ATTEMPT = 36000
# Asked of the sanitizer build: a small quarantine keeps its resident size about the program's own.
SANITIZER_OPTIONS = {"ASAN_OPTIONS": "quarantine_size_mb=16:malloc_context_size=10:detect_leaks=1",
                     "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}


def random_script(seed, frames):
    """Random input entries over frames 1..frames."""
    rng = random.Random(seed)
    out = []
    f = 1

    def point():
        x, y = rng.choice(CONTROLS) if rng.random() < 0.45 else (rng.random(), rng.random())
        return f"{x:.4f}w", f"{y:.4f}h"

    while f < frames - 300:
        r = rng.random()
        x, y = point()
        if r < 0.55:  # a tap
            out += [{"frame": f, "pointer": "down", "x": x, "y": y},
                    {"frame": f + rng.randint(1, 4), "pointer": "up"}]
        elif r < 0.80:  # a hold, mostly dragging
            length = rng.randint(10, 150)
            out.append({"frame": f, "pointer": "down", "x": x, "y": y})
            if rng.random() < 0.7:
                fx, fy = float(x[:-1]), float(y[:-1])
                for k in range(rng.randint(2, 8), length, rng.randint(2, 10)):
                    fx = min(1.0, max(0.0, fx + rng.uniform(-0.06, 0.06)))
                    fy = min(1.0, max(0.0, fy + rng.uniform(-0.06, 0.06)))
                    out.append({"frame": f + k, "pointer": "move", "x": f"{fx:.4f}w", "y": f"{fy:.4f}h"})
            out.append({"frame": f + length, "pointer": "up"})
            f += length
        elif r < 0.88:  # a key
            key = rng.choice(KEYS)
            out += [{"frame": f, "key": key, "state": "down"}, {"frame": f + rng.randint(1, 6), "key": key, "state": "up"}]
        elif r < 0.93:  # to the background and back, sometimes long enough for the ads to notice
            away = rng.randint(1, 90)
            out += [{"frame": f, "app": "background"}, {"frame": f + away, "app": "foreground"}]
            if rng.random() < 0.3:
                out.append({"frame": f + 1, "clock": f"+{rng.randint(5, 120)}s"})
            f += away
        else:  # whatever ad is up ends: closed early, or watched
            out.append({"frame": f, "ad": "close" if rng.random() < 0.7 else "watch"})
        f += rng.randint(4, 45)
    return sorted(out, key=lambda e: e["frame"])


class TraceReader:
    """Reads a growing trace: the whole lines written so far."""

    def __init__(self, path):
        self.path, self.offset, self.rest = path, 0, ""

    def new_lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            f.seek(self.offset)
            text = f.read()
            self.offset = f.tell()
        text = self.rest + text
        *whole, self.rest = text.split("\n")
        return [json.loads(l) for l in whole if l.strip()]


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def memory_growth(samples):
    """(settled, last) resident sizes in MB: the highest over the run's second quarter (after the
    first levels, the pools and caches have filled) and over its last quarter."""
    n = len(samples)
    settled = max(kb for _, kb in samples[n // 4:n // 2]) / 1024
    last = max(kb for _, kb in samples[3 * n // 4:]) / 1024
    return settled, last


def random_attempts(binary, tmp, seed, attempts, timeout, env=None, name="soak"):
    """Runs one game under random input until `attempts` attempts ended; returns its figures."""
    frames = attempts * 6000
    script = os.path.join(tmp, f"{name}.json")
    with open(script, "w") as f:
        json.dump(random_script(seed, frames), f)
    trace = os.path.join(tmp, f"{name}.jsonl")
    err = open(os.path.join(tmp, f"{name}.err"), "w+")
    started = time.time()
    p = subprocess.Popen([binary, "--headless", "--script", script, "--data-dir", os.path.join(tmp, f"{name}-data"),
                          "--trace", trace, "--seed", str(seed)], cwd=tmp, stdout=subprocess.DEVNULL, stderr=err,
                         env={**os.environ, **(env or {})})
    reader = TraceReader(trace)
    ends, starts, frame, last_end = [], 0, 0, 0
    longest = 0
    samples = []
    try:
        while True:
            for l in reader.new_lines():
                frame = l["frame"]
                if l["kind"] == "event" and l["name"] == "StageManager.OnLevelEndEvent":
                    ends.append(l["args"][0])
                    longest = max(longest, frame - last_end)
                    last_end = frame
                elif l["kind"] == "event" and l["name"] in ("TutorialCanvas.StartRun", "ULose.Retry"):
                    starts += 1
            check(frame - last_end <= LONGEST_ATTEMPT,
                  f"seed {seed}: no attempt ended from frame {last_end} to {frame} ({len(ends)} ended)")
            kb = resident_kb(p.pid)
            if kb:
                samples.append((frame, kb))
            if len(ends) >= attempts:
                break
            check(p.poll() is None, f"seed {seed}: the game ended by itself after {len(ends)} attempts, exit {p.returncode}")
            check(frame < frames - 300, f"seed {seed}: the script ran out after {len(ends)} attempts")
            check(time.time() - started < timeout, f"seed {seed}: {len(ends)} attempts in {timeout} s")
            time.sleep(0.2)
        # A normal end: the quit handlers run, and the sanitizers check the heap at exit.
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=120)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    err.seek(0)
    errors = err.read()
    check(p.returncode == 0 and "Sanitizer" not in errors and "runtime error" not in errors,
          f"seed {seed}: a clean end (exit {p.returncode}): {errors[-3000:]}")
    settled, last = memory_growth(samples)
    return {"attempts": len(ends), "won": sum(1 for e in ends if e), "started": starts, "frames": frame,
            "longest": longest, "seconds": time.time() - started, "settled_mb": settled, "last_mb": last}


def check_flat(figures, what):
    # Only clear growth fails: a quarter more and 24 MB more than the settled size.
    settled, last = figures["settled_mb"], figures["last_mb"]
    check(last <= settled * 1.25 and last - settled <= 24,
          f"{what}: resident size grew from {settled:.0f} MB to {last:.0f} MB")


def stored(data):
    """The save on disk (floats as the store holds them); {} before the first."""
    path = os.path.join(data, "prefs.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return {k: as_float32(v) for k, v in json.load(f).items()}


def as_float32(value):
    return struct.unpack("f", struct.pack("f", value))[0] if isinstance(value, float) else value


def store_states(before, lines):
    """The store after each preference line (from the save the run started with), and whether that
    line ends a level end's registration (CurrentLevelCount, the last of its counters)."""
    state = dict(before)
    out = []
    for l in lines:
        if l["kind"] == "pref_delete_all":
            state = {}
        elif l["kind"] == "pref":
            value = l["args"][0]
            if value is None:
                state.pop(l["name"], None)
            else:
                state[l["name"]] = as_float32(value)
        else:
            continue
        out.append((l["frame"], l["kind"] == "pref" and l["name"] == "CurrentLevelCount", dict(state)))
    return out


def start_finds(binary, tmp, data, expected, env, name):
    """A start on the data folder: it registers the saved level counter and sets nothing aside."""
    trace = os.path.join(tmp, f"{name}.jsonl")
    r = subprocess.run([binary, "--headless", "--frames", "5", "--data-dir", data, "--trace", trace], cwd=tmp,
                       capture_output=True, text=True, timeout=120, env={**os.environ, **(env or {})})
    check(r.returncode == 0, f"{name}: the start after the kill ends normally: {r.stderr[-2000:]}")
    with open(trace, encoding="utf-8") as f:
        lines = [json.loads(l) for l in f]
    level = [l["args"][0] for l in lines if l["kind"] == "pref" and l["name"] == "CurrentLevel"]
    check(level[:1] == [expected.get("CurrentLevel", 0)],
          f"{name}: the start finds level counter {expected.get('CurrentLevel', 0)}, not {level[:1]}")
    aside = [f for f in os.listdir(data) if ".corrupt" in f]
    check(not aside, f"{name}: the save was whole, nothing set aside: {aside}")


def kill_runs(binary, tmp, kills, seed, longest_wait, env=None, progress=None):
    """kill -9 a bot run at random moments, `kills` times, on one data folder; after each, what is on
    disk must be the store of the last level end the run completed (or of one it was completing),
    and a start must find it. Returns the figures ("saved_later": kills after which the save was of a
    later moment than the last level end: a purchase, a video payment, the next level end)."""
    rng = random.Random(seed)
    data = os.path.join(tmp, "kill-data")
    levels, later = 0, 0
    started = time.time()
    for i in range(kills):
        before = stored(data)
        trace = os.path.join(tmp, f"kill-{i % 2}.jsonl")
        if os.path.exists(trace):
            os.remove(trace)
        p = subprocess.Popen([binary, "--headless", "--autoplay", "--data-dir", data, "--trace", trace],
                             cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env={**os.environ, **(env or {})})
        time.sleep(rng.uniform(0.05, longest_wait))
        check(p.poll() is None, f"kill {i + 1}: the bot run still goes, exit {p.returncode}")
        p.send_signal(signal.SIGKILL)
        p.wait(timeout=60)
        reader = TraceReader(trace)
        lines = reader.new_lines()
        states = store_states(before, lines)
        last_frame = lines[-1]["frame"] if lines else 0
        # The save is the store as it was at some moment (never a mix), and no older than the last
        # level end whose frame ended before the kill (the one being written may be cut short).
        confirmed = [i for i, (f, registered, _) in enumerate(states) if registered and f < last_frame]
        if confirmed:
            allowed = [state for _, _, state in states[confirmed[-1]:]]
        else:
            allowed = [before] + [state for _, _, state in states]
        got = stored(data)
        if got != allowed[0]:
            later += 1
        if got not in allowed:
            keys = sorted(set(got) | set(allowed[0]), key=lambda k: (k not in ("CurrentLevel", "Money"), k))
            differ = {k: (allowed[0].get(k), got.get(k)) for k in keys if got.get(k) != allowed[0].get(k)}
            shown = dict(list(differ.items())[:4])
            raise AssertionError(f"kill {i + 1} at frame {last_frame}: the save is neither the last level end's "
                                 f"(level {allowed[0].get('CurrentLevel')}, money {allowed[0].get('Money')}) nor a later "
                                 f"moment's; {len(differ)} keys differ, such as (expected, found): {shown}")
        levels = max(levels, got.get("CurrentLevel", 0))
        start_finds(binary, tmp, data, got, env, f"start-{i % 2}")
        if progress:
            progress(i + 1, got)
    return {"kills": kills, "levels": levels, "saved_later": later, "seconds": time.time() - started}


def case_random_attempts_a(binary, tmp):
    figures = random_attempts(binary, tmp, 1, 100, timeout=600, env=SANITIZER_OPTIONS)
    print(json.dumps(figures))
    check_flat(figures, "seed 1")


def case_random_attempts_b(binary, tmp):
    figures = random_attempts(binary, tmp, 2, 100, timeout=600, env=SANITIZER_OPTIONS)
    print(json.dumps(figures))
    check_flat(figures, "seed 2")


def case_kill_during_play(binary, tmp):
    figures = kill_runs(binary, tmp, 20, 7, longest_wait=6.0, env=SANITIZER_OPTIONS)
    print(json.dumps(figures))
    check(figures["levels"] >= 2, f"the kills fell across several level ends: {figures}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
