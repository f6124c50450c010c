#!/usr/bin/env python3
"""The developer scene on the real binary (reachable with --scene CheatScene in any build): the level
and settings it edits, a save that refuses a bad field whole, reset-all, and the log mailer against a
local SMTP server that offers STARTTLS with a certificate from a test authority made here.

usage: devtools.py SKYRAIL CASE
"""
import base64
import json
import os
import shutil
import socket
import ssl
import subprocess
import threading

from scenario import Skip, check, debug_build, key, main, read_data, read_trace, require_debug_build

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# Screen points (540x960, y from the bottom) of the cheat scene's parts.
TARGET_LEVEL = ("0.75w", "0.84375h")
RENDER_SCALE = ("0.887w", "0.7708h")
MONEY = ("0.75w", "0.625h")
RESET_ALL = ("0.2685w", "0.151h")
SEND_LOG = ("0.7315w", "0.151h")
START = ("0.5w", "0.068h")
TITLE = ("0.3w", "0.94h")  # nothing there: a tap ends an edit
DEV_BUTTON = ("0.1296w", "0.2266h")  # the start screen's, in the play scene
PASSWORD = "s3cret-Pa55-for-the-test"


def tap(frame, point):
    x, y = point
    return [{"frame": frame, "pointer": "down", "x": x, "y": y}, {"frame": frame + 1, "pointer": "up", "x": x, "y": y}]


def keys(frame, names):
    out = []
    for i, name in enumerate(names):
        out += [{"frame": frame + 2 * i, "key": name, "state": "down"},
                {"frame": frame + 2 * i + 1, "key": name, "state": "up"}]
    return out


def retype(frame, point, text, erase=4):
    """Focus a field, erase what it shows and type text; then tap off it."""
    names = ["Backspace"] * erase + list(text)
    return tap(frame, point) + keys(frame + 3, names) + tap(frame + 4 + 2 * len(names), TITLE)


def play(binary, tmp, script, frames, prefs=(), data="data", env=None, scene="CheatScene"):
    path = os.path.join(tmp, "input.json")
    with open(path, "w") as f:
        json.dump(script, f)
    args = ["--headless", "--frames", str(frames), "--data-dir", data, "--script", path, "--trace", "t.jsonl",
            "--scene", scene]
    for p in prefs:
        args += ["--set-pref", p]
    r = subprocess.run([binary, *args], cwd=tmp, capture_output=True, text=True, timeout=120,
                       env={**os.environ, **(env or {})})
    check(r.returncode == 0, "the run ends normally", r)
    return r, read_trace(os.path.join(tmp, "t.jsonl"))


def events(lines, name):
    return [l for l in lines if l["kind"] == "event" and l["name"] == name]


def pref_writes(lines, key):
    return [l["args"][0] for l in lines if l["kind"] == "pref" and l["name"] == key]


def scenes(lines):
    return [l["name"] for l in lines if l["kind"] == "scene"]


def case_target_level_and_start(binary, tmp):
    # 5 as the target level and start: the play scene opens on the fifth level (counter 4), from its
    # beginning, and the account's values are written as the fields show them.
    script = retype(5, TARGET_LEVEL, "5") + retype(30, MONEY, "750") + tap(60, START)
    _, lines = play(binary, tmp, script, 80)
    check(scenes(lines) == ["CheatScene", "MainScene"], f"the play scene follows the start: {scenes(lines)}")
    start = events(lines, "UCheatMenu.OnStartButtonClick")
    check(len(start) == 1 and start[0]["args"] == [4], f"the counter is 4 at the start: {start}")
    spawns = [l.get("path") for l in lines if l["kind"] == "spawn"]
    check("templates/levels/Level05" in spawns, f"the fifth level is played: {spawns}")
    check(pref_writes(lines, "CurrentLevel")[-1:] == [4], "the counter is stored as the level manager registers")
    check(pref_writes(lines, "Money")[-1:] == [750], f"the money entered is stored: {pref_writes(lines, 'Money')}")
    filled = events(lines, "UCheckpoints.FillCheckpoint")
    check(not filled, f"no checkpoint is restored: {filled}")


