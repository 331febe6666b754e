#!/usr/bin/env bash
# Whole-run figures of the real binary, on one core:
#  - game seconds per wall second of a headless bot run of some built-in levels, and of ten
#    levels in a row through their result screens;
#  - cold start to the first rendered frame (headless EGL), best of five.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/tolvane
[ -x "$bin" ] || { echo "build first: ninja -C build" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for level in 0 1 2; do
  rm -rf "$tmp/d"
  line=$(taskset -c 0 "$bin" --headless --bot --seconds 60 --quiet --data-dir "$tmp/d" \
         --store-set FirstOpened22=1 --store-set sname=$level | grep '"event":"exit"')
  python3 - "$line" <<'PY'
import json, sys
e = json.loads(sys.argv[1])
print(f"{e['scene']}: {e['game_seconds']:.1f} game s in {e['wall_ms']} ms wall -> "
      f"{e['game_seconds'] / max(e['wall_ms'], 1) * 1000:.0f} game s per wall s")
PY
done

# Ten levels in a row from a fresh store, through every result screen and level load.
rm -rf "$tmp/d"
line=$(taskset -c 0 "$bin" --headless --bot --levels 10 --ads finish --quiet --data-dir "$tmp/d" | grep '"event":"exit"')
python3 - "$line" <<'PY'
import json, sys
e = json.loads(sys.argv[1])
print(f"ten levels from a fresh store: {e['game_seconds']:.1f} game s in {e['wall_ms']} ms wall -> "
      f"{e['game_seconds'] / max(e['wall_ms'], 1) * 1000:.0f} game s per wall s")
PY

best=999999
for i in 1 2 3 4 5; do
  rm -rf "$tmp/c"
  start=$(date +%s%N)
  taskset -c 0 "$bin" --headless --quiet --data-dir "$tmp/c" --screenshot "$tmp/first.png" --at 0 >/dev/null
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  (( ms < best )) && best=$ms
done
echo "cold start to the first rendered frame (headless, incl. process start and PNG write): ${best} ms"
