#!/usr/bin/env python3
"""The result screens on the real play scene: the win screen's skip control hidden for its first
second, the reward credited once whatever the order of video button and skip, the video button's
state with ads off and on, the lose screen's retry playing the same level again, the stand-in
rewarded video multiplying the reward, the interstitials on opening and leaving, the screens'
pixels, and the bot's retry.

usage: results.py SKYRAIL CASE
"""
import json
import os

from pictures import read_png
from scenario import check, main, read_data, read_trace, run, write_data
from screens import (CENTRE, RETRY, SKIP, VIDEO, events, frames_of, key, loads, play, screens_copy,
                     tap)

ADS_OFF = ["--set-pref", "IsEnabledAds=0:int"]


def won(binary, tmp, assets, taps, frames=260, extra=(), scene="MainScene", at=10):
    """A run won at frame `at`, with taps (frame after the win screen opens, point) on it; a dict in
    place of a point is a script entry of its own ({"ad": "close"})."""
    start = tap(3 if scene else 8, CENTRE) + key(at, "W")
    lines = play(binary, tmp, assets, start, frames=at + 40, extra=extra, scene=scene)
    opened = frames_of(lines, "StageManager.OnLevelEndUIEvent")[0]
    script = list(start)
    for after, what in taps:
        script += [dict(what, frame=opened + after)] if isinstance(what, dict) else tap(opened + after, what)
    return opened, play(binary, tmp, assets, script, frames, extra, scene=scene)


def credits(lines):
    return [l["args"] for l in events(lines, "StageEventsManager.OnMoneyChangedEvent")]


def case_skip_hidden_first_second(binary, tmp):
    # A tap on the skip control's place in the first second does nothing; after it, it credits the
    # base reward and the next level loads.
    assets = screens_copy(tmp)
    opened, lines = won(binary, tmp, assets, [(30, SKIP), (70, SKIP)])
    shown = frames_of(lines, "UWin.ShowSkip")
    check(shown == [opened + 60], f"shown one second after the screen opened at {opened}: {shown}")
    clicks = frames_of(lines, "UWin.CreditMoney")
    check(len(clicks) == 1 and clicks[0] > opened + 70, f"only the tap after the second counts: {clicks}")
    check(credits(lines) == [[100]] and len(loads(lines)) == 2, f"base reward, next level: {credits(lines)}")


def case_credited_once(binary, tmp):
    # With ads off the video button is enabled and pays the base reward; whatever the order of the
    # video button and the skip control, the money goes in once.
    assets = screens_copy(tmp)
    for order in ((VIDEO, SKIP), (SKIP, VIDEO), (VIDEO, VIDEO), (SKIP, SKIP)):
        _, lines = won(binary, tmp, assets, [(70, order[0]), (72, order[1])], extra=ADS_OFF)
        money = [l["args"] for l in lines if l["kind"] == "pref" and l["name"] == "Money"]
        check(credits(lines) == [[100]] and money[-1] == [100] and money.count([100]) == 1,
              f"{order}: credited once: {credits(lines)} {money}")


def case_video_button_state(binary, tmp):
    # Ads off: the video icon and an enabled button from the first frame, no spinner. Ads on with
    # no video ready (the play scene alone, without the loader's ad back end): the spinner, and a
    # press does nothing.
    assets = screens_copy(tmp)
    opened, lines = won(binary, tmp, assets, [(70, VIDEO)], extra=ADS_OFF)
    states = [(l["frame"], l["args"]) for l in events(lines, "URewardButton.ActivateRVImg")]
    check(states == [(opened + 1, [True])], f"ads off: the icon at once and for good: {states}")
    presses = [l["args"] for l in events(lines, "URewardButton.OnRewardButtonClick")]
    check(len(presses) == 1 and presses[0][1] == presses[0][0] * 100, f"the press takes multiplier x 100: {presses}")
    check([l["args"] for l in events(lines, "URewardButton.CreditMoney")] == [[100, "no video"]],
          "no video: the base reward")
    opened, lines = won(binary, tmp, assets, [(70, VIDEO)], frames=160)
    states = [l["args"] for l in events(lines, "URewardButton.ActivateRVImg")]
    check(states == [[False]], f"ads on, nothing loaded: the spinner: {states}")
    check(frames_of(lines, "URewardButton.OnRewardButtonClick") == [] and credits(lines) == [],
          "a press on the waiting button does nothing")


