#!/usr/bin/env python3
"""Paints the levels' background pictures into assets/textures/bg/LevelNN.png (RGB, 1024 x 1024).

Each picture is a sky gradient with a sun, soft clouds, two ranges of hills and, for some levels, a
city skyline, in the level's own few colours. Every shape repeats across the width, so the picture
tiles seamlessly as the background scrolls sideways. The background quad (templates/combat/
Background) shows a tile 280 m wide and 300 m tall, so the pixels are square there, and the part the
camera sees (about 270 m of it) has about as many rows as a phone's screen: nothing is magnified
into blurs. A tile is wider than the widest view, so the sun never shows twice. Heights below are given on
a 256-row scale (V) and drawn at the picture's rows. Pure function of this file (stdlib only).
"""
import argparse
import math
import os
import struct
import sys
import zlib

W, H = 1024, 1024
# Heights and vertical places are written on a 256-row scale.
V = H / 256


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ridge(x, waves, base, seed):
    """A periodic skyline height at column x: a sum of whole-number sine waves across the width."""
    h = base
    for i, (count, amp) in enumerate(waves):
        h += amp * math.sin(2 * math.pi * count * x / W + seed * (i + 1) * 1.7)
    return h


class Rng:
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.s
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.s = x
        return x / 0xFFFFFFFF


def skyline(seed, count, low, high):
    """Buildings as (start, width, height, window seed), spread over the width, wrapping."""
    rng = Rng(seed)
    out, x = [], 0.0
    while x < W:
        w = 14 + rng.next() * 26
        out.append((x, w, low + rng.next() * (high - low), int(rng.next() * 1e6)))
        x += w + rng.next() * (W / count)
    return out


# Per level: sky bottom and top, sun colour and place, far hills, near hills, city or not.
LEVELS = {
    "Level01": dict(sky=((0.62, 0.84, 1.0), (0.22, 0.48, 0.92)), sun=((1, 0.97, 0.8), 380, 190, 18),
                    far=(0.48, 0.66, 0.78), near=(0.32, 0.58, 0.36), city=None, seed=1),
    "Level02": dict(sky=((1.0, 0.82, 0.58), (0.42, 0.56, 0.92)), sun=((1, 0.9, 0.6), 120, 150, 24),
                    far=(0.78, 0.6, 0.52), near=(0.62, 0.46, 0.3), city=None, seed=2),
    "Level03": dict(sky=((0.86, 0.78, 0.96), (0.3, 0.3, 0.68)), sun=((1, 1, 0.95), 300, 200, 12),
                    far=(0.6, 0.58, 0.78), near=(0.86, 0.9, 0.96), city=None, seed=3),
    "Level04": dict(sky=((0.95, 0.9, 0.72), (0.45, 0.62, 0.78)), sun=((1, 0.96, 0.78), 90, 200, 20),
                    far=(0.62, 0.6, 0.5), near=(0.66, 0.56, 0.3), city=None, seed=4),
    "Level05": dict(sky=((1.0, 0.7, 0.45), (0.55, 0.3, 0.55)), sun=((1, 0.85, 0.5), 260, 120, 30),
                    far=(0.62, 0.38, 0.48), near=(0.35, 0.22, 0.32), city=((0.26, 0.16, 0.26), (1, 0.8, 0.4), 70, 140), seed=5),
    "Level06": dict(sky=((0.75, 0.95, 0.9), (0.2, 0.62, 0.7)), sun=((1, 1, 0.9), 420, 205, 14),
                    far=(0.5, 0.78, 0.72), near=(0.86, 0.8, 0.56), city=None, seed=6),
    "Level07": dict(sky=((0.35, 0.4, 0.7), (0.06, 0.08, 0.25)), sun=((0.95, 0.95, 1), 200, 210, 12),
                    far=(0.18, 0.2, 0.38), near=(0.1, 0.12, 0.24), city=((0.08, 0.09, 0.18), (1, 0.85, 0.4), 80, 170), seed=7),
    "Level08": dict(sky=((1.0, 0.6, 0.35), (0.3, 0.12, 0.2)), sun=((1, 0.5, 0.2), 340, 110, 40),
                    far=(0.45, 0.2, 0.22), near=(0.22, 0.1, 0.12), city=((0.14, 0.06, 0.08), (1, 0.55, 0.2), 90, 180), seed=8),
    "Level10": dict(sky=((0.85, 0.95, 1.0), (0.36, 0.55, 0.85)), sun=((1, 1, 1), 150, 215, 16),
                    far=(0.62, 0.74, 0.9), near=(0.86, 0.92, 0.98), city=((0.44, 0.56, 0.74), (0.7, 0.95, 1), 60, 150), seed=10),
    "Level12": dict(sky=((0.55, 0.22, 0.12), (0.1, 0.04, 0.08)), sun=((1, 0.45, 0.1), 400, 100, 46),
                    far=(0.3, 0.12, 0.1), near=(0.16, 0.08, 0.07), city=((0.1, 0.05, 0.05), (1, 0.5, 0.1), 100, 190), seed=12),
}


