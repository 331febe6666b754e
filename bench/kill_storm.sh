#!/usr/bin/env bash
# Kill storm at scale: the suite's KillStorm test (tests/integration/kill_storm_test.cpp) with
# 1,000 SIGKILLs (or the number given) at random moments of a bot run, all on one store, and its
# figures: runs killed, levels reported finished, damaged stores, lost keys, "Level" or coins
# that went back, finished levels not found saved, and the store it ends with.
#
#   bench/kill_storm.sh [KILLS]      (default 1000; about 0.4 s of wall time per kill)
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
tests=build/integration_tests
[ -x "$tests" ] || { echo "build first: ninja -C build" >&2; exit 1; }
mkdir -p build/test-tmp
TMPDIR="$PWD/build/test-tmp" TOLVANE_KILLS="$kills" "$tests" --gtest_filter='KillStorm.*' --gtest_brief=1 \
  | grep -E '^kill storm:|FAILED|Failure|passed|went back|was lost|integrity' || true
