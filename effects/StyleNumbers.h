#pragma once

// The transition styles are numbered 0 to kLastStyle; every number from kFirstDrawnStyle on has
// drawing of its own, and 0 leaves the frames to the show's custom drawing. The settings file
// switches styles on and off by these numbers, so this header has no dependencies: the settings
// read it as well as the effects.
constexpr int kFirstDrawnStyle = 1;
constexpr int kLastStyle = 127;
