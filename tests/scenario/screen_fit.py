#!/usr/bin/env python3
"""Faults of the screens' pictures, by pixels of offscreen runs at the phone sizes that showed them:
the win screen's "LEVEL COMPLETE!" inside the screen on tall phones and the reward's line between
it and the dial, the energy bar between the HUD's top row and its progress bar, the start screen's
buttons clear of the ad banner's strip, and the tap tutorial's "TAP TO JUMP" above the hero, not over
him.

usage: screen_fit.py SKYRAIL CASE
"""
import json
import os

from pictures import read_png
from scenario import Skip, check, main, read_trace, run
from screens import short_level_copy

NO_ADS = ["--services", "interstitial_fill=0,rewarded_fill=0"]
START = [{"frame": 10, "pointer": "down", "x": "0.5w", "y": "0.5h"}, {"frame": 11, "pointer": "up", "x": "0.5w", "y": "0.5h"}]


def shoot(binary, tmp, size, frame, script=(), assets=None, extra=(), name="shot"):
    args = ["--offscreen", size, "--frames", str(frame + 1), "--data-dir", os.path.join(tmp, f"data-{name}-{size}"),
            "--screenshot", f"{name}-{size}.png@{frame}", *extra]
    if script:
        with open(os.path.join(tmp, f"{name}.json"), "w") as f:
            json.dump(list(script), f)
        args += ["--script", f"{name}.json"]
    if assets:
        args += ["--assets", assets]
    r = run(binary, args, tmp, timeout=110)
    if r.returncode != 0 and "EGL" in r.stderr:
        raise Skip("no EGL here")
    check(r.returncode == 0, f"{size}: the picture is written", r)
    return read_png(os.path.join(tmp, f"{name}-{size}.png"))


def case_title_inside_tall_phones(binary, tmp):
    # The win screen of a short level (won about nine seconds in), after its skip control shows:
    # the title's gold letters keep clear of both edges.
    assets = short_level_copy(tmp, tap=False)
    for size in ("720x1600", "1080x2400"):
        width, height, rows = shoot(binary, tmp, size, 620, START, assets, NO_ADS, name="win")
        gold = [(x, y) for y in range(int(0.11 * height), int(0.21 * height)) for x, p in enumerate(rows[y])
                if p[0] > 220 and 170 < p[1] < 235 and p[2] < 130]
        check(len(gold) > width, f"{size}: the title is there ({len(gold)} gold pixels)")
        xs = [x for x, _ in gold]
        margin = width // 100
        check(min(xs) > margin and max(xs) < width - 1 - margin,
              f"{size}: inside the screen: gold from x {min(xs)} to {max(xs)} of {width}")


