#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link, as static libraries for
# x86_64-w64-mingw32, from Debian's source packages, into a private prefix cached outside the
# checkout. The cache is keyed by this script, the toolchain file and the source package
# versions, so a second run with nothing changed reuses every library; a library whose build
# failed is built again on the next run while the ones before it stay cached.
#
# Needs deb-src lines in apt's sources and the packages that scripts/windows.sh installs (it adds
# both). Reports one line per library on the standard error, and prints the prefix on the
# standard output, for the caller to hand to CMake as IMAGESAVER_WINDOWS_LIBS. HEIC and AVIF are
# not built: the Windows programs leave them out for now.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/windows-mingw.cmake
host=x86_64-w64-mingw32
jobs=2

# Built in this order: libpng and libtiff link zlib, libtiff links libjpeg too. googletest is
# here because the tests run as Windows programs and need it built by the same compiler.
sources=(zlib libjpeg-turbo giflib libpng1.6 libwebp tiff libexif mpg123 googletest)

fail() {
  echo "$*" >&2
  exit 1
}

# The .dsc names carry the versions: "zlib_1.2.13.dfsg-1.dsc".
descriptions=$(apt-get source --print-uris -qq "${sources[@]}" 2>&1 | awk '$2 ~ /\.dsc$/ { print $2 }') ||
  fail "apt-get found no source packages: enable deb-src lines (bash scripts/windows.sh does)."
[ "$(wc -l <<<"$descriptions")" -eq ${#sources[@]} ] ||
  fail "apt-get found source packages for only some of ${sources[*]}: $descriptions"

key=$( { cat "$0" "$toolchain"; echo "$descriptions"; } | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/imagesaver/windows-libs/$key
prefix=$cache/prefix
mkdir -p "$cache/src" "$cache/build" "$cache/logs" "$prefix"

# Two runs at once (two checkouts tested side by side) share the cache: the second waits here
# until the first has built what it lacked, then finds it cached.
exec {cache_lock}>"$cache/lock"
if ! flock -n "$cache_lock"; then
  echo "  waiting for another run that is building the libraries" >&2
  flock "$cache_lock"
fi

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
configure_static=(--host=$host --prefix="$prefix" --enable-static --disable-shared)
cmake_static=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DIMAGESAVER_WINDOWS_LIBS="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

# Each build_<source> runs in the unpacked source folder, its output going to the library's log.

# Debian's zlib source leaves out the Windows makefile; its configure script knows mingw.
build_zlib() {
  CHOST=$host ./configure --static --prefix="$prefix"
  make -j$jobs install
}

build_libjpeg_turbo() {
  cmake -S . -B build "${cmake_static[@]}" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
  ninja -C build -j$jobs install
}

# giflib's makefile builds shared libraries and tools the Windows way cannot: compile the
# library's own files.
build_giflib() {
  local objects=()
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$CC" $CFLAGS -c $file.c -o $file.o
    objects+=($file.o)
  done
  "$AR" rcs "$prefix/lib/libgif.a" "${objects[@]}"
  cp gif_lib.h "$prefix/include/"
}

build_libpng1_6() {
  ./configure "${configure_static[@]}"
  make -j$jobs install
}

build_libwebp() {
  ./configure "${configure_static[@]}" --disable-png --disable-jpeg --disable-tiff --disable-gif \
    --disable-wic --disable-gl --disable-sdl --enable-libwebpdemux
  make -C sharpyuv -j$jobs install
  make -C src -j$jobs install
}

# Debian's tiff source has no configure script (it is made at package build time): CMake builds it.
build_tiff() {
  cmake -S . -B build "${cmake_static[@]}" -Dcxx=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dold-jpeg=OFF
  ninja -C build -j$jobs install
}

# Debian's libexif source has no configure script either; autoreconf makes it.
build_libexif() {
  autoreconf -fi
  ./configure "${configure_static[@]}" --disable-nls --disable-docs
  make -C libexif -j$jobs install
  make install-pkgconfigDATA
}

# The Windows sound output goes into libout123 itself rather than into a module loaded at run
# time, so the saver needs no file beside it.
build_mpg123() {
  ./configure "${configure_static[@]}" --with-audio=win32 --with-default-audio=win32 --disable-modules
  make -j$jobs install
  # The built-in output calls the system's wave functions, which the library's pkg-config file
  # forgets to name for static linking.
  sed -i 's/^Libs.private:.*/& -lwinmm/' "$prefix/lib/pkgconfig/libout123.pc"
}

build_googletest() {
  cmake -S . -B build "${cmake_static[@]}" -Dgtest_force_shared_crt=OFF
  ninja -C build -j$jobs install
}

# Downloads the files of one version of a source package as apt names them, checks each against
# the SHA-256 sum of apt's signed index, and unpacks them. This is apt-get source without the
# upstream signature (.asc), which some mirrors do not carry: the sums vouch for the files.
fetch_without_signature() {
  local uri name size sum
  while read -r uri name size sum; do
    uri=${uri//\'/}
    if ! curl -fsSL -o "$name" "$uri"; then
      [[ $name == *.asc ]] && continue
      return 1
    fi
    [ "${sum#SHA256:}" != "$sum" ] && sha256sum -c <<<"${sum#SHA256:}  $name" >/dev/null || return 1
  done < <(apt-get source --print-uris -qq "$1=$2" | grep "^'")
  dpkg-source --no-check -x ./*.dsc >/dev/null
}

# Unpacks the newest version of a source package that can be downloaded, into the current folder,
# and prints that version. A mirror may serve a security update's binaries but not its sources:
# the version before it is then the best there is, and the caller says so.
fetch_source() {
  local version
  for version in $(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -rVu); do
    if apt-get source -qq "$1=$version" >&2 || { rm -rf ./*; fetch_without_signature "$1" "$version" >&2; }; then
      echo "$version"
      return 0
    fi
    rm -rf ./*
  done
  return 1
}

# A warning for a library built from an older version than apt's (which has no epoch in the
# .dsc name the version was taken from).
older_note() {
  local built
  built=$(cat "$1")
  [ "${built#*:}" = "$2" ] || echo " (older: the source of $2 could not be downloaded)"
}

for source in "${sources[@]}"; do
  description=$(grep "^${source}_" <<<"$descriptions")
  version=${description#*_}
  version=${version%.dsc}
  done_mark=$cache/build/$source.done
  log=$cache/logs/$source.log
  if [ -e "$done_mark" ]; then
    printf '  %-14s %-22s cached%s\n' "$source" "$(cat "$done_mark")" "$(older_note "$done_mark" "$version")" >&2
    continue
  fi
  started=$SECONDS
  folder=$cache/src/$source
  rm -rf "$folder" && mkdir -p "$folder"
  # In the background, so that errexit holds inside: it is off in a condition's subshell.
  (
    set -x
    cd "$folder"
    fetch_source "$source" >"$cache/build/$source.version"
    cd "$(find . -mindepth 1 -maxdepth 1 -type d)"
    renice -n 10 -p $BASHPID >/dev/null
    "build_${source//[-.]/_}"
  ) >"$log" 2>&1 &
  wait $! || fail "Building $source $version for Windows failed; its log is $log"
  rm -rf "$folder"
  mv "$cache/build/$source.version" "$done_mark"
  printf '  %-14s %-22s built in %d s%s\n' "$source" "$(cat "$done_mark")" $((SECONDS - started)) \
    "$(older_note "$done_mark" "$version")" >&2
done
echo "$prefix"
