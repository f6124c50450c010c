"""What every scenario driver shares: running the binary, checks with the run's output, and the
entry point that runs one named case in a fresh temporary folder."""
import json
import os
import subprocess
import sys
import tempfile


# ctest reports a case that exits with this status as skipped (SKIP_RETURN_CODE), not passed.
SKIPPED = 77


class Skip(Exception):
    """Raised by a case that cannot run here (a missing tool), with the reason."""


# The keys only debug builds answer: the developer keys (W win, L lose, P pause, ...) and Z, the stun.
DEVELOPER_KEYS = frozenset("WLPUSJKMCNXDZ")
# The binary of the case main() runs, for helpers that build a case's input.
BINARY = None
_debug_builds = {}


def run(program, args, cwd, timeout=120):
    # Offscreen runs load the GL driver too (on a helper thread while the data loads): under the
    # sanitizers it is preloaded as for a window, or the leak check's tracer can fault at exit.
    command = window(program) if "--offscreen" in args else [program]
    return subprocess.run([*command, *args], cwd=cwd, capture_output=True, text=True, timeout=timeout)


def debug_build(program):
    """True when `program` is a debug build (its developer keys work), False for a release build."""
    if program not in _debug_builds:
        r = run(program, ["--version"], ".", timeout=30)
        check(r.returncode == 0 and r.stdout.strip() in ("skyrail debug build", "skyrail release build"),
              "--version names the build type", r)
        _debug_builds[program] = r.stdout.strip() == "skyrail debug build"
    return _debug_builds[program]


def require_debug_build(program, why):
    """Skips a case that drives the game through the developer keys, which a release build ignores."""
    if not debug_build(program):
        raise Skip(why)


def key(frame, name):
    """A key press of one frame; a developer key skips the case on a release binary."""
    if name in DEVELOPER_KEYS and BINARY:
        require_debug_build(BINARY, f"the developer key {name} is a debug build's")
    return [{"frame": frame, "key": name, "state": "down"}, {"frame": frame + 1, "key": name, "state": "up"}]


def window(binary):
    """The command that starts the binary in a window (under xvfb-run). In the sanitizer build the GL
    driver is preloaded (SKYRAIL_GL_DRIVER), so it stays loaded through the leak check at exit instead
    of going with the X display and leaving its own allocations behind as leaks."""
    driver = os.environ.get("SKYRAIL_GL_DRIVER")
    if not driver:
        return [binary]
    # A preload ahead of the sanitizer runtime is expected here.
    options = ":".join(o for o in (os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0") if o)
    return ["env", f"LD_PRELOAD={driver}", f"ASAN_OPTIONS={options}", binary]


def check(condition, message, result=None):
    if not condition:
        detail = ""
        if result is not None:
            detail = f"\n  exit {result.returncode}\n  stdout: {result.stdout!r}\n  stderr: {result.stderr!r}"
        raise AssertionError(message + detail)


def read_trace(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def read_data(path):
    """A data file of the game: JSON after its leading "//" comment lines."""
    with open(path, encoding="utf-8") as f:
        return json.loads("".join(line for line in f if not line.lstrip().startswith("//")))


def write_data(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f)


def main(cases):
    """usage: DRIVER SKYRAIL CASE; cases maps a case name to fn(binary, tmp)."""
    global BINARY
    binary, case = sys.argv[1], sys.argv[2]
    BINARY = binary
    with tempfile.TemporaryDirectory(prefix="skyrail-scenario-") as tmp:
        # A run without --data-dir keeps its data here, not in the home folder: cases run side by
        # side, and one game per data folder is the rule.
        os.environ.setdefault("SKYRAIL_DATA_DIR", os.path.join(tmp, "default-data"))
        try:
            cases["case_" + case](binary, tmp)
        except AssertionError as e:
            print(f"FAIL {case}: {e}", file=sys.stderr)
            return 1
        except Skip as e:
            print(f"skipped {case}: {e}")
            return SKIPPED
    print(f"ok {case}")
    return 0
