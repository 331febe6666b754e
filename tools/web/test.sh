#!/usr/bin/env bash
# The browser build and its test in headless Chromium (tests/web/browser_test.mjs), as ./test.sh
# runs them. The test plays the test build (tools/web/build.sh --test: the game at -O1 in
# build-web-test/), which compiles in a fraction of the shipped build's time; on a machine without
# the cached web build of Bullet and SQLite that build makes it first (a few minutes on two cores).
#   TOLVANE_WEB=0   skip
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
if [ "${TOLVANE_WEB:-1}" = 0 ]; then
    echo "browser test: skipped (TOLVANE_WEB=0)"
    exit 0
fi
bash tools/web/build.sh --test
site="$root/build-web-test"
# The stand-ins for the C++ library functions this emscripten lacks, against the native answers.
NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O1 -sSINGLE_FILE=1 -isystem cmake/web/include \
    tests/web/charconv_test.cpp -o "$site/cmake/charconv_test.js"
node "$site/cmake/charconv_test.js"
cd tests/web
# The pinned playwright-core of the lockfile, installed again only when it is not the one there.
want="$(node -p 'require("./package.json").dependencies["playwright-core"]')"
have="$(node -p 'try { require("./node_modules/playwright-core/package.json").version } catch { "" }')"
[ "$want" = "$have" ] || npm ci --no-audit --no-fund
TOLVANE_WEB_SITE="$site" node --test browser_test.mjs
