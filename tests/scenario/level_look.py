#!/usr/bin/env python3
"""What the shipped levels look like, by the pixels of small offscreen pictures: a pillar's cap is
one clean colour seen from above (no flicker of the column's top through it); each level's blocks
stand out from its ground, and the barrels and TNT from the enemies' warning red, in the level's
light; neighbouring levels differ in colour (the outpost is no second meadow); the background
picture behind a flight is not magnified into blurs (a texel spans at most two screen pixels).

usage: level_look.py SKYRAIL CASE
"""
import math
import os
import shutil
import struct
import zlib

from pictures import read_png
from scenario import check, main, read_data, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# In the game's list order.
LEVELS = [os.path.basename(entry["template"]) for entry in
          read_data(os.path.join(ASSETS, "config", "LevelContainer.json"))["levels"]]
# The play scene's sun.
SUN = {"name": "Sun", "transform": {"rotation": [40, -130, 0]},
       "components": [{"type": "Light", "color": [1, 0.97, 0.9, 1], "intensity": 1.1}]}


def level(name):
    return read_data(os.path.join(ASSETS, "templates", "levels", name + ".json"))


def fixture(binary, tmp, name, objects, size="128x128"):
    """A picture of a scene made of `objects` with the shipped assets; returns (width, height, rows)."""
    copy = os.path.join(tmp, "assets")
    if not os.path.exists(copy):
        shutil.copytree(ASSETS, copy)
    write_data(os.path.join(copy, "scenes", name + ".json"), {"objects": objects})
    shot = os.path.join(tmp, name + ".png")
    r = run(binary, ["--offscreen", size, "--frames", "3", "--scene", name, "--assets", copy, "--data-dir",
                     os.path.join(tmp, "data"), "--screenshot", f"{shot}@3"], tmp)
    check(r.returncode == 0, f"{name}: the picture is made", r)
    return read_png(shot)


def camera(position, rotation):
    return {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": position, "rotation": rotation},
            "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor",
                            "backgroundColor": [0, 0, 0, 1]}]}


def distance(a, b):
    return math.dist(a[:3], b[:3])


def lab(c):
    """CIE L*a*b* of an sRGB colour: distances there follow what the eye sees apart."""
    def linear(u):
        u /= 255
        return ((u + 0.055) / 1.055) ** 2.4 if u > 0.04045 else u / 12.92

    r, g, b = (linear(v) for v in c[:3])
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116

    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


# Colours this far apart (CIE 1976 difference) are told apart at a glance; the old blocks on the
# glacier's ice were 34 apart, the old red barrels 6 from the enemies' accent.
APART = 45


def apart(a, b):
    return math.dist(lab(a), lab(b))


