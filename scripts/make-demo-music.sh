#!/usr/bin/env bash
# Makes the demo show's two music tracks with sox and lame. The results are committed; run this
# again only to change them. Each track is a few seconds of plucked notes made by sox's
# synthesiser, with a little reverb: "chime.mp3" a rising arpeggio in C major, encoded by lame
# (64 kbit/s mono), and "evening.ogg" a slower falling one in A minor, written by sox as Ogg
# Vorbis. Both stay small, a few tens of KB.
set -euo pipefail
cd "$(dirname "$0")/../demo"
mkdir -p music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# melody OUTPUT SECONDS_PER_NOTE NOTE...: the notes one after another, each a plucked string
# that dies away, then reverb over the whole.
melody() {
  local output=$1 length=$2 parts=() i=0
  shift 2
  for note in "$@"; do
    sox -q -n -r 44100 -c 1 "$work/note$i.wav" synth "$length" pluck "$note" fade 0 "$length" 0.2 vol 0.6
    parts+=("$work/note$i.wav")
    i=$((i + 1))
  done
  sox -q "${parts[@]}" "$output" reverb 40 pad 0 0.5
}

melody "$work/chime.wav" 0.35 C4 E4 G4 C5 E5 G5 C6 G5 E5 C5
lame --quiet -b 64 -m m "$work/chime.wav" music/chime.mp3

melody "$work/evening.wav" 0.5 A4 E4 C4 A3 C4 E4 A4
sox -q "$work/evening.wav" -C 2 music/evening.ogg
