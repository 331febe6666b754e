#!/usr/bin/env bash
# Long fuzz runs: every libFuzzer harness of the sanitizer tree (build-asan, configured with
# clang: see test.sh) for ten million executions (or the number given), from its seed corpus,
# one after the other. Prints, per harness, the executions done, the wall time and the crashes
# (a crash stops that harness; its input is written to build-asan/fuzz-artifacts/). A time cap
# per harness (FUZZ_SECONDS, default none) stops a slow one early; the executions it reached
# are printed.
#
#   bench/fuzz_long.sh [RUNS]           FUZZ_SECONDS=1800 FUZZ_ONLY=scene_fuzz,prefab_fuzz bench/fuzz_long.sh
set -uo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
root=$PWD
tree=build-asan
ls "$tree"/*_fuzz >/dev/null 2>&1 || { echo "no harnesses in $tree: configure it with clang (see test.sh) and build" >&2; exit 1; }
mkdir -p "$tree/fuzz-long" "$tree/fuzz-artifacts"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
total_crashes=0
for bin in "$tree"/*_fuzz; do
  name=$(basename "$bin")
  # FUZZ_ONLY=name,name runs those harnesses only (several scripts can then share the cores).
  if [ -n "${FUZZ_ONLY:-}" ] && [[ ",$FUZZ_ONLY," != *",$name,"* ]]; then continue; fi
  work="$tree/fuzz-long/$name"
  mkdir -p "$work"
  log="$tree/fuzz-long/$name.log"
  cap=()
  [ -n "${FUZZ_SECONDS:-}" ] && cap=(-max_total_time="$FUZZ_SECONDS")
  max_len=8192
  [ "$name" = store_file_fuzz ] && max_len=16384
  start=$(date +%s)
  (cd "$root/$tree" && "$root/$bin" -runs="$runs" "${cap[@]}" -max_len=$max_len -timeout=30 -print_final_stats=1 \
     -artifact_prefix="$root/$tree/fuzz-artifacts/$name-" "$root/$work" "$root/tests/fuzz/corpus/$name") >"$log" 2>&1
  code=$?
  end=$(date +%s)
  done_runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  crashes=0
  [ $code -ne 0 ] && crashes=1
  total_crashes=$((total_crashes + crashes))
  printf '%-24s %12s executions in %6d s, crashes %d%s\n' "$name" "${done_runs:-?}" $((end - start)) "$crashes" \
    "$([ $crashes -ne 0 ] && echo " (see $log)")"
done
echo "fuzz_long: total crashes $total_crashes"
exit $((total_crashes > 0))
