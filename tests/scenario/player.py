#!/usr/bin/env python3
"""The hero's movement on his test level (scene HeroTest): the run starts by itself after half a
second, an automatic jump zone at z 20 launches him onto a path that ends in a fall and a landing, a
checkpoint waits at z 75, a tap jump zone (z 88 to 98) launches him onto the finish path. Presses
are scripted pointer input on the tap area; the trace's "state" lines are the controller's states.
The take-off and landing clips are picked at random, so a press is timed from a first run without
input: the picks are seeded, so a scripted run is the same run up to its first input. On the
shipped play scene the developer's stun key works in a debug build only (--version tells which).

usage: player.py SKYRAIL CASE
"""
import json
import os
import shutil
import sys

from scenario import check, debug_build, main, read_trace, require_debug_build, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
LEVEL = os.path.join("templates", "levels", "HeroTest.json")


def press(down, up):
    return [{"frame": down, "pointer": "down", "x": "0.5w", "y": "0.5h"},
            {"frame": up, "pointer": "up", "x": "0.5w", "y": "0.5h"}]


def key(frame, name):
    return [{"frame": frame, "key": name, "state": "down"}, {"frame": frame + 1, "key": name, "state": "up"}]


def play(binary, tmp, script=(), frames=1000, assets=None):
    script_path = os.path.join(tmp, "script.json")
    with open(script_path, "w") as f:
        json.dump(list(script), f)
    trace = os.path.join(tmp, "t.jsonl")
    args = ["--headless", "--scene", "HeroTest", "--frames", str(frames), "--data-dir", os.path.join(tmp, "data"),
            "--script", script_path, "--trace", trace]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(trace)


def moments(binary, tmp, assets=None):
    """(in the middle of the automatic path flight, in the middle of the tap zone, the first checkpoint
    reached): frames of a run without input."""
    first = attempts(play(binary, tmp, frames=540, assets=assets))[0]
    seen = states(first)
    fly, fall = [f for f, s in seen if s == "Fly"][0], [f for f, s in seen if s == "Fall"][0]
    entered = events(first, "StageEventsManager.OnEnterJumpZoneEvent")[0]["frame"]
    lost = events(first, "StageManager.OnLevelEndEvent")[0]["frame"]
    checkpoint = events(first, "StageEventsManager.OnCheckpointActivated")[0]["frame"]
    return (fly + fall) // 2, (entered + lost) // 2, checkpoint


def states(lines):
    return [(l["frame"], l["args"][0]) for l in lines if l["kind"] == "state" and l["name"] == "PlayerController.State"]


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def attempts(lines):
    """The trace cut at every scene load."""
    out = []
    for l in lines:
        if l["kind"] == "scene":
            out.append([])
        if out:
            out[-1].append(l)
    return out


def level_copy(tmp, change):
    """A copy of the assets whose test level `change` has edited (given the children by name; a new
    name is a new child at the end); returns the asset root."""
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, LEVEL)
    with open(path, encoding="utf-8") as f:
        level = json.loads("".join(line for line in f if not line.lstrip().startswith("//")))
    children = {c["name"]: c for c in level["children"]}
    change(children)
    level["children"] += [c for n, c in children.items() if all(n != o["name"] for o in level["children"])]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(level, f)
    return copy


def case_tap_zone_launch(binary, tmp):
    # One tap inside the tap zone: the controller's hop comes first, then the zone's jump event, all
    # in the tap's frame. The finish path's end wins, and the win is final: the flight's own change
    # to Fall is refused, and the flight keeps its path (no jump-started false).
    _, in_tap_zone, _ = moments(binary, tmp)
    lines = play(binary, tmp, press(in_tap_zone, in_tap_zone + 2), frames=900)
    first = attempts(lines)[0]
    seen = states(first)
    tap = [f for f, s in seen if s == "Jump"]
    check(len(tap) == 1, f"one hop: {seen}")
    in_tap_frame = [s for f, s in seen if f == tap[0]]
    check(in_tap_frame == ["Jump", "FlyOff"], f"Run, Jump, FlyOff in one tap: {seen}")
    names = [s for _, s in seen]
    check(names[-3:] == ["FlyOff", "Fly", "Win"], f"the finish path ends in Win and stays there: {names}")
    ends = events(first, "StageManager.OnLevelEndEvent")
    check([e["args"] for e in ends] == [[True]], f"one win: {ends}")
    started = [e["args"][0] for e in events(first, "StageEventsManager.OnJumpStartedEvent")]
    check(started == [True, False, True], f"the finish flight is not ended as a path: {started}")


