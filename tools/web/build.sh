#!/usr/bin/env bash
# Builds the browser version of the game into build-web/: index.html, tolvane.js, tolvane.wasm and
# tolvane.data (the content folder, packed). The same sources as the native game, compiled with
# Debian's emscripten to WebGL2.
#
# Bullet and SQLite come from Debian's source packages: the script fetches them with apt-get
# source (into its own package lists, the machine's apt set-up is not changed), compiles them
# with emscripten once and keeps the result in the cache folder ($TOLVANE_WEB_CACHE, default
# ~/.cache/tolvane-web), keyed by the package and emscripten versions. The game's own objects go
# through ccache like the native build's.
#
#   tools/web/build.sh            build (incremental)
#   TOLVANE_WEB_JOBS=2 ...        parallel compile jobs (default: all cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
bash tools/deps.sh web

cache="${TOLVANE_WEB_CACHE:-$HOME/.cache/tolvane-web}"
jobs="${TOLVANE_WEB_JOBS:-$(nproc)}"
out="$root/build-web"
mkdir -p "$cache" "$out"
# Debian's emscripten runs its JavaScript tools with the machine's node; their modules (acorn)
# live in Debian's node folder, which a node from elsewhere does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emver="$(dpkg-query -W -f='${Version}' emscripten)"
# Bumped whenever the way the libraries are built below changes, so an old cache is not used.
recipe=1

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

# SQLite: the one-file amalgamation made by its own build from Debian's source tree, compiled
# single-threaded without extension loading. The browser's file system has no shared memory for
# the write-ahead log, so the store runs with a rollback journal there.
sqlite_src="$(fetch_source sqlite3)"
sqlite="$cache/sqlite-$(basename "$sqlite_src")-em$emver-r$recipe"
if [ ! -f "$sqlite/libsqlite3.a" ]; then
    echo "building SQLite for the web (once; cached in $sqlite)" >&2
    started=$SECONDS
    rm -rf "$sqlite.tmp" && mkdir -p "$sqlite.tmp/amalgamation"
    (cd "$sqlite.tmp/amalgamation" && "$sqlite_src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    mkdir -p "$sqlite.tmp/include"
    cp "$sqlite.tmp/amalgamation/sqlite3.h" "$sqlite.tmp/include/"
    emcc -O2 -c "$sqlite.tmp/amalgamation/sqlite3.c" -o "$sqlite.tmp/sqlite3.o" \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0
    emar rcs "$sqlite.tmp/libsqlite3.a" "$sqlite.tmp/sqlite3.o"
    rm -rf "$sqlite.tmp/amalgamation" "$sqlite" && mv "$sqlite.tmp" "$sqlite"
    echo "SQLite built in $((SECONDS - started)) s" >&2
fi

# Bullet: its own CMake build, only the four libraries the engine links.
bullet_src="$(fetch_source bullet)"
bullet="$cache/bullet-$(basename "$bullet_src")-em$emver-r$recipe"
if [ ! -f "$bullet/lib/libLinearMath.a" ]; then
    echo "building Bullet for the web (once; cached in $bullet)" >&2
    started=$SECONDS
    rm -rf "$bullet.tmp" "$bullet.build"
    emcmake cmake -S "$bullet_src" -B "$bullet.build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$bullet.tmp" -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
        -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF >/dev/null
    ninja -C "$bullet.build" -j"$jobs" LinearMath BulletCollision BulletDynamics BulletSoftBody >/dev/null
    mkdir -p "$bullet.tmp/lib" "$bullet.tmp/include"
    for lib in LinearMath BulletCollision BulletDynamics BulletSoftBody; do
        cp "$(find "$bullet.build" -name "lib$lib.a" | head -1)" "$bullet.tmp/lib/"
    done
    (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$bullet.tmp/include/" \;)
    rm -rf "$bullet.build" "$bullet" && mv "$bullet.tmp" "$bullet"
    echo "Bullet built in $((SECONDS - started)) s" >&2
fi

# The game.
started=$SECONDS
emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTOLVANE_WEB_SQLITE="$sqlite" -DTOLVANE_WEB_BULLET="$bullet" -DTOLVANE_WEB_OUT="$out" >/dev/null
ninja -C "$out/cmake" -j"$jobs" tolvane
cp "$root/tools/web/index.html" "$out/index.html"
echo "built $out in $((SECONDS - started)) s (serve it with tools/web/serve.sh)" >&2
