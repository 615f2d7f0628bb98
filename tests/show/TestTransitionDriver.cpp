#include "show/Veskoscreen.h"

#include "effects/ComposeFrame.h"
#include "platform/FakeClock.h"
#include "platform/MainThread.h"
#include "show/RecordingScreenHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr gfx::ColorRef kOld = gfx::MakeColor(200, 0, 0);
constexpr gfx::ColorRef kNew = gfx::MakeColor(0, 0, 200);
constexpr TShowStyle kWithDrawing = 1;
constexpr TShowStyle kWithoutDrawing = 0;

// The main-thread queue, counting what is queued so that a test can wait until a worker is
// blocked in a step it has asked for.
// A mutex and a condition variable rather than std::atomic's wait: the Windows build's C++ library
// can miss that wait's wake-up when two threads race on it, and the test then hangs.
class CountingMainThread final : public platform::MainThreadQueue {
public:
    void WaitUntilQueued(int count)
    {
        std::unique_lock lock(mutex_);
        queuedMore_.wait(lock, [&] { return queued_ >= count; });
    }

protected:
    void CallQueued() override
    {
        {
            std::lock_guard lock(mutex_);
            ++queued_;
        }
        queuedMore_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable queuedMore_;
    int queued_ = 0;
};

// Every transition runs threaded and unthreaded; the driver must behave the same way in both.
class TransitionDriverTest : public ::testing::TestWithParam<bool> {
protected:
    TransitionDriverTest() : host(40, 30), screen(std::make_unique<TVeskoscreen>(mainThread, clock))
    {
        // A tick count that moves on every reading lets the unthreaded loop's wait end; the
        // worker's sleeps move the clock themselves. Nothing here waits for real time.
        clock.SetAutoAdvance(1);
        screen->SetAutoSize(false);
        screen->SetBounds(0, 0, 40, 30);
        screen->SetColor(kOld);
        screen->Threaded = GetParam();
        screen->Delay = 0;
        screen->Style = kWithDrawing;
        host.Attach(*screen);
        screen->OnProgress = [this](TCustomVeskoscreen& sender) { progressSeen.push_back(sender.Progress()); };
        screen->OnComplete = [this](TCustomVeskoscreen&) { ++completions; };
        SetNewPicture(40, 30);
    }

    void SetNewPicture(int32_t width, int32_t height)
    {
        TPicture picture;
        picture.SetBitmap(gfx::Bitmap(width, height, kNew));
        screen->SetPicture(&picture);
    }

    // Runs a transition to its end, serving the worker's calls when threaded.
    void RunTransition()
    {
        screen->Execute();
        mainThread.WaitServing([this] { return !screen->Busy(); });
    }

    [[nodiscard]] bool ShowsWholeNewPicture() const
    {
        return screen->DisplayBitmap() == gfx::Bitmap(40, 30, kNew);
    }