def case_tap_in_flight(binary, tmp):
    # A press during the path flight does not hop (the hero is on a path): it shoots while held and
    # flies on when released; the flight then ends in the fall and the landing as usual.
    in_flight, _, _ = moments(binary, tmp)
    lines = play(binary, tmp, press(in_flight, in_flight + 10), frames=400)
    seen = states(lines)
    names = [s for _, s in seen]
    check("Jump" not in names, f"no hop in a flight: {names}")
    check(names == ["Run", "FlyOff", "Fly", "Shoot", "Fly", "Fall", "Land", "Run"], f"states: {names}")
    shoot = [f for f, s in seen if s == "Shoot"][0]
    back = [f for f, s in seen if s == "Fly"][1]
    check(shoot == in_flight and back == in_flight + 10, f"Shoot on the press, Fly on the release: {seen}")
    # The run goes on from the path's end (z 54): the checkpoint 20 units on is reached within a
    # second and a half of the landing, not after running again from where the flight began.
    land = [f for f, s in seen if s == "Land"][0]
    reached = events(lines, "StageEventsManager.OnCheckpointActivated")
    check(reached and reached[0]["frame"] - land < 100, f"the run resumes at the landing: {land} {reached}")


def case_stun_key_debug_only(binary, tmp):
    # The shipped play scene on a fresh save: Z stuns the running hero for his second in a debug
    # build; in a release build the key reaches the input and the run goes on unstunned.
    debug = debug_build(binary)
    script = os.path.join(tmp, "script.json")
    with open(script, "w") as f:
        json.dump(press(3, 4) + key(60, "Z"), f)
    r = run(binary, ["--headless", "--scene", "MainScene", "--frames", "180", "--data-dir", os.path.join(tmp, "data"),
                     "--script", script, "--trace", "t.jsonl"], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    fed = [l["frame"] for l in lines if l["kind"] == "input" and l["name"] == "key" and l["args"] == ["Z", "down"]]
    check(len(fed) == 1, f"the key is fed once: {fed}")
    seen = states(lines)
    check(seen and seen[0][1] == "Run" and seen[0][0] < fed[0], f"the hero runs before the key: {seen}")
    stuns = [f for f, s in seen if s == "Stun"]
    if debug:
        check(len(stuns) == 1 and 0 <= stuns[0] - fed[0] <= 1, f"a debug build stuns him on the key: {seen}")
        check([s for f, s in seen if f > stuns[0]][:1] == ["Run"], f"and he runs on after the stun: {seen}")
    else:
        check(stuns == [], f"a release build ignores the developer's key: {seen}")


def case_stun_in_flight(binary, tmp):
    # The debug stun key in a path flight: Stun for its second, back to Fly, and the flight resumes
    # from where it stood, so the path ends a second later than without the stun. A second press
    # during the stun does not extend it.
    require_debug_build(binary, "the stun key is a debug build's")
    in_flight, _, _ = moments(binary, tmp)
    plain = states(play(binary, tmp, frames=400))
    stunned = states(play(binary, tmp, key(in_flight, "Z") + key(in_flight + 20, "Z"), frames=460))
    names = [s for _, s in stunned]
    check(names[:6] == ["Run", "FlyOff", "Fly", "Stun", "Fly", "Fall"], f"states: {names}")
    stun, back = [f for f, s in stunned if s == "Stun"][0], [f for f, s in stunned if s == "Fly"][1]
    # The state checks the time before adding the frame, and 60 float frames sum to just under 1 s.
    check(60 <= back - stun <= 62, f"one second of stun: {stunned}")
    fall_plain = [f for f, s in plain if s == "Fall"][0]
    fall_stunned = [f for f, s in stunned if s == "Fall"][0]
    check(abs(fall_stunned - fall_plain - (back - stun)) <= 1, f"the flight was frozen: {fall_plain} {fall_stunned}")


def case_leave_tap_zone(binary, tmp):
    # Without a tap the hero leaves the tap zone: the level is lost once, the controller stops (no
    # more states) and the attempt restarts.
    lines = play(binary, tmp, frames=540)
    runs = attempts(lines)
    check(len(runs) == 2, f"a lost attempt and the next one: {[r[0]['name'] for r in runs]}")
    first = runs[0]
    ends = events(first, "StageManager.OnLevelEndEvent")
    check([e["args"] for e in ends] == [[False]], f"lost once: {ends}")
    after = [s for f, s in states(first) if f > ends[0]["frame"]]
    check(after == [], f"no state changes after the loss: {after}")
    entered = events(first, "StageEventsManager.OnEnterJumpZoneEvent")
    check(len(entered) == 1 and entered[0]["frame"] < ends[0]["frame"], f"entered the tap zone first: {entered}")


def case_checkpoint(binary, tmp):
    # A low checkpoint the hero hops out of and lands back in counts once; after the loss at the tap
    # zone the next attempt starts at the checkpoint (no automatic jump, the tap zone within a
    # second), which shows its reached look without counting again.
    def low_checkpoint(children):
        zone = children["Checkpoint"]
        zone["transform"]["position"] = [0, 0.25, 75]
        zone["components"][0]["size"] = [4, 0.5, 10]
    assets = level_copy(tmp, low_checkpoint)
    # The hop starts just inside the zone.
    _, _, reached = moments(binary, tmp, assets)
    script = press(reached + 3, reached + 4) + key(540, "D") + key(700, "D")
    lines = play(binary, tmp, script, frames=720, assets=assets)
    runs = attempts(lines)
    check(len(runs) >= 2, f"a lost attempt and the next one: {[r[0]['name'] for r in runs]}")
    first, second = runs[:2]
    check("Jump" in [s for _, s in states(first)], f"the hop happened: {states(first)}")
    check(len(events(first, "StageEventsManager.OnCheckpointActivated")) == 1, "the checkpoint counts once")
    check(events(second, "StageEventsManager.OnCheckpointActivated") == [], "the restart point does not count again")
    if debug_build(binary):  # the developer's D logs the counters
        logs = [l["args"][0] for l in lines if l["kind"] == "log" and l["args"][0].startswith("counters ")]
        check(len(logs) == 2 and all("filledCheckpointNumber=1 " in t for t in logs), f"one checkpoint filled: {logs}")
    check(events(second, "StageEventsManager.OnJumpEvent") == [], "the second attempt starts past the first zone")
    run_frame = [f for f, s in states(second) if s == "Run"][0]
    entered = events(second, "StageEventsManager.OnEnterJumpZoneEvent")
    check(entered and entered[0]["frame"] - run_frame < 60, f"the tap zone is near the start: {run_frame} {entered}")


def case_high_landing(binary, tmp):
    # A path that ends high: the fall hits the ground fast and the hero bounces off it. The bounce
    # must not cut the landing short: the landing ends in Run and the run goes on to the checkpoint.
    for end_y in (4, 5, 8, 12):
        def high_end(children):
            children["AutoPath"]["components"][1]["waypoints"][-1][1] = end_y
        shutil.rmtree(os.path.join(tmp, "assets"), ignore_errors=True)
        lines = play(binary, tmp, frames=420, assets=level_copy(tmp, high_end))
        seen = states(lines)
        names = [s for _, s in seen]
        check(names == ["Run", "FlyOff", "Fly", "Fall", "Land", "Run"], f"path end at {end_y}: {seen}")
        land, run_again = seen[4][0], seen[5][0]
        check(run_again - land <= 45, f"path end at {end_y}: the landing takes under 0.75 s: {seen}")
        check(events(lines, "StageEventsManager.OnCheckpointActivated"), f"path end at {end_y}: the run goes on")


def case_missing_path(binary, tmp):
    # A jump zone without a path is refused by the validator and at load, naming file and place.
    assets = level_copy(tmp, lambda c: c["AutoJumpZone"]["components"][1]["jumpSettings"].pop("path"))
    where = "templates/levels/HeroTest.json: /children/3/components/1/jumpSettings/path: a jump zone needs"
    r = run(binary, ["--validate", "--assets", assets], tmp)
    check(r.returncode == 2 and where in r.stderr, f"the validator reports {where!r}", r)
    r = run(binary, ["--headless", "--frames", "2", "--scene", "HeroTest", "--assets", assets,
                     "--data-dir", os.path.join(tmp, "data")], tmp)
    check(r.returncode == 2 and where in r.stderr, "the scene with the broken zone does not start", r)


def zone_path(ref):
    def change(children):
        children["AutoJumpZone"]["components"][1]["jumpSettings"]["path"] = ref
    return change


def add_object(entry):
    def change(children):
        children["Broken"] = entry
    return change


ZONE = "templates/levels/HeroTest.json: /children/3/components/1/jumpSettings/path: "
ADDED = "templates/levels/HeroTest.json: /children/8/"
BROKEN_LEVELS = [
    ("path names no object", zone_path({"ref": "Nope"}), ZONE + "no object 'Nope' in this template"),
    ("path names an object without a path", zone_path({"ref": "Ground"}), ZONE + "no SmoothPath on 'Ground'"),
    ("path names the zone itself", zone_path({"ref": "."}), ZONE + "no SmoothPath on '.'"),
    ("a path of one point", lambda c: c["AutoPath"]["components"][1].update(waypoints=[[0, 3, 24]]),
     "templates/levels/HeroTest.json: /children/4/components/1/waypoints: a path needs at least two points, found 1"),
    ("checkpoint look names no object",
     lambda c: c["Checkpoint"]["components"][1].update(savedObj={"ref": "Checkpoint/Gone"}),
     "templates/levels/HeroTest.json: /children/5/components/1/savedObj: no object 'Checkpoint/Gone' in this template"),
    ("explosive without its effect", add_object({"name": "Broken", "components": [{"type": "ExplosionTNT"}]}),
     ADDED + "components/0/explosionParticlePrefab: an explosive needs the template of its explosion effect"),
    ("explosive effect names no template",
     add_object({"name": "Broken", "components": [{"type": "ExplosionTNT",
                                                   "explosionParticlePrefab": {"template": "templates/Nope"}}]}),
     ADDED + "components/0/explosionParticlePrefab/template: no template 'templates/Nope'"),
    ("placed barrel loses its effect",
     add_object({"name": "Broken", "template": "templates/combat/Barrel",
                 "overrides": {".": {"components": [{"type": "ExplosionBarrel", "explosionParticlePrefab": None}]}}}),
     ADDED + "overrides/./components/0/explosionParticlePrefab: an explosive needs the template of its explosion effect"),
]


def case_broken_references(binary, tmp):
    # A level whose path, zone or explosive lacks what it needs: the validator and the scene load
    # both refuse it (exit 2), naming the file and the place in it; nothing crashes.
    for name, change, where in BROKEN_LEVELS:
        shutil.rmtree(os.path.join(tmp, "assets"), ignore_errors=True)
        assets = level_copy(tmp, change)
        for args in (["--validate"], ["--headless", "--frames", "2", "--scene", "HeroTest", "--data-dir",
                                      os.path.join(tmp, "data")]):
            r = run(binary, args + ["--assets", assets], tmp)
            check(r.returncode == 2 and where in r.stderr, f"{name} ({args[0]}): exit 2 naming {where!r}", r)
            check("Segmentation" not in r.stderr and "terminate" not in r.stderr, f"{name}: no crash", r)


if __name__ == "__main__":
    sys.exit(main(globals()))
