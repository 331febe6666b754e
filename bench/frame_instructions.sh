#!/usr/bin/env bash
# Instructions per frame of the real binary, which the machine's load does not change: one bot
# level of each named level scene under valgrind's callgrind, from a fresh data folder, with the
# frame loop's total (scene loads taken out) split into physics, the UI input pass and the
# components' updates, and the bot's own thinking beside it. The scenes run side by side.
#   bench/frame_instructions.sh [SCENE_INDEX...]     (default: 0 7, Level1 and Level8)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/tolvane
[ -x "$bin" ] || { echo "build first: cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && ninja -C build" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(0 7)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for s in "${scenes[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$tmp/$s.out" "$bin" --headless --bot --levels 1 --ads finish \
    --stats --quiet --data-dir "$tmp/d$s" --store-set sname="$s" >"$tmp/$s.log" 2>&1 &
done
wait
printf '%-8s %6s %7s %9s %9s %9s %9s %9s\n' scene frames result "M/frame" physics "ui input" updates bot
for s in "${scenes[@]}"; do
  callgrind_annotate --inclusive=yes "$tmp/$s.out" >"$tmp/$s.ann" 2>/dev/null
  python3 - "$tmp/$s.ann" "$tmp/$s.log" <<'PY'
import json, re, sys
ann = open(sys.argv[1]).read().splitlines()
def inclusive(pattern):
    for line in ann:
        if re.search(pattern, line):
            return int(line.split()[0].replace(",", ""))
    return 0
exit_line = next(json.loads(l) for l in open(sys.argv[2]) if '"event":"exit"' in l)
end = next((json.loads(l) for l in open(sys.argv[2]) if '"event":"level_end"' in l), {})
frames = exit_line["stats"]["frames"]
loop = inclusive(r"loop\.cpp:eng::Loop::Frame\(") - inclusive(r"scene\.cpp:eng::World::LoadSceneNow\(")
parts = [inclusive(p) for p in (r"eng::PhysicsWorld::Impl::Step\(float\)", r"eng::UI::ProcessInput\(",
                                r"scene\.cpp:eng::World::RunUpdates\(\) \[", r"Bot::Think\(")]
cells = " ".join(f"{v / frames / 1e6:>9.3f}" for v in [loop] + parts)
print(f'{exit_line["scene"]:<8} {frames:>6} {end.get("result", "?"):>7} {cells}')
PY
done
echo "M/frame: million instructions per frame of the frame loop (scene loads apart); the bot's are beside it"
