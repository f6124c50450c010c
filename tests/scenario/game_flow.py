#!/usr/bin/env python3
"""The game flow on the real scenes: the level chosen by the counter, won and lost attempts and what
they do to the counters, the checkpoint and the store, the result delay, pause and slow motion, the
reward, payments, the stored values, and a broken configuration at start-up. The start screen is
tapped first, so the hero runs; attempts are driven with the play scene's developer keys (W win,
L lose, P pause, U resume, S slow-motion lock, K checkpoint, M reward, C pay 100, N reload, X reset,
D log the counters and the account).

usage: game_flow.py SKYRAIL CASE
"""
import json
import os
import re
import shutil
import signal
import subprocess
import time

from pictures import read_png
from scenario import check, key, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FRAME = 1.0 / 60.0


def play(binary, tmp, keys=(), prefs=(), frames=30, scene="MainScene", data="data", extra=()):
    """Runs headless with a start-screen tap at frame 3 and key taps (frame, key); returns (result,
    trace lines)."""
    script = [{"frame": 3, "pointer": "down", "x": "0.5w", "y": "0.5h"},
              {"frame": 4, "pointer": "up", "x": "0.5w", "y": "0.5h"}]
    for frame, name in keys:
        script += key(frame, name)
    script_path = os.path.join(tmp, "keys.json")
    with open(script_path, "w") as f:
        json.dump(script, f)
    trace = os.path.join(tmp, "t.jsonl")
    args = ["--headless", "--frames", str(frames), "--data-dir", data, "--script", script_path, "--trace", trace]
    if scene:
        args += ["--scene", scene]
    for p in prefs:
        args += ["--set-pref", p]
    r = run(binary, args + list(extra), tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return r, read_trace(trace)


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def logs(lines, text):
    return [l for l in lines if l["kind"] == "log" and text in l["args"][0]]


def spawned_levels(lines):
    return [l["path"] for l in lines if l["kind"] == "spawn" and l["path"].startswith("templates/levels/")]


def pref_writes(lines, key):
    return [l["args"][0] for l in lines if l["kind"] == "pref" and l["name"] == key]


def counters(lines):
    """The counters of every D press, as dicts of strings."""
    return [dict(re.findall(r"(\w+)=(\S+)", l["args"][0])) for l in logs(lines, "counters ")]


def accounts(lines):
    return [dict(re.findall(r"(\w+)=(\S+)", l["args"][0])) for l in logs(lines, "account ")]


def case_template_for_counter(binary, tmp):
    # The counter modulo the number of templates in the level list; a fresh store starts at the first,
    # and so does a negative counter (levels won are never below 0).
    with open(os.path.join(ASSETS, "config", "LevelContainer.json"), encoding="utf-8") as f:
        listed = json.loads("".join(l for l in f if not l.lstrip().startswith("//")))["levels"]
    names = [entry["template"].rsplit("/", 1)[1] for entry in listed]
    at = lambda counter: names[counter % len(names)]
    for counter, template in [(None, names[0]), (1, at(1)), (2, at(2)), (len(names) + 1, at(1)), (-1, names[0]),
                              ("x", names[0])]:
        data = f"data{counter}"
        prefs = [] if counter is None else [f"CurrentLevel:{'string' if counter == 'x' else 'int'}={counter}"]
        _, lines = play(binary, tmp, prefs=prefs, frames=5, data=data)
        check(spawned_levels(lines) == [f"templates/levels/{template}"], f"counter {counter}: {spawned_levels(lines)}")
        check(pref_writes(lines, "CurrentLevel")[-1] == (0 if counter in (None, "x", -1) else counter),
              f"counter {counter} written at registration")
        warned = [l for l in lines if l["kind"] == "log" and "'CurrentLevel' does not hold an int" in l["args"][0]]
        check(len(warned) == (counter == "x"), f"counter {counter}: a warning only for the wrong type")


def case_loader_first(binary, tmp):
    # Without --scene the game opens the loader, which opens the play scene and keeps its SDK root.
    _, lines = play(binary, tmp, frames=6, scene=None)
    scenes = [l["name"] for l in lines if l["kind"] == "scene"]
    check(scenes == ["Loader", "MainScene"], f"loader then play scene: {scenes}")
    check(spawned_levels(lines) == ["templates/levels/Level01"], f"one level: {spawned_levels(lines)}")
    with open(os.path.join(tmp, "data", "prefs.json")) as f:
        stored = json.load(f)
    check(stored.get("CurrentLevel") == 0 and stored.get("CurrentLevelCount") == 0,
          f"the store is flushed at the end of the frames: {stored}")


def case_flush_on_stop(binary, tmp):
    # Stopping an endless run with SIGTERM quits cleanly, and the quit flushes the store.
    p = subprocess.Popen([binary, "--headless", "--data-dir", "data", "--set-pref", "Money:int=7",
                          "--trace", "t.jsonl"], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    prefs = os.path.join(tmp, "data", "prefs.json")
    # The stop comes once the run is under way (a slow start, as under the sanitizers, must not see
    # the signal before it can take it), and some frames later.
    trace = os.path.join(tmp, "t.jsonl")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and p.poll() is None:
        if os.path.exists(trace) and any('"Application.Start"' in line for line in open(trace, encoding="utf-8")):
            break
        time.sleep(0.05)
    time.sleep(0.5)
    p.send_signal(signal.SIGTERM)
    out, err = p.communicate(timeout=30)
    check(p.returncode == 0, f"a clean end: exit {p.returncode}, {err!r}")
    with open(prefs) as f:
        stored = json.load(f)
    # Nobody taps the start screen, so the hero idles and no level is won.
    check(stored.get("Money", 0) >= 7 and stored.get("CurrentLevel") == stored.get("CurrentLevelCount"),
          f"flushed at the stop: {stored}")


def case_test_level_played(binary, tmp):
    # With SpawnLevel off the scene's own test level (the first level) is played whatever the
    # counter says: nothing is cloned, and its reward is the one credited.
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, "templates", "GameManager.json")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace('"SpawnLevel": true', '"SpawnLevel": false'))
    _, lines = play(binary, tmp, keys=[(5, "W"), (10, "M")], frames=14, prefs=["CurrentLevel:int=2"],
                    extra=["--assets", copy])
    check(spawned_levels(lines) == [], f"nothing cloned: {spawned_levels(lines)}")
    check([e["args"] for e in events(lines, "StageEventsManager.OnMoneyChangedEvent")] == [[100]],
          "the test level's reward, not the third level's")


