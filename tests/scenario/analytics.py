#!/usr/bin/env python3
"""Analytics on the real game against tools/collector.py on a free loopback port: the level
events and their custom fields, delivery exactly once through outages, server errors, refusals,
kills and a full queue, HTTPS with a test authority, the remote configuration with its ETag and a
replay of it, bad settings and bad queue files, the attribution key kept secret, the rate-us
conditions on the engine clock, and an upload into a local column store.

Attempts are lost by playing without taps in the list's second round (the first level's tutorial
would wait for a tap); wins are played by the bot, or by the developer key W where a case needs one
at a set time (those cases skip on a release binary).

usage: analytics.py SKYRAIL CASE
"""
import datetime
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request

from scenario import Skip, check, debug_build, key, main, read_data, read_trace, run, write_data

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
COLLECTOR = os.path.join(ROOT, "tools", "collector.py")
# The levels in the list: a counter of ROUND + k plays list position k + 1 in the second round.
ROUND = len(read_data(os.path.join(ROOT, "assets", "config", "LevelContainer.json"))["levels"])
FRAME = 1.0 / 60.0
START = [{"frame": 30, "pointer": "down", "x": "0.5w", "y": "0.6h"},
         {"frame": 31, "pointer": "up", "x": "0.5w", "y": "0.6h"}]
# Quick uploads: no waiting for a batch to fill, short back-off, and time at the end to deliver.
FAST = "analytics_flush_interval=0,analytics_retry_base=0.2,analytics_retry_max=2,analytics_quit_wait=8"
FIELDS_START = ["level_number", "level_id", "level_type"]
FIELDS_END = FIELDS_START + ["level_time", "level_progress", "level_result"]


