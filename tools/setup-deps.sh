#!/usr/bin/env bash
# Makes sure the Debian packages the build, the tests and the benchmarks need are installed.
# Silent when everything is there; installs what is missing when run as root; otherwise prints the
# one command that would install it and fails, so a build never starts half-equipped.
set -euo pipefail

# The one list of what the project needs (Debian bookworm names).
PACKAGES=(
  cmake ninja-build g++ python3
  clang libclang-rt-14-dev            # fuzz targets and sanitizer runtimes for clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libbullet-dev nlohmann-json3-dev
  libfreetype-dev fonts-dejavu-core
  libstb-dev libcurl4-openssl-dev zlib1g-dev libglm-dev
  openssl clickhouse-server           # the analytics tests: a test authority, a column store to upload into
  xvfb xauth                          # only for tests that need a real window
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup-deps: missing Debian packages; install them with:" >&2
  echo "sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "setup-deps: installing ${missing[*]}" >&2
# Another apt run on the machine holds the lock for a while; wait for it rather than fail.
apt_opts=(-o DPkg::Lock::Timeout=300)
if ! apt-get "${apt_opts[@]}" update -q >&2; then
  echo "setup-deps: 'apt-get update' failed" >&2
  exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install -y -q --no-install-recommends \
    "${missing[@]}" >&2; then
  echo "setup-deps: FAILED to install: ${missing[*]}" >&2
  exit 1
fi
