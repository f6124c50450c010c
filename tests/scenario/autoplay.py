#!/usr/bin/env python3
"""The shipped levels under the --autoplay bot, from the loader scene as a player starts the game:
it wins each level in turn (the level counter and the money advancing), burns something in every
level, and each level takes 30 to 60 s. Without taps after the start screen's, each level is lost
at its first tap zone.

usage: autoplay.py SKYRAIL CASE
"""
import json
import os

from scenario import check, main, read_trace, run

LEVELS = ["templates/levels/Level01", "templates/levels/Level02", "templates/levels/Level03"]
REWARDS = [100, 150, 200]


def attempts(lines):
    """The trace cut at every load of the play scene, each piece with the level it spawned."""
    out = []
    for l in lines:
        if l["kind"] == "scene" and l["name"] == "MainScene":
            out.append({"lines": [], "level": None})
        if not out:
            continue
        out[-1]["lines"].append(l)
        if l["kind"] == "spawn" and l.get("path", "").startswith("templates/levels/"):
            out[-1]["level"] = l["path"]
    return out


def named(lines, kind, name):
    return [l for l in lines if l["kind"] == kind and l["name"] == name]


def case_wins_every_level(binary, tmp):
    trace = os.path.join(tmp, "t.jsonl")
    # Each win screen adds an interstitial and the rewarded video the bot watches (about 16 s).
    r = run(binary, ["--headless", "--autoplay", "--frames", "12500", "--data-dir", "data", "--trace", trace], tmp,
            timeout=300)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(trace)
    played = [a for a in attempts(lines) if named(a["lines"], "event", "StageManager.OnLevelEndEvent")]
    check([a["level"] for a in played] == LEVELS, f"the three levels in order: {[a['level'] for a in played]}")
    for a, reward in zip(played, REWARDS):
        ends = [l["args"] for l in named(a["lines"], "event", "StageManager.OnLevelEndEvent")]
        check(ends == [[True]], f"{a['level']}: won once: {ends}")
        credited = [l["args"] for l in named(a["lines"], "event", "StageEventsManager.OnMoneyChangedEvent")]
        # Once, the base or multiplied by the video (x2 to x4).
        check(len(credited) == 1 and credited[0][0] in [reward * k for k in (1, 2, 3, 4)],
              f"{a['level']}: its reward credited: {credited}")
        burnt = [l for l in a["lines"] if l["kind"] == "event" and l["name"].endswith(".DestroyThis")]
        shots = [l for l in a["lines"] if l["kind"] == "state" and l["name"] == "PlayerController.State"
                 and l["args"] == ["Shoot"]]
        check(len(burnt) >= 5 and shots, f"{a['level']}: the bot fires and burns ({len(shots)} shots, {len(burnt)} burnt)")
        run_start = next(l["time"] for l in named(a["lines"], "state", "PlayerController.State") if l["args"] == ["Run"])
        end = named(a["lines"], "event", "StageManager.OnLevelEndEvent")[0]["time"]
        check(30 <= end - run_start <= 60, f"{a['level']}: 30 to 60 s to play, not {end - run_start:.1f}")
    counter = [l["args"][0] for l in named(lines, "pref", "CurrentLevel")]
    check(counter[:4] == [0, 1, 2, 3], f"the level counter advances once per win: {counter}")


def case_no_taps_loses_each_level(binary, tmp):
    # Only the start screen's tap: the hero runs, jumps where the zones jump by themselves, and
    # leaves the first zone that waits for a tap without jumping. Every level has one.
    script = os.path.join(tmp, "start.json")
    with open(script, "w") as f:
        json.dump([{"frame": 30, "pointer": "down", "x": "0.5w", "y": "0.6h"},
                   {"frame": 31, "pointer": "up", "x": "0.5w", "y": "0.6h"}], f)
    # Each level played in the list's second round (counter + the list's length picks the same
    # template): on the very first level the tap tutorial would pause the game at the zone until a tap.
    container = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "config",
                             "LevelContainer.json")
    with open(container) as f:
        round_length = f.read().count('"template"')
    for counter, level in enumerate(LEVELS):
        trace = os.path.join(tmp, f"t{counter}.jsonl")
        r = run(binary, ["--headless", "--frames", "3000", "--data-dir", f"data{counter}", "--script", script,
                         "--set-pref", f"CurrentLevel:int={counter + round_length}", "--trace", trace], tmp)
        check(r.returncode == 0, "the run ends normally", r)
        first = attempts(read_trace(trace))[0]
        check(first["level"] == level, f"{level} is played: {first['level']}")
        ends = named(first["lines"], "event", "StageManager.OnLevelEndEvent")
        check([l["args"] for l in ends] == [[False]], f"{level} is lost once: {[l['args'] for l in ends]}")
        entered = named(first["lines"], "event", "StageEventsManager.OnEnterJumpZoneEvent")
        check(entered and entered[0]["frame"] < ends[0]["frame"], f"{level}: lost after entering a tap zone")


def case_same_trace_from_json_templates(binary, tmp):
    # Instances after a template's second build replay its compiled form: the bot's run through three
    # levels and their reloads must not tell that from building every instance from the JSON.
    start = ["--headless", "--autoplay", "--frames", "12500", "--clock", "2026-12-23T12:00:00Z", "--seed", "7"]
    texts = []
    for name, extra in (("compiled", []), ("json", ["--templates-from-json"])):
        trace = os.path.join(tmp, name + ".jsonl")
        r = run(binary, start + extra + ["--data-dir", name, "--trace", trace], tmp, timeout=300)
        check(r.returncode == 0, f"the {name} run ends normally", r)
        lines = read_trace(trace)
        check(len(named(lines, "event", "StageManager.OnLevelEndEvent")) >= 3, f"the {name} run ends three levels")
        text = open(trace, encoding="utf-8").read()
        # The analytics session is a fresh random id in every process.
        for l in named(lines, "service", "Analytics.Queue"):
            text = text.replace(l["args"][1], "SESSION")
        texts.append(text.splitlines())
    first = next((i for i, (a, b) in enumerate(zip(*texts)) if a != b), None)
    check(first is None and len(texts[0]) == len(texts[1]),
          "the same trace" if first is None else f"the traces part at line {first + 1}:\n{texts[0][first]}\n{texts[1][first]}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
