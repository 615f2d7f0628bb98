#pragma once

#include "music/SaverMusic.h"
#include "platform/qt/VeskoscreenWidget.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"

#include <QWidget>

// What the three windows that host a slideshow (full screen, preview, inside a daemon's window)
// do alike.

// Gives `widget` a black background wherever nothing else is drawn.
void MakeBlack(QWidget& widget);

// Makes `window` black and fills it with a new show host, which the window owns.
[[nodiscard]] platform::VeskoscreenWidget* FillWithShowHost(QWidget& window, const TSaverWindowServices& services);

// Ends a window's slideshow in the order the window's closing takes: the music's list cleared
// and the music stopped (when there is music), the running transition stopped, the ticks off.
void StopSlideshow(TSaverMusic* music, platform::VeskoscreenWidget& host, TRunVeskoscreen* runner);
