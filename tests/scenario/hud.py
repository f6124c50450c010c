#!/usr/bin/env python3
"""The in-level interface on the real play scene: the checkpoint markers (centred, spaced 90, one
more than the level's checkpoint zones; those reached before a restart filled at once, the next one
on a win), the money bar's reward effect on a win only, the tap tutorial at the first level's tap
zone, the HUD giving way to the store, and numbers at the int limits kept inside their boxes.

usage: hud.py SKYRAIL CASE
"""
import json
import os

from pictures import read_png
from scenario import check, debug_build, main, run
from screens import CENTRE, RETRY, SKIP, events, frames_of, key, loads, play, screens_copy, tap


def markers(lines):
    return [l["args"] for l in events(lines, "UCheckpoints.SpawnCheckpointPoints")]


def case_checkpoint_markers(binary, tmp):
    for zones, expected in ((3, [-135, -45, 45, 135]), (0, [0]), (1, [-45, 45])):
        lines = play(binary, tmp, screens_copy(tmp, zones, f"assets{zones}"), [], frames=5)
        check(markers(lines) == [expected], f"{zones} zones: markers at {expected}: {markers(lines)}")
        check(frames_of(lines, "UCheckpoints.FillCheckpoint") == [], f"{zones} zones: none filled on a first attempt")


def case_markers_after_restart(binary, tmp):
    # Two checkpoints reached (the developer key does what a zone does), then a loss and a retry:
    # the next attempt fills two markers at once; a win fills the next one.
    assets = screens_copy(tmp, 3)
    script = tap(3, CENTRE) + key(10, "K") + key(14, "K") + key(20, "L") + tap(100, RETRY) + key(200, "W")
    lines = play(binary, tmp, assets, script, frames=240)
    starts = loads(lines)
    check(len(starts) == 2, f"a retry reloads the play scene once: {starts}")
    second = [l for l in lines if l["frame"] >= starts[1]]
    check(markers(second) == [[-135, -45, 45, 135]], f"four markers again: {markers(second)}")
    fills = [(l["frame"], l["args"]) for l in events(second, "UCheckpoints.FillCheckpoint")]
    spawn = frames_of(second, "UCheckpoints.SpawnCheckpointPoints")[0]
    check([f for f, _ in fills[:2]] == [spawn, spawn] and [a for _, a in fills] == [[3], [2], [1]],
          f"two filled at once, the third on the win: {fills}")
    check(fills[2][0] == frames_of(second, "StageManager.OnLevelEndEvent")[0], "the win fills at the level end")


def case_reward_effect(binary, tmp):
    # A loss shows no reward and starts no effect; after a win the skip credits and the effect runs.
    assets = screens_copy(tmp)
    lost = play(binary, tmp, assets, tap(3, CENTRE) + key(10, "L"), frames=120)
    check(frames_of(lost, "UMoneyBar.PlayMoneyEffect") == [] and frames_of(lost, "StageEventsManager.OnMoneyChangedEvent") == [],
          "a loss pays nothing and starts no money effect")
    won = play(binary, tmp, assets, tap(3, CENTRE) + key(10, "W") + tap(120, SKIP), frames=160)
    credit = frames_of(won, "StageEventsManager.OnMoneyChangedEvent")
    check(len(credit) == 1 and frames_of(won, "UMoneyBar.PlayMoneyEffect") == credit,
          f"the credit starts the money effect: {credit} {frames_of(won, 'UMoneyBar.PlayMoneyEffect')}")