def case_won_attempt(binary, tmp):
    # A checkpoint, then a win: the counter moves at once, reaches the store only when the reward's
    # reload registers the next scene, and the checkpoint is cleared. The win screen waits: the
    # developer key pays the reward as its skip control would.
    # (The reload follows the credit after the play scene's reloadDelay, 0.6 s.)
    _, lines = play(binary, tmp, keys=[(20, "K"), (30, "D"), (40, "W"), (45, "D"), (110, "M"), (160, "D")], frames=170,
                    prefs=["Money:int=50"])
    end = events(lines, "StageManager.OnLevelEndEvent")
    check([e["args"] for e in end] == [[True]], f"one winning end: {end}")
    change = events(lines, "GameManager.onLevelChange")
    check([e["args"] for e in change] == [[1]] and change[0]["frame"] == end[0]["frame"],
          f"onLevelChange(1) with the end: {change}")
    before, after_win, next_attempt = counters(lines)
    check(before["filledCheckpointNumber"] == "1" and before["checkpointSavedPos"] != "(0,0,0)", f"checkpoint: {before}")
    check(after_win["currentLevel"] == "1" and after_win["currentLevelCount"] == "1"
          and after_win["checkpointSavedPos"] == "(0,0,0)" and after_win["filledCheckpointNumber"] == "0"
          and after_win["currentLose"] == "0", f"a win clears the checkpoint: {after_win}")
    registrations = [l["frame"] for l in lines if l["kind"] == "pref" and l["name"] == "CurrentLevel"]
    check(pref_writes(lines, "CurrentLevel") == [0, 1] and registrations[1] > end[0]["frame"] + 30,
          f"the new counter is written at the next registration only: {registrations}")
    check(pref_writes(lines, "CurrentLevelCount") == [0, 1], "the attempt count follows")
    check(spawned_levels(lines) == ["templates/levels/Level01", "templates/levels/Level02"], "the next level")
    check(next_attempt["loadLevelIndex"] == "1", f"template index 1 next: {next_attempt}")
    check(pref_writes(lines, "Money")[-1] == 150, f"the level's 100 credited: {pref_writes(lines, 'Money')}")


