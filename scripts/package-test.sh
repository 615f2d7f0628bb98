#!/usr/bin/env bash
# Builds the Debian package in a configured build folder and checks it as a user meets it: lintian
# finds no error and no warning in it, its changelog names its version, its dependencies name the
# package of every library the programs and the MPEG decoder library link, the manual pages
# render without warnings, the desktop entry and the XScreenSaver configuration are well formed,
# and the demo show installed with it shows its pictures on a private X server, run through its
# link (with the MPEG decoder library loaded from the package's private library folder) and by
# the command line the XScreenSaver configuration gives before a show is chosen.
# Usage: scripts/package-test.sh BUILD_DIR. Prints a line or two; the details of every step are in
# BUILD_DIR/package-test.log.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/package-test.sh BUILD_DIR}
log="$build/package-test.log"
: >"$log"
work=$(mktemp -d "${TMPDIR:-/tmp}/imagesaver-package-XXXXXX")
cleanup() {
  [[ -n "${saver:-}" ]] && kill "$saver" 2>/dev/null || true
  [[ -n "${xserver:-}" ]] && kill "$xserver" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package test failed: $*; details in $log" >&2
  exit 1
}

# step DESCRIPTION COMMAND...: runs the command with its output in the log.
step() {
  local description=$1
  shift
  echo "== $description: $*" >>"$log"
  "$@" >>"$log" 2>&1 || fail "$description"
}