def median(pixels):
    return tuple(sorted(p[i] for p in pixels)[len(pixels) // 2] for i in range(3))


def region(rows, x0, x1, y0, y1):
    return [p for row in rows[y0:y1] for p in row[x0:x1]]


def case_pillar_caps(binary, tmp):
    # Seen from the side and above, as the flights see the caps below them: the middle of a cap's top
    # is one colour, with no speckles of the column's top flickering through it.
    for name in ("Level01", "Level04"):
        kids = level(name)["children"]
        column = next(c for c in kids if c.get("name", "").startswith("Pillar") and "Cap" not in c["name"])
        cap = next(c for c in kids if c.get("name") == column["name"].replace("Pillar", "PillarCap"))
        y = cap["transform"]["position"][1]
        # Both moved to the origin: the cap's top is about the picture's middle.
        column["transform"]["position"] = [0, column["transform"]["position"][1] - y, 0]
        cap["transform"]["position"] = [0, 0, 0]
        _, _, rows = fixture(binary, tmp, f"Cap{name}", [camera([4, 2, 0], [25, -90, 0]), SUN, column, cap])
        middle = region(rows, 44, 84, 56, 72)
        colour = median(middle)
        off = [p for p in middle if distance(p, colour) > 24]
        check(not off, f"{name}: the cap's top is one colour {colour}, not {len(off)} pixels like {off[:3]}")


def items_scene(name):
    """The level's ground with a block, a barrel, a TNT box and a box in the enemies' accent on it."""
    kids = level(name)["children"]
    # A block as the level places them (with the level's own material, if it gives one).
    block = next((c for c in kids if c.get("template") == "templates/combat/Block"), {})
    ground = next(c for c in kids if c.get("name", "").startswith("Ground"))
    ground = {"name": "Ground", "transform": {"position": [0, -0.1, 4], "scale": [8, 0.2, 20]},
              "components": [c for c in ground["components"] if c["type"] == "MeshRenderer"]}

    def placed(template, z, extra=None):
        o = {"template": template, "name": template.split("/")[-1] + str(z), "transform": {"position": [0, 0.7, z]}}
        o.update(extra or {})
        return o

    # Level with the items' middles, so they sit on the picture's middle row.
    return [camera([7.5, 0.7, 4], [0, -90, 0]), SUN, ground,
            placed("templates/combat/Block", 1, {"components": block.get("components", [])}),
            placed("templates/combat/Barrel", 3), placed("templates/combat/TNT", 5),
            {"name": "Accent", "transform": {"position": [0, 0.7, 7], "scale": [1.2, 1.2, 1.2]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["materials/enemy/EnemyAccent"]}]}]


def case_items_stand_out(binary, tmp):
    # Side on, as the game shows them: in every level the block is not lost on the ground, and the
    # explosives are far from the one colour that marks enemies.
    for name in LEVELS:
        width, height, rows = fixture(binary, tmp, f"Items{name}", items_scene(name), "256x256")

        def at(z):
            # The camera looks along -x from 7.5 m: z maps across the picture, 1 m ~ 29 px here.
            x = int(width / 2 + (z - 4) * width / (2 * 7.5 * math.tan(math.radians(30))))
            return median(region(rows, x - 4, x + 4, height // 2 - 4, height // 2 + 4))

        # The near ground, in front of the items and below them.
        ground = median(region(rows, 0, width, height // 2 + 26, height // 2 + 40))
        block, barrel, tnt, accent = at(1), at(3), at(5), at(7)
        if any(c.get("template") == "templates/combat/Block" for c in level(name)["children"]):
            check(apart(block, ground) > APART, f"{name}: the block {block} stands out from the ground {ground}")
        for what, colour in (("barrel", barrel), ("TNT", tnt)):
            check(apart(colour, accent) > APART, f"{name}: the {what} {colour} is not the enemies' red {accent}")


def case_neighbours_differ(binary, tmp):
    # The first flight of each level, offscreen as a phone shows it: the mean colour of the land
    # under the flight (the lower part of the picture, above the banner) differs between each level
    # and the next, and between the outpost and the meadow.
    means = {}
    for counter, name in enumerate(LEVELS):
        shot = os.path.join(tmp, f"{name}.png")
        r = run(binary, ["--offscreen", "135x240", "--autoplay", "--frames", "260", "--set-pref",
                         f"CurrentLevel:int={counter}", "--data-dir", os.path.join(tmp, name), "--screenshot",
                         f"{shot}@260", "--assets", ASSETS], tmp)
        check(r.returncode == 0, f"{name}: the picture is made", r)
        _, _, rows = read_png(shot)
        pixels = region(rows, 0, 135, 140, 215)
        means[name] = tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))
    pairs = list(zip(LEVELS, LEVELS[1:])) + [("Level01", "Level04")]
    for a, b in pairs:
        check(distance(means[a], means[b]) > 30, f"{a} {means[a]} and {b} {means[b]} look alike")


def write_png(path, width, height, pixel):
    raw = b"".join(b"\x00" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def case_background_sharp(binary, tmp):
    # The level's picture replaced by stripes two texels high, at the shipped picture's size: behind
    # the first flight of the outpost, the sky shows a stripe pair every 8 screen pixels at most (a
    # texel no taller than two pixels), at 540x960 and 720x1600.
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    picture = os.path.join(copy, "textures", "bg", "Level04.png")
    width, height, _ = read_png(picture)
    write_png(picture, width, height, lambda x, y: (255, 255, 255) if (y // 2) % 2 else (0, 0, 0))
    for size in ("540x960", "720x1600"):
        w, h = (int(v) for v in size.split("x"))
        shot = os.path.join(tmp, f"sky{size}.png")
        r = run(binary, ["--offscreen", size, "--autoplay", "--frames", "300", "--set-pref", "CurrentLevel:int=3",
                         "--assets", copy, "--data-dir", os.path.join(tmp, size), "--screenshot", f"{shot}@300"], tmp)
        check(r.returncode == 0, f"{size}: the picture is made", r)
        _, _, rows = read_png(shot)
        # Columns across the sky, from under the HUD to a third of the way down; a prop in front of
        # one leaves the others.
        periods = []
        for x in range(10, w, w // 8):
            column = [sum(rows[y][x][:3]) / 3 for y in range(int(0.12 * h), int(0.33 * h))]
            peaks = [i for i in range(1, len(column) - 1)
                     if column[i] >= column[i - 1] and column[i] > column[i + 1] and column[i] - min(column) > 40]
            if len(peaks) >= 3:
                periods.append((peaks[-1] - peaks[0]) / (len(peaks) - 1))
        check(len(periods) >= 4, f"{size}: the stripes show in the sky: {periods}")
        period = sorted(periods)[len(periods) // 2]
        check(period <= 8, f"{size}: a stripe pair every {period:.1f} pixels: the picture is magnified into blurs")


def case_background_once(binary, tmp):
    # The level's picture replaced by a ramp across its width (red = column): behind the first flight
    # of the outpost, a row of sky covers less than one tile of the picture, so its sun and clouds
    # show once even on the widest screen (a 512-wide tile showed two suns at 768x1024).
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    picture = os.path.join(copy, "textures", "bg", "Level04.png")
    width, height, _ = read_png(picture)
    write_png(picture, width, height, lambda x, y: (x * 256 // width, 0, 255))
    for size in ("540x960", "768x1024", "1080x2400"):
        w, h = (int(v) for v in size.split("x"))
        shot = os.path.join(tmp, f"ramp{size}.png")
        r = run(binary, ["--offscreen", size, "--autoplay", "--frames", "300", "--set-pref", "CurrentLevel:int=3",
                         "--assets", copy, "--data-dir", os.path.join(tmp, size), "--screenshot", f"{shot}@300"], tmp)
        check(r.returncode == 0, f"{size}: the picture is made", r)
        _, _, rows = read_png(shot)
        row = rows[int(0.2 * h)]
        # The ramp's advance across the row, its wrap from the tile's end to its start left out.
        steps = [row[x + 1][0] - row[x][0] for x in range(w - 1)]
        check(all(row[x][2] > 200 for x in range(0, w, 8)), f"{size}: the row is sky: {row[::w // 8]}")
        advance = sum(d for d in steps if abs(d) < 64)
        check(0 < advance < 240, f"{size}: a row of sky spans {advance / 256:.2f} of the picture's width")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
