#!/usr/bin/env bash
# Builds the browser version of the game: index.html, tolvane.js, tolvane.wasm and tolvane.data
# (the content folder, packed). The same sources as the native game, compiled with Debian's
# emscripten to WebGL2.
#
# Bullet and SQLite come from Debian's source packages: the script fetches them with apt-get
# source (into its own package lists, the machine's apt set-up is not changed), compiles them
# with emscripten at -O2 once (the two side by side; of Bullet only the files the engine links,
# tools/web/bullet_sources.txt) and keeps the result in the cache folder ($TOLVANE_WEB_CACHE,
# default ~/.cache/tolvane-web), keyed by the package and emscripten versions. The game's own
# objects go through ccache like the native build's.
#
#   tools/web/build.sh            build-web/: the page as it ships, the game at -O3 (incremental)
#   tools/web/build.sh --test     build-web-test/: the same page with the game at -O1, which
#                                 compiles in a fraction of the time; the browser test's build
#   TOLVANE_WEB_JOBS=2 ...        parallel compile jobs (default: all cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
bash tools/deps.sh web

case "${1:-}" in
    "") out="$root/build-web" opt=-O3 ;;
    --test) out="$root/build-web-test" opt=-O1 ;;
    *) echo "usage: tools/web/build.sh [--test]" >&2; exit 2 ;;
esac
cache="${TOLVANE_WEB_CACHE:-$HOME/.cache/tolvane-web}"
jobs="${TOLVANE_WEB_JOBS:-$(nproc)}"
mkdir -p "$cache" "$out"
# Debian's emscripten runs its JavaScript tools with the machine's node; their modules (acorn)
# live in Debian's node folder, which a node from elsewhere does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emver="$(dpkg-query -W -f='${Version}' emscripten)"
# Bumped whenever the way the libraries are built below changes, so an old cache is not used.
recipe=2

# Debian source packages, through private package lists that name only the source archives.
fetch_source() {  # fetch_source PACKAGE -> prints the unpacked folder
    local pkg="$1" apt="$cache/apt"
    mkdir -p "$apt/lists/partial" "$cache/src"
    if [ ! -f "$apt/sources.list" ]; then
        {
            echo "deb-src http://deb.debian.org/debian bookworm main"
            echo "deb-src http://deb.debian.org/debian-security bookworm-security main"
        } >"$apt/sources.list"
    fi
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                -o "Dir::State::Lists=$apt/lists" -o APT::Sandbox::User=root -qq)
    local dir
    dir="$(find "$cache/src" -maxdepth 1 -type d -name "$pkg-*" | sort | tail -1)"
    if [ -z "$dir" ]; then
        [ -n "$(ls -A "$apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${opts[@]}" update >&2
        (cd "$cache/src" && apt-get "${opts[@]}" source "$pkg" >&2)
        dir="$(find "$cache/src" -maxdepth 1 -type d -name "$pkg-*" | sort | tail -1)"
    fi
    [ -n "$dir" ] || { echo "the source package $pkg could not be fetched" >&2; exit 1; }
    echo "$dir"
}

sqlite_src="$(fetch_source sqlite3)"
bullet_src="$(fetch_source bullet)"
bullet_list="$root/tools/web/bullet_sources.txt"
sqlite="$cache/sqlite-$(basename "$sqlite_src")-em$emver-r$recipe"
bullet="$cache/bullet-$(basename "$bullet_src")-em$emver-r$recipe-$(sha1sum <"$bullet_list" | cut -c1-10)"

# SQLite: the one-file amalgamation made by its own build from Debian's source tree, compiled
# single-threaded without extension loading. The browser's file system has no shared memory for
# the write-ahead log, so the store runs with a rollback journal there.
build_sqlite() {
    echo "building SQLite for the web (once; cached in $sqlite)" >&2
    local started=$SECONDS
    rm -rf "$sqlite.tmp" && mkdir -p "$sqlite.tmp/amalgamation" "$sqlite.tmp/include"
    (cd "$sqlite.tmp/amalgamation" && "$sqlite_src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    cp "$sqlite.tmp/amalgamation/sqlite3.h" "$sqlite.tmp/include/"
    emcc -O2 -c "$sqlite.tmp/amalgamation/sqlite3.c" -o "$sqlite.tmp/sqlite3.o" \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0
    emar rcs "$sqlite.tmp/libsqlite3.a" "$sqlite.tmp/sqlite3.o"
    rm -rf "$sqlite.tmp/amalgamation" "$sqlite" && mv "$sqlite.tmp" "$sqlite"
    echo "SQLite built in $((SECONDS - started)) s" >&2
}

# Bullet: the files of its collision, dynamics, soft-body and math libraries that the engine
# links, in one library, with Bullet's own defaults (single precision, no threads).
build_bullet() {
    echo "building Bullet for the web (once; cached in $bullet)" >&2
    local started=$SECONDS
    rm -rf "$bullet.tmp" && mkdir -p "$bullet.tmp/obj" "$bullet.tmp/lib" "$bullet.tmp/include"
    grep -v '^#' "$bullet_list" | grep . | (cd "$bullet_src/src" &&
        xargs -P"$jobs" -I{} sh -c 'emcc -O2 -DNDEBUG -w -I. -c "$1" -o "$2/$(basename "$1" .cpp).o"' _ {} "$bullet.tmp/obj")
    emar rcs "$bullet.tmp/lib/libbullet.a" "$bullet.tmp"/obj/*.o
    rm -rf "$bullet.tmp/obj"
    (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$bullet.tmp/include/" \;)
    rm -rf "$bullet" && mv "$bullet.tmp" "$bullet"
    echo "Bullet built in $((SECONDS - started)) s" >&2
}

# SQLite is one file for one core: it compiles beside Bullet's files.
sqlite_job=
if [ ! -f "$sqlite/libsqlite3.a" ]; then
    build_sqlite &
    sqlite_job=$!
fi
[ -f "$bullet/lib/libbullet.a" ] || build_bullet
[ -z "$sqlite_job" ] || wait "$sqlite_job"

# The game.
started=$SECONDS
emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$opt -DNDEBUG" \
    -DTOLVANE_WEB_SQLITE="$sqlite" -DTOLVANE_WEB_BULLET="$bullet" -DTOLVANE_WEB_OUT="$out" >/dev/null
ninja -C "$out/cmake" -j"$jobs" tolvane
cp "$root/tools/web/index.html" "$out/index.html"
echo "built $out at $opt in $((SECONDS - started)) s (serve it with tools/web/serve.sh)" >&2
