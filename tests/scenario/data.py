#!/usr/bin/env python3
"""The game's data as a black box: the validator on the shipped assets, on broken copies and on
damaged images, and the trace of a scene load.

usage: data.py SKYRAIL CASE
"""
import json
import os
import shutil
import struct
import sys
import time
import zlib

from scenario import Skip, check, main, run, write_data


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def case_validate_shipped(binary, tmp):
    r = run(binary, ["--validate"], tmp)
    check(r.returncode == 0, "the shipped assets are valid", r)


# A broken copy of the shipped assets: (file, its broken text, what the message must say, whether the
# Demo scene reaches it and so the game refuses to start it too). Each message shows once.
BROKEN = [
    ("scenes/Demo.json", '{"objects": [\n  {"name": "A",}\n]}', "scenes/Demo.json: line 2, column", True),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "Camera", "depht": 1}]}]}',
     "scenes/Demo.json: /objects/0/components/0/depht: unknown field", True),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "Nope"}]}]}',
     "scenes/Demo.json: /objects/0/components/0/type: unknown type 'Nope'", True),
    ("scenes/Demo.json", '{"objects": [{"template": "templates/Missing"}]}', "templates/Missing", True),
    ("materials/Red.json", '{"shader": "Glass"}', "materials/Red.json: /shader: unknown shader 'Glass'", True),
    ("textures/GroundChecker.json", '{"kind": "Stripes"}', "textures/GroundChecker.json: /kind", False),
    ("textures/GroundChecker.json", '{"kind": "Checker", "width": 100000}',
     "textures/GroundChecker.json: /width: must be from 1 to 4096", False),
    # Every kind of asset reference: a material's texture, a source's clip, a renderer's material.
    ("materials/Red.json", '{"shader": "Lit", "textures": {"_MainTex": "textures/Nope"}}',
     "materials/Red.json: /textures: '_MainTex' names no texture 'textures/Nope'", True),
    ("materials/Red.json", '{"shader": "Lit", "textures": {"_MainTex": "textures/gone.png"}}',
     "names no texture 'textures/gone.png'", True),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/nope"}]}]}',
     "scenes/Demo.json: /objects/0/components/0/clip: no clip 'sounds/nope'", True),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Cube", '
     '"materials": ["materials/Nope"]}]}]}',
     "scenes/Demo.json: /objects/0/components/0/materials: no material 'materials/Nope'", True),
] + [
    # Counts a designer's slip could make huge are capped (docs/DATA.md, Limits).
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "ParticleSystem", %s}]}]}' % fields,
     "scenes/Demo.json: /objects/0/components/0/" + message, True)
    for fields, message in [
        ('"main": {"maxParticles": 2000000000}', "main/maxParticles: must be from 0 to 100000"),
        ('"emission": {"bursts": [{"count": 100000000}]}', "emission/bursts/0/count: must be from 0 to 100000"),
        ('"emission": {"bursts": [{"cycles": 1000000000}]}', "emission/bursts/0/cycles: must be from 1 to 10000"),
        ('"emission": {"rateOverTime": 1e9}', "emission/rateOverTime: must be from 0 to 100000"),
        ('"emission": {"rateOverDistance": -1}', "emission/rateOverDistance: must be from 0 to 100000"),
    ]
]


def case_validate_broken(binary, tmp):
    for file, text, message, reached in BROKEN:
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        with open(os.path.join(copy, file), "w", encoding="utf-8") as f:
            f.write(text)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2, f"a broken {file} fails validation", r)
        check(r.stderr.count(message) == 1, f"a broken {file} is reported once as {message!r}", r)
        if reached:
            r = run(binary, ["--headless", "--frames", "2", "--scene", "Demo", "--assets", copy], tmp)
            check(r.returncode == 2 and message in r.stderr, f"the game refuses to start with the broken {file}", r)


