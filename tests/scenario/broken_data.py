#!/usr/bin/env python3
"""Broken data the game needs: a copy of the assets with one file damaged, the game started as a
player starts it (the loader, then the play scene). Each is refused with exit 2 naming the file and
the place in it, never a run left on its loading screen that ends 0; in a window the player sees an
error screen instead of an endless LOADING.

usage: broken_data.py SKYRAIL CASE
"""
import os
import re
import shutil
import sys

from pictures import read_png
from scenario import Skip, check, main, read_data, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def edit(file, change):
    """A change of one data file: change(data) edits it in place."""
    def apply(root):
        path = os.path.join(root, file)
        data = read_data(path)
        change(data)
        write_data(path, data)
    return apply


def replace_text(file, old, new):
    def apply(root):
        path = os.path.join(root, file)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        assert old in text, f"{file} holds {old!r}"
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
    return apply


def first_component(t, kind):
    return next(c for c in t["components"] if c["type"] == kind)


# (name, the damage, what stderr names: the file and the JSON path or reason)
BROKEN = [
    ("a suit element priced Infinity", edit("suits/Ember/Arms.json", lambda d: d.update(Price="Infinity")),
     "suits/Ember/Arms.json: /Price: expected an integer, found a string"),
    ("a broken HUD", replace_text("templates/ui/HUD.json", '"components"', '"componentz"'),
     "templates/ui/HUD.json: /children/0/componentz: unknown field"),
    ("a broken results screen", replace_text("templates/ui/Results.json", '"name"', '"nmae"'),
     "templates/ui/Results.json: /nmae: unknown field"),
    ("a broken hero", replace_text("templates/Hero.json", '"name"', '"nmae"'), "templates/Hero.json: /nmae: unknown field"),
    ("a broken play scene", replace_text("scenes/MainScene.json", "{", "{,"), "scenes/MainScene.json: line"),
    ("a broken clip", replace_text("anim/Humanoid/Run.json", '"Hips"', '"Hipz"'),
     "anim/Humanoid/Run.json: /bones: no humanoid bone 'Hipz'"),
    ("a broken configuration asset", edit("config/PlayerAnimationSetting.json", lambda d: d.update(Bogus=1)),
     "config/PlayerAnimationSetting.json: /Bogus: unknown field"),
    ("a worn suit part that does not build",
     edit("templates/suits/Cadet/Legs.json", lambda t: first_component(t, "SuitElement")["meshRenderers"][0]
          ["meshRenderer"].update(ref="NoSuchShin")),
     "templates/suits/Cadet/Legs.json: /components/0/meshRenderers/0/meshRenderer: no object 'NoSuchShin'"),
]


def set_barrel_z(value):
    def change(level):
        barrel = next(c for c in level["children"] if c.get("template", "").endswith("/Barrel"))
        barrel["transform"]["position"][2] = value
    return change


BARREL = "templates/levels/Level08.json"
# (name, the damage, the level to start at, what the validator and the game both name)
NON_FINITE = [
    ("a barrel at z NaN", edit(BARREL, set_barrel_z("NaN")), 7,
     "templates/levels/Level08.json: /children/39/transform/position/2: must be a finite number, not NaN"),
    ("a barrel at z Infinity", edit(BARREL, set_barrel_z("Infinity")), 7,
     "templates/levels/Level08.json: /children/39/transform/position/2: must be a finite number, not Infinity"),
    ("a result delay of Infinity", edit("config/GameConfig.json", lambda d: d.update(delayBeforeResultWin="Infinity")), 0,
     "config/GameConfig.json: /delayBeforeResultWin: must be a finite number, not Infinity"),
    ("a colour of -Infinity", edit("materials/levels/Level01Accent.json",
                                   lambda d: d["colors"].update(_BaseColor=[1, "-Infinity", 0.3, 1])), 0,
     "materials/levels/Level01Accent.json: /colors/_BaseColor/1: must be a finite number, not -Infinity"),
]


def damaged_copy(tmp, name, damage):
    root = os.path.join(tmp, re.sub(r"\W+", "-", name))
    shutil.copytree(ASSETS, root)
    damage(root)
    return root