def case_lost_attempt(binary, tmp):
    # A checkpoint, then a loss and the lose screen's reload: the level and its checkpoint stay, the
    # hero starts at the saved place, one more loss and one more attempt are counted.
    _, lines = play(binary, tmp, keys=[(30, "K"), (40, "L"), (50, "D"), (60, "N"), (64, "D")], frames=70)
    end = events(lines, "StageManager.OnLevelEndEvent")
    check([e["args"] for e in end] == [[False]], f"one losing end: {end}")
    # The ragdoll's own FailGame logs again without ending the attempt twice.
    check([l["frame"] for l in logs(lines, "On Level end")][0] == end[0]["frame"], "FailGame logs its line")
    check(not events(lines, "GameManager.onLevelChange"), "no level change on a loss")
    after_loss, next_attempt = counters(lines)
    check(after_loss["currentLevel"] == "0" and after_loss["currentLevelCount"] == "1" and after_loss["currentLose"] == "1"
          and after_loss["filledCheckpointNumber"] == "1", f"a loss counts and keeps the checkpoint: {after_loss}")
    check(next_attempt["checkpointSavedPos"] == after_loss["checkpointSavedPos"], "the checkpoint survives the reload")
    check(spawned_levels(lines) == ["templates/levels/Level01"] * 2, f"the same level again: {spawned_levels(lines)}")
    check(pref_writes(lines, "CurrentLevel") == [0, 0] and pref_writes(lines, "CurrentLevelCount") == [0, 1],
          "the reload registers the counters")
    saved = re.search(r"checkpointSavedPos=\(([^)]*)\)", logs(lines, "counters ")[0]["args"][0]).group(1)
    hero = logs(lines, "hero at")[-1]["args"][0]
    saved_z = float(saved.split(",")[2])
    hero_z = float(re.search(r"\(([^)]*)\)", hero).group(1).split(",")[2])
    check(saved_z > 0.5 and saved_z <= hero_z < saved_z + 1, f"the hero restarts near the checkpoint z={saved_z}: {hero}")


def case_end_once(binary, tmp):
    # A loss after a win in the same attempt changes nothing and raises nothing.
    _, lines = play(binary, tmp, keys=[(10, "W"), (12, "L"), (20, "D")], frames=60,
                    extra=[])
    check([e["args"] for e in events(lines, "StageManager.OnLevelEndEvent")] == [[True]], "the first end wins")
    check([e["args"] for e in events(lines, "StageManager.OnLevelEndUIEvent")] == [[True]], "one interface end")
    c = counters(lines)[0]
    check(c["currentLevel"] == "1" and c["currentLevelCount"] == "1" and c["currentLose"] == "0",
          f"the counters moved once: {c}")


def case_results_continue(binary, tmp):
    # The play scene waits on its result screens: nothing reloads by itself after the interface
    # event; the win screen's skip credits the level's money and its reload brings the next level,
    # the lose screen's retry reloads the same level; each reload comes once, after the press.
    for name, key_name, button, money, levels in [("win", "W", "0.16h", [100], ["Level01", "Level02"]),
                                                  ("loss", "L", "0.4h", [], ["Level01", "Level01"])]:
        script = key(10, key_name) + [{"frame": 120, "pointer": "down", "x": "0.5w", "y": button},
                                      {"frame": 121, "pointer": "up", "x": "0.5w", "y": button}]
        lines = play_script(binary, tmp, script, frames=190, data=f"data{name}")
        ui = events(lines, "StageManager.OnLevelEndUIEvent")
        scenes = [l["frame"] for l in lines if l["kind"] == "scene"]
        check(len(ui) == 1 and len(scenes) == 2 and scenes[1] > 120 + START_FRAMES,
              f"{name}: one reload, after the press: {scenes}")
        check([e["args"][0] for e in events(lines, "StageEventsManager.OnMoneyChangedEvent")] == money,
              f"{name}: money credited {money}")
        check(spawned_levels(lines) == [f"templates/levels/{l}" for l in levels], f"{name}: {spawned_levels(lines)}")


def ui_delay(lines):
    end = events(lines, "StageManager.OnLevelEndEvent")[0]
    ui = events(lines, "StageManager.OnLevelEndUIEvent")
    check(len(ui) == 1, f"one interface end: {ui}")
    return end, ui[0]


