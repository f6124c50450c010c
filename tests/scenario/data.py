#!/usr/bin/env python3
"""The game's data as a black box: the validator on the shipped assets and on broken copies, and the
trace of a scene load.

usage: data.py SKYRAIL CASE
"""
import json
import os
import shutil
import sys

from scenario import check, main, run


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
