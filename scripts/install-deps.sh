#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# Runs apt-get as root, or through sudo; does nothing when everything is there already. apt-get
# speaks only when it fails: its full output goes to a log file whose name is printed then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-image-formats-plugins libx11-dev libxcb1-dev libxcb-screensaver0-dev
  libjpeg62-turbo-dev libgif-dev libexif-dev libpng-dev libwebp-dev libheif-dev libtiff-dev libmpg123-dev mpg123
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick openbox
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good sox lame dbus-daemon dbus-bin
  dpkg-dev file man-db groff-base desktop-file-utils libxml2-utils
  xscreensaver weston qt6-wayland lintian pulseaudio pulseaudio-utils libpixman-1-dev
  fonts-liberation2
)

# The WebP fixtures in tests/data were made with cwebp (package webp), the HEIC and AVIF ones with
# heif-enc (package libheif-examples), the interlaced PNG with ImageMagick's convert;
# tests/data/make_test_pictures.py remakes them when those are installed, and keeps the committed
# files when they are not.
#
# The end-to-end tests meet the programs the saver lives beside for real: XScreenSaver (the daemon
# and its settings program's preview), weston's headless backend for a Wayland desktop (with Qt's
# Wayland platform plugin), lintian on the package, and a private PulseAudio server whose null sink
# the tests record. pixman is a peer for the frame benchmarks. libheif-dev brings libheif1, which decodes HEVC through libde265 and AV1
# through dav1d (or aom).
#
# fonts-liberation2 gives the settings dialog's Arial the metric twin that a Debian desktop has, so
# that the test of its texts fitting their boxes measures what a user sees.

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "Missing packages: ${missing[*]}; install them as root (apt-get install)." >&2
  exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/imagesaver-apt-XXXXXX.log")
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
# Another clone's test command may be installing at the same time: wait for its lock.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
if ! { "${run[@]}" apt-get "${wait_for_lock[@]}" update -qq &&
       DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends \
         "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "apt-get failed; its whole output is in $log" >&2
  exit 1
fi
rm -f "$log"
