#!/usr/bin/env python3
"""Ads on the real game from the loader scene on, headless with a virtual date clock: the
inactivity and background triggers, the interstitial cool-down, a stored close time that is no
date, no internet, the load back-off and its reset, the debugger panel, bad service files and
options, and the pacing the game ships with on a fresh save (none before the third level is over,
none in a level or a tutorial, none on a first loss, one full-screen ad at most between two runs).

usage: ads.py SKYRAIL CASE
"""
import json
import os
import shutil

from pictures import read_png
from scenario import Skip, check, debug_build, main, read_data, read_trace, run, write_data

START = "2026-12-23T12:00:00Z"
SECOND = 10_000_000  # clock ticks
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# The machinery's cases pace by the cool-down alone, from the first level on, as the service may
# tell the game to; the pacing cases play with the values the game ships.
MECHANICS = {"inters_cd": "30", "inters_level": "0", "inters_per_break": "0"}


def remote_values(tmp, data, values):
    """The service's values in the data folder, unless a case wrote its own."""
    folder = os.path.join(tmp, data)
    if not os.path.exists(os.path.join(folder, "remote_values.json")):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "remote_values.json"), "w") as f:
            json.dump(values, f)


def play(binary, tmp, frames, script=(), extra=(), data="data", name="t", remote=MECHANICS):
    """A headless run from the loader scene; returns the trace lines."""
    if remote is not None:
        remote_values(tmp, data, remote)
    args = ["--headless", "--frames", str(frames), "--data-dir", data, "--trace", f"{name}.jsonl", "--clock", START]
    if script:
        path = os.path.join(tmp, f"{name}-input.json")
        with open(path, "w") as f:
            json.dump(list(script), f)
        args += ["--script", path]
    r = run(binary, [*args, *extra], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, f"{name}.jsonl"))


def named(lines, name):
    return [l for l in lines if l["name"] == name]


def attempts(lines, ad_type, handler=None):
    """(frame, outcome) of each request for that ad type."""
    return [(l["frame"], l["args"][2]) for l in named(lines, "AdsManager.AttemptShowAd")
            if l["args"][0] == ad_type and (handler is None or l["args"][1] == handler)]


def tap(frame, x="0.5w", y="0.04h"):
    return [{"frame": frame, "pointer": "down", "x": x, "y": y}, {"frame": frame + 1, "pointer": "up", "x": x, "y": y}]


def case_inactivity(binary, tmp):
    # Touches 29 s apart hold the interstitial back; 30 s without one asks once and counts again.
    # On the start screen a touch starts the run, so the component is tried where the loader keeps
    # it alive whatever is touched (the start screen's own is taken out).
    assets = os.path.join(tmp, "assets")
    shutil.copytree(ASSETS, assets)
    loader = read_data(os.path.join(assets, "scenes", "Loader.json"))
    loader["objects"][0]["components"].append({"type": "AdsLifecycle"})
    write_data(os.path.join(assets, "scenes", "Loader.json"), loader)
    start_path = os.path.join(assets, "templates", "StartScreen.json")
    start = read_data(start_path)
    for child in start["children"]:
        child["components"] = [c for c in child.get("components", []) if c["type"] != "AdsLifecycle"]
    write_data(start_path, start)
    taps = [60, 60 + 1740, 60 + 2 * 1740]
    last_release = taps[-1] + 1
    lines = play(binary, tmp, last_release + 1800 + 1800 + 60, [e for f in taps for e in tap(f)],
                 extra=["--assets", assets])
    inactive = [l["frame"] for l in named(lines, "AdsLifecycle.Inactive")]
    check(len(inactive) == 2, f"two inactivity requests after the last touch, not {inactive}")
    check(last_release + 1798 <= inactive[0] <= last_release + 1802,
          f"the first 30 s after the last release (frame {last_release}), not at {inactive[0]}")
    check(1798 <= inactive[1] - inactive[0] <= 1802, f"the count starts again: {inactive}")
    asked = attempts(lines, "Interstitial", "SDKRoot")
    check([f for f, _ in asked] == inactive, f"each is one interstitial request: {asked}")
    check(asked[0][1] == "show", f"the first is shown: {asked}")
    # The second comes 30 s after the first asked, about 25 s after it closed: the limiter refuses.
    check(asked[1][1] == "refused by the limiter", f"the second is held back: {asked}")


