#!/usr/bin/env bash
# The core (settings, show, effects, music, slideshow, dialog, startup, tools, platform, mpegdll and
# their tests) is plain C++ that both shells build: it includes no header of a toolkit or of a
# windowing or desktop system, and nothing from the shells. Prints one line, and every offending
# include when there are any; exits 1 then.
set -euo pipefail
cd "$(dirname "$0")/.."

core_folders=(platform settings show effects music slideshow dialog startup tools mpegdll)
test_folders=("${core_folders[@]/#/tests/}")
# Qt, X11, xcb, D-Bus, GStreamer, GLib and the Win32 headers, and any file of a shell.
toolkit='^\s*#\s*include\s*[<"]((Q|Qt)[A-Za-z]*(/[^>"]*)?|X11/[^>"]*|xcb/[^>"]*|dbus/[^>"]*|gst/[^>"]*|glib[^>"]*|gio/[^>"]*|[Ww]indows\.h|winuser\.h|wingdi\.h|shells/[^>"]*)[>"]'

folders=()
for folder in "${core_folders[@]}" "${test_folders[@]}"; do
  [[ -d "$folder" ]] && folders+=("$folder")
done
if found=$(grep -rnE --include='*.cpp' --include='*.h' "$toolkit" "${folders[@]}"); then
  echo "   core files include toolkit or shell headers; move the code to shells/ or behind a service:" >&2
  echo "$found" >&2
  exit 1
fi
count=$(find "${folders[@]}" -name '*.cpp' -o -name '*.h' | wc -l)
echo "   $count core files, none includes a toolkit or shell header"