def case_lose_retry(binary, tmp):
    # The lose screen opens after the loss; retry reloads the play scene with the same level and
    # nothing paid; the win screen stays closed.
    assets = screens_copy(tmp)
    lines = play(binary, tmp, assets, tap(3, CENTRE) + key(10, "L") + tap(90, RETRY), frames=130)
    check(frames_of(lines, "ULose.Retry") and len(loads(lines)) == 2, f"retry reloads: {loads(lines)}")
    retry = frames_of(lines, "ULose.Retry")[0]
    check(retry - frames_of(lines, "Retry.onClick")[0] in (8, 9), "the reload waits 0.14 s after the press")
    levels = [l["args"] for l in lines if l["kind"] == "pref" and l["name"] == "CurrentLevel"]
    check(levels == [[0], [0]], f"the same level again: {levels}")
    check(credits(lines) == [] and frames_of(lines, "UWin.ShowSkip") == [], "nothing paid, no win screen")


def case_video_multiplies(binary, tmp):
    # The second level pays 150. The pointer starts in the green zone; a press there shows "600",
    # and the stand-in video watched to its end credits 600, once. A skip while the video plays
    # pays the base first and the video's reward adds nothing; a video closed early pays nothing
    # and leaves the screen open for the skip. No interstitial, so the screen is the player's.
    assets = screens_copy(tmp)
    services = ["--services", "interstitial_fill=0,rewarded_duration=1", "--set-pref", "CurrentLevel=1:int"]
    opened, lines = won(binary, tmp, assets, [(5, VIDEO)], frames=400, extra=services, scene=None, at=150)
    presses = [l["args"] for l in events(lines, "URewardButton.OnRewardButtonClick")]
    check(presses == [[4, 600]], f"x4 under the pointer, 600 taken: {presses}")
    check(credits(lines) == [[600]], f"the video credits 600: {credits(lines)}")
    rewarded = [l for l in lines if l["kind"] == "ads" and l["name"] == "AdsManager.Rewarded"]
    check(rewarded and credits(lines) and events(lines, "StageEventsManager.OnMoneyChangedEvent")[0]["frame"] == rewarded[0]["frame"],
          "credited when the video gives its reward")
    slow = ["--services", "interstitial_fill=0,rewarded_duration=3", "--set-pref", "CurrentLevel=1:int"]
    _, lines = won(binary, tmp, assets, [(5, VIDEO), (70, SKIP)], frames=450, extra=slow, scene=None, at=150)
    check(credits(lines) == [[150]], f"skip during the video: the base once: {credits(lines)}")
    _, lines = won(binary, tmp, assets, [(5, VIDEO), (60, {"ad": "close"}), (100, SKIP)], frames=450, extra=slow,
                   scene=None, at=150)
    closed = [l["frame"] for l in lines if l["kind"] == "ads" and l["name"] == "AdsManager.Closed"]
    check(closed and credits(lines) == [[150]], f"closed early: nothing, then the skip's base: {closed} {credits(lines)}")
    check(events(lines, "StageEventsManager.OnMoneyChangedEvent")[0]["frame"] > closed[0] + 30, "paid at the skip")


def case_interstitial_twice(binary, tmp):
    # The lose screen asks for an interstitial when it opens and when it is left: the second is
    # refused by the cool-down unless more than it has passed since the first one closed. (Paced by
    # the cool-down alone, from the first loss of the first level on, as the service may say.)
    assets = screens_copy(tmp)
    write_data(os.path.join(assets, "remote_values.json"), {"inters_cd": "30", "inters_level": "0", "inters_per_break": "0"})
    results = read_data(os.path.join(assets, "templates", "ui", "Results.json"))
    for screen in results["children"]:
        for c in screen["components"]:
            if c["type"] == "ULose":
                c["interstitialFromLoss"] = 1
    write_data(os.path.join(assets, "templates", "ui", "Results.json"), results)
    base = tap(8, CENTRE) + key(150, "L")
    for name, extra, outcome in (("at once", [], "refused by the limiter"),
                                 ("31 s later", [{"frame": 590, "clock": "+31s"}], "show")):
        lines = play(binary, tmp, assets, base + extra + tap(600, RETRY), frames=640, scene=None)
        asked = [l["args"] for l in lines if l["kind"] == "ads" and l["name"] == "AdsManager.AttemptShowAd"
                 and l["args"][0] == "Interstitial"]
        check(asked == [["Interstitial", "Lose", "show"], ["Interstitial", "Lose", outcome]],
              f"{name}: opening shows one, leaving: {outcome}: {asked}")
        check(frames_of(lines, "ULose.Retry"), f"{name}: left either way")


