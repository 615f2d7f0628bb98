#!/usr/bin/env bash
# Runs the demo show full screen at 3840x2160 for a long time and reports what its memory does:
# the lowest resident size of every 5 minutes, the peak, and how fast the minima rise. The saver
# runs on a private X server with its music played into a private PulseAudio null sink, so the
# sound path is the real one. Not part of the test command: it takes as long as it is asked to.
#
#   nice -n 10 bash bench/soak-4k.sh [BUILD_FOLDER] [MINUTES]     (defaults: build/dev, 120)
#
# (nice, so that a soak on a shared machine takes only what the others leave.) A soak ended early
# by SIGINT or SIGTERM still prints its figures.
# The program and its MPEG decoder library are copied into the soak's own show folder, so the
# build folder may be rebuilt while a soak runs. The samples are kept in the soak's folder
# (printed at the start) as "seconds rss_kb" lines; SOAK_INTERVAL sets the seconds between
# samples (default 5), counted from 30 s after the start. Everything the soak starts is ended when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/dev}
minutes=${2:-120}
interval=${SOAK_INTERVAL:-5}
program="$build/bin/imagesaver"
library="$build/bin/mpegdll.so"
for needed in "$program" "$library"; do
  [[ -f "$needed" ]] || { echo "soak-4k: $needed is missing; build the imagesaver target first" >&2; exit 2; }
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/imagesaver-soak-XXXXXX")
mkdir -p "$folder/show" "$folder/runtime" "$folder/pulse" "$folder/home"
chmod 700 "$folder/runtime" "$folder/pulse"
cp -r demo/Demo.002 demo/background.bmp demo/pictures demo/music "$folder/show/"
cp "$program" "$folder/show/Demo"
cp "$library" "$folder/show/"
samples="$folder/rss.txt"
echo "soak-4k: ${minutes} minutes at 3840x2160, samples in $samples"

end_process() {
  local pid=$1
  [[ -n "$pid" ]] || return 0
  kill -CONT "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  # The saver goes first: it would otherwise see its X server and its sound server die.
  end_process "${saver:-}"
  end_process "${pulse:-}"
  end_process "${xserver:-}"
  wait 2>/dev/null || true
}
trap cleanup EXIT
stopped=0
trap 'stopped=1' INT TERM

# Xvfb picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xserver=$!
cat >"$folder/pulse/default.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$folder/pulse/native
load-module module-null-sink sink_name=soak
set-default-sink soak
EOF
HOME="$folder/home" XDG_RUNTIME_DIR="$folder/pulse" PULSE_RUNTIME_PATH="$folder/pulse" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 -F "$folder/pulse/default.pa" >"$folder/pulse.log" 2>&1 &
pulse=$!
for _ in $(seq 100); do
  [[ -s "$folder/display" && -S "$folder/pulse/native" ]] && break
  sleep 0.1
done
[[ -s "$folder/display" ]] || { echo "soak-4k: Xvfb did not start" >&2; exit 1; }
[[ -S "$folder/pulse/native" ]] || { echo "soak-4k: PulseAudio did not start" >&2; exit 1; }

(cd "$folder/show" &&
  exec env DISPLAY=":$(tr -d '\n' <"$folder/display")" XDG_RUNTIME_DIR="$folder/runtime" HOME="$folder/home" \
    PULSE_SERVER="unix:$folder/pulse/native" ./Demo /s) >"$folder/saver.log" 2>&1 &
saver=$!

# The minima count from when the show is running: the first seconds are the program loading.
sleep 30
kill -0 "$saver" 2>/dev/null || { echo "soak-4k: the saver ended at once; see $folder/saver.log" >&2; exit 1; }
streams=$(pactl --server="unix:$folder/pulse/native" list short sink-inputs 2>/dev/null | wc -l)
echo "soak-4k: sound streams playing into the null sink after 30 s: $streams"
start=$SECONDS
: >"$samples"
while ((!stopped && SECONDS - start < minutes * 60)); do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$saver/status" 2>/dev/null || true)
  if [[ -z "$rss" ]]; then
    echo "soak-4k: the saver ended after $((SECONDS - start)) s; its output is in $folder/saver.log" >&2
    break
  fi
  echo "$((SECONDS - start)) $rss" >>"$samples"
  sleep "$interval"
done

# The figures: each full or partial 5-minute window's minimum, the peak, and the slope of the
# minima per hour by least squares, over the whole run and over its second half (where a slow
# rise shows without the start-up).
awk '
  { t[NR] = $1; r[NR] = $2 / 1024; w = int($1 / 300); if (!(w in m) || r[NR] < m[w]) m[w] = r[NR]; if (w > last) last = w
    if (r[NR] > peak) { peak = r[NR]; peakAt = $1 } }
  function slope(from, to,   n, sx, sy, sxx, sxy, i, x) {
    n = 0; sx = sy = sxx = sxy = 0
    for (i = from; i <= to; i++) if (i in m) { x = (i * 300 + 150) / 3600; n++; sx += x; sy += m[i]; sxx += x * x; sxy += x * m[i] }
    if (n < 2 || n * sxx == sx * sx) return "n/a"
    return sprintf("%+.1f MB/h", (n * sxy - sx * sy) / (n * sxx - sx * sx))
  }
  END {
    if (NR == 0) { print "no samples"; exit 1 }
    printf "samples: %d over %.1f min\n", NR, t[NR] / 60
    print "5-minute minima (MB):"
    for (i = 0; i <= last; i++) if (i in m) printf "  %3d-%3d min  %7.1f\n", i * 5, i * 5 + 5, m[i]
    printf "peak: %.1f MB at %.1f min\n", peak, peakAt / 60
    printf "slope of the minima: %s over the whole run, %s over its second half\n", slope(0, last), slope(int((last + 1) / 2), last)
  }' "$samples"
