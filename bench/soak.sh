#!/usr/bin/env bash
# Soak: plays many levels in a row with the bot on one store, under the address and
# undefined-behaviour sanitizers, with every --ads policy in turn (one process per policy, each
# a quarter of the levels, all on the same data directory). Prints, per run and in all:
#  - sanitizer reports (lines of "ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer");
#  - resident memory of the process after its 10th level and after its last one;
#  - at the end, the store's consistency: PRAGMA integrity_check, "Level" against the levels
#    won, and coins never below zero.
#
#   bench/soak.sh [LEVELS]        (default 500; needs the sanitizer tree: build-asan/tolvane)
#   SOAK_BIN=build/tolvane bench/soak.sh 40     (the same checks on another binary)
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-500}"
bin="${SOAK_BIN:-build-asan/tolvane}"
[ -x "$bin" ] || { echo "build the sanitizer tree first: ninja -C build-asan" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
python3 - "$bin" "$levels" "$tmp" <<'PY'
import json, os, sqlite3, subprocess, sys, time

binary, total, tmp = sys.argv[1], int(sys.argv[2]), sys.argv[3]
data = os.path.join(tmp, "data")
policies = ["finish", "skip", "fail", "unavailable"]
per_run = [total // 4 + (1 if i < total % 4 else 0) for i in range(4)]

def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1

def sanitizer_lines(text):
    marks = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")
    return [l for l in text.splitlines() if any(m in l for m in marks)]

played = wins = reports = 0
first_rss10 = last_rss = None
started = time.time()
for policy, n in zip(policies, per_run):
    if n == 0:
        continue
    err_path = os.path.join(tmp, f"stderr-{policy}.txt")
    with open(err_path, "w") as err:
        p = subprocess.Popen([binary, "--headless", "--bot", "--levels", str(n), "--ads", policy,
                              "--data-dir", data, "--seed", str(len(policy))],
                             stdout=subprocess.PIPE, stderr=err, text=True)
        ends = 0
        rss10 = rss_end = None
        exit_line = None
        for line in p.stdout:
            if '"event":"level_end"' in line:
                ends += 1
                e = json.loads(line)
                wins += e.get("result") == "win"
                if ends == 10:
                    rss10 = rss_kib(p.pid)
                if ends == n:
                    rss_end = rss_kib(p.pid)
                if ends % 25 == 0:
                    print(f"  {policy}: {ends}/{n} levels, {time.time() - started:.0f} s", flush=True)
            elif '"event":"exit"' in line:
                exit_line = json.loads(line)
        code = p.wait()
    found = sanitizer_lines(open(err_path, errors="replace").read())
    reports += len(found)
    played += ends
    if first_rss10 is None and rss10 is not None:
        first_rss10 = rss10
    if rss_end is not None:
        last_rss = rss_end
    fmt = lambda k: "-" if k is None else f"{k / 1024:.0f} MiB"
    print(f"--ads {policy}: {ends} levels, exit {code} ({exit_line and exit_line.get('reason')}), "
          f"sanitizer reports {len(found)}, resident after level 10 {fmt(rss10)}, after level {ends} {fmt(rss_end)}",
          flush=True)
    for l in found[:10]:
        print("   ", l)

db = os.path.join(data, "progress.db")
con = sqlite3.connect(db)
integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
vals = {k: (i if t == 0 else f) for k, t, i, f in con.execute("SELECT key, type, ival, fval FROM prefs")}
con.close()
level = vals.get("Level", 0)
print(f"levels played {played} of {total} ({wins} won) in {time.time() - started:.0f} s wall")
print(f"sanitizer reports: {reports}")
if first_rss10 is not None and last_rss is not None:
    print(f"resident memory: {first_rss10 / 1024:.0f} MiB after level 10, {last_rss / 1024:.0f} MiB after level {played}")
print(f"store: integrity_check {integrity}; Level {level} (1 + {wins} wins = {1 + wins}); Coin {vals.get('Coin')}")
ok = reports == 0 and integrity == "ok" and level == 1 + wins and vals.get("Coin", 0) >= 0 and played == total
print("soak: " + ("ok" if ok else "FAILED"))
sys.exit(0 if ok else 1)
PY