def case_background_return(binary, tmp):
    script = [
        {"frame": 300, "app": "background"}, {"frame": 301, "clock": "+29s"}, {"frame": 302, "app": "foreground"},
        {"frame": 400, "app": "background"}, {"frame": 401, "clock": "+30s"}, {"frame": 402, "app": "foreground"},
        {"frame": 430, "ad": "close"},
    ]
    lines = play(binary, tmp, 460, script)
    returned = [(l["frame"], l["args"][0]) for l in named(lines, "AdsLifecycle.Returned")]
    check(len(returned) == 2, f"two returns: {returned}")
    check(29 <= returned[0][1] < 29.1 and 30 <= returned[1][1] < 30.1, f"away 29 s and 30 s: {returned}")
    asked = attempts(lines, "Interstitial", "Start")
    # In the frame of the return to the foreground.
    check(asked == [(402, "show")], f"only the return from 30 s asks, and it is shown: {asked}")
    closed = [l["frame"] for l in named(lines, "AdsManager.Closed")]
    check(closed == [430], f"a script's \"ad\": \"close\" ends it in its frame, not 5 s later: {closed}")


def case_cooldown_boundary(binary, tmp):
    # The inactivity interstitial closes after 5 s; the next inactivity request comes about 25 s
    # later. A clock jump in between places it exactly at the cool-down's end, then one tick past.
    frames = 3700

    def second_request(jump_ticks, name):
        script = [{"frame": 3000, "clock": f"+{jump_ticks / SECOND:.7f}s"}] if jump_ticks else []
        lines = play(binary, tmp, frames, script, data=name, name=name)
        checks = [l["args"] for l in named(lines, "AdsLimiter.Cooldown") if l["args"][0] == "Interstitial"]
        asked = attempts(lines, "Interstitial", "Start")
        check(len(asked) == 2 and asked[0][1] == "show", f"{name}: two inactivity requests, the first shown: {asked}")
        return checks[-1], asked[1][1]

    (_, elapsed, cooldown, passed), outcome = second_request(0, "plain")
    check(cooldown == 30 and 20 * SECOND < elapsed < 30 * SECOND and not passed and outcome == "refused by the limiter",
          f"about 25 s after the close it is held back: {elapsed} ticks, {outcome}")
    (_, exact, _, passed), outcome = second_request(30 * SECOND - elapsed, "exact")
    check(exact == 30 * SECOND and not passed and outcome == "refused by the limiter",
          f"at exactly 30 s it is still held back: {exact} ticks, {outcome}")
    (_, after, _, passed), outcome = second_request(30 * SECOND - elapsed + 1, "after")
    check(after == 30 * SECOND + 1 and passed and outcome == "show", f"one tick later it shows: {after}, {outcome}")


def case_stored_watch_time_out_of_range(binary, tmp):
    # A stored close time that is an integer but no date ("-5", every tick bit set) counts as no
    # close at all: the first inactivity interstitial is shown, and its close stores a real date.
    for name, text in (("negative", "-5"), ("all_bits", "9223372036854775807")):
        lines = play(binary, tmp, 2200, extra=["--set-pref", f"last_interstitial_watch_time_Interstitial={text}"],
                     data=name, name=name)
        asked = attempts(lines, "Interstitial", "Start")
        check(asked and asked[0][1] == "show", f"{text}: the first interstitial is shown: {asked}")
        first = [l["args"] for l in named(lines, "AdsLimiter.Cooldown") if l["args"][0] == "Interstitial"][0]
        check(first[1] == -1 and first[3], f"{text}: read as no close: {first}")
        with open(os.path.join(tmp, name, "prefs.json")) as f:
            stored = int(json.load(f)["last_interstitial_watch_time_Interstitial"])
        check(stored >> 62 == 1 and (stored & ((1 << 62) - 1)) < 3155378975999999999,
              f"{text}: the close wrote a UTC date: {stored}")


def case_offline(binary, tmp):
    lines = play(binary, tmp, 1900, extra=["--offline"])
    outcomes = {(l["args"][0], l["args"][2]) for l in named(lines, "AdsManager.AttemptShowAd")}
    check(("Banner", "refused: no internet") in outcomes, f"the banner is refused: {outcomes}")
    check(("Interstitial", "not loaded") in outcomes, f"the interstitial never loads: {outcomes}")
    check(all(o != "show" for _, o in outcomes), f"nothing is shown: {outcomes}")
    failed = {tuple(l["args"]) for l in named(lines, "AdNetwork.OnInterstitialLoadFailed")}
    check(failed == {("skyrail-interstitial", 1)}, f"loads fail with no network (code 1): {failed}")
    check(not named(lines, "AdsManager.Shown"), "no ad shows")


