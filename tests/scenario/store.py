#!/usr/bin/env python3
"""The suit store in the game (loader, then the play scene with the real hero): buying an element with money at exactly its price and the
arms placing both of its pieces; previewing a locked set without changing the worn suit; switching
sets while the arms place; a completed set worn and still worn after a restart; a Level element at
the level change that reaches its price; catalogue faults named by --validate; the hero in two sets.

usage: store.py SKYRAIL CASE
"""
import json
import os
import shutil
import struct
import zlib

from scenario import check, key, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# Screen points (540x960, y from the bottom).
STORE_BUTTON = (270, 115)
SETS = {"Cadet": (77, 180), "Ember": (207, 180), "Jade": (312, 180)}
ELEMENTS = {"Head": (75, 396), "Chest": (205, 396), "Arms": (335, 396), "Legs": (465, 396)}
# The set list dragged to its end shows the Hard set here.
PHANTOM_AFTER_DRAG = (317, 180)


def guid_of(set_name, slot=None):
    with open(os.path.join(ASSETS, "suits", set_name, (slot or "Set") + ".json")) as f:
        return json.loads("".join(l for l in f if not l.startswith("//")))["guid"]


def tap(frame, point):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y}, {"frame": frame + 1, "pointer": "up", "x": x, "y": y}]