def case_refused_with_exit_2(binary, tmp):
    for name, damage, message in BROKEN:
        assets = damaged_copy(tmp, name, damage)
        r = run(binary, ["--headless", "--frames", "600", "--assets", assets, "--data-dir", os.path.join(tmp, "data")], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: exit 2 naming {message!r}", r)
        check("Segmentation" not in r.stderr and "terminate" not in r.stderr, f"{name}: no crash", r)
        shutil.rmtree(assets)


def case_non_finite_numbers(binary, tmp):
    # A NaN or an infinity in data passes neither the validator nor the game's start.
    for name, damage, level, message in NON_FINITE:
        assets = damaged_copy(tmp, name, damage)
        r = run(binary, ["--validate", "--assets", assets], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: --validate names {message!r}", r)
        r = run(binary, ["--headless", "--frames", "600", "--assets", assets, "--data-dir", os.path.join(tmp, name),
                         "--set-pref", f"CurrentLevel:int={level}"], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{name}: the game names {message!r}", r)
        shutil.rmtree(assets)


def case_huge_level_list(binary, tmp):
    # A level list of 200,000 entries loads and validates in linear time: each distinct level is
    # built once (the list used to build every entry: 100,000 took 52 s), and 200,000 entries naming
    # no template are each reported once (the validator compared its errors pair by pair).
    def levels(make):
        def apply(root):
            path = os.path.join(root, "config", "LevelContainer.json")
            data = read_data(path)
            data["levels"] = make(data["levels"])
            write_data(path, data)
        return apply

    assets = damaged_copy(tmp, "repeated", levels(lambda shipped: [shipped[i % len(shipped)] for i in range(200000)]))
    r = run(binary, ["--validate", "--assets", assets], tmp)
    check(r.returncode == 0, "the repeated list validates", r)
    r = run(binary, ["--headless", "--frames", "5", "--assets", assets, "--data-dir", "data"], tmp)
    check(r.returncode == 0, "the game starts on it", r)
    shutil.rmtree(assets)

    assets = damaged_copy(tmp, "missing", levels(lambda _: [{"template": f"templates/levels/No{i}"} for i in range(200000)]))
    r = run(binary, ["--validate", "--assets", assets], tmp)
    named = r.stderr.count("config/LevelContainer.json: /levels/")
    check(r.returncode == 2 and named == 200000 and "/levels/199999/template: no template 'templates/levels/No199999'" in r.stderr,
          f"each missing level named once: {named}", r if named != 200000 else None)


def case_error_screen(binary, tmp):
    # Offscreen stands for the window: the picture is the error screen, not the loading screen, for
    # a play scene that does not load and for a first scene that does not.
    first_scene = ("a broken loading screen", replace_text("templates/LoadingCanvas.json", '"name"', '"nmae"'),
                   "templates/LoadingCanvas.json: /nmae: unknown field")
    for name, damage, message in [BROKEN[1], first_scene]:
        assets = damaged_copy(tmp, name, damage)
        shot = os.path.join(tmp, "s.png")
        r = run(binary, ["--offscreen", "270x480", "--frames", "20", "--assets", assets, "--data-dir", "data",
                         "--screenshot", f"{shot}@19"], tmp)
        if r.returncode != 2 and "offscreen:" in r.stderr:
            raise Skip("no offscreen GL here")
        check(r.returncode == 2 and message in r.stderr, f"{name}: exit 2 naming the file", r)
        w, h, rows = read_png(shot)
        pixels = [rows[y][x] for y in range(0, h, 8) for x in range(0, w, 8)]
        dark = [p for p in pixels if max(p) < 40]
        check(len(dark) > 0.8 * len(pixels), f"{name}: a dark error screen covers the game: {len(dark)} of {len(pixels)}")
        title = [rows[y][x] for y in range(int(0.1 * h), int(0.2 * h)) for x in range(w)]
        check(any(p[0] > 200 and p[1] < 180 for p in title), f"{name}: its title is drawn near the top")
        os.remove(shot)
        shutil.rmtree(assets)


if __name__ == "__main__":
    sys.exit(main(globals()))
