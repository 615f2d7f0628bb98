#!/usr/bin/env bash
# Draws the settings dialog's window frame with ImageMagick: a light grey face, a dark grey strip
# down the left edge and a dark grey title strip across the top, with a small box glyph at the
# strip's left end. The result is committed; run this again only to change it.
set -euo pipefail
cd "$(dirname "$0")/../dialog"
convert -size 442x342 xc:'#d4d0c8' \
  -fill '#5a5a5a' -draw 'rectangle 0,0 441,27' -draw 'rectangle 0,0 19,341' \
  -fill none -stroke '#8f8f8f' -draw 'rectangle 0,0 441,341' \
  -stroke '#ffffff' -draw 'rectangle 26,8 37,19' -draw 'line 26,11 37,11' \
  -strip -depth 8 -quality 90 DialogFrame.jpg
