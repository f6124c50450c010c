#!/usr/bin/env python3
"""The feedback of play, read from the trace: a short camera shake on blasts, breaks, kills and
hits and never on a menu; pieces where a block, a barrel or a vehicle breaks; a kill's mark and
burst where the enemy fell; a dead soldier's aim line going out; the hero's hit flash; the HUD's
progress bar; and the reward landing in the money bar before the next scene.

usage: feedback.py SKYRAIL CASE
"""
import json
import os

from scenario import check, main, read_data, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FEEDBACK = read_data(os.path.join(ASSETS, "config", "Feedback.json"))


def play(binary, tmp, frames, extra=(), script=None, name="t"):
    args = ["--headless", "--frames", str(frames), "--data-dir", name, "--trace", f"{name}.jsonl", *extra]
    if script is not None:
        with open(os.path.join(tmp, f"{name}.json"), "w") as f:
            json.dump(script, f)
        args += ["--script", f"{name}.json"]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, f"{name}.jsonl"))


def frames(lines, name, args=None):
    return [l["frame"] for l in lines if l["name"] == name and (args is None or l["args"] == args)]


def spawned(lines, template):
    return [l["frame"] for l in lines if l["kind"] == "spawn" and l["name"] == template]


def in_level(lines):
    """Frames from each run's start to its level's end."""
    out, start = set(), None
    for l in lines:
        if l["name"] == "TutorialCanvas.StartRun":
            start = l["frame"]
        elif l["name"] == "StageManager.OnLevelEndEvent" and start is not None:
            out.update(range(start, l["frame"] + 1))
            start = None
    if start is not None:
        out.update(range(start, lines[-1]["frame"] + 1))
    return out


def case_breaks_and_shakes(binary, tmp):
    # The first two levels by the bot: every block leaves its chips and every barrel its charred
    # pieces, in the frame it breaks; blasts shake the camera harder than a block; no shake ever
    # comes outside a level (the menus keep still).
    lines = play(binary, tmp, 6000, ["--autoplay", "--services", "rewarded_fill=0"])
    blocks = frames(lines, "Block.DestroyThis")
    barrels = frames(lines, "ExplosionBarrel.DestroyThis") + frames(lines, "ExplosionTNT.DestroyThis")
    check(blocks and barrels, "blocks and barrels go")
    check(sorted(spawned(lines, "BlockDebris")) == sorted(blocks), "a block's chips each time one breaks")
    check(sorted(spawned(lines, "Wreckage")) == sorted(barrels), "a barrel's or a box's pieces each time one goes off")
    shakes = [(l["frame"], l["args"][0]) for l in lines if l["name"] == "CameraShake.Shake"]
    level = in_level(lines)
    check(shakes and all(f in level for f, _ in shakes), f"shakes only in a level: {[f for f, _ in shakes if f not in level]}")
    blast = next(c["shake"] for c in FEEDBACK["cues"] if "ExplosionBarrel" in c.get("subjects", []))
    check(all(any(f == b and abs(a - blast) < 1e-4 for f, a in shakes) for b in barrels), "a blast shakes its frame")
    check(max(a for _, a in shakes) <= 0.5, "a little: never more than half a metre")
    done = [l for l in lines if l["name"] == "EffectAutoDestroy.Destroy" and l["args"][0] in ("BlockDebris", "Wreckage")]
    check(len(done) >= len(blocks) + len(barrels) - 2, "the pieces go once they have settled")


def case_kill_mark(binary, tmp):
    # The fifth level by the bot: each soldier's death brings the HUD's KILL mark at his place on
    # screen and the kill's burst, and his aim line goes out with him, also once he had the hero in
    # his sights.
    lines = play(binary, tmp, 1100, ["--autoplay", "--set-pref", "CurrentLevel:int=4"])
    died = frames(lines, "EnemySmall.DestroyThis")
    check(died, "the bot kills the soldier")
    marks = [l for l in lines if l["name"] == "UKillConfirm.Show"]
    check([l["frame"] for l in marks] == died and all(l["args"][0] == "EnemySmall" for l in marks), f"a mark each: {marks}")
    check(all(0 <= l["args"][1] <= 540 and 0 <= l["args"][2] <= 960 for l in marks), f"on screen: {marks}")
    check(spawned(lines, "KillConfirm") == died, "and the kill's burst")
    dead = [l["args"][0] for l in lines if l["name"] == "EnemySmall.DestroyThis"]
    focused = {l["args"][0] for l in lines if l["name"] == "EnemyReactZone.GetFocus"}
    check(focused & set(dead), f"a soldier who was aiming dies: {focused} {dead}")
    off = [l["args"][0] for l in lines if l["name"] == "AimingLine.Off"]
    check(sorted(off) == sorted(dead), f"the aim lines go out: {off} {dead}")
    check(frames(lines, "AimingLine.Off") == died, "as the soldiers die")


def case_hit_flash(binary, tmp):
    # A hero who never fires is shot: his body flashes at the hit and the camera shakes.
    lines = play(binary, tmp, 1500, ["--set-pref", "CurrentLevel:int=3"],
                 script=[{"frame": 10, "pointer": "down", "x": "0.5w", "y": "0.5h"},
                         {"frame": 11, "pointer": "up", "x": "0.5w", "y": "0.5h"}])
    shot = frames(lines, "EnemyReactZone.LoseFocus")
    check(shot, "he is shot")
    check(frames(lines, "HeroFeedback.Flash") == shot[:1], "one flash, at the hit")
    check(shot[0] in frames(lines, "CameraShake.Shake"), "and a shake")


def case_progress_bar(binary, tmp):
    # The first level's progress climbs a tenth at a time from 0 to 10 and is full at the win;
    # a retry from its checkpoint starts part of the way.
    lines = play(binary, tmp, 2400, ["--autoplay"])
    tenths = [(l["frame"], l["args"][0]) for l in lines if l["name"] == "UProgressBar.Progress"]
    won = frames(lines, "StageManager.OnLevelEndEvent", [True])
    check(won, "the bot wins")
    before = [t for f, t in tenths if f <= won[0]]
    check(before == sorted(before) and before[0] == 0 and before[-1] >= 9, f"climbing to the end: {tenths}")
    check(all(b - a == 1 for a, b in zip(before, before[1:])), f"a tenth at a time: {before}")
    check(10 in [t for f, t in tenths if f <= won[0] + 120], f"full at the finish: {tenths}")


def case_reward_lands_before_reload(binary, tmp):
    # The skip credits the reward: it flies into the bar and lands, the bar is looked at for a
    # moment, and only then the loading screen and the next scene come.
    lines = play(binary, tmp, 2600, ["--autoplay", "--services", "rewarded_fill=0"])
    credit = frames(lines, "UWin.CreditMoney")
    check(credit, "the bot takes the base reward")
    flew, landed = frames(lines, "UMoneyBar.PlayMoneyEffect"), frames(lines, "UMoneyBar.MoneyLanded")
    shown = [f for f in frames(lines, "LoadingCanvas.Show") if f >= credit[0]]
    loads = [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene" and l["frame"] > credit[0]]
    check(flew == credit and landed and shown and loads, f"flight, landing, loading, load: {flew} {landed} {shown} {loads}")
    check(landed[0] > flew[0], "the flight takes frames")
    check(shown[0] - landed[0] >= 0.3 * 60 - 1 and loads[0] >= shown[0], f"the landing shows before the reload: {landed} {shown}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
