#pragma once

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Timer.h"
#include "show/Veskoscreen.h"

// What both saver windows need to run a slideshow; the program makes these once.
struct TSaverWindowServices {
    platform::MainThread& mainThread;
    platform::Clock& clock;
    platform::TimerService& timers;
    // The picture loader and caption renderer of the show components.
    TShowServices show = {};
};