def case_pictures(binary, tmp):
    # Offscreen: the money bar's gold coin in play; on the win screen the dial's green middle, the
    # green video button, and the skip control's text only after the first second; on the lose
    # screen the orange retry button.
    assets = screens_copy(tmp)

    def shoot(script, frames):
        path = os.path.join(tmp, "input.json")
        with open(path, "w") as f:
            json.dump(sorted(script, key=lambda e: e["frame"]), f)
        shots = {f: os.path.join(tmp, f"shot{f}.png") for f in frames}
        args = ["--offscreen", "270x480", "--frames", str(max(frames) + 1), "--data-dir", os.path.join(tmp, "pics"),
                "--script", path, "--scene", "MainScene", "--assets", assets]
        for f, shot in shots.items():
            args += ["--screenshot", f"{shot}@{f}"]
        r = run(binary, args, tmp)
        check(r.returncode == 0, "the pictures are written", r)
        return {f: read_png(shot) for f, shot in shots.items()}

    def at(picture, x, y):  # fractions of the screen, y from the top
        width, height, rows = picture
        return rows[int(y * height)][int(x * width)]

    def bright(picture, y0, y1):
        width, height, rows = picture
        return sum(1 for y in range(int(y0 * height), int(y1 * height)) for p in rows[y][width // 4:3 * width // 4]
                   if min(p) > 200)

    # The win screen opens at frame 40 (a win at 10, 0.5 s later).
    pics = shoot(tap(3, CENTRE) + key(10, "W"), [8, 70, 110])
    r, g, b = at(pics[8], 0.693, 0.0375)  # beside the coin's mark
    check(r > 200 and g > 150 and b < 120, f"the money bar's coin is gold: {(r, g, b)}")
    r, g, b = at(pics[110], 0.555, 0.289)
    check(g > r + 40 and g > b + 40, f"the dial's middle is green: {(r, g, b)}")
    r, g, b = at(pics[110], 0.5, 1 - 0.36 - 80 / 1920)
    check(g > r + 60 and g > b + 60, f"the video button is green: {(r, g, b)}")
    hidden, shown = bright(pics[70], 0.81, 0.87), bright(pics[110], 0.81, 0.87)
    check(hidden == 0 and shown > 20, f"the skip text shows after the first second: {hidden} then {shown}")
    pics = shoot(tap(3, CENTRE) + key(10, "L"), [110])
    r, g, b = at(pics[110], 0.5, 1 - 0.4 - 80 / 1920)
    check(r > 200 and 100 < g < 200 and b < 100, f"the retry button is orange: {(r, g, b)}")


def case_bot_retries(binary, tmp):
    # The bot through the lose screen: with the first tap zone too short for it to tap in, each
    # attempt is lost and the bot's press on retry plays the same level again.
    assets = screens_copy(tmp)
    first = read_data(os.path.join(assets, "config", "LevelContainer.json"))["levels"][0]["template"]
    path = os.path.join(assets, first + ".json")
    level = read_data(path)
    zone = next(c for c in level["children"] if any(k.get("type") == "JumpZone" and not k["jumpSettings"].get("jumpWithoutTap")
                                                   for k in c.get("components", [])))
    zone["transform"]["scale"][2] = 0.7
    write_data(path, level)
    r = run(binary, ["--headless", "--autoplay", "--frames", "4000", "--data-dir", "data", "--trace", "t.jsonl",
                     "--assets", assets], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    ends = [l["args"] for l in events(lines, "StageManager.OnLevelEndEvent")]
    retries = frames_of(lines, "ULose.Retry")
    levels = [l["path"] for l in lines if l["kind"] == "spawn" and l.get("path", "").startswith("templates/levels/")]
    check(ends[:2] == [[False], [False]] and len(retries) >= 2, f"lost and retried twice: {ends} {retries}")
    check(levels[:3] == [first] * 3, f"the same level each time: {levels}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