def case_tutorial_in_play(binary, tmp):
    # The first level's tap zone: without a tap the game pauses 0.16 s after the entry under the
    # overlay, and the tap resumes it and jumps; a tap within 0.16 s jumps with no overlay.
    assets = screens_copy(tmp)
    start = tap(3, CENTRE)
    waited = play(binary, tmp, assets, start, frames=2400)
    entered = frames_of(waited, "StageEventsManager.OnEnterJumpZoneEvent")
    check(entered, "the hero reaches the first tap zone")
    shown = frames_of(waited, "UTutorial.ActivateJumpTutorial")
    check(shown == [entered[0] + 10], f"the overlay 0.16 s after the entry at {entered[0]}: {shown}")
    late = play(binary, tmp, assets, start + tap(shown[0] + 30, CENTRE), frames=shown[0] + 60)
    paused = [(l["frame"], l["args"]) for l in events(late, "StageManager.OnGamePausedEvent")]
    jumps = frames_of(late, "StageEventsManager.OnJumpEvent")
    check(paused[:2] == [(shown[0], [True]), (shown[0] + 30, [False])], f"paused, then resumed by the tap: {paused}")
    check(jumps and jumps[-1] == shown[0] + 30, f"the resuming tap jumps: {jumps}")
    early = play(binary, tmp, assets, start + tap(entered[0] + 4, CENTRE), frames=entered[0] + 60)
    check(frames_of(early, "UTutorial.ActivateJumpTutorial") == [] and events(early, "StageManager.OnGamePausedEvent") == [],
          "an early tap: no overlay, no pause")
    check(frames_of(early, "StageEventsManager.OnJumpEvent")[-1] == entered[0] + 4, "and it jumps")


def case_hidden_under_store(binary, tmp):
    # The store drawn over the start screen has its own header: the HUD gives way while it is open
    # (no gold coin of the money bar at its place) and is back once the store closes.
    assets = screens_copy(tmp)
    script = tap(10, ("0.5w", "0.12h")) + tap(80, ("0.843w", "0.953h"))
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(script, f)
    shots = {frame: os.path.join(tmp, f"s{frame}.png") for frame in (8, 60, 110)}
    args = ["--offscreen", "270x480", "--frames", "112", "--data-dir", os.path.join(tmp, "pics"), "--script", path,
            "--scene", "MainScene", "--assets", assets]
    for frame, shot in shots.items():
        args += ["--screenshot", f"{shot}@{frame}"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the pictures are written", r)

    def coin(frame):
        width, height, rows = read_png(shots[frame])
        r, g, b = rows[int(0.0375 * height)][int(0.693 * width)]
        return r > 200 and g > 150 and b < 120
    check([coin(8), coin(60), coin(110)] == [True, False, True], "shown, hidden under the open store, shown again")


def case_numbers_at_the_limit_in_their_boxes(binary, tmp):
    # The level number and the balance at the int limits shrink to fit their boxes: against the same
    # level with short numbers, no pixel changes outside the two boxes, and both boxes do change.
    container = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "config",
                             "LevelContainer.json")
    with open(container) as f:
        templates = f.read().count('"template"')
    level = 2147483646  # shown as 2147483647

    def picture(name, counter, money):
        shot = os.path.join(tmp, f"{name}.png")
        r = run(binary, ["--offscreen", "540x960", "--frames", "32", "--scene", "MainScene", "--data-dir",
                         os.path.join(tmp, name), "--set-pref", f"CurrentLevel:int={counter}", "--set-pref",
                         f"Money:int={money}", "--screenshot", f"{shot}@30"], tmp)
        check(r.returncode == 0, "the picture is written", r)
        return read_png(shot)

    width, height, short = picture("short", level % templates, 0)
    # The balance reads 0 to 2147483647: the widest it can be.
    _, _, long = picture("long", level, 2147483647)
    # At 540x960 a reference unit is half a pixel. The number's box: 110x80 units, 30 in from the
    # right of the level plate (36 in, 24 down, 300 wide); the balance's: 200x80, 30 in from the right
    # of the money bar (36 in from the screen's right, 24 down). One pixel of edge for smoothing.
    boxes = {"level number": (98 - 1, 153 + 1, 16 - 1, 56 + 1), "balance": (407 - 1, 507 + 1, 16 - 1, 56 + 1)}

    def inside(x, y, box):
        return box[0] <= x <= box[1] and box[2] <= y <= box[3]
    changed = [(x, y) for y in range(height) for x in range(width) if short[y][x] != long[y][x]]
    # Debug builds also show the balance in the hero's state overlay (its money field, 10..130 x 548..586).
    shown = list(boxes.values()) + ([(10 - 1, 130 + 1, 548 - 1, 586 + 1)] if debug_build(binary) else [])
    outside = [p for p in changed if not any(inside(*p, box) for box in shown)]
    check(not outside, f"nothing drawn outside the boxes: {len(outside)} pixels, first {outside[:5]}")
    for name, box in boxes.items():
        check(any(inside(*p, box) for p in changed), f"the {name} is drawn in its box")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
