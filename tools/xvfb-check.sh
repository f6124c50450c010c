#!/usr/bin/env bash
# Runs the platform unit tests on a virtual X display, so the window backend's test opens a real SDL
# window with a GL context instead of skipping. Usage: tools/xvfb-check.sh [build-dir] [gtest args…]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/debug}
shift || true
program=$build/tests/engine/platform/test_engine_platform
if [[ ! -x $program ]]; then
  echo "xvfb-check: $program is not built (cmake --build $build --target test_engine_platform)" >&2
  exit 2
fi
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-check: xvfb-run is missing (apt-get install xvfb)" >&2
  exit 2
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_filter='*Backend*:*Sdl*:*Egl*:*KeyMap*:*Screenshot*' "$@"
