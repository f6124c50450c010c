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


# --- Play sounds -------------------------------------------------------------------------------


def tone(freq, t, shape="sine"):
    phase = freq * t
    if shape == "square":
        return 1.0 if phase - math.floor(phase) < 0.5 else -1.0
    if shape == "tri":
        frac = phase - math.floor(phase)
        return 4.0 * abs(frac - 0.5) - 1.0
    return math.sin(2 * math.pi * phase)


def jump():
    """An upward whoosh: filtered noise rising with a soft rising tone."""
    rng = Noise(0x1A3B)
    n = frames(0.28)
    out, low, phase = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        cutoff = 600.0 * (5000.0 / 600.0) ** t
        k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
        low += k * (rng.next() - low)
        phase += (300.0 + 500.0 * t) / RATE
        env = math.sin(math.pi * min(1.0, t * 1.1)) ** 1.5
        out.append((1.2 * low + 0.35 * math.sin(2 * math.pi * phase)) * env)
    return fade_edges(out)


def land():
    """A soft thud: a falling low sine and a short burst of dull noise."""
    rng = Noise(0x7A9D)
    n = frames(0.22)
    out, low, phase = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        phase += (120.0 - 70.0 * t) / RATE
        k = 1.0 - math.exp(-2 * math.pi * 900.0 / RATE)
        low += k * (rng.next() - low)
        out.append((math.sin(2 * math.pi * phase) * math.exp(-9.0 * t) + 0.8 * low * math.exp(-25.0 * t)))
    return fade_edges(out, fade_in=0.001)


def bell(notes, step, ring, shape="sine", harmonic=0.25):
    """Notes one after another, each a bell-like tone that rings on under the next."""
    n = frames(step * (len(notes) - 1) + ring)
    out = [0.0] * n
    for j, freq in enumerate(notes):
        start = frames(step * j)
        for i in range(frames(ring)):
            if start + i >= n:
                break
            t = i / RATE
            env = min(1.0, t / 0.004) * math.exp(-t / (ring * 0.35))
            out[start + i] += (tone(freq, t, shape) + harmonic * math.sin(2 * math.pi * 2 * freq * t)) * env
    return fade_edges(out)


def tapzone():
    """Tap now: two quick rising notes, bright."""
    return bell([880.0, 1318.5], 0.07, 0.22, shape="tri", harmonic=0.4)


def checkpoint():
    """A rising major arpeggio: progress kept."""
    return bell([523.25, 659.25, 783.99, 1046.5], 0.07, 0.45)


def block_break():
    """Something brittle giving way: a crack, crunchy mid noise and a few falling chips."""
    rng = Noise(0xB10C)
    n = frames(0.35)
    out, band, low = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        k1 = 1.0 - math.exp(-2 * math.pi * 3500.0 / RATE)
        k2 = 1.0 - math.exp(-2 * math.pi * 500.0 / RATE)
        x = rng.next()
        low += k2 * (x - low)
        band += k1 * (x - band)
        crunch = (band - low) * math.exp(-7.0 * t)
        knock = math.sin(2 * math.pi * 180.0 * i / RATE) * math.exp(-30.0 * t)
        out.append(1.6 * crunch + 0.5 * knock)
    for at, freq in ((0.09, 2400.0), (0.15, 1900.0), (0.22, 2700.0)):
        start = frames(at)
        for i in range(frames(0.04)):
            if start + i < n:
                tt = i / RATE
                out[start + i] += 0.25 * math.sin(2 * math.pi * freq * tt) * math.exp(-tt / 0.008)
    return fade_edges(out, fade_in=0.0005)


def enemy_death():
    """A heavy knock and a short falling buzz: someone went down."""
    n = frames(0.5)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += (260.0 * (70.0 / 260.0) ** t) / RATE
        knock = math.sin(2 * math.pi * 60.0 * i / RATE) * math.exp(-14.0 * t)
        out.append(0.55 * buzz(phase) * (1.0 - t) ** 2 + 0.8 * knock)
    return fade_edges(out, fade_in=0.001)


def kill():
    """The confirmation over it: a clean high two-note ding."""
    return bell([1567.98, 2093.0], 0.06, 0.3, harmonic=0.15)


def hero_hit():
    """A harsh short buzz with a thump: the hero is hurt."""
    rng = Noise(0x417)
    n = frames(0.25)
    out = []
    for i in range(n):
        t = i / n
        x = buzz(95.0 * i / RATE) * 0.6 + 0.5 * rng.next() * math.exp(-12.0 * t)
        out.append(x * math.exp(-6.0 * t))
    return fade_edges(out, fade_in=0.0005)


