#!/usr/bin/env bash
# Whole-run figures of the real binary, headless on one core (taskset), from a fresh data folder
# per run. For every level scene of the built-in level list, one bot level:
#  - game seconds per wall second over the level's frames (logic and physics, the scene load
#    apart) and over the whole process (boot, both scene loads, the frames and the exit);
#  - mean and worst frame time of logic and physics, and the share of the frame budget left;
#  - heap allocations per frame once the level has run for a second.
# Then the rendering and cold-start figures of bench/render_fps.sh and bench/cold_start.sh when
# they are there. Run it from the repository root or anywhere: it finds the build itself.
#   bench/whole_run.sh [CORE]     (default core 0)
# The same work counted in instructions, which the machine's load does not move:
# bench/frame_instructions.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/tolvane
[ -x "$bin" ] || { echo "build first: cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && ninja -C build" >&2; exit 1; }
core=${1:-0}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "load: $(uptime | sed 's/.*load average/load average/')   core: $core"
# The built-in level list of the boot scene, in play order.
count=$(python3 - <<'PY'
import json
def find(o):
    if isinstance(o, dict):
        for k, v in o.items():
            r = v if k == "_defaultJsonString" else find(v)
            if r: return r
    elif isinstance(o, list):
        for x in o:
            r = find(x)
            if r: return r
    return None
items = json.loads(find(json.load(open("assets/scenes/Kontrol.json"))))["Items"]
print(len(items[0]["Level"]))
PY
)
printf '%-8s %7s %8s %9s %9s %9s %9s %9s %7s\n' scene frames "game s" "frames x" "whole x" "logic ms" "phys ms" "worst ms" "alloc/f"
for ((sname = 0; sname < count; sname++)); do
  rm -rf "$tmp/d"
  out=$(taskset -c "$core" "$bin" --headless --bot --levels 1 --ads finish --stats --quiet --data-dir "$tmp/d" \
        --store-set sname=$sname) || { echo "level scene $sname: the run failed" >&2; continue; }
  python3 - "$(grep '"event":"exit"' <<<"$out")" <<'PY'
import json, sys
e = json.loads(sys.argv[1]); s = e["stats"]
frame_ms = s["logic_ms"]["mean"] + s["physics_ms"]["mean"]
frames_ms = frame_ms * s["frames"]
worst = max(s["logic_ms"]["worst"], s["physics_ms"]["worst"])
print(f'{e["scene"]:<8} {s["frames"]:>7} {e["game_seconds"]:>8.1f} {e["game_seconds"] * 1000 / max(frames_ms, 1e-9):>9.0f} '
      f'{e["game_seconds"] * 1000 / max(e["wall_ms"], 1):>9.0f} {s["logic_ms"]["mean"]:>9.3f} {s["physics_ms"]["mean"]:>9.3f} '
      f'{worst:>9.2f} {s["allocs_per_frame"]:>7.2f}')
PY
done
echo "frames x: game seconds per wall second over the level's frames; whole x: over the whole process"

for script in bench/render_fps.sh bench/cold_start.sh; do
  if [ -x "$script" ]; then echo; "$script"; fi
done

# Without bench/cold_start.sh: the first rendered frame of a plain start, best of five.
if [ ! -x bench/cold_start.sh ]; then
  best=999999
  for i in 1 2 3 4 5; do
    rm -rf "$tmp/c"
    start=$(date +%s%N)
    taskset -c "$core" "$bin" --headless --quiet --data-dir "$tmp/c" --screenshot "$tmp/first.png" --at 0 >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo
  echo "cold start to the first rendered frame (headless, incl. process start and PNG write): ${best} ms"
fi
