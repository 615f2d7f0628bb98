#pragma once

#include "music/SaverMusic.h"
#include "show/Veskoscreen.h"
#include "slideshow/RunVeskoscreen.h"

// Ends a window's slideshow in the order the window's closing takes: the music's list cleared
// and the music stopped (when there is music), the running transition stopped, the ticks off.
// Every shell's show windows end their slideshow through this, so that the order is one.
void StopSlideshow(TSaverMusic* music, TVeskoscreen& screen, TRunVeskoscreen* runner);
