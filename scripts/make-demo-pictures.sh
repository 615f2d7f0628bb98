#!/usr/bin/env bash
# Draws the demo show's pictures with ImageMagick. The results are committed; run this again only
# to change them. Every picture has its own size and orientation so that fitting, centring and
# padding all show.
set -euo pipefail
cd "$(dirname "$0")/../demo"
mkdir -p pictures secret

draw() { # name size background drawing...
  local name=$1 size=$2 background=$3 output="pictures/$1"
  shift 3
  # Windows bitmaps as 24-bit version 3 files, the kind every reader knows.
  [[ $name == *.bmp ]] && output="BMP3:$output"
  convert -size "$size" "$background" "$@" -strip -depth 8 -quality 80 "$output"
}

draw sunset.jpg 1280x800 gradient:'#ff9a3c'-'#4a1c6b' \
  -fill '#ffe08a' -draw 'circle 640,520 640,420' -fill '#1b0f2e' -draw 'rectangle 0,600 1280,800'
draw lagoon.jpg 600x900 gradient:'#1e6fd9'-'#14c9b0' \
  -fill '#ffffff80' -draw 'rectangle 0,300 600,330' -draw 'rectangle 0,520 600,540' \
  -fill '#f4e1a1' -draw 'ellipse 300,860 320,90 180,360'
draw mountains.jpg 1600x480 gradient:'#9fd3ff'-'#ffffff' \
  -fill '#4c5a70' -draw 'polygon 0,480 260,140 520,480' -draw 'polygon 380,480 760,90 1140,480' \
  -fill '#2d3748' -draw 'polygon 900,480 1250,170 1600,480' -fill '#ffffff' -draw 'polygon 700,150 760,90 820,150'
draw tower.jpg 400x1000 gradient:'#222244'-'#aa4466' \
  -fill '#ffd166' -draw 'rectangle 150,200 250,1000' -fill '#06d6a0' -draw 'circle 200,150 200,90'
draw fullhd.jpg 1920x1080 radial-gradient:'#fef3c7'-'#b45309' \
  -fill '#7c2d12' -draw 'roundrectangle 660,340 1260,740 60,60'
draw checker.gif 70x70 pattern:checkerboard -scale 700x700 \
  -fill '#e63946' -draw 'circle 350,350 350,150' +dither -colors 8
draw meadow.bmp 320x240 gradient:'#a7f3d0'-'#166534' \
  -fill '#fde047' -draw 'circle 80,60 80,30' -fill '#14532d' -draw 'rectangle 0,200 320,240'
draw night.png 800x600 gradient:'#020617'-'#1e3a8a' \
  -fill '#f8fafc' -draw 'circle 620,140 620,90' -fill '#94a3b8' \
  -draw 'point 100,80' -draw 'point 220,160' -draw 'point 360,60' -draw 'point 480,210'
convert -size 64x64 pattern:hexagons -fill '#33415580' -colorize 60% -strip -type TrueColor BMP3:background.bmp

# The secret show stores its picture with every byte complemented.
perl -e 'local $/; my $b = <STDIN>; print ~$b' < pictures/sunset.jpg > secret/sunset.jpg
