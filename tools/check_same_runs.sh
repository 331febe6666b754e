#!/usr/bin/env bash
# Usage: tools/check_same_runs.sh BINARY_A BINARY_B
# Plays the same bot levels with two builds of the game (different compilers, say) from fresh
# data folders and fails when their level_end and exit lines differ in anything but wall-clock
# figures. Same flags and same store must play the same run with every build: an expression
# that draws two random numbers in an order the compiler picks breaks this.
set -euo pipefail
a="$1"; b="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# Levels 15 to 26: every level scene, at level numbers where every enemy kind is out.
args=(--headless --bot --quiet --ads finish --store-set Level=15 --levels 12)
play() { ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$1" "${args[@]}" --data-dir "$work/$2" \
           | grep -E '"event":"(level_end|exit)"' \
           | sed -E 's/"(wall[a-z_]*|peak_rss[a-z_]*)":[0-9.e+-]*,?//g'; }
play "$a" a > "$work/a.txt"
play "$b" b > "$work/b.txt"
if ! diff -q "$work/a.txt" "$work/b.txt" >/dev/null; then
  echo "check_same_runs: $a and $b played different runs:" >&2
  diff "$work/a.txt" "$work/b.txt" | cut -c1-400 | head -8 >&2
  exit 1
fi
echo "check_same_runs: $(grep -c level_end "$work/a.txt") levels played the same by both builds"