def play(binary, tmp, script, frames, prefs=(), extra=()):
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(script, f)
    # The game as it starts: the loader (with the ads SDK root), then the play scene.
    args = ["--headless", "--frames", str(frames), "--data-dir", "data", "--script", path, "--trace", "t.jsonl"]
    for p in prefs:
        args += ["--set-pref", p]
    r = run(binary, args + list(extra), tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def events(lines, name):
    return [(l["frame"], l["args"]) for l in lines if l["kind"] == "event" and l["name"] == name]


def prefs(lines, key):
    return [(l["frame"], l["args"][0]) for l in lines if l["kind"] == "pref" and l["name"] == key]


def open_and_pick(set_name):
    return tap(10, STORE_BUTTON) + tap(40, SETS[set_name])


def case_buy_at_price_and_place(binary, tmp):
    arms = guid_of("Ember", "Arms")
    lines = play(binary, tmp, open_and_pick("Ember") + tap(70, ELEMENTS["Arms"]), 240, ["Money=150:int"])
    bought = events(lines, "SuitElementButton.CurrencyClick")
    check([a for _, a in bought] == [[arms, 150, True]], f"bought at exactly its price: {bought}")
    at = bought[0][0]
    check(events(lines, "StageProgressManager.onMoneyChange") == [(at, [0])], "the balance goes to 0")
    check(prefs(lines, arms)[-1] == (at, '{"isLocked":false,"payment":150}'), "unlocked with payment = price")
    adds = [a[:2] for _, a in events(lines, "SuitArm.AddPart")]
    check(adds == [["Left", "EmberArmsLeftPiece"], ["Right", "EmberArmsRightPiece"]], f"both arms carry a piece: {adds}")
    places = [(f, a[0]) for f, a in events(lines, "SuitArm.Place")]
    check(len(places) == 2 and {p[1] for p in places} == {"Left", "Right"}, f"each arm places its piece: {places}")
    logs = [l["args"][0] for l in lines if l["kind"] == "log" and l["args"][0].startswith("Place ")]
    check("Place EmberArmsLeftPiece, element EmberArms" in logs, f"the place log line: {logs}")
    # The set still has locked elements: the worn suit stays.
    check(len(events(lines, "SuitLibrary.onSuitChange")) == 1, "the worn suit is not changed")


def case_locked_preview_and_switch(binary, tmp):
    # A locked set is previewed, not worn; switching sets while arms place drops the pieces in flight.
    script = open_and_pick("Ember") + tap(70, ELEMENTS["Head"]) + tap(90, SETS["Cadet"])
    lines = play(binary, tmp, script, 260, ["Money=1000:int"])
    check([a for _, a in events(lines, "StoreSceneView.PreviewSet")] == [[guid_of("Ember"), True], [guid_of("Cadet"), False]],
          "both sets are previewed")
    worn = prefs(lines, "CurrentSuit")
    cadet_click = events(lines, "SuitSetButton.ClickListener")[-1][0]
    check(len(worn) == 2 and worn[1][0] == cadet_click, f"only the unlocked set is worn, when clicked: {worn}")
    carried = [a[1] for _, a in events(lines, "SuitArm.AddPart")]
    placed = [a[1] for _, a in events(lines, "SuitArm.Place")]
    check(carried[0] == "EmberHeadBackPiece" and "EmberHeadBackPiece" not in placed,
          f"the helmet in flight is dropped at the switch, never placed: {carried} {placed}")
    check("CadetHeadBackPiece" in placed and "CadetArmsLeftPiece" in placed, f"the new set's pieces are placed: {placed}")
    # No money payment for a preview.
    check(len(events(lines, "StageProgressManager.onMoneyChange")) == 1, "one purchase only")


def case_preview_worn_set(binary, tmp):
    # The worn set keeps every clone: no arm moves; a second click on it previews nothing again.
    lines = play(binary, tmp, open_and_pick("Cadet") + tap(60, SETS["Cadet"]), 120)
    check(len(events(lines, "SuitSetButton.ClickListener")) == 2, "two clicks")
    check([a for _, a in events(lines, "StoreSceneView.PreviewSet")] == [[guid_of("Cadet"), False]], "previewed once")
    check(not events(lines, "SuitArm.AddPart"), "no piece is carried for elements already shown")


def case_completed_set_worn_after_restart(binary, tmp):
    script = open_and_pick("Ember")
    for i, slot in enumerate(("Head", "Chest", "Arms", "Legs")):
        script += tap(70 + 10 * i, ELEMENTS[slot])
    lines = play(binary, tmp, script, 130, ["Money=1000:int"])
    ember = guid_of("Ember")
    check(events(lines, "SuitSet.onUnlock")[-1][1] == [ember, False], "the last element unlocks the set")
    changes = events(lines, "SuitLibrary.onSuitChange")
    check(len(changes) == 2 and changes[1][1][0]["Head"] == guid_of("Ember", "Head"), f"the set is worn: {changes}")
    check(events(lines, "SuitController.SuitChangeHandler"), "the hero changes suit")
    again = play(binary, tmp, [], 10)
    check([a[0]["Chest"] for _, a in events(again, "SuitLibrary.onSuitChange")] == [guid_of("Ember", "Chest")],
          "still worn after a restart")
    # The counters, the rate-us launch count and the render scale's level are written at every start.
    check(not [l for l in again if l["kind"] == "pref" and l["name"] not in ("CurrentLevel", "CurrentLevelCount",
                                                                              "GameLaunched", "renderScaleLevel")],
          "no suit record is rewritten on the second run")


def drag_list(frame):
    xs = [480, 400, 300, 200, 100]
    script = [{"frame": frame, "pointer": "down", "x": xs[0], "y": 180}]
    script += [{"frame": frame + 2 * i, "pointer": "move", "x": x, "y": 180} for i, x in enumerate(xs[1:], 1)]
    return script + [{"frame": frame + 10, "pointer": "up", "x": xs[-1], "y": 180}]


def case_hard_on_third_video(binary, tmp):
    # Stand-in rewarded videos of 1 s: each completed one pays 1; the third unlocks the helmet.
    head = guid_of("Phantom", "Head")
    script = tap(10, STORE_BUTTON) + drag_list(40) + tap(70, PHANTOM_AFTER_DRAG)
    for frame in (90, 200, 310):
        script += tap(frame, ELEMENTS["Head"])
    lines = play(binary, tmp, script, 500, extra=["--services", "rewarded_duration=1,rewarded_latency=0.2"])
    check([a[0] for _, a in events(lines, "StoreSceneView.PreviewSet")][-1] == guid_of("Phantom"), "the Hard set is shown")
    payments = [a[1] for _, a in events(lines, "SuitSetting.UpPayment") if a[0] == head]
    check(payments == [1, 2, 3], f"one payment per completed video: {payments}")
    unlocks = [f for f, a in events(lines, "SuitSetting.Unlock") if a[0] == head]
    check(len(unlocks) == 1, f"unlocked once, on the third: {unlocks}")
    check(prefs(lines, head)[-1][1] == '{"isLocked":false,"payment":3}', "the record reads payment 3")
    carried = [(f, a[1]) for f, a in events(lines, "SuitArm.AddPart")]
    check(carried and carried[-1] == (unlocks[0], "PhantomHeadBackPiece"), f"the back arm brings the helmet: {carried}")
    check(any(a[1] == "PhantomHeadBackPiece" for _, a in events(lines, "SuitArm.Place")), "and places it")


def case_level_element(binary, tmp):
    # Titan's head costs level 2: it unlocks at the win that makes the counter 2, not before.
    head = guid_of("Titan", "Head")
    lines = play(binary, tmp, key(5, "W"), 40,
                 ["CurrentLevel=1:int"])
    change = events(lines, "GameManager.onLevelChange")
    unlocks = [f for f, a in events(lines, "SuitSetting.Unlock") if a[0] == head]
    check(change and change[0][1] == [2], f"the win reports level 2: {change}")
    check(unlocks == [change[0][0]], f"unlocked at that level change: {unlocks}")
    lines = play(binary, tmp, key(5, "W"), 40,
                 ["CurrentLevel=0:int"])
    check(not [a for _, a in events(lines, "SuitSetting.Unlock") if a[0] == guid_of("Titan", "Chest")], "level 1 unlocks no more")


def case_bad_catalogue(binary, tmp):
    copy = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, copy)
    library = os.path.join(copy, "config", "SuitLibrary.json")
    with open(library) as f:
        data = json.loads("".join(l for l in f if not l.startswith("//")))
    data["SuitSets"].pop("Base")
    with open(library, "w") as f:
        json.dump(data, f)
    jade = os.path.join(copy, "suits", "Jade", "Head.json")
    with open(jade) as f:
        element = json.loads("".join(l for l in f if not l.startswith("//")))
    element["guid"] = guid_of("Ember", "Head")
    with open(jade, "w") as f:
        json.dump(element, f)
    r = run(binary, ["--validate", "--assets", copy], tmp)
    check(r.returncode == 2, "validation fails", r)
    err = r.stderr
    check("config/SuitLibrary.json" in err and "SuitSets" in err and "'Base'" in err, f"the missing Base list is named: {err}")
    check(guid_of("Ember", "Head") in err and "suits/Jade/Head" in err, f"the duplicate guid is named: {err}")


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    w, h = struct.unpack(">II", data[16:24])
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
            line[i] = (line[i] + (0, a, b, (a + b) // 2, pr)[kind]) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def case_hero_in_two_sets(binary, tmp):
    # The store's preview of the worn suit: the Cadet suit is white, Ember's red-orange.
    counts = {}
    for set_name in ("Cadet", "Ember"):
        worn = {"data": [{"slot": i, "guid": guid_of(set_name, s)} for i, s in enumerate(("Head", "Chest", "Arms", "Legs"))]}
        path = os.path.join(tmp, f"{set_name}.png")
        with open(os.path.join(tmp, "input.json"), "w") as f:
            json.dump(tap(10, STORE_BUTTON), f)
        r = run(binary, ["--offscreen", "540x960", "--frames", "70", "--data-dir", f"data{set_name}",
                         "--script", "input.json", "--set-pref", "CurrentSuit=" + json.dumps(worn, separators=(",", ":")),
                         "--screenshot", f"{path}@65"], tmp)
        if r.returncode != 0 and "EGL" in r.stderr:
            from scenario import Skip
            raise Skip("no offscreen rendering here")
        check(r.returncode == 0, "the picture is taken", r)
        w, h, rows = read_png(path)
        red = white = 0
        for y in range(int(h * 0.1), int(h * 0.5)):  # the preview body, above the store's sheet
            row = rows[y]
            for x in range(int(w * 0.3), int(w * 0.7)):
                r_, g_, b_ = row[4 * x], row[4 * x + 1], row[4 * x + 2]
                red += r_ > 170 and g_ < 120 and b_ < 90
                white += r_ > 200 and g_ > 200 and b_ > 200
        counts[set_name] = (red, white)
    check(counts["Cadet"][1] > 2000 and counts["Cadet"][0] < 200, f"Cadet is white: {counts}")
    check(counts["Ember"][0] > 2000, f"Ember is red: {counts}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
