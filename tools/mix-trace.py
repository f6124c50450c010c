#!/usr/bin/env python3
"""Mixes what a traced run played into one mono track, to check the sound's levels without ears.

Reads the "sound" lines of a headless trace (`--trace`): each one-shot starts at its frame's time
(1/60 s a frame) with the gain and pitch it was traced with; a loop plays from its start to its stop
(music at the volume config/Feedback gives it, fading in from its start and out to its stop over
the configured cross-fade, as the game does). It reports the peak,
the share of samples past full scale, and the loudest seconds; --wav writes the mix to listen to.

usage: tools/mix-trace.py TRACE [--wav mix.wav] [--assets DIR]
"""
import argparse
import json
import math
import os
import struct
import sys
import wave

RATE = 44100


def load_clip(path, cache={}):
    if path not in cache:
        with wave.open(path) as w:
            rate, n = w.getframerate(), w.getnframes()
            data = struct.unpack(f"<{n * w.getnchannels()}h", w.readframes(n))
            if w.getnchannels() == 2:
                data = [(data[i] + data[i + 1]) / 2 for i in range(0, len(data), 2)]
        cache[path] = (rate, [x / 32767.0 for x in data])
    return cache[path]


def read_data(path):
    with open(path, encoding="utf-8") as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trace")
    parser.add_argument("--wav", help="write the mix here (16-bit mono, clipped as a device would)")
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    args = parser.parse_args()
    feedback = read_data(os.path.join(args.assets, "config", "Feedback.json"))
    music = {m["clip"]: m["volume"] for m in feedback["music"]}
    fade = feedback.get("musicFade", 0.8)
    events, last = [], 0.0
    with open(args.trace, encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            last = max(last, d["frame"] / 60.0)
            if d["kind"] == "sound":
                events.append((d["frame"] / 60.0, d["name"], d["args"]))
    length = int((last + 2) * RATE)
    mix = [0.0] * length
    open_loops = {}

    def place(clip, start, end, gain, pitch, loop, ramp=0.0):
        rate, samples = load_clip(os.path.join(args.assets, clip + ".wav"))
        step = rate / RATE * pitch
        i0 = int(start * RATE)
        i1 = min(length, int(end * RATE)) if loop else min(length, i0 + int(len(samples) / step))
        pos = 0.0
        n = len(samples)
        for i in range(i0, i1):
            k = int(pos)
            if k >= n - 1:
                if not loop:
                    break
                pos -= n
                k = int(pos)
            frac = pos - k
            g = gain
            if ramp > 0:
                g *= min(1.0, (i - i0) / (ramp * RATE), (i1 - i) / (ramp * RATE))
            mix[i] += g * (samples[k] * (1 - frac) + samples[(k + 1) % n] * frac)
            pos += step

    for t, name, (clip, group, gain, pitch) in events:
        if name == "Audio.Play":
            place(clip, t, None, gain, pitch, False)
        elif name == "Audio.Loop":
            open_loops[clip] = (t, music.get(clip, gain), pitch)
        elif name in ("Audio.Stop", "Audio.Pitch") and clip in open_loops:
            start, g, p = open_loops.pop(clip)
            place(clip, start, t, g, p, True, fade if clip in music and name == "Audio.Stop" else 0.0)
            if name == "Audio.Pitch":
                open_loops[clip] = (t, g, pitch)
    for clip, (start, g, p) in open_loops.items():
        place(clip, start, last, g, p, True)

    peak = max((abs(x) for x in mix), default=0.0)
    at = max(range(length), key=lambda i: abs(mix[i])) / RATE if length else 0.0
    clipped = sum(1 for x in mix if abs(x) > 1.0)
    print(f"{args.trace}: {last:.1f} s, {len(events)} sound lines")
    print(f"peak {peak:.3f} ({20 * math.log10(peak) if peak > 0 else -120:.1f} dBFS) at {at:.2f} s (frame {int(at * 60)}), "
          f"{clipped} samples past full scale ({100.0 * clipped / max(1, length):.4f}%)")
    seconds = []
    for s in range(0, length // RATE):
        chunk = mix[s * RATE:(s + 1) * RATE]
        seconds.append((math.sqrt(sum(x * x for x in chunk) / RATE), s))
    for rms, s in sorted(seconds, reverse=True)[:3]:
        print(f"  loudest: second {s}: rms {20 * math.log10(rms) if rms > 0 else -120:.1f} dBFS")
    if args.wav:
        with wave.open(args.wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(x * 32767)))) for x in mix))
    return 0


if __name__ == "__main__":
    sys.exit(main())