def case_bad_field_saves_nothing(binary, tmp):
    # The target level and the render-scale switch change before the money field, which does not
    # read as a number: start writes none of them, names the field and stays; a good value then
    # saves everything.
    script = retype(5, TARGET_LEVEL, "3") + tap(25, RENDER_SCALE) + retype(30, MONEY, "12x") + tap(60, START)
    script += retype(70, MONEY, "12") + tap(100, START)
    _, lines = play(binary, tmp, script, 120)
    refused = events(lines, "UBaseCheatMenu.SaveRefused")
    check(len(refused) == 1 and refused[0]["args"][0] == "Money:" and "12x" in refused[0]["args"][1],
          f"the bad field is named: {refused}")
    first_start = refused[0]["frame"]
    early = [l for l in lines if l["kind"] == "pref" and l["frame"] <= first_start + 5 and l["frame"] >= 60]
    check(not early, f"nothing is written by the refused save: {early}")
    errors = [l["args"][0] for l in lines if l["kind"] == "log" and l["name"] == "error"]
    check(any("Money:" in e and "nothing saved" in e for e in errors), f"the error is logged: {errors}")
    check(scenes(lines) == ["CheatScene", "MainScene"], f"only the good save starts the game: {scenes(lines)}")
    check(pref_writes(lines, "IsEnabledRenderScale")[-1:] == [0] and pref_writes(lines, "Money")[-1:] == [12],
          "the second save writes every field")
    check(events(lines, "UCheatMenu.OnStartButtonClick")[0]["args"] == [2], "the level entered counts after all")


def case_out_of_range_refused(binary, tmp):
    # Numbers have limits: level 0 and a joystick scale of 5 are refused, level 1 and scale 4 taken.
    for field, bad, good, key, stored in [(TARGET_LEVEL, "0", "1", "CurrentLevel", 0),
                                          (("0.75w", "0.5521h"), "5", "4", "JoystickScaleMult", 4.0)]:
        script = retype(5, field, bad, erase=6) + tap(40, START) + retype(50, field, good, erase=6) + tap(80, START)
        _, lines = play(binary, tmp, script, 100, data="d" + key)
        refused = events(lines, "UBaseCheatMenu.SaveRefused")
        check(len(refused) == 1 and "outside" in refused[0]["args"][1], f"{bad} is refused: {refused}")
        check(pref_writes(lines, key)[-1:] == [stored], f"{good} is taken: {pref_writes(lines, key)}")
    # A counter at the int limit shows the limit (no wrap to a negative level) and starts there.
    _, lines = play(binary, tmp, tap(5, START), 20, prefs=["CurrentLevel:int=2147483647"], data="top")
    check(scenes(lines) == ["CheatScene", "MainScene"] and not events(lines, "UBaseCheatMenu.SaveRefused"),
          f"the level at the limit saves: {scenes(lines)}")


def case_reset_all_keeps_dark_mode(binary, tmp):
    # Reset-all wipes the save but keeps the menu's colour mode (light here); the fields show the
    # defaults again: money 0, both switches on.
    prefs = ["IsCheatMenuDarkModeOn:int=0", "Money:int=900", "IsEnabledAds:int=0", "IsEnabledRenderScale:int=0",
             "CurrentLevel:int=6"]
    _, lines = play(binary, tmp, tap(5, RESET_ALL), 12, prefs=prefs)
    check([l for l in lines if l["kind"] == "state" and l["name"] == "UDarkModeToggle.Mode"][0]["args"] == ["light"],
          "the stored light mode is applied")
    reset = events(lines, "UCheatMenu.OnResetAllButtonClick")[0]["frame"]
    check(any(l["kind"] == "pref_delete_all" for l in lines), "reset-all wipes the save")
    after = {l["name"]: l["args"][0] for l in lines if l["kind"] == "pref" and l["frame"] >= reset}
    check(after.get("IsCheatMenuDarkModeOn") == 0, f"the colour mode is written back: {after}")
    check(after.get("Money") == 0 and after.get("IsEnabledAds") == 1 and after.get("IsEnabledRenderScale") == 1,
          f"the fields read the defaults: {after}")
    with open(os.path.join(tmp, "data", "prefs.json")) as f:
        saved = json.load(f)
    check(saved.get("IsCheatMenuDarkModeOn") == 0 and "CurrentLevel" not in saved, f"saved: {saved}")


