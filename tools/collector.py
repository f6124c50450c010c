#!/usr/bin/env python3
"""A small local receiver of the game's analytics, for tests and for developers.

It takes the batches the game POSTs (newline-delimited JSON objects, gzip or plain), drops every
event whose "id" it has already kept, and appends each new event as one line to --out. It serves
the remote configuration (a JSON object of key to text, from --remote-config) at /config with an
ETag, answering 304 to a matching If-None-Match. On request it misbehaves: a list of answers for
the next batches (--faults, or POST /faults at run time), and a stall before every answer
(--stall). With --tls-cert and --tls-key it speaks HTTPS only.

    python3 tools/collector.py --port 8765 --out events.jsonl
    ./play --services analytics_url=http://127.0.0.1:8765/events

Faults, one per batch, in order, then normal answers: "500" (or any status), "delay:SECONDS"
(answer 200 after the wait), "close" (hang up without answering), "ok". With --port 0 a free
port is taken; the first line on standard output is always "listening on URL".

GET /stats answers {"requests", "batches", "received", "kept", "duplicates", "refused"}.
Only the Python standard library is used; it listens on the loopback address only.
"""
import argparse
import gzip
import hashlib
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# A batch larger than this (decompressed) is refused: a receiver must not be made to hold anything.
MAX_BATCH_BYTES = 64 << 20


class Collector:
    def __init__(self, out, faults, stall, remote_config):
        self.lock = threading.Lock()
        self.out_path = out
        self.faults = list(faults)
        self.stall = stall
        self.remote_config = remote_config
        self.seen = set()
        self.stats = {"requests": 0, "batches": 0, "received": 0, "kept": 0, "duplicates": 0, "refused": 0}
        # Ids kept by an earlier collector on the same file count as seen.
        if out and os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                for line in f:
                    try:
                        self.seen.add(json.loads(line)["id"])
                    except (ValueError, KeyError, TypeError):
                        pass
        self.out = open(out, "a", encoding="utf-8") if out else None

    def next_fault(self):
        with self.lock:
            return self.faults.pop(0) if self.faults else "ok"

    def keep(self, events):
        with self.lock:
            self.stats["batches"] += 1
            self.stats["received"] += len(events)
            new = []
            for e in events:
                if e["id"] in self.seen:
                    self.stats["duplicates"] += 1
                    continue
                self.seen.add(e["id"])
                new.append(e)
            if self.out and new:
                self.out.write("".join(json.dumps(e, ensure_ascii=False) + "\n" for e in new))
                self.out.flush()
                os.fsync(self.out.fileno())
            self.stats["kept"] += len(new)
            return len(new)

    def config(self):
        if not self.remote_config:
            return None, None
        try:
            with open(self.remote_config, "rb") as f:
                body = f.read()
        except OSError:
            return None, None
        return body, '"' + hashlib.sha256(body).hexdigest()[:32] + '"'


def make_handler(collector):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # The headers and the body go out as separate writes: without this each answer would wait
        # for the client's delayed acknowledgement (40 ms).
        disable_nagle_algorithm = True

        def log_message(self, fmt, *args):
            pass

        def answer(self, status, body=b"", headers=()):
            self.send_response(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if body:
                self.wfile.write(body)

        def read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length < 0 or length > MAX_BATCH_BYTES:
                raise ValueError("a body of %d bytes" % length)
            return self.rfile.read(length)

        def do_GET(self):
            with collector.lock:
                collector.stats["requests"] += 1
            if self.path.split("?")[0] == "/stats":
                with collector.lock:
                    body = json.dumps(collector.stats).encode()
                return self.answer(200, body, [("Content-Type", "application/json")])
            if self.path.split("?")[0] == "/config":
                if collector.stall:
                    time.sleep(collector.stall)
                body, etag = collector.config()
                if body is None:
                    return self.answer(404, b"no remote configuration\n")
                if self.headers.get("If-None-Match") == etag:
                    return self.answer(304, b"", [("ETag", etag)])
                return self.answer(200, body, [("ETag", etag), ("Content-Type", "application/json")])
            self.answer(404, b"not here\n")

        def do_POST(self):
            with collector.lock:
                collector.stats["requests"] += 1
            try:
                raw = self.read_body()
            except (ValueError, OSError) as e:
                self.close_connection = True
                return self.answer(413, str(e).encode())
            if self.path.split("?")[0] == "/faults":
                with collector.lock:
                    collector.faults.extend(x for x in raw.decode().replace("\n", ",").split(",") if x.strip())
                return self.answer(200, b"ok\n")
            fault = collector.next_fault()
            if collector.stall:
                time.sleep(collector.stall)
            if fault == "close":
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if fault.startswith("delay:"):
                time.sleep(float(fault.split(":", 1)[1]))
                fault = "ok"
            if fault != "ok":
                return self.answer(int(fault), b"injected fault\n")
            try:
                if self.headers.get("Content-Encoding", "").lower() == "gzip":
                    raw = gzip.decompress(raw)
                if len(raw) > MAX_BATCH_BYTES:
                    raise ValueError("larger than %d bytes" % MAX_BATCH_BYTES)
                events = [json.loads(line) for line in raw.decode("utf-8").splitlines() if line.strip()]
                if not all(isinstance(e, dict) and isinstance(e.get("id"), str) and e["id"] for e in events):
                    raise ValueError("an event without an id")
            except (ValueError, OSError, EOFError) as e:
                with collector.lock:
                    collector.stats["refused"] += 1
                return self.answer(400, ("bad batch: %s\n" % e).encode())
            kept = collector.keep(events)
            self.answer(200, json.dumps({"kept": kept, "received": len(events)}).encode(),
                        [("Content-Type", "application/json")])

    return Handler


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--port", type=int, default=8765, help="0 takes a free one")
    p.add_argument("--out", help="the file every kept event is appended to")
    p.add_argument("--faults", default="", help="answers for the next batches: 500,400,delay:3,close,ok")
    p.add_argument("--stall", type=float, default=0, help="seconds to wait before every answer")
    p.add_argument("--remote-config", help="a JSON object of key to text, served at /config")
    p.add_argument("--tls-cert", help="the server's certificate chain (PEM): HTTPS only")
    p.add_argument("--tls-key", help="the certificate's private key (PEM)")
    args = p.parse_args(argv)
    faults = [x.strip() for x in args.faults.split(",") if x.strip()]
    for f in faults:
        if f not in ("ok", "close") and not f.startswith("delay:") and not (f.isdigit() and 100 <= int(f) <= 599):
            p.error("unknown fault %r (a status, delay:SECONDS, close or ok)" % f)
    collector = Collector(args.out, faults, args.stall, args.remote_config)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(collector))
    server.daemon_threads = True
    scheme = "http"
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        # The handshake happens in each connection's own thread, not in the accepting loop.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        scheme = "https"
    print("listening on %s://127.0.0.1:%d" % (scheme, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
