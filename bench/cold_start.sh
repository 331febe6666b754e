#!/usr/bin/env bash
# Cold start to the first rendered frame, headless (EGL), against its floor: bench/egl_floor.cpp
# creates the same EGL context, compiles one shader pair, draws one triangle and reads back a
# 540x960 frame. Both are timed as whole processes in the same run, alternately, best of RUNS
# (default 7) each; prints the ratio and the peak resident memory of each.
# The game run: a fresh data directory, the boot scene and the first level up to the screenshot
# of its first frame (--screenshot --at 0). Mesa's shader cache is left as it is (warm after the
# first run, as on a player's second start); COLD=1 empties a private one for every run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-build/tolvane}  # BIN=another build times that one instead
[ -x "$bin" ] || { echo "build first: ninja -C build" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
floor=build-bench/egl_floor
if [ ! -x "$floor" ]; then
  floor="$tmp/egl_floor"
  c++ -O2 -std=c++20 bench/egl_floor.cpp $(pkg-config --cflags --libs epoxy) -o "$floor"
fi
python3 - "$floor" "$bin" "$tmp" "${RUNS:-7}" "${COLD:-0}" <<'PY'
import os, resource, shutil, subprocess, sys, time
floor, game, tmp, runs, cold = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == "1"

def run(cmd):
    env = dict(os.environ)
    if cold:
        cache = os.path.join(tmp, "mesa-cache")
        shutil.rmtree(cache, ignore_errors=True)
        env["MESA_SHADER_CACHE_DIR"] = cache
    start = time.perf_counter()
    pid = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env).pid
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd[0]} failed ({status})")
    return wall, usage.ru_maxrss  # kB

best = {"floor": (1e9, 0), "game": (1e9, 0)}
for i in range(runs):
    shutil.rmtree(os.path.join(tmp, "d"), ignore_errors=True)
    for name, cmd in (("floor", [floor]),
                      ("game", [game, "--headless", "--quiet", "--data-dir", os.path.join(tmp, "d"),
                                "--screenshot", os.path.join(tmp, "first.png"), "--at", "0"])):
        wall, rss = run(cmd)
        if wall < best[name][0]:
            best[name] = (wall, rss)
(fw, frss), (gw, grss) = best["floor"], best["game"]
print(f"cold start to the first rendered frame (headless, best of {runs}{', empty shader cache' if cold else ''}): "
      f"game {gw * 1000:.0f} ms, minimal EGL program {fw * 1000:.0f} ms -> {gw / fw:.2f}x; "
      f"peak memory game {grss / 1024:.0f} MiB, minimal {frss / 1024:.0f} MiB")
PY
