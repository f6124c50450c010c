#!/usr/bin/env python3
"""The hero's look on his test level (scene HeroTest; timings as in player.py): the ragdoll, the two
animation drivers and the thrusters, read from their trace lines. Presses are timed from a first run
without input (the random clip picks are seeded, so the runs agree up to the first input).

usage: presentation.py SKYRAIL CASE
"""
import json
import os
import shutil

from scenario import check, main, read_trace, run

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

def press(down, up):
    return [{"frame": down, "pointer": "down", "x": "0.5w", "y": "0.5h"},
            {"frame": up, "pointer": "up", "x": "0.5w", "y": "0.5h"}]


def play(binary, tmp, script=(), frames=540):
    script_path = os.path.join(tmp, "script.json")
    with open(script_path, "w") as f:
        json.dump(list(script), f)
    trace = os.path.join(tmp, "t.jsonl")
    r = run(binary, ["--headless", "--scene", "HeroTest", "--frames", str(frames), "--data-dir",
                     os.path.join(tmp, "data"), "--script", script_path, "--trace", trace], tmp)
    check(r.returncode == 0, "the run ends normally", r)
    return read_trace(trace)


def in_flight(binary, tmp):
    """A frame in the middle of the automatic path flight of a run without input."""
    states = named(first_attempt(play(binary, tmp, frames=420)), "state", "PlayerController.State")
    fly, fall = [f for f, [s] in states if s == "Fly"][0], [f for f, [s] in states if s == "Fall"][0]
    return (fly + fall) // 2


def first_attempt(lines):
    scenes = [i for i, l in enumerate(lines) if l["kind"] == "scene"]
    return lines[scenes[0]:scenes[1] if len(scenes) > 1 else len(lines)]


def named(lines, kind, name):
    return [(l["frame"], l["args"]) for l in lines if l["kind"] == kind and l["name"] == name]


def case_ragdoll_once(binary, tmp):
    # The loss at the tap zone triggers the ragdoll; its own FailGame raises no second level end and
    # no second ragdoll. The bodies drop without a push, and the next attempt reloads.
    lines = play(binary, tmp)
    first = first_attempt(lines)
    ends = named(first, "event", "StageManager.OnLevelEndEvent")
    check([a for _, a in ends] == [[False]], f"lost once: {ends}")
    rag = named(first, "event", "PlayerRagdollController.ProcessRagdoll")
    check(len(rag) == 1, f"one ragdoll: {rag}")
    check(rag[0][1] == [[0, 0, 0], 11], f"no push, every bone body: {rag}")
    check(rag[0][0] > ends[0][0], f"after the loss's delay: {rag} {ends}")
    after = [s for f, s in named(first, "state", "PlayerAnimation.State") if f >= rag[0][0]]
    check(after == [], f"the animation stops with the ragdoll: {after}")
    check(len([l for l in lines if l["kind"] == "scene"]) == 2, "the lost attempt reloads")


def case_animation_follows_states(binary, tmp):
    # Each controller state cross-fades the animator in the same frame; the take-off clip's moment
    # fades into flight before the controller reaches Fly; take-off and landing play one of their two
    # clips. The stage-event driver flies with the jump, shoots under a held finger, and runs again
    # when the flight ends.
    flight = in_flight(binary, tmp)
    lines = first_attempt(play(binary, tmp, press(flight, flight + 30), frames=420))
    expected = {"Run": ["Run"], "FlyOff": ["TakeOff1", "TakeOff2"], "Fly": ["Fly"], "Shoot": ["Shoot"],
                "Fall": ["Fall"], "Land": ["Land1", "Land2"]}
    anim = named(lines, "state", "PlayerAnimation.State")
    controller = named(lines, "state", "PlayerController.State")
    check([s for _, [s] in controller] == ["Run", "FlyOff", "Fly", "Shoot", "Fly", "Fall", "Land", "Run"],
          f"controller states: {controller}")
    for frame, [state] in controller:
        check(any((frame, [clip]) in anim for clip in expected[state]), f"{state} at {frame} plays {expected[state]}: {anim}")
    take_off = named(lines, "event", "PlayerController.onTakeOff")
    check(take_off and (take_off[0][0], ["Fly"]) in anim, f"the take-off moment fades to Fly: {take_off} {anim}")
    # Each clip moment is raised once, by the animation driver alone.
    land = named(lines, "event", "PlayerController.onLand")
    check(len(take_off) == 1 and len(land) == 1, f"one take-off and one landing moment: {take_off} {land}")
    coarse = named(lines, "state", "PlayerAnimationController.State")
    check([s for _, [s] in coarse] == ["Flying", "Shooting", "Flying", "Running"], f"coarse states: {coarse}")
    jumps = named(lines, "event", "StageEventsManager.OnJumpStartedEvent")
    check([f for f, _ in jumps] == [coarse[0][0], coarse[3][0]], f"flying and running follow the jump: {jumps}")