def case_load_back_off(binary, tmp):
    lines = play(binary, tmp, 2400, extra=["--services", "interstitial_outcomes=FFFSF,interstitial_latency=0.1"])
    retries = [(l["args"][1], l["args"][2]) for l in named(lines, "SdkAdsMediator.Retry") if l["args"][0] == "Interstitial"]
    # Three failures in a row: 2, 4, 8 s; a success, the inactivity ad shown and closed, its reload
    # fails: 2 s again.
    check(retries == [(1, 2.0), (2, 4.0), (3, 8.0), (1, 2.0)], f"back-off and reset: {retries}")
    # The first request waits for the SDK to start; from its start on, each load follows the one
    # before by its answer's latency and the delay.
    loads = [l["time"] for l in named(lines, "AdNetwork.LoadInterstitial")][1:]
    gaps = [round(b - a, 1) for a, b in zip(loads, loads[1:4])]
    check(gaps == [2.1, 4.1, 8.1], f"each reload waits its delay after the failed answer (0.1 s): {gaps}")
    logged = [l["args"][0] for l in lines if l["kind"] == "log" and "failed to load" in l["args"][0]]
    check(logged[0] == "Interstitial failed to load with error code: NoFill" and len(logged) == 4, f"{logged}")


def case_debugger_panel(binary, tmp):
    # A right click opens the panel listing the ad states in debug builds, nothing in release.
    script = [{"frame": 100, "pointer": "down", "x": 270, "y": 300, "button": 1},
              {"frame": 101, "pointer": "up", "x": 270, "y": 300, "button": 1}]
    with open(os.path.join(tmp, "input.json"), "w") as f:
        json.dump(script, f)
    r = run(binary, ["--offscreen", "540x960", "--frames", "130", "--data-dir", "data", "--script", "input.json",
                     "--trace", "t.jsonl", "--clock", START, "--screenshot", "s.png@125"], tmp)
    if r.returncode != 0 and "EGL" in r.stderr:
        raise Skip("no EGL here")
    check(r.returncode == 0, "the run ends normally", r)
    lines = read_trace(os.path.join(tmp, "t.jsonl"))
    opened = named(lines, "AdNetwork.ShowMediationDebugger")
    if not debug_build(binary):
        check(not opened, f"the shipped build has no debugger: {opened}")
        return
    check(opened, "a right click opens the debugger")
    _, _, rows = read_png(os.path.join(tmp, "s.png"))
    # The panel darkens the top of the screen; the middle below it keeps the scene's colours.
    panel = rows[300][40]
    below = rows[700][40]
    check(max(panel) < 60, f"the panel is dark: {panel}")
    check(sum(below) > sum(panel) + 150, f"below the panel the scene shows: {below} vs {panel}")


def offscreen(binary, tmp, frames, script, shots=()):
    remote_values(tmp, "data", MECHANICS)
    with open(os.path.join(tmp, "input.json"), "w") as f:
        json.dump(script, f)
    args = ["--offscreen", "540x960", "--frames", str(frames), "--data-dir", "data", "--script", "input.json",
            "--trace", "t.jsonl", "--clock", START]
    for shot in shots:
        args += ["--screenshot", shot]
    r = run(binary, args, tmp)
    if r.returncode != 0 and "EGL" in r.stderr:
        raise Skip("no EGL here")
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, "t.jsonl"))


def case_close_button(binary, tmp):
    # A return from the background brings an interstitial that would end by itself 5 s later; its
    # close button (top right) ends it at once.
    script = [{"frame": 120, "app": "background"}, {"frame": 121, "clock": "+30s"},
              {"frame": 122, "app": "foreground"}, *tap(170, 445, 908)]
    lines = offscreen(binary, tmp, 200, script, ["ad.png@160"])
    shown = [l["frame"] for l in named(lines, "AdsManager.Shown")]
    closed = [l["frame"] for l in named(lines, "AdsManager.Closed")]
    check(len(shown) == 1 and len(closed) == 1, f"the interstitial shows and closes: {shown}, {closed}")
    check(170 <= closed[0] <= 173, f"the close button ends the ad: closed at {closed[0]}")
    _, _, rows = read_png(os.path.join(tmp, "ad.png"))
    # Over the whole screen the dark panel, the light close button at the top right.
    check(max(rows[480][20]) < 40 and min(rows[52][445]) > 200, f"the ad on screen: {rows[480][20]}, {rows[52][445]}")


