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


# A broken copy of the shipped assets: (file, its broken text, what the message must say).
BROKEN = [
    ("scenes/Demo.json", '{"objects": [\n  {"name": "A",}\n]}', "scenes/Demo.json: line 2, column"),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "Camera", "depht": 1}]}]}',
     "scenes/Demo.json: /objects/0/components/0/depht: unknown field"),
    ("scenes/Demo.json", '{"objects": [{"name": "A", "components": [{"type": "Nope"}]}]}',
     "scenes/Demo.json: /objects/0/components/0/type: unknown type 'Nope'"),
    ("scenes/Demo.json", '{"objects": [{"template": "templates/Missing"}]}', "templates/Missing"),
    ("materials/Red.json", '{"shader": "Glass"}', "materials/Red.json"),
    ("textures/GroundChecker.json", '{"kind": "Stripes"}', "textures/GroundChecker.json: /kind"),
]


def case_validate_broken(binary, tmp):
    for file, text, message in BROKEN:
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        with open(os.path.join(copy, file), "w", encoding="utf-8") as f:
            f.write(text)
        r = run(binary, ["--validate", "--assets", copy], tmp)
        check(r.returncode == 2, f"a broken {file} fails validation", r)
        check(message in r.stderr, f"a broken {file} is reported as {message!r}", r)
        r = run(binary, ["--headless", "--frames", "2", "--assets", copy], tmp)
        if file.startswith("scenes/"):
            check(r.returncode == 2 and message in r.stderr, f"the game refuses to start the broken {file}", r)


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
