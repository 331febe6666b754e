#!/usr/bin/env bash
# What a run sounds like: plays one bot level in a real window (under xvfb-run) with OpenAL
# Soft's `wave` driver, which writes the mix to a WAV file instead of a sound card, then prints
# sox's figures for the recording and fails when it holds no sound or clips.
#
#   bench/sound_wave.sh [OUT.wav] [more game arguments]    (default OUT: /tmp/tolvane-run.wav)
#
# Needs xvfb-run and sox (tools/deps.sh installs both). The window runs in real time, so the
# recording is as long as the level (about a minute), and what plays is what a person hears.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/tolvane-run.wav}
shift || true
bin=build/tolvane
[ -x "$bin" ] || { echo "build the game first ($bin)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/alsoft.conf" <<CONF
[general]
drivers = wave
channels = stereo
frequency = 44100
[wave]
file = $out
CONF
rm -f "$out"
ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave \
    xvfb-run -a -s "-screen 0 600x1000x24" "$bin" --bot --levels 1 --quiet --data-dir "$work/data" "$@" |
    grep '"event":"exit"' || true
[ -s "$out" ] || { echo "no recording was written to $out" >&2; exit 1; }
stats=$(sox "$out" -n stat 2>&1)
echo "$stats" | grep -E "Length|Maximum amplitude|Minimum amplitude|RMS +amplitude"
rms=$(echo "$stats" | awk '/RMS +amplitude/ {print $3}')
peak=$(echo "$stats" | awk '/Maximum amplitude/ {print $3}')
trough=$(echo "$stats" | awk '/Minimum amplitude/ {print -$3}')
# Sound was recorded (an RMS above -46 dBFS) and nothing hit full scale.
awk -v r="$rms" -v p="$peak" -v t="$trough" 'BEGIN {
    if (r < 0.005) { print "the recording is silent (RMS " r ")"; exit 1 }
    if (p >= 0.999 || t >= 0.999) { print "the recording clips (peak " p ", trough -" t ")"; exit 1 }
    print "sound_wave: ok (RMS " r ", peak " (p > t ? p : t) ")"
}'
