#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Sourced by run.sh and test.sh. With the argument "web" it also installs what the browser build
# and its test need (tools/web/build.sh, tests/web/); the native set-up does not carry them.
set -euo pipefail
TOLVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libglfw3-dev libepoxy-dev libopenal-dev sox libegl-dev libgl1-mesa-dri libegl-mesa0 libgles-dev
  libbullet-dev libsqlite3-dev zlib1g-dev nlohmann-json3-dev libstb-dev libcli11-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev ccache
  clang libclang-rt-14-dev
  xvfb xauth
  python3
)
if [ "${1:-}" = web ]; then
  TOLVANE_PACKAGES+=(emscripten tcl chromium dpkg-dev xz-utils)
fi
missing=()
for p in "${TOLVANE_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
