#pragma once

#include "shells/qt/platform/VeskoscreenWidget.h"
#include "slideshow/SaverWindowServices.h"

#include <QWidget>

// What the three windows that host a slideshow (full screen, preview, inside a daemon's window)
// do alike.

// Gives `widget` a black background wherever nothing else is drawn.
void MakeBlack(QWidget& widget);

// Makes `window` black and fills it with a new show host, which the window owns.
[[nodiscard]] platform::VeskoscreenWidget* FillWithShowHost(QWidget& window, const TSaverWindowServices& services);
