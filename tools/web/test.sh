#!/usr/bin/env bash
# The browser build and its test in headless Chromium (tests/web/browser_test.mjs), as ./test.sh
# runs them. Building Bullet and SQLite for the web from cold takes minutes the suite's budget
# does not have, so by default this runs only when their cached build is there (made by any
# earlier tools/web/build.sh on this machine) and says plainly that it skipped otherwise.
#   TOLVANE_WEB=1   build from cold when needed and run the test
#   TOLVANE_WEB=0   skip
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
mode="${TOLVANE_WEB:-auto}"
cache="${TOLVANE_WEB_CACHE:-$HOME/.cache/tolvane-web}"
if [ "$mode" = 0 ]; then
    echo "browser test: skipped (TOLVANE_WEB=0)"
    exit 0
fi
if [ "$mode" != 1 ] && ! { compgen -G "$cache/bullet-*/lib/libLinearMath.a" >/dev/null &&
                           compgen -G "$cache/sqlite-*/libsqlite3.a" >/dev/null; }; then
    echo "browser test: SKIPPED - no cached web build of Bullet and SQLite in $cache;" \
         "run tools/web/build.sh once (or TOLVANE_WEB=1 ./test.sh) to build it and include the browser test"
    exit 0
fi
bash tools/web/build.sh
# The stand-ins for the C++ library functions this emscripten lacks, against the native answers.
NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O1 -sSINGLE_FILE=1 -isystem cmake/web/include \
    tests/web/charconv_test.cpp -o build-web/cmake/charconv_test.js
node build-web/cmake/charconv_test.js
cd tests/web
# The pinned playwright-core of the lockfile, installed again only when it is not the one there.
want="$(node -p 'require("./package.json").dependencies["playwright-core"]')"
have="$(node -p 'try { require("./node_modules/playwright-core/package.json").version } catch { "" }')"
[ "$want" = "$have" ] || npm ci --no-audit --no-fund
node --test browser_test.mjs
