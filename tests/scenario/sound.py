#!/usr/bin/env python3
"""What the game plays, read from the trace's "sound" lines (clip, mixer group, gain, pitch): the
one-shots of play at the moments they belong to, at the volume and pitch config/Feedback gives
them; the laser's loop exactly while it fires; a music loop per screen kind with its cross-fade;
slow motion lowering the effects' pitch and ducking the music; the kill and the death; and the
start screen's music and sound switches, kept for the next run.

usage: sound.py SKYRAIL CASE
"""
import os

from scenario import check, main, read_data, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FEEDBACK = read_data(os.path.join(ASSETS, "config", "Feedback.json"))
MASTER = 10 ** (FEEDBACK["masterVolume"] / 20)
SLOW = FEEDBACK["slowMotionPitch"]


def play(binary, tmp, frames, extra=(), script=None, name="t"):
    args = ["--headless", "--frames", str(frames), "--data-dir", "data", "--trace", f"{name}.jsonl", *extra]
    if script is not None:
        path = os.path.join(tmp, f"{name}.json")
        with open(path, "w") as f:
            import json
            json.dump(script, f)
        args += ["--script", path]
    r = run(binary, args, tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(os.path.join(tmp, f"{name}.jsonl"))


def tap(frame, x, y):
    return [{"frame": frame, "pointer": "down", "x": x, "y": y}, {"frame": frame + 1, "pointer": "up", "x": x, "y": y}]


def sounds(lines, what="Audio.Play", clip=None):
    return [(l["frame"], *l["args"]) for l in lines
            if l["kind"] == "sound" and l["name"] == what and (clip is None or l["args"][0] == clip)]


def frames(lines, name, args=None):
    return [l["frame"] for l in lines if l["name"] == name and (args is None or l["args"] == args)]


def cue(name, subject=None):
    return next(c for c in FEEDBACK["cues"] if c["name"] == name and (subject is None or subject in c.get("subjects", [])))


def slow_frames(lines):
    """Frames run while the effects' pitch is lowered."""
    out, on = set(), None
    for l in lines:
        if l["name"] == "Feedback.SlowMotion":
            if l["args"] == [True]:
                on = l["frame"]
            elif on is not None:
                out.update(range(on, l["frame"]))
                on = None
    return out


def case_play_sounds(binary, tmp):
    # The bot wins the first level and takes the base reward.
    lines = play(binary, tmp, 2600, ["--autoplay", "--services", "rewarded_fill=0"])
    slow = slow_frames(lines)
    for name, event, clip in (("Jump", "PlayerController.onTakeOff", "sounds/jump"),
                              ("Land", "PlayerController.onLand", "sounds/land"),
                              ("TapZone", "StageEventsManager.OnEnterJumpZoneEvent", "sounds/tapzone"),
                              ("Checkpoint", "StageEventsManager.OnCheckpointActivated", "sounds/checkpoint"),
                              ("Win", "StageManager.OnLevelEndEvent", "sounds/win")):
        at = frames(lines, event)
        played = sounds(lines, clip=clip)
        check(at and [f for f, *_ in played] == at, f"{clip} with each {event}: {at} {played}")
        entry = cue(name)
        for f, _, group, gain, pitch in played:
            low = entry.get("pitch", 1) * (1 - entry.get("pitchSpread", 0)) * (SLOW if f in slow else 1)
            high = entry.get("pitch", 1) * (1 + entry.get("pitchSpread", 0)) * (SLOW if f in slow else 1)
            check(group == "Sfx" and abs(gain - entry["volume"] * MASTER) < 1e-3 and low - 1e-3 <= pitch <= high + 1e-3,
                  f"{clip} at its volume and pitch: {gain} {pitch}")
    broken = frames(lines, "Block.DestroyThis")
    check(broken and set(f for f, *_ in sounds(lines, clip="sounds/block_break")) == set(broken),
          "a block's break is heard in the frame it breaks")
    check(set(f for f, *_ in sounds(lines, clip="sounds/explosion")) == set(frames(lines, "ExplosionBarrel.DestroyThis")),
          "a barrel's blast likewise")
    check(frames(lines, "UMoneyBar.PlayMoneyEffect") == [f for f, *_ in sounds(lines, clip="sounds/coin")],
          "the coins as the reward flies")


def case_laser_loop(binary, tmp):
    # The buzz runs exactly while the finger holds the beam, and slow motion lowers its pitch and
    # brings it back; the music ducks meanwhile and comes back.
    lines = play(binary, tmp, 2300, ["--autoplay"])
    starts = frames(lines, "Player.OnShootingStartedEvent", [True])
    stops = frames(lines, "Player.OnShootingStartedEvent", [False])
    check(len(starts) >= 5, f"the bot fires: {starts}")
    check([f for f, *_ in sounds(lines, "Audio.Loop", "sounds/laser_loop")] == starts, "the loop starts with each shot")
    check([f for f, *_ in sounds(lines, "Audio.Stop", "sounds/laser_loop")] == stops, "and stops when the finger lets go")
    check([f for f, *_ in sounds(lines, "Audio.Play", "sounds/laser")] == starts, "the zap at each start")
    slow_on = frames(lines, "Feedback.SlowMotion", [True])
    repitched = sounds(lines, "Audio.Pitch", "sounds/laser_loop")
    check(slow_on and any(abs(p - SLOW) < 1e-4 for *_, p in repitched), f"slow motion lowers the loop: {slow_on} {repitched}")
    for f, *_, pitch in repitched:
        check(abs(pitch - (SLOW if f in slow_frames(lines) else 1.0)) < 1e-4,
              f"the loop's pitch follows the game's speed: {repitched}")
    ducks = [(l["frame"], l["args"][0]) for l in lines if l["name"] == "Feedback.Duck"]
    ramp = int(FEEDBACK["slowMotionRamp"] * 60) + 1
    for on in slow_on:
        check(any(on < f <= on + ramp and abs(db - FEEDBACK["slowMotionDuck"]) < 1e-3 for f, db in ducks),
              f"the music ducks within its ramp after {on}: {ducks}")
    check(ducks and abs(ducks[-1][1]) < 1e-3, f"and comes back: {ducks}")


def case_music(binary, tmp):
    # Menu, level, results, and the menu of the next level: each screen kind has its loop, and the
    # one before fades out within the cross-fade.
    lines = play(binary, tmp, 2600, ["--autoplay", "--services", "rewarded_fill=0"])
    kinds = [l["args"][0] for l in lines if l["name"] == "Feedback.Music"]
    check(kinds[:5] == ["Menu", "Level", "Results", "Menu", "Level"], f"the screens' order: {kinds}")
    loops = [(f, clip) for f, clip, *_ in sounds(lines, "Audio.Loop") if clip.startswith("sounds/music")]
    switched = [l["frame"] for l in lines if l["name"] == "Feedback.Music"]
    check([clip for _, clip in loops[:3]] == ["sounds/music_menu", "sounds/music_level", "sounds/music_results"],
          f"a loop each: {loops}")
    check(all(any(0 <= f - s <= 1 for s in switched) for f, _ in loops), f"each starts as its screen shows: {loops} {switched}")
    fade = int(FEEDBACK["musicFade"] * 60) + 2
    for f, clip, *_ in sounds(lines, "Audio.Stop"):
        if clip.startswith("sounds/music"):
            check(any(0 < f - s <= fade for s in switched), f"{clip} fades out after a switch: {f} {switched}")
    check(all(group == "Music" for _, clip, group, *_ in sounds(lines, "Audio.Loop") if clip.startswith("sounds/music")),
          "through the music group")


def case_kill_and_death(binary, tmp):
    # The fourth level: the bot burns the soldier (his death and the kill's ding), and a player who
    # never touches is shot (the hit's flash, the death, the shot and the lose sting).
    level = ["--set-pref", "CurrentLevel:int=3"]
    lines = play(binary, tmp, 1500, ["--autoplay", *level], name="bot")
    died = frames(lines, "EnemySmall.DestroyThis")
    check(died, "the bot kills the soldier")
    for clip in ("sounds/enemy_death", "sounds/kill"):
        check([f for f, *_ in sounds(lines, clip=clip)] == died, f"{clip} as he dies")
    lines = play(binary, tmp, 1500, level, script=tap(10, "0.5w", "0.5h"), name="idle")
    lost = frames(lines, "StageManager.OnLevelEndEvent", [False])
    shot = frames(lines, "EnemyReactZone.LoseFocus")
    check(lost and shot, "the idle hero is shot and the level lost")
    killed = sounds(lines, clip="sounds/hero_killed")
    check([f for f, *_ in killed] == shot[:1] and frames(lines, "HeroFeedback.Flash") == shot[:1],
          f"the death sounds and flashes as he is shot: {killed}")
    check([f for f, *_ in sounds(lines, clip="sounds/lose")] == lost, "the lose sting at the end")


def case_sound_switches(binary, tmp):
    # The start screen's switches (bottom left: music, bottom right: sound) turn the groups off
    # and keep it: the next run starts with the mixer so, and its one-shots play at no gain.
    script = tap(20, 70, 140) + tap(40, 470, 140)
    lines = play(binary, tmp, 60, script=script, name="switch")
    toggles = [l["args"] for l in lines if l["name"] == "USoundToggle.Toggle"]
    check(toggles == [["MusicVolume", False], ["SfxVolume", False]], f"both switched off: {toggles}")
    check(not frames(lines, "TutorialCanvas.StartRun"), "a switch is not the tap that starts the run")
    lines = play(binary, tmp, 900, ["--autoplay"], name="next")
    volumes = [l["args"] for l in lines if l["name"] == "Feedback.Volume"]
    check(volumes == [["MusicVolume", -80.0], ["SfxVolume", -80.0]], f"the stored volumes at start: {volumes}")
    played = sounds(lines)
    check(played and all(gain == 0 for *_, gain, _ in played), f"silent effects: {played[:3]}")
    check(all(gain == 0 for *_, gain, _ in sounds(lines, "Audio.Loop")), "silent music")
    lines = play(binary, tmp, 60, script=tap(20, 70, 140), name="back")
    check([l["args"] for l in lines if l["name"] == "USoundToggle.Toggle"] == [["MusicVolume", True]], "on again")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
