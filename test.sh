#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
# Content must load without errors before anything plays it.
./build/tolvane --check-content --quiet
ctest --test-dir build --output-on-failure -j"$(nproc)"