def case_result_delay(binary, tmp):
    # 0.5 s of game time: 30 frames at normal speed, and the wait holds while paused. The hero's end of
    # the level brings normal speed back, so a slow-motion lock held at the end does not stretch it
    # (and a pause is taken during the wait: one before the end would be undone the same way).
    cases = [
        ("normal", [(10, "W")], 30),
        ("slow motion", [(5, "S"), (10, "W")], 30),
        ("paused for 60 frames", [(10, "W"), (12, "P"), (72, "U")], 90),
    ]
    for name, keys, frames_after in cases:
        _, lines = play(binary, tmp, keys=keys, frames=200)
        end, ui = ui_delay(lines)
        check(abs((ui["frame"] - end["frame"]) - frames_after) <= 1 and ui["args"] == [True],
              f"{name}: the interface event {ui['frame'] - end['frame']} frames after the end, not {frames_after}")
        check(abs(ui["time"] - end["time"] - 0.5) < 0.03, f"{name}: 0.5 s of game time: {end} {ui}")


def time_states(lines):
    """(time scale, physics step, locks) of every D press."""
    out = []
    for l in logs(lines, "time scale="):
        v = dict(re.findall(r"(\w+)=(\S+)", l["args"][0]))
        out.append((float(v["scale"]), float(v["step"]), int(v["locks"])))
    return out


def case_level_end_in_slow_motion(binary, tmp):
    # A win or a loss while a slow-motion lock is held: normal speed and the normal physics step at
    # once, no lock left, and a pause and resume after the end does not bring the slow motion back.
    for name, end_key in [("win", "W"), ("loss", "L")]:
        _, lines = play(binary, tmp, keys=[(10, "S"), (15, "D"), (20, end_key), (22, "D"), (24, "P"), (26, "U"), (28, "D")],
                        frames=40, data=f"data{name}")
        slow, ended, resumed = time_states(lines)
        check(slow[0] < 1 and slow[2] == 1, f"{name}: slow motion with one lock first: {slow}")
        check(ended == (1, slow[1] / slow[0], 0), f"{name}: normal speed and step at the end, no lock: {ended} after {slow}")
        check(resumed == ended, f"{name}: the resume keeps normal speed: {resumed}")
        end = events(lines, "StageManager.OnLevelEndEvent")[0]["frame"]
        released = [e for e in events(lines, "Player.EndTimeScale") if e["frame"] == end]
        check(len(released) == 1 and released[0]["args"][1] == 0, f"{name}: the locks released with the end: {released}")


def case_pause_and_resume(binary, tmp):
    # Resuming restores slow motion when a lock is held, else normal speed; both raise the pause event.
    for name, keys, scale in [("no lock", [(10, "P"), (20, "U")], 1.0), ("a lock", [(5, "S"), (10, "P"), (20, "U")], 0.4)]:
        _, lines = play(binary, tmp, keys=keys + [(40, "D"), (50, "D")], frames=55)
        paused = [e["args"] for e in events(lines, "StageManager.OnGamePausedEvent")]
        check(paused == [[True], [False]], f"{name}: pause events {paused}")
        d = logs(lines, "counters ")
        rate = (d[1]["time"] - d[0]["time"]) / (10 * FRAME)
        check(abs(rate - scale) < 0.01, f"{name}: time runs at {rate} after resuming, not {scale}")
        during = [l for l in lines if 12 <= l["frame"] <= 19]
        check(all(abs(l["time"] - during[0]["time"]) < 1e-6 for l in during), f"{name}: time stands while paused")


def case_reward_once(binary, tmp):
    # 50 + the first level's 100. The key credits in the frame the interface end comes, whose result
    # step (the stand-in's) credits too, later in the same frame: the second call does nothing.
    _, lines = play(binary, tmp, keys=[(5, "W"), (35, "M")], frames=85, prefs=["Money:int=50"])
    ui = events(lines, "StageManager.OnLevelEndUIEvent")
    check(len(ui) == 1 and ui[0]["frame"] == 35, f"both callers in one frame: {ui}")
    check([e["args"] for e in events(lines, "StageEventsManager.OnMoneyChangedEvent")] == [[100]], "one reward event")
    check([e["args"] for e in events(lines, "StageProgressManager.onMoneyChange")] == [[150]], "one balance event")
    check(pref_writes(lines, "Money")[-1] == 150, "the balance stored")
    check([l["name"] for l in lines if l["kind"] == "scene"] == ["MainScene", "MainScene"], "the reward reloads once")


def case_consume_money(binary, tmp):
    # Paying 100 at, above and below the balance.
    for balance, paid, left in [(100, True, 0), (150, True, 50), (99, False, 99), (0, False, 0)]:
        _, lines = play(binary, tmp, keys=[(5, "C"), (8, "D")], frames=12, prefs=[f"Money:int={balance}"],
                        data=f"data{balance}")
        check(logs(lines, "ConsumeMoney(100): ")[0]["args"][0].endswith("true" if paid else "false"),
              f"balance {balance}: paid {paid}")
        change = [e["args"] for e in events(lines, "StageProgressManager.onMoneyChange")]
        check(change == ([[left]] if paid else []), f"balance {balance}: {change}")
        check(accounts(lines)[0]["Money"] == str(left), f"balance {balance} leaves {left}: {accounts(lines)}")