def case_thrusters_in_flight(binary, tmp):
    # Off at creation; arms and legs on for the jump's flight; the arms off while the laser fires
    # and on again when it stops; all off when the flight ends.
    flight = in_flight(binary, tmp)
    lines = first_attempt(play(binary, tmp, press(flight, flight + 30), frames=420))
    arms = named(lines, "event", "PlayerParticleController.EnableArmFlyingParticles")
    legs = named(lines, "event", "PlayerParticleController.EnableLegFlyingParticles")
    jumps = [f for f, _ in named(lines, "event", "StageEventsManager.OnJumpStartedEvent")]
    shots = [f for f, _ in named(lines, "event", "Player.OnShootingStartedEvent")]
    check(len(jumps) == 2 and len(shots) == 2, f"one flight, one burst: {jumps} {shots}")
    check(arms == [(0, [False]), (jumps[0], [True]), (shots[0], [False]), (shots[1], [True]), (jumps[1], [False])],
          f"arms: {arms}")
    check(legs == [(0, [False]), (jumps[0], [True]), (jumps[1], [False])], f"legs: {legs}")


def case_explosion_removed(binary, tmp):
    # An explosion's object goes once, when the last of its parts has finished: at the end of the
    # particles' 1 s by default, at the end of a 0.8 s sound on it when the particles are cut short
    # (its bang as shipped is the explosive's cue, played elsewhere), and never while its looping
    # fire burns.
    def shorten(explosion):
        for child in explosion["children"]:
            child["components"][0]["main"].update({"duration": 0.2, "startLifetime": [0.1, 0.2]})
        explosion["components"].append({"type": "AudioSource", "clip": "sounds/explosion", "playOnAwake": True,
                                        "outputGroup": "Sfx"})

    def loop(explosion):
        explosion["children"][0]["components"][0]["main"]["looping"] = True

    for name, change, first, last in [("as shipped", None, 60, 64), ("short particles", shorten, 47, 51),
                                      ("looping fire", loop, None, None)]:
        copy = os.path.join(tmp, "assets")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(ASSETS, copy)
        path = os.path.join(copy, "templates", "combat", "Explosion.json")
        with open(path, encoding="utf-8") as f:
            explosion = json.loads("".join(line for line in f if not line.lstrip().startswith("//")))
        if change:
            change(explosion)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(explosion, f)
        with open(os.path.join(copy, "scenes", "Boom.json"), "w") as f:
            json.dump({"objects": [{"template": "templates/combat/Explosion", "name": "Explosion"}]}, f)
        r = run(binary, ["--headless", "--scene", "Boom", "--frames", "150", "--assets", copy, "--data-dir",
                         os.path.join(tmp, "data"), "--trace", "t.jsonl"], tmp)
        check(r.returncode == 0, "the run ends normally", r)
        gone = named(read_trace(os.path.join(tmp, "t.jsonl")), "event", "EffectAutoDestroy.Destroy")
        if first is None:
            check(gone == [], f"{name}: kept: {gone}")
        else:
            check(len(gone) == 1 and first <= gone[0][0] <= last, f"{name}: removed once within {first}..{last}: {gone}")


if __name__ == "__main__":
    raise SystemExit(main(globals()))
