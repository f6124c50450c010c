"""What the interface drivers (hud.py, results.py, screen_fit.py) share: an asset copy in which the
play scene's level end opens the result screens (no stand-in moving on by itself) and the first
level has a given number of checkpoint zones, an asset copy whose first level is only its last tap
zone and finish (a few seconds long), the screen points of the buttons, and runs of the play scene."""
import json
import os
import shutil

from scenario import check, key, read_data, read_trace, run, write_data

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# Screen points (540x960, y from the bottom).
CENTRE = ("0.5w", "0.5h")
RETRY = ("0.5w", "0.4h")
VIDEO = ("0.5w", "0.36h")
SKIP = ("0.5w", "0.16h")




def screens_copy(tmp, checkpoints=None, name="assets"):
    copy = os.path.join(tmp, name)
    shutil.copytree(ASSETS, copy)
    scene_path = os.path.join(copy, "scenes", "MainScene.json")
    scene = read_data(scene_path)

    def quiet(node):
        # A stand-in that would credit and reload by itself leaves the level end to the screens.
        for c in node.get("components", []):
            if "autoContinue" in c:
                c["autoContinue"] = False
        for child in node.get("children", []):
            quiet(child)
    for o in scene["objects"]:
        quiet(o)
    write_data(scene_path, scene)
    if checkpoints is not None:
        first = read_data(os.path.join(copy, "config", "LevelContainer.json"))["levels"][0]["template"]
        level_path = os.path.join(copy, first + ".json")
        level = read_data(level_path)
        # Zones without a trigger: they count for the markers and are never reached.
        level.setdefault("children", [])
        level["children"] = [c for c in level["children"]
                             if not any(k.get("type") == "CheckpointZone" for k in c.get("components", []))]
        level["children"] += [{"name": f"MarkerZone{i}", "transform": {"position": [0, -50, 1000 + 10 * i]},
                               "components": [{"type": "CheckpointZone"}]} for i in range(checkpoints)]
        write_data(level_path, level)
    return copy


def short_level_copy(tmp, tap=True, name="short"):
    """Assets whose first level is its start ground, its finish zone moved close to the start, and
    the finish path and gate behind it: the run reaches the zone in about two seconds; with tap the
    zone waits for a tap (the first level's tap tutorial shows), without it launches by itself and
    the level is won a few seconds later."""
    copy = os.path.join(tmp, name)
    shutil.copytree(ASSETS, copy)
    first = read_data(os.path.join(copy, "config", "LevelContainer.json"))["levels"][0]["template"]
    level_path = os.path.join(copy, first + ".json")
    level = read_data(level_path)
    by_name = {c["name"]: c for c in level["children"]}
    finish = next(c for c in level["children"]
                  if any(k.get("type") == "JumpZone" and k.get("jumpSettings", {}).get("isFinishSpline")
                         for k in c.get("components", [])))
    path = by_name[next(k for k in finish["components"] if k["type"] == "JumpZone")["jumpSettings"]["path"]["ref"]]
    shift = 20 - finish["transform"]["position"][2]
    finish["transform"]["position"][2] += shift
    for k in finish["components"]:
        if k["type"] == "JumpZone":
            k["jumpSettings"]["jumpWithoutTap"] = not tap
    for k in path["components"]:
        if k["type"] == "SmoothPath":
            k["waypoints"] = [[x, y, z + shift] for x, y, z in k["waypoints"]]
    keep = [finish, path]
    if "FinishGate" in by_name:
        by_name["FinishGate"]["transform"]["position"][2] += shift
        keep.append(by_name["FinishGate"])
    grounds = [c for c in level["children"] if c["name"].startswith(("Ground", "Cliff"))][:2]
    level["children"] = grounds + keep
    write_data(level_path, level)
    return copy


def tap(frame, point, length=1):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y},
            {"frame": frame + length, "pointer": "up", "x": x, "y": y}]


def play(binary, tmp, assets, script, frames, extra=(), scene="MainScene"):
    """scene None: from the loader, as the game starts (with the ads back end on its SDK root)."""
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(sorted(script, key=lambda e: e["frame"]), f)
    data = os.path.join(tmp, "data")
    shutil.rmtree(data, ignore_errors=True)
    args = ["--headless", "--frames", str(frames), "--data-dir", data, "--script", path, "--trace", "t.jsonl",
            "--assets", assets, *extra] + (["--scene", scene] if scene else [])
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def frames_of(lines, name):
    return [l["frame"] for l in events(lines, name)]


def loads(lines):
    return [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene"]