class Collector:
    """tools/collector.py on a free port of this machine; stopped on leaving the block."""

    def __init__(self, tmp, *args, name="events.jsonl"):
        self.out = os.path.join(tmp, name)
        self.proc = subprocess.Popen([sys.executable, COLLECTOR, "--port", "0", "--out", self.out, *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        check(len(line) == 3 and line[0] == "listening", f"the collector starts: {line} {self.proc.stderr.read() if not line else ''}")
        self.base = line[2]
        self.url = self.base + "/events"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()

    def events(self):
        if not os.path.exists(self.out):
            return []
        with open(self.out, encoding="utf-8") as f:
            return [json.loads(l) for l in f if l.strip()]

    def stats(self):
        return json.loads(urllib.request.urlopen(self.base.replace("https", "http") + "/stats", timeout=10).read())

    def faults(self, text):
        urllib.request.urlopen(urllib.request.Request(self.base + "/faults", data=text.encode()), timeout=10).read()


def game(binary, tmp, data, args, services="", script=None, frames=None, check_exit=True):
    """One headless run on data folder `data`; returns (result, trace lines)."""
    trace = os.path.join(tmp, data + "-t.jsonl")
    cmd = ["--headless", "--data-dir", os.path.join(tmp, data), "--trace", trace] + list(args)
    if frames is not None:
        cmd += ["--frames", str(frames)]
    if script is not None:
        path = os.path.join(tmp, data + "-script.json")
        with open(path, "w") as f:
            json.dump(script, f)
        cmd += ["--script", path]
    if services:
        cmd += ["--services", services]
    r = run(binary, cmd, tmp, timeout=180)
    if check_exit:
        check(r.returncode == 0, "the run ends normally", r)
    return r, read_trace(trace)


def sent(lines, name=None):
    """The events the game sent: trace lines "AnalyticsHandler.*" as (name, fields, id)."""
    out = []
    for l in lines:
        if l["kind"] == "analytics" and l["name"].startswith("AnalyticsHandler."):
            short = l["name"].split(".", 1)[1]
            if name is None or short == name:
                out.append((short, l["args"][0], l["args"][-1]))
    return out


def named(lines, name):
    return [l for l in lines if l["name"] == name]


def logs(lines, text):
    return [l for l in lines if l["kind"] == "log" and text in l["args"][0]]


def waiting(tmp, data):
    """The ids the queue file of `data` still holds: its events less the struck ones."""
    ids = []
    with open(os.path.join(tmp, data, "analytics_queue.jsonl"), encoding="utf-8") as f:
        for line in f:
            j = json.loads(line)
            if "id" in j:
                ids.append(j["id"])
            for gone in j.get("ack", []) + j.get("drop", []):
                if gone in ids:
                    ids.remove(gone)
    return ids


def by_id(events):
    return {e["id"]: e for e in events}


def check_once(events, ids, what):
    got = [e["id"] for e in events]
    check(len(got) == len(set(got)), f"{what}: no event twice at the collector")
    missing = [i for i in ids if i not in set(got)]
    check(not missing, f"{what}: every sent event arrived ({len(missing)} missing, e.g. {missing[:3]})")


def lose_script(extra=()):
    return START + list(extra)


def lost_run(binary, tmp, data, services="", extra=(), frames=2400, level=0, args=()):
    """An attempt lost without taps at list position `level` + 1 in the list's second round."""
    return game(binary, tmp, data, ["--set-pref", f"CurrentLevel:int={ROUND + level}", *args], services,
                script=lose_script(extra), frames=frames)


# --- The events

def case_lost_attempt_fields(binary, tmp):
    # A loss sends a start and then a failure with the six fields in order: the list position as
    # number and id (1 again in the second round), Common, the whole seconds, 100 and Lose. The
    # collector gets the same fields in the same order.
    with Collector(tmp) as c:
        _, lines = lost_run(binary, tmp, "data", FAST + ",analytics_url=" + c.url)
        events = sent(lines)
        check([e[0] for e in events] == ["LevelStart", "LevelFailed"], f"a start, then a failure: {events}")
        start, fail = events[0][1], events[1][1]
        check(list(start) == FIELDS_START and start == {"level_number": 1, "level_id": "1", "level_type": "Common"},
              f"the start's fields: {start}")
        check(list(fail) == FIELDS_END, f"the six fields in order: {list(fail)}")
        played = (named(lines, "StageManager.OnLevelEndEvent")[0]["frame"] -
                  named(lines, "AnalyticsHandler.LevelStart")[0]["frame"]) * FRAME
        check(fail["level_number"] == 1 and fail["level_id"] == "1" and fail["level_result"] == "Lose" and
              fail["level_progress"] == 100 and fail["level_time"] == int(played + 1e-6),
              f"the failure's values ({played:.3f} s played): {fail}")
        got = by_id(c.events())
        check_once(c.events(), [e[2] for e in events], "a lost attempt")
        wire = got[events[1][2]]
        check(wire["status"] == "fail" and wire["progression"] == ["World", "1", "Phase"] and
              wire["field_names"] == FIELDS_END and
              wire["field_values"] == ["1", "1", "Common", str(int(fail["level_time"])), "100", "Lose"],
              f"the failure as the collector has it: {wire}")
        check(got[events[0][2]]["status"] == "start", "the start as the collector has it")


def case_time_on_the_engine_clock(binary, tmp):
    # "level_time" is the whole seconds on the date clock, the fraction dropped: a clock jump placed
    # so that the attempt lasts 59.9 s reports 59 (for a loss, and for a win in a debug build).
    _, probe = lost_run(binary, tmp, "probe")
    played = (named(probe, "StageManager.OnLevelEndEvent")[0]["frame"] -
              named(probe, "AnalyticsHandler.LevelStart")[0]["frame"]) * FRAME
    jump = 59.9 - played
    check(jump > 0, f"the loss comes before 59.9 s ({played:.3f} s)")
    _, lines = lost_run(binary, tmp, "data", extra=[{"frame": 40, "clock": f"+{jump:.4f}s"}])
    fail = sent(lines, "LevelFailed")
    check(len(fail) == 1 and fail[0][1]["level_time"] == 59, f"59.9 s report 59: {fail}")
    if debug_build(binary):
        script = START + [{"frame": 20, "clock": "+59.5s"}] + key(26, "W")
        _, lines = game(binary, tmp, "win", ["--scene", "MainScene"], script=script, frames=80)
        start, win = named(lines, "AnalyticsHandler.LevelStart")[0], sent(lines, "LevelComplete")
        seconds = 59.5 + (named(lines, "StageManager.OnLevelEndEvent")[0]["frame"] - start["frame"]) * FRAME
        check(59.5 <= seconds < 60, f"the win comes after 59.5 to 60 s: {seconds:.3f}")
        check(len(win) == 1 and win[0][1]["level_time"] == 59 and win[0][1]["level_result"] == "Win" and
              win[0][1]["level_progress"] == 100, f"a win after {seconds:.3f} s: {win}")


def case_every_attempt_once(binary, tmp):
    # The bot plays several attempts: each has one start and at most one end, in that order; the
    # level number is the list position (the list loops), and the collector has each event once.
    with Collector(tmp) as c:
        _, lines = game(binary, tmp, "data", ["--autoplay", "--set-pref", f"CurrentLevel:int={ROUND - 1}"],
                        FAST + ",analytics_url=" + c.url, frames=12000)
        events = sent(lines)
        check(len(events) >= 4, f"several attempts: {[e[0] for e in events]}")
        numbers = []
        for i, (name, fields, _) in enumerate(events):
            if name == "LevelStart":
                numbers.append(fields["level_number"])
                check(i + 1 == len(events) or events[i + 1][0] in ("LevelComplete", "LevelFailed"),
                      f"a start is followed by its end: {[e[0] for e in events]}")
            else:
                check(i > 0 and events[i - 1][0] == "LevelStart" and events[i - 1][1]["level_number"] ==
                      fields["level_number"], f"an end follows its own start: {[e[0] for e in events]}")
        check(numbers[:2] == [ROUND, 1], f"after the last level the list starts again at 1: {numbers}")
        check_once(c.events(), [e[2] for e in events], "the bot's attempts")
        check(not named(lines, "Analytics.Retry"), "nothing failed")


# --- Delivery

def case_offline_then_online(binary, tmp):
    # Offline, events only queue; the next run online delivers them, once.
    with Collector(tmp) as c:
        _, offline = lost_run(binary, tmp, "data", FAST + ",analytics_url=" + c.url, args=["--offline"])
        queued = [e[2] for e in sent(offline)]
        check(len(queued) == 2 and named(offline, "Analytics.Queue")[0]["args"][0] == "offline" and
              waiting(tmp, "data") == queued, "queued offline")
        check(c.stats()["batches"] == 0 and not c.events(), "nothing sent while offline")
        _, online = game(binary, tmp, "data", [], FAST + ",analytics_url=" + c.url, frames=30)
        check(waiting(tmp, "data") == [], "nothing left waiting")
        check_once(c.events(), queued, "after the network returned")


def case_server_errors_back_off(binary, tmp):
    # Three 500s: the batch stays queued and is tried again after growing delays; the fourth try
    # delivers it, once.
    with Collector(tmp, "--faults", "500,500,500") as c:
        # A long run: the back-off is wall time (up to 1.4 s here), and the frames run as fast as they
        # can; a quit in the middle of the back-off leaves the batch queued for the next start.
        _, lines = lost_run(binary, tmp, "data", FAST + ",analytics_batch_size=1000,analytics_url=" + c.url,
                            frames=150000)
        retries = [l["args"] for l in named(lines, "Analytics.Retry")]
        check([r[0] for r in retries[:3]] == [1, 2, 3] and all(r[1] == 500 for r in retries[:3]),
              f"three retries after 500s: {retries}")
        delays = [r[2] for r in retries[:3]]
        check(delays[0] < delays[1] < delays[2] and 0.1 <= delays[0] < 0.2, f"growing delays: {delays}")
        check(len(logs(lines, "an upload failed")) == 1, "one warning for the outage")
        check_once(c.events(), [e[2] for e in sent(lines)], "after three 500s")
        check(named(lines, "Analytics.Uploaded"), "then uploaded")


def case_refused_batch_dropped(binary, tmp):
    # A 400 drops its batch with one error and goes on: later events arrive, the refused never.
    with Collector(tmp, "--faults", "400") as c:
        _, lines = lost_run(binary, tmp, "data", FAST + ",analytics_url=" + c.url)
        refused = named(lines, "Analytics.Refused")
        check(len(refused) == 1 and refused[0]["args"][1] == 400, f"one refusal: {refused}")
        check(len([l for l in lines if l["kind"] == "log" and "refused a batch" in l["args"][0]]) == 1,
              "one error says so")
        events = sent(lines)
        got = by_id(c.events())
        check(events[0][2] not in got and events[1][2] in got, "the refused batch is gone, the next arrived")
        with open(os.path.join(tmp, "data", "analytics_queue.jsonl")) as f:
            check('"ack"' in f.read(), "the refused batch is struck off the queue")
        check(waiting(tmp, "data") == [], "nothing of it waits to be sent again")


def tls_files(tmp):
    """A test authority and a certificate for 127.0.0.1 it signed, made here with openssl."""
    if not shutil.which("openssl"):
        raise Skip("openssl is not installed")
    d = os.path.join(tmp, "tls")
    os.makedirs(d)

    def ssl(*args):
        r = subprocess.run(["openssl", *args], cwd=d, capture_output=True, text=True)
        check(r.returncode == 0, "openssl " + " ".join(args[:2]), r)

    ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Skyrail test authority")
    ssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(d, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    ssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
    return d


def case_https_with_a_test_authority(binary, tmp):
    # HTTPS to a collector whose certificate a test authority signed: refused (and kept) while the
    # game trusts only the system's authorities, delivered once it trusts the test one.
    d = tls_files(tmp)
    with Collector(tmp, "--tls-cert", os.path.join(d, "server.pem"), "--tls-key", os.path.join(d, "server.key")) as c:
        check(c.url.startswith("https://127.0.0.1:"), c.url)
        # A second at quit, so a loaded machine still sees the first attempt fail before the end.
        _, untrusted = lost_run(binary, tmp, "data", FAST + ",analytics_quit_wait=1,analytics_url=" + c.url)
        retries = named(untrusted, "Analytics.Retry")
        check(retries and retries[0]["args"][1] == 0 and "certificate" in retries[0]["args"][3].lower(),
              f"the certificate is not trusted: {retries[:1]}")
        check(not c.events(), "nothing delivered to an untrusted server")
        services = FAST + ",analytics_ca_file=" + os.path.join(d, "ca.pem") + ",analytics_url=" + c.url
        _, trusted = game(binary, tmp, "data", [], services, frames=30)
        check_once(c.events(), [e[2] for e in sent(untrusted)], "with the test authority trusted")
        check(not named(trusted, "Analytics.Retry"), "no failure once trusted")


def first_event(trace):
    try:
        with open(trace, encoding="utf-8", errors="replace") as f:
            return '"AnalyticsHandler.' in f.read()
    except OSError:
        return False


def case_kill_during_play(binary, tmp):
    # 50 kill -9s at random moments of the bot's play, each run starting from the last one's data:
    # no event that was queued is lost and none reaches the collector twice.
    rng = random.Random(int(os.environ.get("SKYRAIL_KILL_SEED", "7")))
    data = os.path.join(tmp, "data")
    sent_ids = []
    with Collector(tmp) as c:
        services = "analytics_flush_interval=0.05,analytics_batch_size=3,analytics_url=" + c.url
        for n in range(50):
            trace = os.path.join(tmp, f"t{n}.jsonl")
            p = subprocess.Popen([binary, "--headless", "--autoplay", "--data-dir", data, "--trace", trace,
                                  "--services", services], cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The kill lands a random while after the run's first event, however slow the build
            # (a sanitizer build under load can take a second to reach play).
            started = time.monotonic()
            while time.monotonic() - started < 30 and p.poll() is None and not first_event(trace):
                time.sleep(0.02)
            time.sleep(rng.uniform(0.0, 1.3))
            p.send_signal(signal.SIGKILL)
            p.wait()
            with open(trace, encoding="utf-8", errors="replace") as f:
                for line in f:
                    try:
                        l = json.loads(line)
                    except ValueError:
                        continue  # the line the kill cut
                    if l["kind"] == "analytics" and l["name"].startswith("AnalyticsHandler."):
                        sent_ids.append(l["args"][-1])
        _, last = game(binary, tmp, "data", [], services + ",analytics_quit_wait=10", frames=10)
        check(len(sent_ids) >= 50, f"the killed runs sent events: {len(sent_ids)}")
        print("collector:", c.stats())
        check_once(c.events(), sent_ids, "through 50 kills")
        check(waiting(tmp, "data") == [], f"the queue is empty at the end: {waiting(tmp, 'data')[:3]}")


def case_queue_cap(binary, tmp):
    # Offline with room for 3: the oldest events go, each drop traced, one warning; online, the
    # 3 kept arrive after a note that counts the dropped ones.
    with Collector(tmp) as c:
        services = FAST + ",analytics_queue_cap=3,analytics_url=" + c.url
        _, offline = game(binary, tmp, "data", ["--offline", "--autoplay"], services, frames=9000)
        events = sent(offline)
        check(len(events) >= 5, f"more events than room: {len(events)}")
        dropped = sum(l["args"][0] for l in named(offline, "Analytics.Dropped"))
        check(dropped == len(events) - 3, f"all but 3 dropped: {dropped} of {len(events)}")
        check(len(logs(offline, "the queue is full")) == 1, "one warning")
        # Room again for the next run's own events.
        game(binary, tmp, "data", [], services.replace("cap=3", "cap=100"), frames=10)
        got = c.events()
        ids = [e["id"] for e in got]
        notes = [e for e in got if e["name"] == "analytics_dropped"]
        check(all(e[2] in ids for e in events[-3:]) and not any(e[2] in ids for e in events[:-3]),
              f"the newest 3 arrived, the dropped ones never: {ids}")
        check(len(notes) == 1 and notes[0]["field_names"] == ["count"] and notes[0]["field_values"] == [str(dropped)]
              and ids[0] == notes[0]["id"], f"a note counting the dropped ones leads the batch: {notes}")


# --- Remote configuration

def case_remote_config_etag(binary, tmp):
    # The configuration comes from the service and is cached with its ETag; the next run starts
    # with the cache and is told "not modified"; offline the cache still stands; and a recording
    # of a run that fetched it replays exactly.
    config = os.path.join(tmp, "remote.json")
    write_data(config, {"inters_cd": "45", "inters_level": "3"})
    os.makedirs(os.path.join(tmp, "data"))
    write_data(os.path.join(tmp, "data", "remote_values.json"), {"inters_cd": "12"})
    with Collector(tmp, "--remote-config", config) as c:
        services = FAST + ",remote_config_url=" + c.base + "/config"
        cache_file = os.path.join(tmp, "data", "remote_config.json")
        for attempt in range(3):
            _, first = game(binary, tmp, "data", ["--autoplay"], services, frames=1200)
            fetched = named(first, "Analytics.RemoteConfig")
            check(fetched and fetched[0]["args"] == ["fetched", 2], f"fetched: {fetched}")
            reads = [l["args"] for l in named(first, "AdsLimiter.RemoteValue") if l["args"][0] == "inters_cd"]
            if reads[-1][1] == "45":
                break
            # A loaded machine: the fetch landed after the last frame (cached, not applied); again.
            print("the fetch came after the run's last frame; again")
            os.remove(cache_file)
        check(reads[0][1] == "12" and reads[-1][1] == "45", f"the file first, then the service's values: {reads}")
        cache = read_data(os.path.join(tmp, "data", "remote_config.json"))
        check(cache["etag"].startswith('"') and json.loads(cache["body"]) == {"inters_cd": "45", "inters_level": "3"},
              f"cached with its ETag: {cache}")
        _, second = game(binary, tmp, "data", ["--autoplay"], services, frames=600)
        check([l["args"][0] for l in named(second, "Analytics.RemoteConfig")][:2] == ["cached", "not modified"],
              f"the cache, then not modified: {named(second, 'Analytics.RemoteConfig')}")
        _, offline = game(binary, tmp, "data", ["--autoplay", "--offline"], services, frames=60)
        reads = [l["args"] for l in named(offline, "AdsLimiter.RemoteValue") if l["args"][0] == "inters_cd"]
        check(reads[-1][1] == "45", f"offline, the cached value stands: {reads}")
        # A recording sees the values however they came; its replay needs no service.
        rec = os.path.join(tmp, "run.jsonl")
        frames = lambda ls: [l["frame"] for l in named(ls, "RemoteValues.Reload")]
        for attempt in range(3):
            # The fetch races the headless frames; on a loaded machine it may land after the last one,
            # where it is cached but not applied.
            cache = os.path.join(tmp, "data", "remote_config.json")
            if os.path.exists(cache):
                os.remove(cache)
            r, recorded = game(binary, tmp, "data", ["--autoplay", "--record", rec], services, frames=600)
            if len(frames(recorded)) >= 2:
                break
            check(named(recorded, "Analytics.RemoteConfig")[-1]["args"][0] == "fetched" and os.path.exists(cache),
                  f"a late fetch is cached: {named(recorded, 'Analytics.RemoteConfig')}")
            print("the fetch came after the recorded run's last frame; again")
    r, replayed = game(binary, tmp, "replay", ["--replay", rec], check_exit=False)
    check(r.returncode == 0, "the replay repeats the run", r)
    check(frames(replayed) == frames(recorded) and len(frames(recorded)) >= 2,
          f"the values arrive in the same frames: {frames(recorded)} {frames(replayed)}")


# --- Bad input

def case_bad_settings_and_files(binary, tmp):
    # A bad URL, another scheme and plain http to another machine are each one warning naming the
    # file and the key, and the game plays on with the queue; a queue file of garbage costs only its
    # garbage (one warning, the file kept aside); a cut-off last line is dropped with one warning.
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    for url, why in (("not a url", "no URL"), ("ftp://127.0.0.1/x", "scheme 'ftp'"),
                     ("http://192.0.2.1/events", "plain http to another machine")):
        write_data(os.path.join(data, "services.json"), {"analytics_url": url})
        _, lines = game(binary, tmp, "data", [], frames=30)
        warned = [l for l in logs(lines, "services.json") if "/analytics_url" in l["args"][0]]
        check(len(warned) == 1 and why in warned[0]["args"][0], f"{url}: one warning: {warned}")
        check(named(lines, "Analytics.Queue")[0]["args"][0] == "queue only", f"{url}: the queue alone")
    os.remove(os.path.join(data, "services.json"))
    _, lines = game(binary, tmp, "data", [], frames=30)
    good = [json.loads(l) for l in open(os.path.join(data, "analytics_queue.jsonl")) if '"id"' in l]
    check(good, "an event queued")
    with open(os.path.join(data, "analytics_queue.jsonl"), "w") as f:
        f.write("garbage\n" + json.dumps(good[0]) + "\n{\"id\": 5}\n\x00\x01\n" + json.dumps(good[0])[:40])
    with Collector(tmp) as c:
        _, lines = game(binary, tmp, "data", [], FAST + ",analytics_url=" + c.url, frames=30)
        warned = [l["args"][0] for l in logs(lines, "analytics_queue.jsonl")]
        check(len([w for w in warned if "no analytics event" in w]) == 1 and "line 1 first" in warned[0] and
              "kept as" in warned[0], f"one warning for the garbage: {warned}")
        check(len([w for w in warned if "cut off" in w]) == 1, f"one warning for the cut-off line: {warned}")
        check(any(n.startswith("analytics_queue.jsonl.corrupt-") for n in os.listdir(data)), "the file kept aside")
        check(good[0]["id"] in by_id(c.events()), "the good event was sent")


class GarbageServer:
    """Answers every connection with bytes that are no HTTP."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            try:
                conn.recv(65536)
                conn.sendall(b"\x16\x03 this is no answer \xff\xfe\r\n\r\n")
            except OSError:
                pass
            conn.close()


def case_collector_answering_garbage(binary, tmp):
    # A receiver that answers garbage: one warning, the events stay queued for a later run.
    g = GarbageServer()
    _, lines = lost_run(binary, tmp, "data", FAST + ",analytics_quit_wait=0,analytics_url=http://127.0.0.1:%d/" % g.port)
    check(named(lines, "Analytics.Retry") and len(logs(lines, "an upload failed")) == 1, "one warning, retried")
    with Collector(tmp) as c:
        game(binary, tmp, "data", [], FAST + ",analytics_url=" + c.url, frames=20)
        check_once(c.events(), [e[2] for e in sent(lines)], "after the garbage")


def case_attribution_key_secret(binary, tmp):
    # The template's developer key reaches the attribution stand-in, which traces it masked; the
    # key itself is nowhere in the trace, the output or the data folder.
    keys = read_data(os.path.join(ROOT, "assets", "templates", "sdk", "Attribution.json"))["components"][1]
    android = keys["AndroidDevKey"]
    r, lines = game(binary, tmp, "data", [], frames=30)
    started = named(lines, "Attribution.Start")
    check(len(started) == 1 and started[0]["args"] == [True, "****" + android[-4:], len(android)],
          f"the key, masked: {started}")
    seen = r.stdout + r.stderr + json.dumps(lines)
    for root, _, files in os.walk(os.path.join(tmp, "data")):
        for name in files:
            with open(os.path.join(root, name), errors="replace") as f:
                seen += f.read()
    for secret in (android, keys["iOSDevKey"]):
        check(secret not in seen, "the key is never shown or stored")


# --- Rate-us

def rate_case(binary, tmp, n, prefs=(), clock="2026-12-20T12:00:00Z", extra=(), retry=False, level=0):
    """A lost attempt (and, with `retry`, the lose screen's retry and a second loss) on the engine
    clock; returns (writes of the three keys in order, rate-us lines)."""
    script = START + list(extra)
    frames = 2400
    if retry:
        script += [{"frame": 2000, "pointer": "down", "x": "0.5w", "y": "0.4h"},
                   {"frame": 2001, "pointer": "up", "x": "0.5w", "y": "0.4h"},
                   {"frame": 2080, "pointer": "down", "x": "0.5w", "y": "0.6h"},
                   {"frame": 2081, "pointer": "up", "x": "0.5w", "y": "0.6h"}]
        frames = 4400
    args = ["--clock", clock, "--set-pref", f"CurrentLevel:int={ROUND + level}"]
    for p in prefs:
        args += ["--set-pref", p]
    _, lines = game(binary, tmp, f"rate{n}", args, script=script, frames=frames)
    writes = [(l["name"], l["args"][0]) for l in lines if l["kind"] == "pref" and
              l["name"] in ("GameLaunched", "DateInitialized", "LevelRateUs") and l["frame"] > 0]
    rate = [(l["name"], l["args"]) for l in lines if l["kind"] == "rateus"]
    return writes, rate, lines


def case_rate_us_table(binary, tmp):
    # The rate-us conditions, one row per case: stored values, the clock, what is written and
    # whether the request came due (and the panel showed). The clock is the engine's (TZ=UTC).
    os.environ["TZ"] = "UTC"
    # The moment the first scene counts the launch, as the fresh install writes it: the rows on
    # the 2-day boundary are placed from it to the tick.
    fresh, _, _ = rate_case(binary, tmp, "probe")
    init = dict(fresh)["DateInitialized"]
    check(init.startswith("2026-12-20T12:00:00.") and len(init) == 27, f"the culture-free date form: {init}")
    day, rest = init.split("T")
    back = (datetime.date.fromisoformat(day) - datetime.timedelta(days=2)).isoformat()
    fraction = int(rest.split(".")[1])
    check(fraction > 0, "a moment after the clock's start")
    exactly = f"{back}T{rest}"
    and_a_tick = f"{back}T{rest.split('.')[0]}.{fraction - 1:07d}"
    now = "2026-12-20T12:00:"  # dates written later in the run: compared to the minute
    rows = [
        # fresh install, level 1 of the list lost: one launch and the date, nothing due
        ("fresh", dict(), [("GameLaunched", 1), ("DateInitialized", now)], []),
        # fresh install, the list's third level lost: 3 - 0 >= 3, due and reset at once
        ("third level", dict(level=2),
         [("GameLaunched", 1), ("DateInitialized", now), ("GameLaunched", 0), ("DateInitialized", now),
          ("LevelRateUs", 3)], [("Due", ["level"]), ("Reset", [3]), ("Shown", [3])]),
        # the third launch since the reset: due at start, reset at the level end
        ("third launch", dict(prefs=["GameLaunched:int=2", "DateInitialized:string=" + init]),
         [("GameLaunched", 3), ("GameLaunched", 0), ("DateInitialized", now), ("LevelRateUs", 1)],
         [("Due", ["launches"]), ("Reset", [1]), ("Shown", [1])]),
        # a reload of the play scene is no launch
        ("reload", dict(retry=True), [("GameLaunched", 1), ("DateInitialized", now)], []),
        # after the list looped the level is below the last reset's: no level condition
        ("looped", dict(level=2, prefs=["LevelRateUs:int=5", "DateInitialized:string=" + init]),
         [("GameLaunched", 1)], []),
        # exactly 2 days is not more than 2 days
        ("two days", dict(prefs=["DateInitialized:string=" + exactly]), [("GameLaunched", 1)], []),
        # 2 days and a tick is
        ("two days and a tick", dict(prefs=["DateInitialized:string=" + and_a_tick]),
         [("GameLaunched", 1), ("GameLaunched", 0), ("DateInitialized", now), ("LevelRateUs", 1)],
         [("Due", ["days"]), ("Reset", [1]), ("Shown", [1])]),
        # +3d during the first attempt: the reload's check finds the days, the next end resets
        ("three days later", dict(retry=True, extra=[{"frame": 100, "clock": "+3d"}]),
         [("GameLaunched", 1), ("DateInitialized", now), ("GameLaunched", 0),
          ("DateInitialized", "2026-12-23T12:00:"), ("LevelRateUs", 1)],
         [("Due", ["days"]), ("Reset", [1]), ("Shown", [1])]),
        # a date that does not read back: the start date is now, with one warning
        ("unreadable date", dict(prefs=["DateInitialized:string=20.12.2026 12:00:00"]),
         [("GameLaunched", 1), ("DateInitialized", now)], []),
    ]
    for n, (name, args, writes, rate) in enumerate(rows):
        got_writes, got_rate, lines = rate_case(binary, tmp, n, **args)
        # Dates after a jump are compared by their start: the seconds move with the frames.
        shown = [(k, v[:len(w[1])] if k == "DateInitialized" and isinstance(w[1], str) else v)
                 for (k, v), w in zip(got_writes, writes + [("", "")] * len(got_writes))]
        check(shown == writes, f"{name}: writes {got_writes}, expected {writes}")
        check([(k.split(".")[1], v) for k, v in got_rate] == rate, f"{name}: {got_rate}, expected {rate}")
        warned = logs(lines, "RateUsController")
        check(len(warned) == (1 if name == "unreadable date" else 0), f"{name}: warnings {warned}")


# --- The column store

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def case_column_store_ingest(binary, tmp):
    # The batches go straight into a local clickhouse-server's HTTP insert (a ReplacingMergeTree
    # keyed by the event id) and read back with a query, duplicates collapsed.
    server = shutil.which("clickhouse-server") or shutil.which("clickhouse")
    if not server:
        raise Skip("clickhouse-server is not installed")
    d = os.path.join(tmp, "ch")
    os.makedirs(os.path.join(d, "tmp"))
    http, tcp, inter = free_port(), free_port(), free_port()
    with open(os.path.join(d, "config.xml"), "w") as f:
        f.write(f"""<?xml version="1.0"?>
<yandex>
  <logger><level>warning</level><console>1</console></logger>
  <listen_host>127.0.0.1</listen_host>
  <http_port>{http}</http_port><tcp_port>{tcp}</tcp_port><interserver_http_port>{inter}</interserver_http_port>
  <path>{d}/</path><tmp_path>{d}/tmp/</tmp_path>
  <users_config>users.xml</users_config>
  <mark_cache_size>5368709120</mark_cache_size>
  <default_profile>default</default_profile><default_database>default</default_database>
</yandex>
""")
    with open(os.path.join(d, "users.xml"), "w") as f:
        f.write("""<?xml version="1.0"?>
<yandex>
  <profiles><default></default></profiles>
  <users><default><password></password><networks><ip>127.0.0.1</ip></networks>
    <profile>default</profile><quota>default</quota></default></users>
  <quotas><default></default></quotas>
</yandex>
""")
    args = [server] if server.endswith("clickhouse-server") else [server, "server"]
    log = open(os.path.join(d, "server.log"), "w")
    proc = subprocess.Popen(args + ["--config-file", os.path.join(d, "config.xml")], cwd=d, stdout=log, stderr=log)

    def query(text, body=None):
        # A POST: the server takes GET requests as read-only.
        url = f"http://127.0.0.1:{http}/"
        if body is None:
            body = text.encode()
        else:
            url += "?query=" + urllib.parse.quote(text)
        return urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=20).read().decode()

    try:
        for _ in range(100):
            try:
                if query("SELECT 1").strip() == "1":
                    break
            except OSError:
                time.sleep(0.2)
            if proc.poll() is not None:
                break
        else:
            raise Skip("clickhouse-server did not answer within 20 s")
        if proc.poll() is not None:
            raise Skip("clickhouse-server cannot start here (exit %s)" % proc.returncode)
        query("CREATE DATABASE skyrail")
        query("CREATE TABLE skyrail.events (id String, session String, seq UInt64, time String, kind String, "
              "name String, status String, progression Array(String), field_names Array(String), "
              "field_values Array(String)) ENGINE = ReplacingMergeTree ORDER BY id")
        insert = urllib.parse.quote("INSERT INTO skyrail.events FORMAT JSONEachRow")
        url = f"http://127.0.0.1:{http}/?query={insert}"
        _, lines = lost_run(binary, tmp, "data", FAST + ",analytics_url=" + url)
        events = sent(lines)
        # The same batch twice, as a retry after a lost answer would send it.
        with open(os.path.join(tmp, "data", "analytics_queue.jsonl"), "rb") as f:
            body = b"".join(l for l in f if b'"id"' in l)
        query("INSERT INTO skyrail.events FORMAT JSONEachRow", body)
        rows = query("SELECT id, status, field_names, field_values FROM skyrail.events FINAL ORDER BY seq FORMAT JSONEachRow")
        got = [json.loads(l) for l in rows.splitlines() if l.strip()]
        check([g["id"] for g in got] == [e[2] for e in events], f"each event once, in order: {got}")
        check(got[1]["status"] == "fail" and got[1]["field_names"] == FIELDS_END and got[1]["field_values"][5] == "Lose",
              f"the failure's fields: {got[1]}")
    finally:
        proc.kill()
        proc.wait()
        log.close()


if __name__ == "__main__":
    sys.exit(main(globals()))
