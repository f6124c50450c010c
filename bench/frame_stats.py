#!/usr/bin/env python3
"""The heaviest level's frame figures, read from the game's own --stats: the bot plays Level08 headless
for 3000 frames from the loader, a few runs; each figure is the median of the runs.

  steady frame   mean frame time from the level's first play frame to the results screen
                 (the windows of --stats-every between frame 3 and 2700)
  process fps    3000 frames over the whole process's wall time, start-up and exit included
  physics ratio  the engine's physics step (Bullet's step and the sync around it) over Bullet's own
  allocations    heap allocations per steady frame, and how many steady frames allocate at all

usage: frame_stats.py SKYRAIL [RUNS]
"""
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

BOT_RUN = ["--headless", "--autoplay", "--frames", "3000", "--set-pref", "CurrentLevel:int=7", "--seed", "7",
           "--clock", "2026-12-23T12:00:00Z"]
STEADY = (3, 2700)


def stats_lines(text):
    for line in text.splitlines():
        if line.startswith("stats "):
            kind, *fields = line.split()[1:]
            yield kind, dict(f.split("=", 1) for f in fields)


def one_run(binary, tmp, index):
    data = os.path.join(tmp, f"data{index}")
    start = time.perf_counter()
    r = subprocess.run([binary, *BOT_RUN, "--data-dir", data, "--stats-every", "0.002"], capture_output=True,
                       text=True, timeout=300)
    wall = time.perf_counter() - start
    if r.returncode != 0:
        raise SystemExit(f"{binary} failed (exit {r.returncode}): {r.stderr[-2000:]}")
    lines = list(stats_lines(r.stdout))
    total = lines[-1][1]
    frames = frame_time = allocs = allocating = 0.0
    for kind, f in lines:
        first, n = int(f.get("from", 0)), int(f.get("frames", 0))
        if kind != "window" or first < STEADY[0] or first + n - 1 > STEADY[1]:
            continue
        frames += n
        frame_time += n * float(f["frame_us"])
        allocs += n * float(f["allocs"])
        allocating += int(f["allocating_frames"])
    return {
        "steady_us": frame_time / frames,
        "steady_frames": frames,
        "process_fps": 3000 / wall,
        "physics_ratio": float(total["physics_us"]) / float(total["bullet_us"]),
        "bullet_us": float(total["bullet_us"]),
        "physics_us": float(total["physics_us"]),
        "allocs": allocs / frames,
        "allocating_frames": allocating,
    }


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 7
    with tempfile.TemporaryDirectory(prefix="skyrail-frame-stats-") as tmp:
        results = [one_run(binary, tmp, i) for i in range(runs)]
    med = {k: statistics.median(r[k] for r in results) for k in results[0]}
    cpu = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    print(f"machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; {runs} runs, medians")
    print(f"steady frame: {med['steady_us']:.2f} us ({1e6 / med['steady_us']:.0f} frames/s) over "
          f"{med['steady_frames']:.0f} frames")
    print(f"process: {med['process_fps']:.0f} frames/s")
    print(f"physics: {med['physics_us']:.2f} us a frame, Bullet {med['bullet_us']:.2f} us: "
          f"{med['physics_ratio']:.3f}x")
    print(f"allocations: {med['allocs']:.3f} a steady frame, {med['allocating_frames']:.0f} steady frames allocate")


if __name__ == "__main__":
    main()