def case_start_check_remembered(binary, tmp):
    # A start on data this build checked before skips the check; a file changed since, even to a
    # text of the same size right after the recorded run, is checked again and reported as ever.
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    time.sleep(2.5)  # files changed within the last two seconds are not trusted
    start = ["--headless", "--frames", "2", "--assets", copy]
    r = run(binary, start + ["--data-dir", "d1"], tmp)
    check(r.returncode == 0, "the copy starts", r)
    records = os.path.join(os.path.dirname(os.path.abspath(binary)), "data-checks")
    root = os.path.realpath(copy)
    recorded = [n for n in os.listdir(records) if f"\nroot {root}\n" in open(os.path.join(records, n)).read()] \
        if os.path.isdir(records) else []
    check(len(recorded) == 1, f"the check that passed is recorded beside the binary ({records})")
    r = run(binary, start + ["--data-dir", "d2"], tmp)
    check(r.returncode == 0, "a start on the recorded data", r)
    level = os.path.join(copy, "templates", "levels", "Level03.json")
    with open(level, encoding="utf-8") as f:
        text = f.read()
    broken = text.replace('"ref": "Path01"', '"ref": "Path0X"', 1)
    check(len(broken) == len(text) and broken != text, "the edit keeps the file's size")
    with open(level, "w", encoding="utf-8") as f:
        f.write(broken)
    message = "templates/levels/Level03.json: /children/0/components/1/jumpSettings/path"
    r = run(binary, start + ["--data-dir", "d3"], tmp)
    check(r.returncode == 2 and message in r.stderr and "Path0X" in r.stderr,
          "the changed level is checked again at the start and refused", r)
    v = run(binary, ["--validate", "--assets", copy], tmp)
    check(v.returncode == 2 and message in v.stderr, "the validator names the same place", v)
    with open(level, "w", encoding="utf-8") as f:
        f.write(text)
    r = run(binary, start + ["--data-dir", "d4"], tmp)
    check(r.returncode == 0, "mended, it starts again", r)
    os.remove(os.path.join(records, recorded[0]))


def png_chunks(data):
    """(offset, type, length) of each chunk of a PNG."""
    out, at = [], 8
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        out.append((at, data[at + 4:at + 8], length))
        at += 12 + length
    return out


def damaged_pngs(good):
    """Damaged copies of a good PNG, with the reason the validator must give for each."""
    at, _, length = next(c for c in png_chunks(good) if c[1] == b"IDAT")
    data = good[at + 8:at + 8 + length]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return [
        ("bad chunk type", good[:at + 4] + b"IDXT" + good[at + 8:], "IDXT PNG chunk not known"),
        ("file cut off in its data", good[:at + 8 + length // 2], "outofdata"),
        ("compressed stream cut off", good[:at] + chunk(b"IDAT", data[:length // 2]) + good[at + 12 + length:],
         "bad huffman code"),
        # The decoder reads the next chunk's type at a wrong offset.
        ("data chunk length too short", good[:at] + struct.pack(">I", length - 7) + good[at + 4:],
         f"no chunk type at byte {at + 12 + length - 7 + 4}: the length of the chunk before it is wrong"),
        ("header chunk length wrong", good[:8] + struct.pack(">I", 14) + good[12:], "bad IHDR len"),
        ("zero bytes", b"", "unknown image type"),
    ]


def case_validate_damaged_images(binary, tmp):
    # An image named by a material, and a level's background (named by a plain text field), each
    # damaged: the validator decodes every image as the game does and names the file and the
    # decoder's reason, once, with exit 2. The game itself still starts and says so where it draws.
    with open(os.path.join(ASSETS, "textures", "ui", "Dial.png"), "rb") as f:
        good = f.read()
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    write_data(os.path.join(copy, "materials", "Red.json"), {"shader": "Lit", "textures": {"_MainTex": "textures/Damaged.png"}})
    background = "textures/bg/Level01.png"
    for name, data, reason in damaged_pngs(good):
        for image in (background, "textures/Damaged.png"):
            with open(os.path.join(copy, image), "wb") as f:
                f.write(data)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2 and r.stderr.endswith("2 problem(s) in " + copy + "\n"), f"{name}: two problems", r)
        for image in (background, "textures/Damaged.png"):
            line = f"{image}: cannot read image ({reason})\n"
            check(r.stderr.count(line) == 1, f"{name} in {image}: reported once as {line!r}", r)
    # The run-time message at the draw stays (the damaged image on the demonstration's red material).
    r = run(binary, ["--offscreen", "64x64", "--frames", "3", "--scene", "Demo", "--data-dir", "data", "--assets", copy], tmp)
    if r.returncode != 0 and "EGL" in r.stderr:
        raise Skip("no EGL here")
    check(r.returncode == 0 and "textures/Damaged.png: cannot read image (unknown image type)" in r.stderr,
          "the game draws on and logs the unreadable image", r)


def case_scene_trace(binary, tmp):
    r = run(binary, ["--headless", "--frames", "3", "--scene", "Boot", "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "the boot scene runs", r)
    with open(os.path.join(tmp, "t.jsonl"), encoding="utf-8") as f:
        lines = [json.loads(l) for l in f if l.strip()]
    kinds = [(l["kind"], l["name"]) for l in lines]
    check(("scene", "Boot") in kinds, f"the scene load is traced: {kinds}")
    spawns = [l for l in lines if l["kind"] == "spawn"]
    check(any(s.get("path") == "templates/CameraRig" for s in spawns), f"template instances are traced: {spawns}")


if __name__ == "__main__":
    sys.exit(main(globals()))