def case_stored_values(binary, tmp):
    # Defaults on a fresh store (written on first read), wrong types reading as defaults with one
    # warning, the bool kind true only for 1, and ResetAll bringing the defaults and level 0 back.
    _, lines = play(binary, tmp, keys=[(3, "D")], frames=6)
    a = accounts(lines)[0]
    check(a == {"Money": "0", "IsEnabledAds": "1", "IsEnabledRenderScale": "1", "JoystickScaleMult": "1",
                "JoystickDistanceToShootThreshold": "0.1"}, f"defaults: {a}")
    for key in ["Money", "IsEnabledAds", "IsEnabledRenderScale", "JoystickScaleMult", "JoystickDistanceToShootThreshold"]:
        check(len(pref_writes(lines, key)) == 1, f"the first read of {key} stores its default")

    _, lines = play(binary, tmp, keys=[(3, "D"), (5, "D")], frames=8, data="typed",
                    prefs=["IsEnabledAds:int=2", "Money:string=lots", "JoystickScaleMult:int=3",
                           "IsEnabledRenderScale:int=0"])
    a = accounts(lines)[0]
    check(a["IsEnabledAds"] == "0" and a["IsEnabledRenderScale"] == "0", f"bools read 1 only as true: {a}")
    check(a["Money"] == "0" and a["JoystickScaleMult"] == "1", f"wrong types read as defaults: {a}")
    warnings = [l["args"][0] for l in lines if l["kind"] == "log" and l["name"] == "warning"]
    check(len(warnings) == 2 and any("'Money'" in w for w in warnings) and any("'JoystickScaleMult'" in w for w in warnings),
          f"one warning per wrongly typed key: {warnings}")

    _, lines = play(binary, tmp, keys=[(3, "X"), (5, "D")], frames=8, data="reset",
                    prefs=["CurrentLevel:int=4", "Money:int=900", "JoystickScaleMult:float=1.5", "Other=x"])
    check(any(l["kind"] == "pref_delete_all" for l in lines), "ResetAll deletes every key")
    check(counters(lines)[0]["currentLevel"] == "0", "the level counter starts at 0 again")
    check(accounts(lines)[0]["Money"] == "0" and accounts(lines)[0]["JoystickScaleMult"] == "1",
          f"defaults after the reset: {accounts(lines)}")
    with open(os.path.join(tmp, "reset", "prefs.json")) as f:
        check("Other" not in json.load(f), "other subsystems' keys go too")


INT_MAX = 2147483647


def case_money_and_level_at_the_limit(binary, tmp):
    # A balance just below the int limit and the level counter at it: the bot wins the level, and
    # the reward (x2 to x4 by the video) and the win stop at the limit in the trace and the save.
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--autoplay", "--frames", "6000", "--data-dir", "data", "--trace", trace,
                     "--set-pref", "Money:int=2147483600", "--set-pref", f"CurrentLevel:int={INT_MAX}"], tmp,
            timeout=300)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(trace)
    ends = [e["args"] for e in events(lines, "StageManager.OnLevelEndEvent")]
    check(ends[:1] == [[True]], f"the bot wins the level: {ends}")
    check([e["args"] for e in events(lines, "GameManager.onLevelChange")][:1] == [[INT_MAX]],
          f"the level counter stays at the limit: {events(lines, 'GameManager.onLevelChange')}")
    credited = [e["args"][0] for e in events(lines, "StageEventsManager.OnMoneyChangedEvent")]
    check(credited and credited[0] > INT_MAX - 2147483600, f"a reward past the limit is credited: {credited}")
    check(pref_writes(lines, "Money")[-1] == INT_MAX, f"the balance stops at the limit: {pref_writes(lines, 'Money')}")
    check(pref_writes(lines, "CurrentLevel")[-1] == INT_MAX and pref_writes(lines, "CurrentLevelCount")[-1] == 1,
          f"the next registration writes the counters: {pref_writes(lines, 'CurrentLevel')}")
    with open(os.path.join(tmp, "data", "prefs.json")) as f:
        stored = json.load(f)
    check(stored["Money"] == INT_MAX and stored["CurrentLevel"] == INT_MAX and stored["CurrentLevelCount"] == 1,
          f"saved at the limit: Money {stored['Money']}, CurrentLevel {stored['CurrentLevel']}")


