#!/usr/bin/env bash
# Builds the saver and starts it full screen on the bundled demo show (demo/). On a desktop the
# saver runs until a key or a click ends it. Without a display it runs on a private X server for
# ten seconds and leaves screenshots of a few moments in a folder that it names.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DIMAGESAVER_BUILD_TESTS=OFF \
  -DIMAGESAVER_BUILD_BENCH=OFF >/dev/null
ninja -C build/demo imagesaver

# A show is a folder holding the settings file and a link to the program named like it.
ln -sf "$PWD/build/demo/bin/imagesaver" demo/Demo

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  cd demo
  exec ./Demo /s
fi

shots=$(mktemp -d "${TMPDIR:-/tmp}/imagesaver-demo-XXXXXX")
runtime=$(mktemp -d)
chmod 700 "$runtime"
display_fd=$(mktemp)
cleanup() {
  # The saver ends on SIGTERM; it goes before its X server, which it would otherwise see die.
  if [[ -n "${saver:-}" ]] && kill "$saver" 2>/dev/null; then
    wait "$saver" 2>/dev/null || true
  fi
  [[ -n "${xserver:-}" ]] && kill "$xserver" 2>/dev/null || true
  rm -rf "$runtime" "$display_fd"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_fd" 2>/dev/null &
xserver=$!
for _ in $(seq 50); do
  [[ -s "$display_fd" ]] && break
  sleep 0.1
done
export DISPLAY=":$(tr -d '\n' <"$display_fd")"
export XDG_RUNTIME_DIR="$runtime"

(cd demo && exec ./Demo /s) &
saver=$!
elapsed=0
for moment in 1 3 5 8; do
  sleep $((moment - elapsed))
  elapsed=$moment
  import -window root "$shots/at-${moment}s.png"
done
sleep $((10 - elapsed))
# A key ends the show the way a user would; its closing message is captured too.
xdotool key space
sleep 1
import -window root "$shots/closing-message.png"
echo "The demo ran for ten seconds without a display; screenshots are in $shots"
