#!/usr/bin/env bash
# Serves build-web/ (made by tools/web/build.sh) over HTTP.
#   tools/web/serve.sh                 http://127.0.0.1:8080/ for a browser on this machine
#   tools/web/serve.sh 8080 0.0.0.0    also for a phone on the same network: open
#                                      http://<this machine's address>:8080/ on it
# The page takes options in its address: ?bot, ?levels=N, ?seed=N, ?ads=skip, ...
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${1:-8080}"
address="${2:-127.0.0.1}"
if [ ! -f "$root/build-web/tolvane.wasm" ]; then
    echo "build-web/ has no build yet: run tools/web/build.sh first" >&2
    exit 1
fi
echo "serving $root/build-web on http://$address:$port/" >&2
exec python3 -m http.server "$port" --bind "$address" --directory "$root/build-web"