def case_stored_numbers_beyond_the_int_range(binary, tmp):
    # A save holding numbers wider than an int: each reads as its limit with one warning naming the
    # file and key, the rest of the save is kept (nothing set aside), and the save is written back so.
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    prefs = os.path.join(data, "prefs.json")
    with open(prefs, "w") as f:
        f.write('{"CurrentLevel":5000000000,"CurrentLevelCount":-5000000000,"IsEnabledAds":0,"Money":2147483648}')
    _, lines = play(binary, tmp, frames=6)
    warnings = [l["args"][0] for l in lines if l["kind"] == "log" and l["name"] == "warning"]
    beyond = [w for w in warnings if "beyond the int range" in w]
    check(len(beyond) == 3 and all("prefs.json: /" in w for w in beyond)
          and [w.split(": /")[1].split(" ")[0] for w in beyond] == ["CurrentLevel", "CurrentLevelCount", "Money"],
          f"one warning per key, naming the file and key: {beyond}")
    # Level-<n>.json: a debug build's log recorder.
    kept = sorted(n for n in set(os.listdir(data)) - {"skyrail.lock", "skyrail.log", "analytics_queue.jsonl"}
                  if not n.startswith("Level-"))
    check(kept == ["prefs.json"], f"nothing set aside: {kept}")
    check(spawned_levels(lines) and pref_writes(lines, "CurrentLevel") == [INT_MAX], "the counter reads as the limit")
    with open(prefs) as f:
        stored = json.load(f)
    # The attempt count read as the int limit is below 0, the least a count can be: it reads as 0.
    check(stored["CurrentLevel"] == INT_MAX and stored["CurrentLevelCount"] == 0
          and stored["Money"] == INT_MAX and stored["IsEnabledAds"] == 0, f"kept, at the limits: {stored}")


# The play scene opens under the loading screen, then on the start screen, which takes the first
# tap: pointer cases tap it first and run their own script START_FRAMES later.
START_FRAMES = 5


def after_start_tap(script):
    tap = [{"frame": 3, "pointer": "down", "x": "0.5w", "y": "0.5h"},
           {"frame": 4, "pointer": "up", "x": "0.5w", "y": "0.5h"}]
    return tap + [dict(entry, frame=entry["frame"] + START_FRAMES) for entry in script]