def case_dark_mode_toggle(binary, tmp):
    # Absent, the mode is stored as dark; the toggle switches to light and back, each stored.
    _, lines = play(binary, tmp, tap(5, ("0.805w", "0.94h")) + tap(10, ("0.805w", "0.94h")), 14)
    modes = [l["args"][0] for l in lines if l["kind"] == "state" and l["name"] == "UDarkModeToggle.Mode"]
    check(modes == ["dark", "light", "dark"], f"dark first, then light, then dark: {modes}")
    check(pref_writes(lines, "IsCheatMenuDarkModeOn") == [1, 1, 0, 1], f"{pref_writes(lines, 'IsCheatMenuDarkModeOn')}")


def case_start_screen_button(binary, tmp):
    # Debug builds: the start screen's DEV button opens the developer scene. Release builds: the
    # button and the log recorder remove themselves, and the tap lands on the start screen.
    _, lines = play(binary, tmp, tap(60, DEV_BUTTON), 70, scene="Loader")
    opened = scenes(lines)[-1] == "CheatScene"
    removed = events(lines, "UOpenCheatMenuButton.Removed")
    if debug_build(binary):
        check(opened and not removed, f"the button opens the developer scene: {scenes(lines)}")
        check(events(lines, "LogManager.Written"), "the play scene's log is written as it goes")
    else:
        check(not opened and removed and events(lines, "LogManager.Removed"), f"release: {scenes(lines)} {removed}")


FREEZE = ("0.1111w", "0.4938h")
OVERLAY_MONEY = ("0.1296w", "0.4094h")


def case_state_overlay(binary, tmp):
    # Debug builds: 500 in the overlay's money field sets the balance once (the field takes the
    # change back without raising its own events); freeze twice stops the controller and shows the
    # laser, then restores both. Release builds: the overlay removes itself.
    script = tap(60, OVERLAY_MONEY) + keys(63, ["Backspace", "5", "0", "0", "Return"]) + tap(90, FREEZE) + tap(100, FREEZE)
    _, lines = play(binary, tmp, script, 110, scene="MainScene")
    if not debug_build(binary):
        check(events(lines, "DebugPlayerState.Removed"), "release: the overlay is removed")
        check(not events(lines, "StageProgressManager.onMoneyChange"), "release: nothing sets the balance")
        return
    changes = events(lines, "StageProgressManager.onMoneyChange")
    check([c["args"] for c in changes] == [[500]], f"one change to 500: {changes}")
    later = [l for l in lines if l["kind"] == "event" and l["name"].startswith("Money.") and l["frame"] > changes[0]["frame"]]
    check(not later, f"the field's own events stay quiet: {later}")
    check(pref_writes(lines, "Money")[-1:] == [500], "the balance is stored")
    pauses = [l["args"] for l in events(lines, "DebugPlayerState.PauseHandler")]
    check(pauses == [[False, True], [True, False]], f"frozen with the laser shown, then restored: {pauses}")


def case_overlay_finds_the_phase_boss(binary, tmp):
    # The overlay sits in the play scene, the phase boss comes with his level: the overlay finds him
    # (debug builds); a level without one leaves the boss rows hidden.
    require_debug_build(binary, "the overlay is a debug build's")
    level = next(i for i, e in enumerate(read_data(os.path.join(ASSETS, "config", "LevelContainer.json"))["levels"])
                 if e["template"].endswith("Level10"))
    _, lines = play(binary, tmp, [], 90, prefs=[f"CurrentLevel:int={level}"], scene="MainScene")
    found = events(lines, "DebugPlayerState.PhaseBoss")
    check(len(found) == 1 and found[0]["args"][0].startswith("PhaseBoss"), f"the level's phase boss, once: {found}")
    _, lines = play(binary, tmp, [], 90, data="data1", scene="MainScene")
    check(not events(lines, "DebugPlayerState.PhaseBoss"), "no phase boss on the first level")


