#include "slideshow/SlideshowStop.h"

void StopSlideshow(TSaverMusic* music, TVeskoscreen& screen, TRunVeskoscreen* runner)
{
    if (music != nullptr) {
        music->ClearMusicList();
        music->StopMusic();
    }
    // Before the component's Stop, whose completion would otherwise prepare another picture.
    if (runner != nullptr)
        runner->StopPreparing();
    screen.Stop();
    if (runner != nullptr && runner->StepTimer)
        runner->StepTimer->SetEnabled(false);
}
