#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 into build/windows and runs their tests under Wine,
# headless. Installs what it needs first (as scripts/install-deps.sh does for Linux), and
# cross-builds the libraries once into a cache under ~/.cache/imagesaver (scripts/windows-libs.sh).
#
# For now the Windows build holds the parts of the core that compile there; the top CMakeLists.txt
# says which.
#
# Wine makes no window without an X server, and the tests of the Windows shell's windows paint
# and read back real ones: the run starts one private Xvfb for itself (its own display number,
# chosen by the server), exports DISPLAY to Wine and ctest, and ends the server when it ends.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
started=$SECONDS

# mingw-w64 compiles; Wine runs the tests; nasm assembles libjpeg-turbo's SIMD code; dpkg-dev
# unpacks the source packages; the autotools make libexif's configure script, which its Debian
# source leaves out; xvfb is the display the Windows programs' windows are made on; Wine's
# DirectShow, which MCI plays MP3 and OGG files through, decodes them with the machine's GStreamer.
packages=(mingw-w64 wine64 wine nasm dpkg-dev cmake ninja-build pkg-config make autoconf automake libtool autopoint
  xvfb gstreamer1.0-plugins-base gstreamer1.0-plugins-good)

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  run=(missing-root)
fi

# apt-get speaks only when it fails: its output goes to a log file whose name is printed then.
apt_get() {
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/imagesaver-apt-XXXXXX.log")
  if ! DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "apt-get $1 failed; its whole output is in $log" >&2
    exit 1
  fi
  rm -f "$log"
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# The libraries are built from Debian's source packages, which apt finds only through deb-src
# lines: add them beside the binary ones this machine already uses.
sources_list=/etc/apt/sources.list.d/imagesaver-deb-src.sources
needs_sources=false
if ! grep -Eqs '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
  needs_sources=true
fi

if [ ${#missing[@]} -gt 0 ] || $needs_sources; then
  if [ "${run[0]:-}" = missing-root ]; then
    echo "Missing packages (${missing[*]:-none}) or deb-src lines: run this script as root or with sudo." >&2
    exit 1
  fi
  if $needs_sources; then
    echo "Adding deb-src lines in $sources_list"
    {
      if [ -e /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
      fi
      if [ -e /etc/apt/sources.list ]; then
        # One-line entries become entries of the newer form, one stanza each.
        sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) \([^ ]*\) \(.*\)$/Types: deb-src\nURIs: \2\nSuites: \3\nComponents: \4\n/p' \
          /etc/apt/sources.list
      fi
    } | "${run[@]}" tee "$sources_list" >/dev/null
  fi
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]:-none}"
  apt_get update -qq
  [ ${#missing[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "Windows libraries:"
prefix=$(bash "$root/scripts/windows-libs.sh")

# The run's own X server, started before any Wine process so that all of them see it. Xvfb
# writes the display number it took to the -displayfd descriptor once it accepts connections.
cleanup() {
  if ${wine_served:-false}; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "${display_file:-}"
}
trap cleanup EXIT
display_file=$(mktemp "${TMPDIR:-/tmp}/imagesaver-display-XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$(head -n 1 "$display_file")

# A Wine prefix of this build's own, made once; Wine's offers to install Mono and Gecko are turned
# off. Its own, because the programs of one prefix share one Windows session: two checkouts tested
# at once would see each other's named mutexes and end each other's server. One server stays up
# for the whole run: without it every test waits for a pipe to close.
export WINEPREFIX=${IMAGESAVER_WINEPREFIX:-$build/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEARCH=win64
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # The registry reaches its files when the server that wineboot started ends.
  wineserver -w
fi
# It fails when a server already runs on this prefix (an interrupted run's): that one serves too.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine_served=true
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1

log=$build.log
mkdir -p "$build"
build_started=$SECONDS
if ! {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-mingw.cmake" \
    -DIMAGESAVER_WINDOWS_LIBS="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIMAGESAVER_WERROR=ON \
    -DIMAGESAVER_BUILD_BENCH=OFF &&
    nice -n 10 ninja -C "$build" -j2
} >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "The Windows build failed; its whole output is in $log" >&2
  exit 1
fi
echo "Windows build: $((SECONDS - build_started)) s"

if ! ctest --test-dir "$build" -j2 --output-on-failure >"$build/ctest.log" 2>&1; then
  tail -n 40 "$build/ctest.log" >&2
  echo "Windows tests failed; the whole output is in $build/ctest.log" >&2
  exit 1
fi
echo "Windows tests: $(grep -m1 'tests passed' "$build/ctest.log"); whole run $((SECONDS - started)) s"
