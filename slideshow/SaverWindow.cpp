/*
 * Fills a saver window with a show host and later stops that host's slideshow. FillWithShowHost
 * blackens the window and lays a new host over it edge to edge. StopSlideshow then halts the
 * music, the picture preparation, the screen and the step timer, in that order.
 */
#include "slideshow/SaverWindow.h"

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
    auto* host = new platform::VeskoscreenWidget(services.mainThread, services.clock, services.show, &window);
    auto* layout = new QVBoxLayout(&window);
    // Zero margins let the host cover the whole window, so no black border is left around it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    return host;
}

void StopSlideshow(TSaverMusic* music, platform::VeskoscreenWidget& host, TRunVeskoscreen* runner)
{
    if (music != nullptr) {
        music->ClearMusicList();
        music->StopMusic();
    }
    // Before the component's Stop, whose completion would otherwise prepare another picture.
    if (runner != nullptr)
        runner->StopPreparing();
    host.Screen().Stop();
    // The runner may have no step timer, so its presence is checked apart from the runner's.
    if (runner != nullptr && runner->StepTimer)
        runner->StepTimer->SetEnabled(false);
}
