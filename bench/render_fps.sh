#!/usr/bin/env bash
# Frames per second of every shipped level at 540x960 on the machine's GL (Mesa's llvmpipe
# here) while the autopilot plays:
#  - offscreen (headless EGL): bench/level_render_bench, the high profile (quality 3, every
#    effect on) and the low one (6), with the draw calls per frame (mean and worst) and the
#    worst frame's triangles, and the CPU time a frame costs (all threads; the game and draw
#    thread alone), which the machine's load moves far less than the frame rate;
#    FRAMES (default 300) measured frames a level after its first 3 s;
#  - in a window under a virtual display (Xvfb), the shipped binary in the high profile: frames
#    drawn over SECONDS (default 10) of real time a level.
# LEVELS="0 5" limits both to those scene indices (0 is Level1). Builds build-bench when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${LEVELS:-"0 1 2 3 4 5 6 7 8 9 10"}
frames=${FRAMES:-300}
seconds=${SECONDS_PER_LEVEL:-10}
if [ ! -x build-bench/level_render_bench ] || [ ! -x build-bench/tolvane ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_BENCHMARKS=ON >/dev/null
fi
ninja -C build-bench -j"${JOBS:-6}" level_render_bench tolvane >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The loading panel picks the profile from the frame rate it measures; a threshold of 0 keeps
# the high one in a window too.
echo '{"AndroidOptimizationFPS": 0}' > "$tmp/high.json"

echo "load: $(uptime)"
filter=$(for l in $levels; do printf 'BM_LevelFrame/%s/|' "$l"; done)
TOLVANE_BENCH_FRAMES=$frames build-bench/level_render_bench --benchmark_filter="${filter%|}" \
  --benchmark_format=json 2>/dev/null > "$tmp/offscreen.json"
python3 - "$tmp/offscreen.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
for r in runs:
    level, quality = r["name"].split("/")[1:3]
    profile = "high" if quality == "3" else "low"
    print(f"offscreen {r.get('label', 'level ' + level):8s} {profile:4s}: {r['fps']:6.1f} fps "
          f"(render alone {r['render_fps']:6.1f}), draw calls {r['draws']:.0f} mean / {r['draws_max']:.0f} worst, "
          f"{r['tris_max'] / 1000:.0f}k triangles worst; CPU per frame {r['cpu_ms']:.1f} ms "
          f"(game and draw thread {r['main_cpu_ms']:.1f} ms)")
PY

if ! command -v xvfb-run >/dev/null; then
  echo "window: xvfb-run missing (tools/deps.sh installs it); skipped"
  exit 0
fi
for l in $levels; do
  rm -rf "$tmp/d"
  line=$(timeout $((seconds + 60)) xvfb-run -a -s '-screen 0 1280x1024x24' build-bench/tolvane --bot \
         --seconds "$seconds" --quiet --data-dir "$tmp/d" --remote "$tmp/high.json" \
         --store-set FirstOpened22=1 --store-set sname="$l" | grep '"event":"exit"' || true)
  python3 - "$line" <<'PY'
import json, sys
if not sys.argv[1]:
    print("window: no exit line"); sys.exit(0)
e = json.loads(sys.argv[1])
print(f"window    {e['scene']:8s} high: {e['frames'] / max(e['wall_ms'], 1) * 1000:6.1f} fps "
      f"({e['frames']} frames in {e['wall_ms']} ms)")
PY
done