    // Serves, for a moment, the calls that a worker retired by Stop may still send. When none
    // comes there is nothing to wait for, hence the bound: a slow machine can make this miss a
    // fault, never report one.
    void ServeLateCalls()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < end) {
            mainThread.ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    CountingMainThread mainThread;
    platform::FakeClock clock;
    TRecordingScreenHost host;
    std::unique_ptr<TVeskoscreen> screen;
    std::vector<int> progressSeen;
    int completions = 0;
};

INSTANTIATE_TEST_SUITE_P(Stepping, TransitionDriverTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

TEST_P(TransitionDriverTest, StepCountsFollowTheStepSize)
{
    ASSERT_TRUE(HasBuiltInDrawing(kWithDrawing));
    struct Case {
        int step;
        size_t steps;
        int secondLast;
    };
    for (const Case c : {Case{4, 25, 96}, Case{3, 34, 99}, Case{100, 1, 0}}) {
        progressSeen.clear();
        completions = 0;
        screen->SetStep(c.step);
        // After the first run Progress stands at 100: the next forward run first goes back to 0.
        RunTransition();
        if (progressSeen.front() == 0)
            progressSeen.erase(progressSeen.begin());
        ASSERT_EQ(progressSeen.size(), c.steps) << "step " << c.step;
        EXPECT_EQ(progressSeen.front(), c.step);
        EXPECT_EQ(progressSeen.back(), 100);
        if (c.steps > 1) {
            EXPECT_EQ(progressSeen[c.steps - 2], c.secondLast);
        }
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(screen->OldFrame(), nullptr);
        EXPECT_EQ(screen->NewFrame(), nullptr);
        EXPECT_TRUE(ShowsWholeNewPicture());
    }
}

TEST_P(TransitionDriverTest, EveryFrameIsRepaintedBeforeTheNextStep)
{
    screen->SetStep(25);
    RunTransition();
    EXPECT_EQ(host.UpdateCount, 4);
    EXPECT_EQ(host.Screen, gfx::Bitmap(40, 30, kNew));
}

// Steps are due Delay apart from the start of stepping: a frame's drawing time comes off the wait
// after it, and a step that falls behind is followed at once by the next until the schedule is
// met again, so the transition keeps its length.
TEST_P(TransitionDriverTest, StepsKeepToTheirScheduleHoweverLongTheDrawingTakes)
{
    screen->SetStep(20);
    screen->Delay = 30;
    std::vector<uint32_t> stepTimes;
    screen->OnProgress = [&](TCustomVeskoscreen& sender) {
        stepTimes.push_back(clock.TickCount());
        clock.Advance(sender.Progress() == 40 ? 50 : 10); // every frame is slow, the second very slow
    };
    RunTransition();
    ASSERT_EQ(stepTimes.size(), 5u);
    const double first = stepTimes[0];
    // The clock also moves a little on every reading, hence the tolerance.
    EXPECT_NEAR(stepTimes[1] - first, 30, 3);
    EXPECT_NEAR(stepTimes[2] - first, 80, 6);  // due at 60, but the slow frame ended at 80
    EXPECT_NEAR(stepTimes[3] - first, 90, 9);  // due at 90: behind by the readings, so at once
    EXPECT_NEAR(stepTimes[4] - first, 120, 3); // on time again
}

// The schedule counts from Execute: the time taken to prepare the frames comes off the first wait.
TEST_P(TransitionDriverTest, PreparingTheFramesComesOffTheFirstWait)
{
    screen->SetStep(50);
    RunTransition(); // Progress now stands at 100, so the next start first draws the frame at 0
    screen->Delay = 30;
    std::vector<uint32_t> stepTimes;
    screen->OnProgress = [&](TCustomVeskoscreen& sender) {
        if (sender.Progress() == 0)
            clock.Advance(20); // a slow preparation
        else
            stepTimes.push_back(clock.TickCount());
    };
    const double start = clock.TickCount();
    RunTransition();
    ASSERT_EQ(stepTimes.size(), 2u);
    EXPECT_NEAR(stepTimes[0] - start, 20, 4); // late, so at once
    EXPECT_NEAR(stepTimes[1] - start, 30, 4); // 30 after Execute, not after the first step
}

TEST_P(TransitionDriverTest, ForwardAfterForwardRestartsFromZeroAndReverseAfterForwardDoesNot)
{
    screen->SetStep(50);
    RunTransition();

    progressSeen.clear();
    host.Invalidated.clear();
    screen->Execute();
    // The way back to 0 is drawn by the preparation and invalidates the whole image.
    ASSERT_FALSE(progressSeen.empty());
    EXPECT_EQ(progressSeen.front(), 0);
    EXPECT_EQ(host.Invalidated.front(), (gfx::Rect{0, 0, 40, 30}));
    mainThread.WaitServing([this] { return !screen->Busy(); });

    progressSeen.clear();
    screen->Reverse = true;
    RunTransition();
    EXPECT_EQ(progressSeen, (std::vector<int>{50, 0}));
    EXPECT_EQ(completions, 3);
}

TEST_P(TransitionDriverTest, ReverseStopsAtZeroNotBelow)
{
    screen->Reverse = true;
    screen->SetManual(true);
    screen->Execute();
    screen->SetProgress(2);
    screen->SetManual(false);
    mainThread.WaitServing([this] { return !screen->Busy(); });
    EXPECT_EQ(progressSeen, (std::vector<int>{2, 0}));
    EXPECT_EQ(completions, 1);
}

// Backwards, a style takes the old picture away again until only the new one is left: a slideshow
// must come to rest on the picture it brought in, whichever way the transition ran.
TEST_P(TransitionDriverTest, ReverseRunsTheStyleBackwardsAndEndsOnTheNewPicture)
{
    screen->SetStep(50);
    screen->Reverse = true;
    std::vector<gfx::Bitmap> frames;
    screen->OnProgress = [&](TCustomVeskoscreen& sender) { frames.push_back(sender.DisplayBitmap()); };
    RunTransition();
    ASSERT_EQ(frames.size(), 3u); // 100 while preparing, then 50 and 0
    EXPECT_EQ(frames[0], gfx::Bitmap(40, 30, kOld));
    EXPECT_NE(frames[1], gfx::Bitmap(40, 30, kOld));
    EXPECT_NE(frames[1], gfx::Bitmap(40, 30, kNew));
    EXPECT_TRUE(ShowsWholeNewPicture());
    EXPECT_EQ(completions, 1);
}

// A frame is drawn over the one before it, and the old picture is laid down again only where that
// one changed it. Whichever way Progress moves, and when the pictures exchange roles half-way (a
// reversed run), each frame is the one drawn over the whole old picture.
TEST_P(TransitionDriverTest, EveryFrameIsTheOneDrawnOverTheWholeOldPicture)
{
    gfx::Bitmap stripes(40, 30, kNew);
    for (int32_t x = 0; x < 40; x += 3)
        gfx::Fill(stripes, {x, 0, x + 1, 30}, gfx::MakeColor(static_cast<uint8_t>(6 * x), 90, 10));
    TPicture picture;
    picture.SetBitmap(stripes);
    screen->SetPicture(&picture);
    screen->SetManual(true);
    struct Move {
        int progress;
        bool reverse;
    };
    constexpr Move kMoves[] = {{20, false}, {60, false}, {30, false}, {80, true}, {40, true}, {90, false}, {0, false}};
    for (const TShowStyle style : {5, 1, 118, 58}) {
        screen->Style = style;
        screen->Reverse = false;
        screen->Execute();
        ASSERT_TRUE(screen->Busy());
        for (const Move move : kMoves) {
            screen->Reverse = move.reverse;
            screen->SetProgress(move.progress);
            const gfx::Bitmap& from = move.reverse ? *screen->NewFrame() : *screen->OldFrame();
            const gfx::Bitmap& to = move.reverse ? *screen->OldFrame() : *screen->NewFrame();
            gfx::Bitmap expected = from;
            TFrameRequest request;
            request.style = style;
            request.progress = move.progress;
            request.step = screen->Step();
            request.oldFrame = &from;
            request.newFrame = &to;
            request.display = &expected;
            ComposeFrame(request);
            EXPECT_EQ(screen->DisplayBitmap(), expected)
                << "style " << int{style} << " P=" << move.progress << " reverse " << move.reverse;
        }
        screen->Stop();
    }
}

TEST_P(TransitionDriverTest, StyleWithoutDrawingCutsAtOnceInEitherDirection)
{
    ASSERT_FALSE(HasBuiltInDrawing(kWithoutDrawing));
    screen->Style = kWithoutDrawing;
    for (bool reverse : {false, true}) {
        progressSeen.clear();
        screen->Reverse = reverse;
        RunTransition();
        EXPECT_EQ(progressSeen.size(), 1u) << "reverse " << reverse;
        EXPECT_EQ(screen->Progress(), 100);
        EXPECT_TRUE(ShowsWholeNewPicture());
    }
    EXPECT_EQ(completions, 2);
}

TEST_P(TransitionDriverTest, CustomDrawComposesEveryFrameOverTheOldOne)
{
    screen->Style = kWithoutDrawing;
    screen->SetStep(25);
    int draws = 0;
    bool sawOldFrameOnScreen = true;
    screen->OnCustomDraw = [&](TCustomVeskoscreen& sender, const gfx::Bitmap& picture, gfx::Bitmap& display) {
        ++draws;
        sawOldFrameOnScreen = sawOldFrameOnScreen && display == *sender.OldFrame();
        EXPECT_EQ(&picture, sender.NewFrame());
        display.SetPixel(0, 0, kNew);
    };
    RunTransition();
    EXPECT_EQ(draws, 4);
    EXPECT_TRUE(sawOldFrameOnScreen);
    EXPECT_EQ(progressSeen, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(completions, 1);
}

TEST_P(TransitionDriverTest, StopFromAProgressHandlerEndsWithoutCompletion)
{
    gfx::Bitmap frameAtStop;
    bool stopped = false;
    screen->OnProgress = [&](TCustomVeskoscreen& sender) {
        progressSeen.push_back(sender.Progress());
        if (sender.Progress() == 40 && !stopped) {
            stopped = true;
            frameAtStop = sender.DisplayBitmap();
            sender.Stop();
        }
    };
    RunTransition();
    EXPECT_EQ(progressSeen.back(), 40);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(screen->OldFrame(), nullptr);
    EXPECT_EQ(screen->DisplayBitmap(), frameAtStop);
    // A stopped transition can be followed by the next one at once.
    RunTransition();
    EXPECT_EQ(completions, 1);
}

// A handler that stops the transition ends it there, whichever event it handles and whether the
// frame is a step or the one the preparation draws: the frame being drawn is abandoned (its
// frames are gone), no event follows, and the next transition runs normally.
TEST_P(TransitionDriverTest, StopFromAnyEventEndsTheTransitionThere)
{
    enum class Event { BeforeNewFrame, CustomDraw, AfterNewFrame, Progress, Complete };
    struct Case {
        const char* name;
        Event event;
        bool whilePreparing;
        std::vector<int> progressReported;
    };
    // Step 20 stops at 40; while preparing, at the frame at 0 that a forward transition after a
    // finished one draws first. Only OnProgress reports the frame it stops in.
    const Case cases[] = {
        {"OnBeforeNewFrame", Event::BeforeNewFrame, false, {0, 20}},
        {"OnCustomDraw", Event::CustomDraw, false, {0, 20}},
        {"OnAfterNewFrame", Event::AfterNewFrame, false, {0, 20}},
        {"OnProgress", Event::Progress, false, {0, 20, 40}},
        {"OnBeforeNewFrame while preparing", Event::BeforeNewFrame, true, {}},
        {"OnCustomDraw while preparing", Event::CustomDraw, true, {}},
        {"OnAfterNewFrame while preparing", Event::AfterNewFrame, true, {}},
        {"OnProgress while preparing", Event::Progress, true, {0}},
        {"OnComplete", Event::Complete, false, {0, 20, 40, 60, 80, 100}},
    };
    screen->SetStep(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->Style = c.event == Event::CustomDraw ? kWithoutDrawing : kWithDrawing;
        screen->OnCustomDraw = nullptr;
        RunTransition(); // leaves Progress at 100

        const int stopAt = c.whilePreparing ? 0 : 40;
        const auto stopHere = [stopAt](TCustomVeskoscreen& sender) {
            if (sender.Progress() == stopAt)
                sender.Stop();
        };
        const auto stopInFrame = [stopHere](TCustomVeskoscreen& sender, const gfx::Bitmap&, gfx::Bitmap&) {
            stopHere(sender);
        };
        switch (c.event) {
        case Event::BeforeNewFrame:
            screen->OnBeforeNewFrame = stopInFrame;
            break;
        case Event::CustomDraw:
            screen->OnCustomDraw = stopInFrame;
            break;
        case Event::AfterNewFrame:
            screen->OnAfterNewFrame = stopInFrame;
            break;
        case Event::Progress:
            screen->OnProgress = [this, stopHere](TCustomVeskoscreen& sender) {
                progressSeen.push_back(sender.Progress());
                stopHere(sender);
            };
            break;
        case Event::Complete:
            screen->OnComplete = [this, stopHere](TCustomVeskoscreen& sender) {
                ++completions;
                stopHere(sender);
            };
            break;
        }
        progressSeen.clear();
        completions = 0;
        RunTransition();
        ServeLateCalls();
        EXPECT_FALSE(screen->Busy());
        EXPECT_EQ(screen->OldFrame(), nullptr);
        EXPECT_EQ(screen->NewFrame(), nullptr);
        EXPECT_EQ(progressSeen, c.progressReported);
        EXPECT_EQ(completions, c.event == Event::Complete ? 1 : 0);

        screen->OnBeforeNewFrame = nullptr;
        screen->OnAfterNewFrame = nullptr;
        screen->OnProgress = [this](TCustomVeskoscreen& sender) { progressSeen.push_back(sender.Progress()); };
        screen->OnComplete = [this](TCustomVeskoscreen&) { ++completions; };
    }
}

// A frame abandoned before its new picture's share was drawn has laid OldFrame over the whole
// display without marking it: the stopped transition must show that display, not the frame before.
TEST_P(TransitionDriverTest, FrameAbandonedByStopIsRepaintedWhole)
{
    screen->SetStep(25);
    screen->OnBeforeNewFrame = [](TCustomVeskoscreen& sender, const gfx::Bitmap&, gfx::Bitmap&) {
        if (sender.Progress() == 50)
            sender.Stop();
    };
    RunTransition();
    ASSERT_FALSE(host.Invalidated.empty());
    EXPECT_EQ(host.Invalidated.back(), (gfx::Rect{0, 0, 40, 30}));
    EXPECT_EQ(screen->DisplayBitmap(), gfx::Bitmap(40, 30, kOld));
}

TEST_P(TransitionDriverTest, StopBetweenStepsEndsWithoutCompletion)
{
    if (GetParam()) {
        // The worker is blocked until its first step is served: Stop has to serve it while
        // waiting for the worker, or both would wait for ever.
        screen->Execute();
        screen->Stop();
        EXPECT_TRUE(progressSeen.empty());
    } else {
        // The unthreaded loop serves events between steps; one of them stops it.
        mainThread.PostToMainThread([this] { screen->Stop(); });
        screen->Execute();
        EXPECT_EQ(progressSeen, std::vector<int>{4});
    }
    EXPECT_FALSE(screen->Busy());
    EXPECT_EQ(completions, 0);
    screen->Stop(); // idle: nothing happens
    EXPECT_EQ(completions, 0);
}

TEST_P(TransitionDriverTest, ManualModeHoldsTheTransitionForTheApplication)
{
    screen->SetManual(true);
    screen->Execute();
    EXPECT_TRUE(screen->Busy());
    EXPECT_NE(screen->OldFrame(), nullptr);
    EXPECT_TRUE(progressSeen.empty());

    screen->SetProgress(50);
    screen->SetProgress(250);
    EXPECT_EQ(progressSeen, (std::vector<int>{50, 100}));
    EXPECT_EQ(completions, 0) << "reaching the end completes nothing by itself";

    screen->Clear();
    EXPECT_TRUE(ShowsWholeNewPicture()) << "Clear while busy changes nothing";

    screen->SetManual(false);
    mainThread.WaitServing([this] { return !screen->Busy(); });
    EXPECT_EQ(completions, 1);
}

TEST_P(TransitionDriverTest, SwitchingToManualAndBackMidwayStepsEachValueOnce)
{
    screen->SetStep(20);
    screen->OnProgress = [&](TCustomVeskoscreen& sender) {
        progressSeen.push_back(sender.Progress());
        if (sender.Progress() == 40) {
            sender.SetManual(true);
            sender.SetManual(false);
        }
    };
    RunTransition();
    EXPECT_EQ(progressSeen, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(completions, 1);
}

// Manual mode on and off again, with Threaded switched in between, hands the stepping from one
// stepper to the other: the one that stepped before must not go on beside the new one, which
// would take two steps per Delay.
TEST_P(TransitionDriverTest, SwitchingThreadedWhileHeldKeepsOneStepper)
{
    screen->SetStep(20);
    screen->Delay = 30;
    std::vector<uint32_t> stepTimes;
    const auto switchStepping = [this] {
        screen->SetManual(true);
        screen->Threaded = !screen->Threaded;
        screen->SetManual(false);
    };
    screen->OnProgress = [&](TCustomVeskoscreen& sender) {
        progressSeen.push_back(sender.Progress());
        stepTimes.push_back(clock.TickCount());
        if (sender.Progress() == 40 && !GetParam())
            switchStepping(); // the unthreaded loop's handlers are the place to switch it from
    };
    screen->Execute();
    if (GetParam()) {
        // The worker has asked for its first step; the unthreaded loop now runs until the end.
        mainThread.WaitUntilQueued(1);
        switchStepping();
    } else {
        EXPECT_TRUE(screen->Busy()) << "the loop hands over to the worker and returns";
    }
    mainThread.WaitServing([this] { return !screen->Busy(); });
    ServeLateCalls();

    EXPECT_EQ(progressSeen, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(completions, 1);
    // Each stepper takes its first step at once; every other step is a Delay after the one before.
    for (size_t i = 1; i < stepTimes.size(); ++i) {
        if (progressSeen[i] != 60 || GetParam()) {
            EXPECT_GT(stepTimes[i] - stepTimes[i - 1], 20u) << "step to " << progressSeen[i];
        }
    }
}

TEST_P(TransitionDriverTest, FailingStepEndsTheTransition)
{
    screen->OnProgress = [](TCustomVeskoscreen& sender) {
        if (sender.Progress() == 8)
            throw std::runtime_error("handler failed");
    };
    if (GetParam()) {
        // The worker ends; its termination handling still completes the transition.
        RunTransition();
        EXPECT_EQ(completions, 1);
    } else {
        // Unthreaded, the error reaches the caller of Execute and nothing completes.
        EXPECT_THROW(screen->Execute(), std::runtime_error);
        EXPECT_EQ(completions, 0);
    }
    EXPECT_FALSE(screen->Busy());
    EXPECT_EQ(screen->NewFrame(), nullptr);
}

TEST_P(TransitionDriverTest, ZeroSizePictureCompletesAtOnce)
{
    SetNewPicture(0, 0);
    screen->Reverse = true;
    screen->Execute();
    EXPECT_FALSE(screen->Busy());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(screen->DisplayBitmap().IsEmpty());
}

TEST_P(TransitionDriverTest, ExecuteDoesNothingWhileBusyOrWithoutAPicture)
{
    screen->SetManual(true);
    screen->Execute();
    screen->SetProgress(30);
    screen->Execute();
    EXPECT_EQ(screen->Progress(), 30);
    screen->Stop();

    screen->SetPicture(nullptr);
    screen->Execute();
    EXPECT_FALSE(screen->Busy());
    EXPECT_EQ(completions, 0);
}

TEST_P(TransitionDriverTest, DestroyingTheComponentMidTransitionWaitsWithoutCompletion)
{
    screen->SetStep(1);
    screen->OnProgress = [this](TCustomVeskoscreen& sender) {
        progressSeen.push_back(sender.Progress());
        if (sender.Progress() == 5 && !GetParam())
            sender.SetManual(true); // the unthreaded loop would otherwise run to the end here
    };
    screen->Execute();
    if (GetParam())
        mainThread.WaitServing([this] { return progressSeen.size() == 5; });
    screen.reset();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(progressSeen.size(), 5u);
}

} // namespace
