#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/sounds/*.wav (16-bit mono, 44.1 kHz).

The output is a pure function of this file: a fixed-seed generator of our own supplies the noise,
so running it again reproduces the committed clips byte for byte.
"""
import argparse
import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK = 0.8  # headroom for the mixer when several clips overlap


class Noise:
    """xorshift32: fixed across Python versions, unlike anything we do not control."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 0x7FFFFFFF - 1.0  # about -1 .. 1


def frames(seconds):
    return int(round(seconds * RATE))


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    n = len(samples)
    a, b = frames(fade_in), frames(fade_out)
    for i in range(min(a, n)):
        samples[i] *= i / a
    for i in range(min(b, n)):
        samples[n - 1 - i] *= i / b
    return samples


def buzz(phase):
    """Half square, half saw: the buzzing edge of the laser."""
    frac = phase - math.floor(phase)
    square = 1.0 if frac < 0.5 else -1.0
    saw = 2.0 * frac - 1.0
    return 0.5 * square + 0.5 * saw


def laser():
    n = frames(0.4)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        freq = 1800.0 * (300.0 / 1800.0) ** t  # exponential fall, sounds even to the ear
        phase += freq / RATE
        env = min(1.0, i / frames(0.005)) * (1.0 - t) ** 1.5
        out.append(buzz(phase) * env)
    return fade_edges(out)


def laser_loop():
    # The carrier wobbles around 220 Hz once per loop; the wobble integrates to zero over the loop and
    # 220 Hz x 0.4 s is a whole 88 cycles, so the last sample runs straight into the first.
    length = 0.4
    n = frames(length)
    out = []
    for i in range(n):
        t = i / RATE
        phase = 220.0 * t - (60.0 / (2 * math.pi / length)) * math.cos(2 * math.pi * t / length)
        out.append(0.6 * buzz(phase) + 0.4 * math.sin(2 * math.pi * 2 * phase))
    return out


def explosion():
    rng = Noise(0x5EED)
    n = frames(0.8)
    out, low, thump_phase = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        # One-pole low-pass whose cutoff falls as the blast dies: bright crack, then rumble.
        cutoff = 4000.0 * (150.0 / 4000.0) ** t
        k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
        low += k * (rng.next() - low)
        thump_phase += (70.0 - 40.0 * t) / RATE
        thump = math.sin(2 * math.pi * thump_phase) * math.exp(-6.0 * t)
        env = min(1.0, i / frames(0.003)) * math.exp(-4.5 * t)
        out.append((1.8 * low + 0.6 * thump) * env)
    return fade_edges(out, fade_out=0.05)


def click():
    rng = Noise(0xC11C)
    n = frames(0.03)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / 0.006)
        out.append((0.7 * math.sin(2 * math.pi * 2200.0 * t) + 0.3 * rng.next()) * env)
    return fade_edges(out, fade_in=0.0005, fade_out=0.003)


def coin():
    out = []
    for freq, seconds in ((988.0, 0.08), (1319.0, 0.17)):  # B5 then E6
        n = frames(seconds)
        for i in range(n):
            t = i / RATE
            tone = 0.7 * math.sin(2 * math.pi * freq * t) + 0.3 * math.copysign(1.0, math.sin(2 * math.pi * freq * t))
            out.append(tone * math.exp(-t / (seconds * 0.6)))
    return fade_edges(out)


def shot():
    """An enemy's gunshot: a sharp noise crack over a short low knock."""
    rng = Noise(0x5407)
    n = frames(0.18)
    out, low = [], 0.0
    for i in range(n):
        t = i / n
        k = 1.0 - math.exp(-2 * math.pi * (6000.0 * (400.0 / 6000.0) ** t) / RATE)
        low += k * (rng.next() - low)
        knock = math.sin(2 * math.pi * 110.0 * i / RATE) * math.exp(-18.0 * t)
        out.append((1.4 * low + 0.5 * knock) * math.exp(-9.0 * t))
    return fade_edges(out, fade_in=0.0005, fade_out=0.02)


def normalise(samples):
    peak = max(abs(s) for s in samples) or 1.0
    return [s * PEAK / peak for s in samples]


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


SOUNDS = {
    "laser": laser,
    "laser_loop": laser_loop,
    "explosion": explosion,
    "click": click,
    "coin": coin,
    "shot": shot,
}


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder for the .wav files (default: assets/sounds)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(args.out, name + ".wav")
        samples = normalise(make())
        write_wav(path, samples)
        print(f"{os.path.normpath(path)}: {len(samples) / RATE:.3f} s, {os.path.getsize(path)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