def hero_killed():
    """A long falling tone over a low hit: the attempt is over."""
    rng = Noise(0xDEAD)
    n = frames(0.9)
    out, phase, low = [], 0.0, 0.0
    for i in range(n):
        t = i / n
        phase += (440.0 * (90.0 / 440.0) ** t) / RATE
        k = 1.0 - math.exp(-2 * math.pi * 400.0 / RATE)
        low += k * (rng.next() - low)
        out.append(0.6 * (0.6 * math.sin(2 * math.pi * phase) + 0.4 * buzz(phase)) * (1.0 - t) + 1.2 * low * math.exp(-8.0 * t))
    return fade_edges(out, fade_out=0.05)


def chord_sting(chords, step, ring, detune=0.003):
    """Chords one after another, each a soft saw-and-sine pad with a bell on its top note."""
    n = frames(step * (len(chords) - 1) + ring)
    out = [0.0] * n
    for j, chord in enumerate(chords):
        start = frames(step * j)
        for freq in chord:
            for i in range(frames(ring)):
                if start + i >= n:
                    break
                t = i / RATE
                env = min(1.0, t / 0.01) * math.exp(-t / (ring * 0.45))
                saw = 2.0 * ((freq * (1 + detune) * t) % 1.0) - 1.0
                out[start + i] += (0.5 * math.sin(2 * math.pi * freq * t) + 0.18 * saw) * env
    return fade_edges(out, fade_out=0.08)


def win():
    # C, F/C, G, C an octave up: a short fanfare.
    return chord_sting([(523.25, 659.25, 783.99), (523.25, 698.46, 880.0), (587.33, 783.99, 987.77),
                        (659.25, 783.99, 1046.5, 1318.5)], 0.16, 0.9)


def lose():
    # A slow fall through minor chords.
    return chord_sting([(392.0, 466.16, 587.33), (349.23, 415.3, 523.25), (293.66, 349.23, 440.0)], 0.3, 1.0)


def purchase():
    """Coins into the till: three quick bright pings and a low chunk."""
    out = bell([1975.5, 2637.0, 3136.0], 0.05, 0.25, harmonic=0.3)
    for i in range(min(len(out), frames(0.08))):
        t = i / RATE
        out[i] += 0.6 * math.sin(2 * math.pi * 150.0 * t) * math.exp(-t / 0.02)
    return out


# --- Music: loops that join seamlessly (notes that run past the end wrap to the start) -----------

MUSIC_RATE = 22050


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


class Loop:
    def __init__(self, bpm, bars, seed):
        self.beat = 60.0 / bpm
        self.n = int(round(bars * 4 * self.beat * MUSIC_RATE))
        self.out = [0.0] * self.n
        self.rng = Noise(seed)

    def add(self, at_beats, seconds, voice):
        start = int(round(at_beats * self.beat * MUSIC_RATE))
        for i in range(int(seconds * MUSIC_RATE)):
            self.out[(start + i) % self.n] += voice(i / MUSIC_RATE)

    def note(self, at, beats, pitch, level, shape="sine", attack=0.01, decay=None):
        freq = midi(pitch)
        seconds = beats * self.beat
        decay = decay or seconds

        def voice(t):
            env = min(1.0, t / attack) * math.exp(-t / decay) * min(1.0, (seconds - t) / 0.02 if t < seconds else 0.0)
            return level * tone(freq, t, shape) * env
        self.add(at, seconds, voice)

    def bass(self, at, beats, pitch, level):
        freq = midi(pitch)
        seconds = beats * self.beat

        def voice(t):
            env = min(1.0, t / 0.005) * math.exp(-t / (seconds * 1.5)) * min(1.0, max(0.0, seconds - t) / 0.02)
            saw = 2.0 * ((freq * t) % 1.0) - 1.0
            return level * (0.8 * math.sin(2 * math.pi * freq * t) + 0.2 * saw) * env
        self.add(at, seconds, voice)

    def kick(self, at, level):
        def voice(t):
            return level * math.sin(2 * math.pi * (50.0 * t + 90.0 * 0.04 * (1 - math.exp(-t / 0.04)))) * math.exp(-t / 0.12)
        self.add(at, 0.35, voice)

    def snare(self, at, level):
        rng = self.rng
        state = {"low": 0.0}

        def voice(t):
            x = rng.next()
            state["low"] += 0.35 * (x - state["low"])
            return level * ((x - state["low"]) * 0.9 * math.exp(-t / 0.06) + 0.4 * math.sin(2 * math.pi * 190.0 * t) * math.exp(-t / 0.03))
        self.add(at, 0.25, voice)

    def hat(self, at, level):
        rng = self.rng
        state = {"prev": 0.0}

        def voice(t):
            x = rng.next()
            high = x - state["prev"]
            state["prev"] = x
            return level * 0.5 * high * math.exp(-t / 0.02)
        self.add(at, 0.08, voice)