def case_bad_service_files(binary, tmp):
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    with open(os.path.join(data, "services.json"), "w") as f:
        f.write('{"interstitial_fill": 0.5,\n "banner_fill": }')
    with open(os.path.join(data, "remote_values.json"), "w") as f:
        f.write('{"inters_cd": "10"')
    lines = play(binary, tmp, 120)
    errors = [l["args"][0] for l in lines if l["kind"] == "log"]
    services = [e for e in errors if "services.json" in e]
    remote = [e for e in errors if "remote_values.json" in e]
    check(len(services) == 1 and "services.json: line 2, column 17: " in services[0]
          and services[0].endswith("(the stand-in services keep their defaults)"), f"services.json once: {services}")
    check(len(remote) == 1 and "remote_values.json: line 1, column 19: " in remote[0]
          and remote[0].endswith("(the defaults are used)"), f"remote_values.json once: {remote}")
    taken = [l["args"] for l in named(lines, "AdsLimiter.RemoteValue")]
    with open(os.path.join(ASSETS, "remote_values.json")) as f:
        shipped = json.loads("".join(l for l in f if not l.startswith("//")))["inters_cd"]
    check(["inters_cd", shipped, int(shipped), "taken"] in taken, f"the shipped cool-down: {taken}")
    check(named(lines, "AdNetwork.BannerShown"), "the ads run on their defaults")


def case_bad_options(binary, tmp):
    cases = [
        (["--clock", "2026-02-30T12:00:00Z"], "--clock: bad date \"2026-02-30T12:00:00Z\": no such day"),
        (["--clock", "noon"], "--clock: bad date \"noon\""),
        (["--services", "interstitial_fill=2"], "--services: interstitial_fill must be from 0 to 1, not 2"),
        (["--services", "speed=3"], "--services: unknown setting 'speed'"),
        (["--services", "interstitial_fill"], "--services takes KEY=VALUE pairs separated by commas"),
    ]
    for args, message in cases:
        r = run(binary, ["--headless", "--frames", "1", *args], tmp)
        check(r.returncode == 2 and message in r.stderr, f"{args} exits 2 naming the reason", r)
    with open(os.path.join(tmp, "bad.json"), "w") as f:
        f.write('[{"frame": 5, "clock": "-3s"}]')
    r = run(binary, ["--headless", "--frames", "10", "--script", "bad.json"], tmp)
    check(r.returncode == 2 and "bad.json: entry 1 (/0/clock): bad clock jump \"-3s\"" in r.stderr,
          "a bad clock entry exits 2", r)


def case_clock(binary, tmp):
    lines = play(binary, tmp, 60, [{"frame": 30, "clock": "+30s"}])
    start = named(lines, "Clock")
    check(start and start[0]["args"] == ["virtual", START], f"the clock starts at --clock: {start}")
    jump = [l for l in lines if l["kind"] == "input" and l["name"] == "clock"]
    # Before frame 30: 29 frames of 1/60 s have passed, then the jump.
    check(len(jump) == 1 and jump[0]["args"][0] == 30 and jump[0]["args"][1].startswith("2026-12-23T12:00:30.48"),
          f"a script entry jumps it forward: {jump}")


# The pacing the game ships, on a fresh save.

def breaks(lines):
    """The full-screen ads shown and the interstitials asked for, per stretch of the run: a level
    (from the run's start to its end) or a break (from a level's end to the next run's start)."""
    stretches, current = [], {"kind": "break", "shown": [], "asked": []}
    for l in lines:
        if l["name"] == "TutorialCanvas.StartRun" or l["name"] == "StageManager.OnLevelEndEvent":
            stretches.append(current)
            current = {"kind": "level" if l["name"] == "TutorialCanvas.StartRun" else "break", "shown": [], "asked": []}
        elif l["name"] == "AdsManager.Shown" and l["args"][0] != "Banner":
            current["shown"].append(l["args"][0])
        elif l["name"] == "AdsManager.AttemptShowAd" and l["args"][0] == "Interstitial":
            current["asked"].append((l["frame"], l["args"][1], l["args"][2]))
    return stretches + [current]