def paint(look):
    bottom, top = look["sky"]
    sun, sx, sy, sr = look["sun"]
    seed = look["seed"]
    far = [V * ridge(x, [(4, 14), (10, 7), (22, 3)], 92, seed) for x in range(W)]
    near = [V * ridge(x, [(6, 10), (14, 5), (26, 2)], 52, seed + 10) for x in range(W)]
    buildings = skyline(seed * 97, 20, V * look["city"][2], V * look["city"][3]) if look["city"] else []
    sy *= V
    rng = Rng(seed * 7919)
    puffs = []
    for _ in range(8):
        cx, cy = rng.next() * W, V * (165 + rng.next() * 55)
        for _ in range(4):
            # Flat and wide, as clouds are: the pixels are square in the picture's place.
            puffs.append((cx + (rng.next() - 0.5) * 60, cy + rng.next() * 10, 14 + rng.next() * 16, 6 + rng.next() * 5))
    rows = []
    for row in range(H):
        y = H - 1 - row  # 0 at the bottom
        line = bytearray()
        for x in range(W):
            c = mix(bottom, top, (y / H) ** 0.8)
            # Sun with a soft halo; the distance wraps across the width.
            dx = min(abs(x - sx), W - abs(x - sx))
            d = math.hypot(dx, y - sy)
            if d < sr:
                c = sun
            elif d < sr * 3:
                c = mix(c, sun, 0.35 * (1 - (d - sr) / (sr * 2)) ** 2)
            # Clouds: flat-bottomed puffs high in the sky.
            if y > V * 140:
                density = 0.0
                for px, py, rx, ry in puffs:
                    ddx = min(abs(x - px), W - abs(x - px))
                    if ddx < rx * 2 and y >= py - ry * 0.2:
                        density += math.exp(-((ddx / rx) ** 2 + ((y - py) / ry) ** 2))
                if density > 0.5:
                    c = mix(c, (1, 1, 1), min(0.75, (density - 0.5) * 2.5))
            if y < far[x]:
                c = mix(look["far"], c, 0.25 * (y / max(1.0, far[x])))
            for bx, bw, bh, wseed in buildings:
                inside = (x - bx) % W
                if inside < bw and y < bh:
                    c = look["city"][0]
                    # Lit windows in a grid, some dark.
                    wx, wy = int(inside) % 7, y % 8
                    lit = ((int(inside) // 7) * 31 + (y // 8) * 17 + wseed) % 5 < 2
                    if 1 < wx < 5 and 2 < wy < 6 and lit and y < bh - 6:
                        c = look["city"][1]
            if y < near[x]:
                c = look["near"]
            line += bytes(max(0, min(255, int(round(v * 255)))) for v in c)
        rows.append(bytes(line))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "bg")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, look in LEVELS.items():
        path = os.path.join(args.out, name + ".png")
        write_png(path, paint(look))
        print(f"{os.path.normpath(path)}: {os.path.getsize(path)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
