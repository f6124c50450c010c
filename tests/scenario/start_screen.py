#!/usr/bin/env python3
"""The start screen on the real play scene: the loading screen covers the start and lifts after the
start screen's frame delay; the first tap starts the run (and is not a game tap); the store opens and
closes with onState and its close starts the run; a reload shows the loading screen again.

usage: start_screen.py SKYRAIL CASE
"""
import json
import os
import shutil

from scenario import check, key, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# Screen points (540x960, y from the bottom) of the start screen's parts.
CENTRE = ("0.5w", "0.5h")
STORE_BUTTON = ("0.5w", "0.12h")
CLOSE_BUTTON = ("0.843w", "0.953h")
SKIP_BUTTON = ("0.5w", "0.16h")  # the win screen's


def tap(frame, point, length=1):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y},
            {"frame": frame + length, "pointer": "up", "x": x, "y": y}]


def play(binary, tmp, script, frames, assets=None):
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(script, f)
    args = ["--headless", "--frames", str(frames), "--data-dir", "data", "--script", path, "--trace", "t.jsonl",
            "--scene", "MainScene"]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def frames_of(lines, name):
    return [l["frame"] for l in lines if l["kind"] == "event" and l["name"] == name]


def with_frame_delay(tmp, delay):
    """The shipped assets with the start screen's frame delay changed in the play scene."""
    copy = os.path.join(tmp, f"assets{delay}")
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, "scenes", "MainScene.json")
    with open(path) as f:
        scene = json.loads("".join(l for l in f if not l.lstrip().startswith("//")))
    screen = next(o for o in scene["objects"] if o.get("name") == "StartScreen")
    screen["overrides"]["Start"]["components"][0]["frameDelay"] = delay
    with open(path, "w") as f:
        json.dump(scene, f)
    return copy


def case_first_tap(binary, tmp):
    # A tap under the loading screen does nothing; the first tap after it starts the run once and
    # reaches no game tap; the next tap is the play area's.
    lines = play(binary, tmp, tap(1, CENTRE) + tap(5, CENTRE) + tap(9, CENTRE), frames=14)
    starts = frames_of(lines, "TutorialCanvas.StartRun")
    downs = frames_of(lines, "StageManager.OnTapDownEvent")
    check(starts == [5], f"one start, at the first tap after the loading screen: {starts}")
    check(downs == [9], f"only the second tap is a game tap: {downs}")


def case_store_hand_off(binary, tmp):
    # Opening the store hides the start screen and its taps; closing it starts the run at once.
    script = tap(4, STORE_BUTTON) + tap(8, CENTRE) + tap(12, CLOSE_BUTTON) + tap(16, CENTRE)
    lines = play(binary, tmp, script, frames=20)
    states = [(l["frame"], l["args"]) for l in lines if l["kind"] == "event" and l["name"] == "Store.onState"]
    starts = frames_of(lines, "TutorialCanvas.StartRun")
    check(states == [(5, [True]), (13, [False])], f"onState true on open, false on close: {states}")
    check(starts == [13], f"the run starts when the store closes, not on a tap while open: {starts}")
    check(frames_of(lines, "StageManager.OnTapDownEvent") == [16], "after the close taps are the play area's")


def case_loading_screen(binary, tmp):
    # Shown as the scene starts, lifted after the frame delay (0: in the first frame); one loading
    # screen lives on, and a reload after a win shows it again before the load.
    hides = {}
    for delay in (0, 1, 3):
        lines = play(binary, tmp, [], frames=8, assets=with_frame_delay(tmp, delay))
        check(frames_of(lines, "LoadingCanvas.Show") == [0], f"delay {delay}: shown at the start")
        hides[delay] = frames_of(lines, "LoadingCanvas.Hide")
    first = hides[0][0] if hides[0] else None
    check(first is not None and all(hides[d] == [first + d] for d in hides), f"lifted after the delay: {hides}")

    # The win screen's skip control (shown a second after it opens) leaves it.
    lines = play(binary, tmp, key(5, "W") + tap(110, SKIP_BUTTON), frames=200)
    end_ui = frames_of(lines, "StageManager.OnLevelEndUIEvent")
    left = frames_of(lines, "UWin.CreditMoney")
    shows = frames_of(lines, "LoadingCanvas.Show")
    loads = [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene"]
    hides = frames_of(lines, "LoadingCanvas.Hide")
    check(len(end_ui) == 1 and len(left) == 1 and len(loads) >= 2, f"a win reloads the play scene: {end_ui} {loads}")
    # The reward's reload shows it once the reward has landed in the bar (the play scene's
    # reloadDelay after the credit), just before the load.
    check(shows[0] == 0 and len(shows) == 2 and left[0] < shows[1] <= loads[1] and loads[1] - shows[1] <= 1,
          f"shown again before the reload: {shows} {loads}")
    check(len(hides) == 2 and loads[1] < hides[1] <= loads[1] + 2, f"lifted after the reload: {hides} {loads}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