def case_shipped_pacing(binary, tmp):
    # The bot wins level after level, taking the base reward (no videos) or watching a video each
    # time. No interstitial comes before the third level is over, none is asked for in a level, and a
    # break holds at most one full-screen ad: after a video none follows.
    for videos in ("0", "1"):
        lines = play(binary, tmp, 20000, extra=["--autoplay", "--services", f"rewarded_fill={videos}"],
                     data=f"data{videos}", name=f"t{videos}", remote=None)
        stretches = breaks(lines)
        levels = [s for s in stretches if s["kind"] == "level"]
        gaps = [s for s in stretches if s["kind"] == "break"]
        check(len(levels) >= 6, f"videos {videos}: the bot plays on: {len(levels)} levels")
        check(all(not s["asked"] and not s["shown"] for s in levels), f"videos {videos}: nothing in a level: {levels}")
        check(all(len(s["shown"]) <= 1 for s in gaps), f"videos {videos}: one full-screen ad a break at most: {gaps}")
        # gaps[0] is the start screen before the first run; gaps[n] follows level n.
        check(all("Interstitial" not in s["shown"] for s in gaps[:3]),
              f"videos {videos}: no interstitial before the third level is over: {gaps[:3]}")
        if videos == "0":
            check(gaps[3]["shown"] == ["Interstitial"], f"the third level's end brings the first: {gaps[3]}")
            check(all(len(s["asked"]) == 1 and s["asked"][0][1] == "Win" for s in gaps[1:]),
                  f"the win screen asks once, on leaving: {gaps[1:]}")
        else:
            check(all(s["shown"] == ["RewardedVideo"] for s in gaps[1:]), f"a video each break, and nothing more: {gaps[1:]}")


def case_quiet_level(binary, tmp):
    # The first level played without a touch for well over 30 s, and a return from 40 s in the
    # background in the middle of it: neither asks for an ad.
    script = tap(10, "0.5w", "0.5h") + [{"frame": 900, "app": "background"}, {"frame": 901, "clock": "+40s"},
                                        {"frame": 902, "app": "foreground"}]
    lines = play(binary, tmp, 2400, script, remote=None)
    starts = [l["frame"] for l in named(lines, "TutorialCanvas.StartRun")]
    ended = [l["frame"] for l in named(lines, "StageManager.OnLevelEndEvent")] or [2400]
    check(starts == [10] and ended[0] - starts[0] > 1900, f"a long level without a touch: {starts} {ended}")
    inside = [l for l in lines if starts[0] <= l["frame"] < ended[0]]
    check(not named(inside, "AdsLifecycle.Inactive") and not named(inside, "AdsLifecycle.Returned"),
          "the menus' triggers are off in a level")
    check(not [a for a in attempts(inside, "Interstitial")], f"no interstitial is asked for: {attempts(inside, 'Interstitial')}")


def case_first_loss(binary, tmp):
    # The fourth level on a fresh save (interstitials are due by then) lost twice without a touch:
    # the first loss's screen asks for nothing, on opening or on retry; the second's shows one when it
    # opens, and its retry is refused (one a break), even past the cool-down.
    level = ["--set-pref", "CurrentLevel:int=3"]
    script = tap(10, "0.5w", "0.5h")

    runs = iter(range(100))

    def run_until(script, frames):
        return play(binary, tmp, frames, script, extra=level, data=f"data{next(runs)}", remote=None)

    lines = run_until(script, 4000)
    lost = [l["frame"] for l in named(lines, "StageManager.OnLevelEndUIEvent") if l["args"] == [False]]
    check(lost, "the level is lost without a touch")
    script += tap(lost[0] + 90, "0.5w", "0.4h")
    lines = run_until(script, lost[0] + 400)
    loads = [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene"]
    check(len(loads) == 2, f"the retry reloads: {loads}")
    script += tap(loads[1] + 30, "0.5w", "0.5h")
    lines = run_until(script, loads[1] + 4000)
    lost = [l["frame"] for l in named(lines, "StageManager.OnLevelEndUIEvent") if l["args"] == [False]]
    check(len(lost) == 2, f"lost again: {lost}")
    # Past the cool-down, so only the break can hold the retry's back.
    script += [{"frame": lost[1] + 390, "clock": "+61s"}] + tap(lost[1] + 400, "0.5w", "0.4h")
    lines = run_until(script, lost[1] + 500)
    asked = attempts(lines, "Interstitial")
    check([o for f, o in asked if f < lost[1]] == [], f"nothing on the first loss: {asked}")
    check([o for f, o in asked if f == lost[1]] == ["show"], f"the second loss's screen shows one: {asked}")
    later = [o for f, o in asked if f > lost[1]]
    check(later == ["refused by the limiter"], f"its retry is refused: {asked}")
    check(named(lines, "AdsLimiter.Break"), "by the one-a-break rule")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
