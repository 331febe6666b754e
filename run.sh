#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window when there is a display,
# otherwise headless with the autopilot playing a few levels.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tolvane
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/tolvane "$@"
else
  echo "No display found: running headless with the autopilot (pass your own flags to change that)." >&2
  if [ "$#" -eq 0 ]; then set -- --bot --levels 3; fi
  exec ./build/tolvane --headless "$@"
fi
