#!/usr/bin/env bash
# Writes the short MP3 files that the decoder library's tests, fuzzing and benchmark play.
# The results are committed; run this again only to change them. Made with SoX v14.4.2 and
# LAME 3.100 (64 bits); another LAME may give other bytes of the same length.
#
#   music/tone-2s.mp3   exactly 2.000 s (88200 samples) at 44.1 kHz, stereo, 440 Hz on the left
#                       and 660 Hz on the right, 128 kbit/s constant bit rate. LAME writes its
#                       "Info" frame with the encoder delay and padding, so a decoder that honours
#                       it gives back exactly 88200 samples.
#   music/truncated.mp3 the first 12000 bytes of tone-2s.mp3, cut inside a frame: about 0.7 s
#                       of it can be decoded.
#   music/corrupt.mp3   text where audio should be, with an .mp3 name: no MPEG frame anywhere.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 2.000 sine 440 sine 660 gain -6
lame --quiet --noreplaygain -b 128 --cbr "$work/tone.wav" music/tone-2s.mp3
head -c 12000 music/tone-2s.mp3 >music/truncated.mp3
for _ in $(seq 200); do echo "This is not MPEG audio, only text with an mp3 name."; done >music/corrupt.mp3