# The package's own folder, so that a package of an earlier version is not picked up.
step "building the programs" cmake --build "$build" --target imagesaver imagesaver-tool compressed_documents
rm -rf "$build/package"
step "building the package" cpack --config "$build/CPackConfig.cmake" -B "$build/package"
packages=("$build"/package/*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "cpack made no single .deb in $build/package"
deb=${packages[0]}
root="$work/root"
step "unpacking the package" dpkg-deb -x "$deb" "$root"

# Debian's own checks. An override in dist/ says why, where a warning does not apply to this
# package; the informational tags stay in the log.
step "checking the package with lintian" lintian --fail-on error,warning --display-info "$deb"
version=$(dpkg-deb -f "$deb" Version)
changelog="$root/usr/share/doc/imagesaver/changelog.gz"
[[ -f $changelog ]] || fail "the package lacks its changelog"
zcat "$changelog" >"$work/changelog"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>>"$log") || fail "the changelog does not parse"
[[ $newest == "$version" ]] || fail "the changelog's newest entry is $newest, the package's version $version"

# The MPEG decoder library is loaded by the program alone, from a folder of its own under the
# multiarch library folder.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
decoder_library="$root/usr/lib/$multiarch/imagesaver/mpegdll.so"

# The names of the packages in a Depends field, without versions, alternatives or architectures.
package_names() {
  tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g' | grep -v '^$'
}

# The package that holds a library as the dynamic linker finds it. dpkg knows each file under
# one of its two names on a merged-/usr system.
package_of_library() {
  local path=$1
  dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null
}

depends=$(dpkg-deb -f "$deb" Depends)
echo "== Depends: $depends" >>"$log"
mapfile -t depended < <(package_names <<<"$depends")
unlisted=()
for program in "$root"/usr/bin/imagesaver "$root"/usr/bin/imagesaver-tool "$decoder_library"; do
  [[ -f $program ]] || fail "the package lacks ${program#"$root"}"
  # Only the libraries a program names itself: the others are its libraries' own dependencies.
  while read -r library; do
    # ldd writes "name => path" for a library it searched for, and the dynamic linker by its path
    # alone (a library with thread-local data names it).
    path=$(ldd "$program" | awk -v library="$library" '
      $1 == library && $2 == "=>" { print $3 }
      $2 != "=>" && substr($1, length($1) - length(library)) == "/" library { print $1 }')
    [[ -n $path ]] || fail "ldd does not find $library, which ${program##*/} links"
    owner=$(package_of_library "$path" | sed 's/:.*//' | head -n 1)
    [[ -n $owner ]] || fail "no installed package holds $library (found at $path)"
    echo "   ${program##*/} links $library from $owner" >>"$log"
    [[ " ${depended[*]} " == *" $owner "* ]] || unlisted+=("$owner ($library)")
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
[[ ${#unlisted[@]} -eq 0 ]] || fail "Depends lacks $(printf '%s\n' "${unlisted[@]}" | sort -u | paste -sd ' ')"
for expected in libqt6core6 libqt6gui6 libjpeg62-turbo libgif7 libmpg123-0 libout123-0; do
  [[ " ${depended[*]} " == *" $expected "* ]] || fail "Depends lacks $expected"
done

for page in imagesaver imagesaver-tool; do
  file="$root/usr/share/man/man1/$page.1.gz"
  [[ -f $file ]] || fail "the package lacks the manual page of $page"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  echo "== man --warnings -l $page.1.gz: ${warnings:-no warnings}" >>"$log"
  [[ -z $warnings ]] || fail "the manual page of $page renders with warnings"
done
step "checking the desktop entry" desktop-file-validate "$root/usr/share/applications/imagesaver-settings.desktop"
step "checking the XScreenSaver configuration" xmllint --noout "$root/usr/share/xscreensaver/config/imagesaver.xml"

# The demo show as installed: its settings file, pictures, music and the link that runs the
# installed saver on it.
demo="$root/usr/share/imagesaver/demo"
for file in Demo.002 background.bmp pictures/sunset.jpg music/chime.mp3; do
  [[ -f "$demo/$file" ]] || fail "the package lacks the demo show's ${file}"
done
[[ -L "$demo/Demo" && $(readlink -f "$demo/Demo") == "$root/usr/bin/imagesaver" ]] ||
  fail "the demo show's link Demo does not lead to the installed saver"

# The command line XScreenSaver's settings program makes of the configuration when nothing was
# chosen on its page: the fixed arguments, word by word, with the installed paths moved into the
# unpacked package.
mapfile -t default_arguments < <(grep -o 'command arg="[^"]*"' "$root/usr/share/xscreensaver/config/imagesaver.xml" |
  sed 's/^command arg="//; s/"$//' | tr ' ' '\n' | sed "s|^/usr/|$root/usr/|")
echo "== the XScreenSaver configuration's default arguments: ${default_arguments[*]}" >>"$log"
[[ " ${default_arguments[*]} " == *" --show $demo/Demo.002 "* ]] ||
  fail "the XScreenSaver configuration does not run the installed demo show"

mkdir -m 700 "$work/runtime"
mkdir "$work/home"
# ALSA's null device as the default sound device, so that the demo's music plays on a machine
# without a sound card or sound server.
printf 'pcm.!default {\n    type null\n}\n' >"$work/home/.asoundrc"

# Xvfb picks a free display number itself and writes it once it accepts connections. Its root
# window is white, which neither the demo's background nor its first picture shows.
Xvfb -displayfd 3 -screen 0 1280x720x24 -wr -nolisten tcp 3>"$work/display" 2>>"$log" &
xserver=$!
for _ in $(seq 50); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
display=":$(tr -d '\n' <"$work/display")"

# start_saver PROGRAM ARGUMENT...: runs the unpacked saver in the background, as $saver, with
# nothing of the caller's environment but PATH: the program must find its libraries and plugins
# as installed, and must not reach the caller's session bus or settings.
start_saver() {
  (cd "$work" && exec env -i PATH="$PATH" DISPLAY="$display" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/no-bus" "$@") >>"$log" 2>&1 &
  saver=$!
}

stop_saver() {
  kill "$saver" 2>/dev/null || true
  wait "$saver" 2>/dev/null || true
  saver=""
}

# The colour in the middle of the screen as "R G B".
middle_colour() {
  import -display "$display" -window root -crop 1x1+640+360 -depth 8 txt:- 2>>"$log" |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Whether a colour is none of what the screen shows without a picture: the white root window,
# the saver's black window, the demo's background colour and the two of its tiled background.
is_picture_colour() {
  awk -v colour="$1" 'BEGIN {
    split(colour, c, " ")
    if (length(c) != 3) exit 1
    split("255 255 255,0 0 0,51 51 51,31 39 51,133 141 153", backgrounds, ",")
    for (i in backgrounds) {
      split(backgrounds[i], b, " ")
      near = 1
      for (k = 1; k <= 3; k++) if (c[k] - b[k] > 24 || b[k] - c[k] > 24) near = 0
      if (near) exit 1
    }
  }'
}

# wait_for_picture WHAT: fails unless the running saver shows a picture in the middle of the
# screen within 20 s.
wait_for_picture() {
  local what=$1 colour="" shown=""
  started=$SECONDS
  while ((SECONDS - started < 20)); do
    kill -0 "$saver" 2>/dev/null || fail "$what ended before it showed a picture"
    colour=$(middle_colour)
    if is_picture_colour "$colour"; then
      shown=$colour
      break
    fi
    sleep 0.25
  done
  if [[ -z $shown ]]; then
    import -display "$display" -window root "$build/package-test-screen.png" 2>>"$log" || true
    fail "$what showed no picture in the middle of the screen within 20 s (last colour '${colour:-none}'; screen in $build/package-test-screen.png)"
  fi
  echo "== $what: picture in the middle of the screen: $shown, after $((SECONDS - started)) s" >>"$log"
}

# The installed demo show full screen, started through its link as a show is handed on.
start_saver "$demo/Demo" /s
wait_for_picture "the demo show run full screen through its link"

# The demo's first track is an MP3 file, which the MPEG decoder library plays.
while ! grep -qF "$decoder_library" "/proc/$saver/maps" 2>/dev/null; do
  kill -0 "$saver" 2>/dev/null || fail "the unpacked saver ended before it loaded the MPEG decoder library"
  ((SECONDS - started < 40)) || fail "the unpacked saver did not load ${decoder_library#"$root"}"
  sleep 0.25
done
echo "== the saver loaded ${decoder_library#"$root"}" >>"$log"
stop_saver

# The saver as XScreenSaver starts it before anything was chosen on its settings page: daemon
# mode in the root window, on the demo show.
start_saver "$root/usr/bin/imagesaver" "${default_arguments[@]}"
wait_for_picture "the XScreenSaver configuration's default command"
stop_saver

echo "   $(basename "$deb") ($(($(stat -c %s "$deb") / 1024)) kB): lintian finds no error or warning; Depends covers every"
echo "   library its programs link; changelog, manual pages, desktop entry and XScreenSaver configuration check out;"
echo "   the installed demo show runs through its link and as XScreenSaver's default, and loads the MPEG"
echo "   decoder library (log in $log)"