def case_start_clears_the_checkpoint(binary, tmp):
    # A checkpoint reached (K) is restored by a reload (N), but not by the developer scene's start.
    require_debug_build(binary, "the checkpoint and reload keys are a debug build's")
    script = tap(60, ("0.5w", "0.5h")) + key(90, "K") + key(100, "N") + tap(200, DEV_BUTTON) + tap(215, START)
    _, lines = play(binary, tmp, script, 260, scene="MainScene")
    loads = [l["frame"] for l in lines if l["kind"] == "scene" and l["name"] == "MainScene"]
    check(scenes(lines) == ["MainScene", "MainScene", "CheatScene", "MainScene"], f"{scenes(lines)}")
    filled = [l["frame"] for l in events(lines, "UCheckpoints.FillCheckpoint")]
    check(any(loads[1] <= f < loads[2] for f in filled), f"the reload restores the checkpoint: {filled} {loads}")
    check(not any(f >= loads[2] for f in filled), f"the developer scene's start does not: {filled} {loads}")


# ---- the log mailer ----

def tls_files(tmp):
    """Two test authorities and a certificate for "localhost" that the first one signed."""
    if not shutil.which("openssl"):
        raise Skip("openssl is not installed")
    d = os.path.join(tmp, "tls")
    os.makedirs(d)

    def openssl(*args):
        r = subprocess.run(["openssl", *args], cwd=d, capture_output=True, text=True)
        check(r.returncode == 0, "openssl " + " ".join(args[:2]), r)

    for ca in ("ca", "other"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem",
                "-days", "2", "-subj", "/CN=Skyrail test authority " + ca)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
            "/CN=localhost")
    with open(os.path.join(d, "san.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
    return d


class SmtpServer:
    """A small SMTP server on 127.0.0.1: EHLO, STARTTLS (unless switched off), AUTH PLAIN/LOGIN,
    MAIL, RCPT, DATA, QUIT. It keeps every message and every byte it got before TLS."""

    def __init__(self, tls_dir, starttls=True):
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(os.path.join(tls_dir, "server.pem"), os.path.join(tls_dir, "server.key"))
        self.starttls = starttls
        self.messages, self.plain, self.logins, self.errors = [], [], [], []
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.sock.close()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            try:
                self.session(conn)
            except (OSError, ssl.SSLError) as e:
                self.errors.append(repr(e))
            finally:
                conn.close()

    def session(self, conn):
        f = conn.makefile("rb")
        tls = False

        def say(text):
            conn.sendall((text + "\r\n").encode())

        def line():
            data = f.readline()
            if not tls:
                self.plain.append(data)
            if not data:
                raise OSError("closed")
            return data.decode("utf-8", "replace").rstrip("\r\n")

        say("220 localhost test SMTP")
        while True:
            cmd = line()
            verb = cmd.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                offers = ["STARTTLS"] if self.starttls and not tls else []
                offers += ["AUTH PLAIN LOGIN"]
                say("250-localhost")
                for o in offers[:-1]:
                    say("250-" + o)
                say("250 " + offers[-1])
            elif verb == "STARTTLS" and self.starttls and not tls:
                say("220 go ahead")
                conn = self.context.wrap_socket(conn, server_side=True)
                f = conn.makefile("rb")
                tls = True
            elif verb == "AUTH":
                parts = cmd.split(" ")
                if parts[1].upper() == "PLAIN":
                    arg = parts[2] if len(parts) > 2 else (say("334 ") or line())
                    self.logins.append((tls, base64.b64decode(arg).split(b"\0")[1:]))
                else:
                    say("334 VXNlcm5hbWU6")
                    user = base64.b64decode(line())
                    say("334 UGFzc3dvcmQ6")
                    self.logins.append((tls, [user, base64.b64decode(line())]))
                say("235 ok")
            elif verb in ("MAIL", "RCPT", "RSET", "NOOP"):
                say("250 ok")
            elif verb == "DATA":
                say("354 go on")
                body = []
                while (data := line()) != ".":
                    body.append(data)
                self.messages.append("\n".join(body))
                say("250 queued")
            elif verb == "QUIT":
                say("221 bye")
                return
            else:
                say("502 no")


LOG_TEXT = '{"logInfoList":[{"condition":"a warning","stackTrace":"","type":2,"dateTime":"2024-01-31T09:05:03+02:00"}]}'


def mail_run(binary, tmp, name, settings, private=True):
    data = os.path.join(tmp, name)
    os.makedirs(data)
    with open(os.path.join(data, "Level--1.json"), "w") as f:
        f.write(LOG_TEXT)
    path = os.path.join(data, "mail.json")
    with open(path, "w") as f:
        json.dump({"from": "dev@skyrail.test", "password": PASSWORD, "to": "qa@skyrail.test", "timeout": 20,
                   **settings}, f)
    os.chmod(path, 0o600 if private else 0o644)
    r, lines = play(binary, tmp, tap(5, SEND_LOG), 10, data=name)
    sent = events(lines, "UCheatMenu.OnSendLogButtonClick")
    check(len(sent) == 1, f"one send: {sent}", r)
    # Nothing the game wrote shows the password: its output, its trace, its data folder.
    outputs = [r.stdout, r.stderr, open(os.path.join(tmp, "t.jsonl")).read()]
    for root, _, files in os.walk(data):
        outputs += [open(os.path.join(root, n), errors="replace").read() for n in files if n != "mail.json"]
    check(not any(PASSWORD in o for o in outputs), "the password is in no output")
    errors = [l["args"][0] for l in lines if l["kind"] == "log" and l["name"] == "error"]
    return sent[0]["args"][0], errors


def case_mail_delivered(binary, tmp):
    # Trusted authority, matching host name: the mail goes over TLS, signed in after STARTTLS, with
    # the level's log attached.
    d = tls_files(tmp)
    with SmtpServer(d) as server:
        sent, errors = mail_run(binary, tmp, "ok", {"host": "localhost", "port": server.port,
                                                     "ca_file": os.path.join(d, "ca.pem")})
    check(sent is True and not errors, f"sent: {errors} {server.errors}")
    check(len(server.messages) == 1, f"one message: {server.errors}")
    message = server.messages[0]
    check("Subject: Skyrail log Level--1.json" in message and "To: <qa@skyrail.test>" in message, message[:400])
    check('filename="Level--1.json"' in message, "the log is attached by name")
    encoded = base64.b64encode(LOG_TEXT.encode()).decode()
    check(encoded[:60] in message.replace("\n", ""), "the attachment is the log file")
    check(server.logins == [(True, [b"dev@skyrail.test", PASSWORD.encode()])], "signed in once, inside TLS")
    check(not any(PASSWORD.encode() in p or base64.b64encode(PASSWORD.encode())[:16] in p for p in server.plain),
          "the password never crossed in the clear")


def case_mail_refused(binary, tmp):
    # Each unsafe server is refused before the password goes: an authority not trusted, no STARTTLS
    # offered, a certificate for another host name; and a mail.json that other users may read.
    d = tls_files(tmp)
    cases = [("untrusted", {"host": "localhost", "ca_file": os.path.join(d, "other.pem")}, True, True, "certificate"),
             ("plain", {"host": "localhost", "ca_file": os.path.join(d, "ca.pem")}, False, True, "not sent"),
             ("hostname", {"host": "127.0.0.1", "ca_file": os.path.join(d, "ca.pem")}, True, True, "not sent"),
             ("readable", {"host": "localhost", "ca_file": os.path.join(d, "ca.pem")}, True, False, "chmod 600")]
    for name, settings, starttls, private, reason in cases:
        with SmtpServer(d, starttls=starttls) as server:
            sent, errors = mail_run(binary, tmp, name, {**settings, "port": server.port}, private)
        check(sent is False, f"{name}: refused")
        check(any(reason in e.lower() or reason in e for e in errors), f"{name}: the reason is logged: {errors}")
        check(not server.messages and not server.logins, f"{name}: no mail and no sign-in reached the server")


if __name__ == "__main__":
    raise SystemExit(main({k: v for k, v in globals().items() if k.startswith("case_")}))