def play_script(binary, tmp, script, frames, data="data"):
    path = os.path.join(tmp, "input.json")
    frames += START_FRAMES
    with open(path, "w") as f:
        json.dump(after_start_tap(script), f)
    r = run(binary, ["--headless", "--frames", str(frames), "--data-dir", data, "--script", path, "--trace", "t.jsonl",
                     "--scene", "MainScene"], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def case_taps(binary, tmp):
    # A press held over frames 5 to 8 gives one tap-down, a tap-hold in each of those four frames and
    # one tap-up; a touch at the bottom of the screen (the play area reaches down to the banner) is a
    # tap too; after the end of the attempt the tap area no longer answers.
    press = [{"frame": 5, "pointer": "down", "x": "0.5w", "y": "0.8h"},
             {"frame": 7, "pointer": "move", "x": "0.6w", "y": "0.7h"},
             {"frame": 9, "pointer": "up", "x": "0.6w", "y": "0.7h"},
             {"frame": 12, "pointer": "down", "x": "0.5w", "y": "0.1h"},
             {"frame": 14, "pointer": "up", "x": "0.5w", "y": "0.1h"}]
    after_end = [{"frame": p["frame"] + 20, "pointer": p["pointer"], "x": p["x"], "y": p["y"]} for p in press[:3]]
    lines = play_script(binary, tmp, press + key(18, "W") + after_end, frames=40)
    taps = [(l["name"].split(".")[1], l["frame"]) for l in lines if l["name"].startswith("StageManager.OnTap")]
    check([t for t, _ in taps] == ["OnTapDownEvent"] + ["OnTapHoldEvent"] * 4 + ["OnTapUpEvent"] +
          ["OnTapDownEvent"] + ["OnTapHoldEvent"] * 2 + ["OnTapUpEvent"], f"two presses: {taps}")
    check(len({f for t, f in taps if t == "OnTapHoldEvent"}) == 6, f"one hold per frame: {taps}")
    downs = [f for t, f in taps if t == "OnTapDownEvent"]
    check(downs[1] - downs[0] == 7, f"the low touch is a tap: {taps}")


def case_aim(binary, tmp):
    # With time stopped (paused) the laser's screen point stays put: a press elsewhere aims a unit
    # vector at it, a press exactly on it aims the zero vector.
    lines = play_script(binary, tmp, key(3, "P") + key(5, "D"), frames=7)
    laser = re.search(r"laserOnScreen=\(([^,]+),([^)]+)\)", logs(lines, "laserOnScreen")[0]["args"][0])
    x, y = float(laser.group(1)), float(laser.group(2))
    script = key(3, "P") + [{"frame": 7, "pointer": "down", "x": x + 30, "y": y + 40},
                            {"frame": 8, "pointer": "up", "x": x + 30, "y": y + 40}] + key(10, "D") + \
        [{"frame": 12, "pointer": "down", "x": x, "y": y}] + key(14, "D")
    lines = play_script(binary, tmp, script, frames=16)
    aims = [[float(v) for v in re.search(r"aim=\(([^)]*)\)", l["args"][0]).group(1).split(",")]
            for l in logs(lines, "aim=")]
    check(len(aims) == 2 and abs(aims[0][0] - 0.6) < 1e-6 and abs(aims[0][1] - 0.8) < 1e-6 and aims[1] == [0, 0],
          f"unit aim off the laser, zero on it: {aims}")


def joystick_assets(tmp):
    """The shipped assets with the play scene's floating joystick switched on and the taps off."""
    copy = os.path.join(tmp, "assets")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(ASSETS, copy)
    path = os.path.join(copy, "scenes", "MainScene.json")
    with open(path) as f:
        scene = json.loads("".join(l for l in f if not l.startswith("//")))
    canvas = next(o for o in scene["objects"] if o.get("name") == "Canvas")
    for child in canvas["children"]:
        child["active"] = child["name"] == "Joystick"
    with open(path, "w") as f:
        json.dump(scene, f)
    return copy


def case_floating_joystick(binary, tmp):
    # Outside a jump flight a finger changes nothing; in a flight the ring shows under the finger and
    # its deflection is the aim; the flight ending under the finger hides the ring and zeroes the aim;
    # the ring is drawn at the stored scale; after the end of the attempt the joystick is off.
    copy = joystick_assets(tmp)
    x, y = 270, 140
    script = [{"frame": 4, "pointer": "down", "x": x, "y": y}, {"frame": 5, "pointer": "move", "x": x + 200, "y": y}]
    script += key(7, "D") + [{"frame": 9, "pointer": "up", "x": x + 200, "y": y}] + key(11, "J")
    script += [{"frame": 13, "pointer": "down", "x": x, "y": y}, {"frame": 14, "pointer": "move", "x": x + 400, "y": y}]
    script += key(16, "D") + key(18, "J") + key(20, "D") + [{"frame": 22, "pointer": "up", "x": x + 400, "y": y}]
    script += key(24, "W") + key(26, "D")
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(after_start_tap(script), f)
    r = run(binary, ["--headless", "--frames", str(30 + START_FRAMES), "--data-dir", "data", "--script", path,
                     "--trace", "t.jsonl", "--scene", "MainScene", "--assets", copy, "--set-pref", "JoystickScaleMult:float=1.5"], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    sticks = [l["args"][0] for l in logs(lines, "joystick ")]
    aims = [[float(v) for v in re.search(r"aim=\(([^)]*)\)", l["args"][0]).group(1).split(",")]
            for l in logs(lines, "aim=")]
    check(sticks[0] == "joystick active=1 ring=0 scale=1.5" and aims[0] == [0, 0],
          f"outside a flight: {sticks[0]} {aims[0]}")
    check(sticks[1] == "joystick active=1 ring=1 scale=1.5" and aims[1][0] > 0.99 and abs(aims[1][1]) < 1e-6,
          f"in a flight: {sticks[1]} {aims[1]}")
    check(sticks[2] == "joystick active=1 ring=0 scale=1.5" and aims[2] == [0, 0], f"flight over: {sticks[2]} {aims[2]}")
    check(sticks[3].startswith("joystick active=0"), f"off after the end: {sticks[3]}")
    check(not [l for l in lines if l["name"].startswith("StageManager.OnTap")], "the taps are off in this scene")


def case_level_pictures(binary, tmp):
    # The game as it starts, offscreen: the hero's blue suit left of centre on the ground, and each
    # level its own ground and sky.
    skies = []
    for counter, ground_is in [(0, lambda r, g, b: g > r + 20 and g > b + 20),
                               (1, lambda r, g, b: r > g > b + 30),
                               (2, lambda r, g, b: min(r, g, b) > 150 and b >= r)]:
        shot = os.path.join(tmp, f"level{counter}.png")
        r = run(binary, ["--offscreen", "135x240", "--frames", "6", "--screenshot", f"{shot}@5", "--data-dir",
                         f"data{counter}", "--set-pref", f"CurrentLevel:int={counter}"], tmp)
        check(r.returncode == 0, "the picture is written", r)
        width, height, rows = read_png(shot)
        hero = [p for y in range(int(0.30 * height), int(0.60 * height)) for p in rows[y][int(0.1 * width):int(0.45 * width)]
                if p[2] > 150 and p[0] < 60 and p[1] < 120]
        check(len(hero) > 20, f"level {counter}: the hero's suit is on screen left of centre ({len(hero)} pixels)")
        ground = rows[int(0.55 * height)][int(0.8 * width)]
        check(ground_is(*ground), f"level {counter}: its ground colour, not {ground}")
        skies.append(rows[int(0.3 * height)][int(0.5 * width)])
    for i in range(len(skies)):
        for j in range(i):
            check(sum(abs(a - b) for a, b in zip(skies[i], skies[j])) > 40, f"each level its own sky: {skies}")


BROKEN_CONFIG = [
    ("config/GameConfig.json", None, "config/GameConfig.json: the game configuration is missing"),
    ("config/LevelContainer.json", '{"type": "LevelContainer", "levels": []}',
     "config/LevelContainer.json: /levels: the level list is empty"),
    ("config/LevelContainer.json", '{"type": "LevelContainer", "levels": [{"template": "templates/levels/Level01"}, '
     '{"template": "templates/levels/Nope"}]}', "templates/levels/Nope"),
    ("templates/levels/Level01.json", '{"name": "L", "components": [{"type": "Level", "monye": 1}]}',
     "templates/levels/Level01.json: /components/0/monye: unknown field"),
    ("config/GameConfig.json", '{"type": "GameConfig"}', "config/GameConfig.json: /levelContainerAsset: names no level list"),
    ("config/GameConfig.json", '{"type": "GameConfig", "levelContainerAsset": {"asset": "config/Gone"}}', "config/Gone"),
    # Framing values past their limits (100 m, 20 m) would leave the level out of the picture.
    ("config/GameConfig.json", '{"type": "GameConfig", "cameraSettings": {"flightViewWidth": 100.5}, '
     '"levelContainerAsset": {"asset": "config/LevelContainer"}}',
     "config/GameConfig.json: /cameraSettings/flightViewWidth: must be from 0 to 100"),
    ("config/GameConfig.json", '{"type": "GameConfig", "cameraSettings": {"flightLookAhead": -20.5}, '
     '"levelContainerAsset": {"asset": "config/LevelContainer"}}',
     "config/GameConfig.json: /cameraSettings/flightLookAhead: must be from -20 to 20"),
]


def case_config_at_the_limits(binary, tmp):
    # The framing values at their limits are good data, and the game plays with them.
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    with open(os.path.join(copy, "config", "GameConfig.json"), "w") as f:
        f.write('{"type": "GameConfig", "cameraSettings": {"flightViewWidth": 100, "flightLookAhead": -20, '
                '"flightBlendTime": 10, "causeViewTime": 10, "causeViewMargin": 20}, '
                '"levelContainerAsset": {"asset": "config/LevelContainer"}}')
    r = run(binary, ["--headless", "--autoplay", "--frames", "600", "--data-dir", "data", "--assets", copy], tmp)
    check(r.returncode == 0, "the framing's limits are accepted", r)


def case_bad_config(binary, tmp):
    # A start-up error with file and field, exit 2, from the game and from the validator.
    for file, text, message in BROKEN_CONFIG:
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        path = os.path.join(copy, file)
        if text is None:
            os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(text)
        for args in (["--headless", "--frames", "2", "--data-dir", "data"], ["--validate"]):
            r = run(binary, args + ["--assets", copy], tmp)
            check(r.returncode == 2 and message in r.stderr, f"{file} {args[0]}: exit 2 naming '{message}'", r)
            check("Segmentation" not in r.stderr and "terminate" not in r.stderr, "no crash", r)


if __name__ == "__main__":
    raise SystemExit(main(globals()))