# Chords as MIDI notes (root position triads) for I V vi IV in C and friends.
C, G, Am, F, Dm, Em = (60, 64, 67), (55, 59, 62), (57, 60, 64), (53, 57, 60), (50, 53, 57), (52, 55, 59)


def music_menu():
    """Calm and light: pads and a slow arpeggio, a soft kick on one and three."""
    m = Loop(96, 8, 0x3E17)
    prog = [C, Am, F, G, C, Em, F, G]
    for bar, chord in enumerate(prog):
        b = bar * 4
        m.bass(b, 2, chord[0] - 24, 0.35)
        m.bass(b + 2, 2, chord[0] - 24, 0.28)
        for k, p in enumerate(chord):
            m.note(b, 4, p, 0.09, "sine", attack=0.3, decay=3.0)
        for step in range(8):
            p = chord[step % 3] + (12 if step % 4 == 3 else 0)
            m.note(b + step * 0.5, 0.5, p + 12, 0.12, "tri", attack=0.005, decay=0.25)
        m.kick(b, 0.4)
        m.kick(b + 2, 0.3)
        for h in range(4):
            m.hat(b + h + 0.5, 0.25)
    return m.out


def music_level():
    """Driving: eighth-note bass, four on the floor, a bright lead hook over I V vi IV."""
    m = Loop(132, 8, 0x1E7E)
    prog = [Am, F, C, G, Am, F, C, G]
    hook = [0, 2, 1, 2, 0, 1, 2, 1]
    for bar, chord in enumerate(prog):
        b = bar * 4
        for e in range(8):
            m.bass(b + e * 0.5, 0.45, chord[0] - 24 + (12 if e % 4 == 3 else 0), 0.3)
        for beat in range(4):
            m.kick(b + beat, 0.55)
            m.hat(b + beat + 0.5, 0.35)
            m.hat(b + beat + 0.75, 0.15)
        m.snare(b + 1, 0.45)
        m.snare(b + 3, 0.45)
        for k in range(4):
            m.note(b + k, 0.9, chord[hook[(bar + k) % 8] % 3] + 12, 0.11, "square", attack=0.004, decay=0.22)
        for p in chord:
            m.note(b, 4, p, 0.05, "tri", attack=0.05, decay=2.0)
    return m.out


def music_results():
    """Bright and bouncy, slower: the reward's moment."""
    m = Loop(110, 4, 0x4E57)
    prog = [C, F, G, C]
    for bar, chord in enumerate(prog):
        b = bar * 4
        m.bass(b, 1, chord[0] - 24, 0.32)
        m.bass(b + 1.5, 0.5, chord[0] - 12, 0.22)
        m.bass(b + 2, 1, chord[1] - 24, 0.3)
        m.bass(b + 3.5, 0.5, chord[2] - 24, 0.22)
        for k, p in enumerate(chord):
            m.note(b + k * 0.25, 3.5, p + 12, 0.07, "sine", attack=0.01, decay=1.2)
        for step in range(4):
            m.note(b + step + 0.5, 0.4, chord[(step + bar) % 3] + 24, 0.08, "tri", attack=0.003, decay=0.15)
        m.kick(b, 0.45)
        m.kick(b + 2, 0.4)
        m.snare(b + 1, 0.3)
        m.snare(b + 3, 0.3)
    return m.out


def normalise(samples, peak_level=PEAK):
    peak = max(abs(s) for s in samples) or 1.0
    return [s * peak_level / peak for s in samples]


def write_wav(path, samples, rate=RATE):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)


SOUNDS = {
    "laser": laser,
    "laser_loop": laser_loop,
    "explosion": explosion,
    "click": click,
    "coin": coin,
    "shot": shot,
    "jump": jump,
    "land": land,
    "tapzone": tapzone,
    "checkpoint": checkpoint,
    "block_break": block_break,
    "enemy_death": enemy_death,
    "kill": kill,
    "hero_hit": hero_hit,
    "hero_killed": hero_killed,
    "win": win,
    "lose": lose,
    "purchase": purchase,
}

# Music is quieter at the source, so that a loop and the effects over it leave the mix headroom,
# and kept at a lower rate: it has nothing above 10 kHz and would be the bulk of the clips' bytes.
MUSIC = {
    "music_menu": music_menu,
    "music_level": music_level,
    "music_results": music_results,
}
MUSIC_PEAK = 0.5


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder for the .wav files (default: assets/sounds)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    clips = [(name, make, PEAK, RATE) for name, make in SOUNDS.items()]
    clips += [(name, make, MUSIC_PEAK, MUSIC_RATE) for name, make in MUSIC.items()]
    for name, make, peak, rate in clips:
        path = os.path.join(args.out, name + ".wav")
        samples = normalise(make(), peak)
        write_wav(path, samples, rate)
        print(f"{os.path.normpath(path)}: {len(samples) / rate:.3f} s, {os.path.getsize(path)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
