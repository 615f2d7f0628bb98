/*
 * Shared setup for the slideshow windows: a black background, plus a layout without margins
 * holding one show host that fills the whole window.
 */
#include "shells/qt/slideshow/SaverWindow.h"

#include <QVBoxLayout>

void MakeBlack(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

platform::VeskoscreenWidget* FillWithShowHost(QWidget& window, const TSaverWindowServices& services)
{
    MakeBlack(window);
    // Parented to `window`, so Qt deletes it with the window; the caller only keeps the raw
    // pointer.
    auto* host = new platform::VeskoscreenWidget(services.mainThread, services.clock, services.show, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    return host;
}