def case_reward_line_between_title_and_dial(binary, tmp):
    # The win screen on a phone and on a tablet's shape: down the middle third, the title's gold,
    # then the reward's bright green, then the dial's green zone, each clear of the next.
    assets = short_level_copy(tmp, tap=False)
    for size in ("540x960", "768x1024"):
        width, height, rows = shoot(binary, tmp, size, 620, START, assets, NO_ADS, name="win")
        middle = range(width // 3, 2 * width // 3)

        def band(test, top=0, bottom=height // 2):
            return [y for y in range(top, bottom) if any(test(rows[y][x]) for x in middle)]
        gold = band(lambda p: p[0] > 240 and 195 < p[1] < 230 and p[2] < 100)
        # The title is the topmost run of gold rows (the dial's yellow zones match too).
        gold = [y for i, y in enumerate(gold) if y - i == gold[0]] if gold else gold
        reward = band(lambda p: p[1] > 240 and 90 < p[0] < 140 and 100 < p[2] < 150)
        dial = band(lambda p: 190 < p[1] < 215 and 60 < p[0] < 80 and 80 < p[2] < 100)
        check(gold and reward and dial, f"{size}: title, reward and dial are there")
        gap = max(2, height // 200)
        check(max(gold) + gap < min(reward) and max(reward) + gap < min(dial),
              f"{size}: title rows to {max(gold)}, reward {min(reward)}..{max(reward)}, dial from {min(dial)}")


def case_energy_bar_between_hud_rows(binary, tmp):
    # A second into the bot's first flight: the energy bar's fill starts below the level's panel
    # (its left part, a column of its own) and sky shows between the fill and the progress bar.
    r = run(binary, ["--headless", "--frames", "900", "--autoplay", "--data-dir", "data-trace", "--trace", "flight.jsonl"], tmp)
    check(r.returncode == 0, "the bot's run", r)
    jumps = [l["frame"] for l in read_trace(os.path.join(tmp, "flight.jsonl"))
             if l["name"] == "StageEventsManager.OnJumpStartedEvent" and l["args"] == [True]]
    check(jumps, "the bot takes off")
    for size in ("720x1600", "768x1024"):
        width, height, rows = shoot(binary, tmp, size, jumps[0] + 60, extra=["--autoplay"], name="flight")

        def column(at):
            return [rows[y][int(at * width)] for y in range(height // 5)]

        def sky(p):
            return p[2] > 170 and p[2] > p[0] + 60 and p[1] > 120

        panel = column(0.1)
        top = next(y for y, p in enumerate(panel) if not sky(p))
        bottom = next(y for y in range(top, len(panel)) if sky(panel[y])) - 1
        bar = column(0.3)
        # Red, yellow or green, as full as it is.
        fill = [y for y, p in enumerate(bar) if (p[0] > 180 or p[1] > 180) and p[2] < 130]
        check(fill, f"{size}: the energy bar shows")
        check(fill[0] > bottom + 2, f"{size}: the bar's fill from row {fill[0]}, the panel to row {bottom}")
        # Rows below the fill across the middle: the bar's rim, then sky, then the progress track.
        def wide(y):
            span = range(int(0.35 * width), int(0.65 * width))
            return sum(1 for x in span if not sky(rows[y][x])) * 2 >= len(span)

        gap = next((y for y in range(fill[-1] + 1, height // 5) if not wide(y)), None)
        progress = next((y for y in range(gap, height // 5) if wide(y)), None) if gap else None
        check(progress is not None, f"{size}: sky between the bar (to row {fill[-1]}) and the progress bar (from row {gap})")


def case_start_buttons_above_banner(binary, tmp):
    # The start screen once the banner shows: below the store button and both sound switches the
    # banner's strip begins only after a gap, at every screen shape.
    for size in ("540x960", "720x1600", "768x1024", "1080x2400"):
        width, height, rows = shoot(binary, tmp, size, 75, name="start")

        def banner(p):
            return abs(p[0] - 41) < 12 and abs(p[1] - 46) < 12 and abs(p[2] - 66) < 12

        # Its edge, found beside its label.
        edge = width // 40
        check(banner(rows[height - 2][edge]), f"{size}: the banner is up")
        top = height - 1
        while top > 0 and banner(rows[top - 1][edge]):
            top -= 1
        for name, x in (("store", width // 2), ("music switch", int(width * 0.09)), ("sound switch", int(width * 0.91))):
            yellow = [y for y in range(top) if rows[y][x][0] > 230 and 180 < rows[y][x][1] < 230 and rows[y][x][2] < 110]
            check(yellow, f"{size}: the {name} is there")
            gap = top - 1 - max(yellow)
            check(gap >= max(4, height // 200), f"{size}: the {name} ends {gap} px above the banner")


def case_tap_text_above_hero(binary, tmp):
    # The first level's tap tutorial (the game waits, dimmed, for the tap): the text's white rows
    # all lie above the hero's head.
    assets = short_level_copy(tmp, tap=True)
    for size in ("540x960", "720x1600"):
        width, height, rows = shoot(binary, tmp, size, 70, START, assets, name="tap")
        white = [y for y in range(height) if sum(1 for p in rows[y] if min(p) >= 245) >= width // 20]
        # The text is the topmost band of white rows (the hand below the hero is white too).
        text = white[:1]
        while white and text[-1] + 1 in white:
            text.append(text[-1] + 1)
        # The hero's blue suit, below the HUD (whose progress marker is blue as well).
        hero = [y for y in range(int(0.13 * height), height) for p in rows[y][: width * 3 // 4]
                if p[2] > 100 and p[2] > 3.5 * p[0] and p[2] > 2 * p[1]]
        check(text and hero, f"{size}: the text and the hero are on screen")
        check(max(text) < min(hero) - height // 100, f"{size}: text rows {min(text)}..{max(text)}, hero from row {min(hero)}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
