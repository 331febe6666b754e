#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: first the release build, then
# the same suite under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
# The committed content must be what the generators make, and it must load without errors
# before anything plays it.
python3 tools/gen_all.py --check
./build/tolvane --check-content --quiet
ctest --test-dir build --output-on-failure -j"$jobs"

# Sanitizers. Leak checking is off: the GL driver keeps allocations until exit.
# The tree is compiled by clang, so it also builds the libFuzzer harnesses of tests/fuzz, whose
# bounded runs are tests of this suite (cmake/fuzz.cmake).
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
# The two trees come from different compilers: the same bot levels must play the same in both.
tools/check_same_runs.sh build/tolvane build-asan/tolvane

# The browser test in headless Chromium, on a quick test build of the game for the web
# (tools/web/test.sh; the first run on a machine also builds Bullet and SQLite for the web).
bash tools/web/test.sh
