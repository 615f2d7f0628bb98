// Figures of a running slideshow on a 1920 x 1080 screen, with the real timers, worker and
// widget (offscreen): what one transition step costs (drawing the frame and repainting what it
// changed) against a plain copy of the frame, how long a transition at speed 3 (25 steps, 30 ms
// apart, nominally 750 ms) really lasts, and how much CPU the saver uses while it waits between
// transitions. It reports and never fails; run it on an otherwise quiet machine. Another screen
// size can be given as WIDTHxHEIGHT, e.g. 3840x2160. With --every-style after the size it runs
// instead one whole transition of every style at speed 3 and reports the slowest against nominal.
// Without it, whatever the size, it also reports the longest main-thread stall of each tick of a
// show at 3840 x 2160 and at 1920 x 1080.

#include "effects/StyleNumbers.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "settings/Settings.h"
#include "shells/qt/platform/QtCaptionRenderer.h"
#include "shells/qt/platform/QtMainThread.h"
#include "shells/qt/platform/QtPictureLoader.h"
#include "shells/qt/platform/QtTimer.h"
#include "shells/qt/platform/VeskoscreenWidget.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/ShowComponentFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ScreenSize {
    int width = 1920;
    int height = 1080;
};
constexpr double kNominalMs = 750.0;
constexpr int kTransitions = 4;
constexpr char kEveryStyle[] = "--every-style";

bool EveryStyleRequested(int argc, char** argv)
{
    return std::any_of(argv + 1, argv + argc,
                       [](const char* argument) { return std::strcmp(argument, kEveryStyle) == 0; });
}

// Hands the component a full-screen picture without decoding one: decoding is measured by
// bench_load, and would only blur the transition's own figure.
// The transition is timed from the end of loading, when the runner starts it.
class ScreenSizedPictures final : public TPictureFiles {
public:
    ScreenSizedPictures(TVeskoscreen& screen, ScreenSize size, QElapsedTimer& transition)
        : screen_(screen), size_(size), transition_(transition)
    {
    }
    bool LoadPicture(const std::string&) override
    {
        shade_ = static_cast<uint8_t>(shade_ + 97);
        screen_.Picture().SetBitmap(gfx::Bitmap(size_.width, size_.height, gfx::MakeColor(shade_, 80, 255 - shade_)));
        transition_.start();
        return true;
    }
    bool LoadPictureFromMemory(const std::string& file, std::span<const uint8_t>) override { return LoadPicture(file); }
    void LoadImageFile(TPicture&, const std::string&) override {}

private:
    TVeskoscreen& screen_;
    ScreenSize size_;
    QElapsedTimer& transition_;
    uint8_t shade_ = 0;
};

double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::optional<ScreenSize> SizeFromArguments(int argc, char** argv)
{
    ScreenSize size;
    if (argc < 2 || std::strcmp(argv[1], kEveryStyle) == 0)
        return size;
    char rest = 0;
    if (std::sscanf(argv[1], "%dx%d%c", &size.width, &size.height, &rest) != 2 || size.width <= 0 ||
        size.height <= 0)
        return std::nullopt;
    return size;
}

void RunEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// --- The cost of one step ----------------------------------------------------------------------

// The machine may be shared: each figure is the fastest of a few runs, the run least disturbed,
// and is counted in the main thread's processor time, which a busy neighbour does not lengthen.
constexpr int kRuns = 7;

double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// The yardstick a step is measured against: one memcpy of a frame in the screen's 32-bit format,
// the least that showing a whole new frame can cost. A step works on several frames that
// together outgrow the processor's caches, so the copies rotate through as many frames as the
// step touches (old, new, display, paint buffer, screen image, the toolkit's surface), each
// copy starting from memory rather than the cache.
double FrameCopyMs(ScreenSize size)
{
    constexpr int kFrames = 6;
    const auto bytes = static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4;
    std::vector<std::vector<uint8_t>> frames(kFrames, std::vector<uint8_t>(bytes, 1));
    double fastest = 0;
    for (int run = 0; run < kRuns * kFrames; ++run) {
        const double start = ThreadCpuMs();
        std::memcpy(frames[(run + 1) % kFrames].data(), frames[run % kFrames].data(), bytes);
        const double ms = ThreadCpuMs() - start;
        fastest = run == 0 ? ms : std::min(fastest, ms);
    }
    return fastest;
}

// The cost of one forward step of `style` at Step 4, each step drawn and repainted on the widget
// at once, as the worker's step on the main thread does it: for each Progress the fastest of the
// runs, averaged over the transition's 25 steps.
double StepMs(platform::VeskoscreenWidget& widget, ScreenSize size, TShowStyle style)
{
    constexpr int kSteps = 25;
    TVeskoscreen& screen = widget.Screen();
    screen.Style = style;
    std::vector<double> fastest(kSteps, 0);
    for (int run = 0; run < kRuns; ++run) {
        TPicture picture;
        picture.SetBitmap(gfx::Bitmap(size.width, size.height, gfx::MakeColor(static_cast<uint8_t>(40 * run), 90, 200)));
        screen.SetPicture(&picture);
        screen.Execute();
        for (int step = 0; step < kSteps; ++step) {
            const double start = ThreadCpuMs();
            screen.SetProgress(4 * (step + 1));
            const double ms = ThreadCpuMs() - start;
            fastest[step] = run == 0 ? ms : std::min(fastest[step], ms);
        }
        screen.Stop();
    }
    return std::accumulate(fastest.begin(), fastest.end(), 0.0) / kSteps;
}

// Styles whose frames change little of the screen (a wipe), all of it (the cross-fade), and the
// part a squeeze scales (the benchmark show's style).
constexpr std::pair<TShowStyle, const char*> kMeasuredStyles[] = {
    {5, "wipe from the left"}, {118, "cross-fade"}, {1, "squeeze from the right"}};

void ReportStepCost(platform::MainThread& mainThread, platform::Clock& clock, ScreenSize size)
{
    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(size.width, size.height);
    widget.show();
    TVeskoscreen& screen = widget.Screen();
    screen.SetAlign(alClient);
    screen.SetCenter(true);
    screen.SetStep(4);
    screen.SetManual(true);
    // Steps are repainted at once only on a window that is on screen.
    RunEventsFor(200);
    const double frameCopy = FrameCopyMs(size);
    std::printf("one step on %dx%d (goal: at most 3 times a %.2f ms memcpy of the 32-bit frame)\n", size.width,
                size.height, frameCopy);
    for (const auto& [style, name] : kMeasuredStyles) {
        const double step = StepMs(widget, size, style);
        std::printf("  style %3d, %-22s %6.2f ms  (%.2f of a frame copy)\n", style, name, step, step / frameCopy);
    }
}

// A photo of 24 megapixels, as a current phone or camera takes it: smooth gradients with some
// detail, so that the JPEG decoder does the work a real photo asks of it.
void WriteBigPhoto(const std::filesystem::path& file, int shade)
{
    QImage photo(6000, 4000, QImage::Format_RGB888);
    photo.fill(QColor(shade, 120, 255 - shade));
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(shade, 40, 90));
    gradient.setColorAt(1, QColor(30, 200 - shade / 2, 160));
    painter.fillRect(photo.rect(), gradient);
    painter.setPen(QColor(250, 250, 250));
    for (int line = 0; line < 4000; line += 37)
        painter.drawLine(0, line, 6000, 4000 - line);
    painter.end();
    if (!photo.save(QString::fromStdString(file.string()), "JPEG", 90))
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
}

// The longest time the main thread went without serving its event loop while a show of
// 24-megapixel JPEGs ran, and the time from creating the runner to the first frame of the first
// picture. A 1 ms timer on the main thread notices every stall: a tick that decodes on the main
// thread holds it for the whole decode. Stalls count from the first frame on, past the window's
// first full repaint, which belongs to painting rather than to the show.
void MeasureBigPictureShow(ScreenSize size)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "imagesaver-bench-big-pictures";
    std::filesystem::create_directories(folder);
    Settings = TSaverSetting{};
    for (const int shade : {40, 200}) {
        const std::filesystem::path file = folder / ("photo" + std::to_string(shade) + ".jpg");
        WriteBigPhoto(file, shade);
        Settings.Pictures.push_back(file.string());
    }
    Settings.EffectSpeed = 3;
    Settings.ImageInterval = 1;
    Settings.Transitions.set(1);

    platform::QtMainThread mainThread;
    platform::SystemClock clock;
    platform::QtTimerService timers;
    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(size.width, size.height);
    widget.show();
    RunEventsFor(200);

    QElapsedTimer sinceStart;
    double firstFrameMs = -1;
    int completions = 0;
    QElapsedTimer sinceLastBeat;
    double longestStallMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, static_cast<double>(sinceLastBeat.nsecsElapsed()) / 1e6 - 1.0);
        sinceLastBeat.start();
    });
    widget.Screen().OnProgress = [&](TCustomVeskoscreen&) {
        if (firstFrameMs >= 0)
            return;
        firstFrameMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        sinceLastBeat.start();
        heartbeat.start(1);
    };

    TShowComponentFiles files(widget.Screen(), mainThread);
    sinceStart.start();
    TRunVeskoscreen runner(widget.Screen(), files, timers, false);
    const auto done = widget.Screen().OnComplete;
    widget.Screen().OnComplete = [&](TCustomVeskoscreen& sender) {
        ++completions;
        done(sender);
    };
    QElapsedTimer showTime;
    showTime.start();
    while (completions < 4 && showTime.elapsed() < 20'000)
        RunEventsFor(50);
    heartbeat.stop();

    std::printf("show of 24-megapixel JPEGs on %dx%d, %d transitions\n", size.width, size.height, completions);
    std::printf("  longest main-thread stall: %.1f ms (goal: at most 20 ms)\n", longestStallMs);
    std::printf("  start to first picture on screen: %.1f ms\n", firstFrameMs);
    std::filesystem::remove_all(folder);
}

// --- The longest main-thread stall of a tick ---------------------------------------------------

// A show laid out like the demo's, of full-screen photos: a tiled background image and a caption
// at the bottom of the screen, so that every picture is composed to the whole screen.
void UseComposedPhotoShow(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    Settings = TSaverSetting{};
    for (const int shade : {60, 180, 120}) {
        const std::filesystem::path file = folder / ("photo" + std::to_string(shade) + ".jpg");
        WriteBigPhoto(file, shade);
        Settings.Pictures.push_back(file.string());
    }
    QImage tile(64, 64, QImage::Format_RGB888);
    tile.fill(QColor(70, 70, 90));
    const std::filesystem::path background = folder / "tile.png";
    tile.save(QString::fromStdString(background.string()));
    Settings.Back_Mode_UseColor = false;
    Settings.Back_Image_UseTiled = true;
    Settings.Back_Image_Filename = background.string();
    Settings.Position = cpScreenBottom;
    Settings.FontName = "DejaVu Sans";
    Settings.FontSize = 20;
    Settings.FontColor = 0xFFFFFF;
    Settings.EffectSpeed = 3;
    Settings.ImageInterval = 1;
    // A cross-fade changes the whole screen at every step, the most a step repaints.
    Settings.Transitions.set(118);
}

// The longest stretch in which the main thread did not serve its event loop during one tick: by
// the clock, and by the processor time the main thread itself used in that stretch, which a busy
// neighbour on a shared machine does not lengthen. On a quiet machine the two agree.
struct TickStall {
    double wallMs = 0;
    double ownMs = 0;
};

// The longest stalls of each tick of a show of full-screen composed photos, with the real loader
// and caption renderer: from the end of one transition to the end of the next, so that a tick's
// taking of its picture, the start of its transition and every step count. A 1 ms timer on the
// main thread notices every stall. The first tick is left out: it comes with the window's first
// full repaint.
std::vector<TickStall> TickStalls(ScreenSize size)
{
    constexpr int kTicks = 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "imagesaver-bench-tick-stalls";
    UseComposedPhotoShow(folder);

    platform::QtMainThread mainThread;
    platform::SystemClock clock;
    platform::QtTimerService timers;
    platform::QtPictureLoader pictureLoader;
    platform::QtCaptionRenderer captionRenderer;
    platform::VeskoscreenWidget widget(mainThread, clock, {&pictureLoader, &captionRenderer});
    widget.resize(size.width, size.height);
    widget.show();
    RunEventsFor(200);

    std::vector<TickStall> stalls;
    TickStall longest;
    QElapsedTimer sinceLastBeat;
    double cpuAtLastBeat = 0;
    const auto restartBeats = [&] {
        sinceLastBeat.start();
        cpuAtLastBeat = ThreadCpuMs();
    };
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest.wallMs = std::max(longest.wallMs, static_cast<double>(sinceLastBeat.nsecsElapsed()) / 1e6 - 1.0);
        longest.ownMs = std::max(longest.ownMs, ThreadCpuMs() - cpuAtLastBeat);
        restartBeats();
    });

    TShowComponentFiles files(widget.Screen(), mainThread);
    TRunVeskoscreen runner(widget.Screen(), files, timers, false);
    const auto done = widget.Screen().OnComplete;
    int completions = 0;
    widget.Screen().OnComplete = [&](TCustomVeskoscreen& sender) {
        if (completions++ > 0)
            stalls.push_back(longest);
        longest = {};
        restartBeats();
        heartbeat.start(1);
        done(sender);
    };
    QElapsedTimer showTime;
    showTime.start();
    while (completions <= kTicks && showTime.elapsed() < 60'000)
        RunEventsFor(50);
    heartbeat.stop();
    std::filesystem::remove_all(folder);
    return stalls;
}

void ReportTickStalls()
{
    std::printf("longest main-thread stall of each tick, composed full-screen photos, by the clock and (in\n"
                "brackets) by the main thread's own processor time (goal: at most 16 ms)\n");
    for (const ScreenSize size : {ScreenSize{3840, 2160}, ScreenSize{1920, 1080}}) {
        const std::vector<TickStall> stalls = TickStalls(size);
        TickStall worst;
        std::printf("  %dx%d:", size.width, size.height);
        for (const TickStall& stall : stalls) {
            std::printf(" %.1f (%.1f)", stall.wallMs, stall.ownMs);
            worst = {std::max(worst.wallMs, stall.wallMs), std::max(worst.ownMs, stall.ownMs)};
        }
        std::printf(" ms; worst %.1f (%.1f) ms\n", worst.wallMs, worst.ownMs);
        std::fflush(stdout);
    }
}

// Settings for a show of two pictures in a temporary folder, at speed 3, with the one style
// given; the pictures are placeholders, since the bench composes its own frames. Returns the
// folder, for the caller to remove.
std::filesystem::path UseTwoPictureShow(const char* folderName, int32_t interval, size_t style)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::create_directories(folder);
    Settings = TSaverSetting{};
    for (const char* name : {"a.jpg", "b.jpg"}) {
        std::ofstream(folder / name) << "x";
        Settings.Pictures.push_back((folder / name).string());
    }
    Settings.EffectSpeed = 3;
    Settings.ImageInterval = interval;
    Settings.Transitions.set(style);
    return folder;
}

// --- Every style's whole transition ----------------------------------------------------------

// One transition of each style from 1 to 127 in turn, each timed from the end of loading to its
// completion, as the slideshow runs them. The runner picks the next style from the settings at
// each tick, so each completion enables the next style alone.
void MeasureEveryStyle(platform::MainThread& mainThread, platform::Clock& clock, platform::TimerService& timers,
                       ScreenSize size)
{
    const std::filesystem::path folder = UseTwoPictureShow("imagesaver-bench-every-style", 1, kFirstDrawnStyle);

    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(size.width, size.height);
    widget.show();
    QElapsedTimer transition;
    ScreenSizedPictures pictures(widget.Screen(), size, transition);
    std::printf("every style's transition at speed 3 on %dx%d (nominal %.0f ms; goal: at most 10%% longer)\n",
                size.width, size.height, kNominalMs);
    TRunVeskoscreen runner(widget.Screen(), pictures, timers, false);
    TShowStyle style = kFirstDrawnStyle;
    std::vector<std::pair<TShowStyle, double>> durations;
    const auto done = widget.Screen().OnComplete;
    QEventLoop untilLast;
    widget.Screen().OnComplete = [&](TCustomVeskoscreen& sender) {
        durations.emplace_back(style, static_cast<double>(transition.nsecsElapsed()) / 1e6);
        // Printed as it comes, so that a long run shows how far it is.
        std::printf("  style %3d  %.1f ms  (%.3f of nominal)\n", style, durations.back().second,
                    durations.back().second / kNominalMs);
        std::fflush(stdout);
        done(sender);
        if (style == kLastStyle) {
            untilLast.quit();
            return;
        }
        Settings.Transitions.reset(style);
        Settings.Transitions.set(++style);
    };
    untilLast.exec();

    const auto worst = std::max_element(durations.begin(), durations.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf("worst: style %d, %.1f ms  (%.3f of nominal)\n", worst->first, worst->second,
                worst->second / kNominalMs);
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::optional<ScreenSize> requested = SizeFromArguments(argc, argv);
    if (!requested) {
        std::fprintf(stderr, "usage: bench_transition [WIDTHxHEIGHT] [%s]\n", kEveryStyle);
        return 2;
    }
    const ScreenSize size = *requested;
    QApplication application(argc, argv);
    if (EveryStyleRequested(argc, argv)) {
        platform::QtMainThread mainThread;
        platform::SystemClock clock;
        platform::QtTimerService timers;
        MeasureEveryStyle(mainThread, clock, timers, size);
        return 0;
    }
    MeasureBigPictureShow(size);
    ReportTickStalls();
    platform::QtMainThread mainThread;
    platform::SystemClock clock;
    platform::QtTimerService timers;
    ReportStepCost(mainThread, clock, size);

    const std::filesystem::path folder = UseTwoPictureShow("imagesaver-bench-transition", 2, 1);

    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(size.width, size.height);
    widget.show();
    QElapsedTimer transition;
    ScreenSizedPictures pictures(widget.Screen(), size, transition);
    TRunVeskoscreen runner(widget.Screen(), pictures, timers, false);

    std::vector<double> durations;
    const auto done = widget.Screen().OnComplete;
    QEventLoop untilComplete;
    widget.Screen().OnComplete = [&](TCustomVeskoscreen& sender) {
        durations.push_back(static_cast<double>(transition.nsecsElapsed()) / 1e6);
        done(sender);
        untilComplete.quit();
    };

    std::vector<double> idleCpu;
    while (static_cast<int>(durations.size()) < kTransitions) {
        untilComplete.exec();
        // The next tick is 2 s away. The last frame is still being flushed to the screen when
        // the transition completes; the quiet time is measured from a little later.
        RunEventsFor(200);
        const double cpuBefore = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        RunEventsFor(1500);
        idleCpu.push_back((CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / 1.5);
    }

    std::printf("transition at speed 3 on %dx%d (nominal %.0f ms; goal: at most 10%% longer)\n", size.width, size.height,
                kNominalMs);
    for (const double ms : durations)
        std::printf("  %.1f ms  (%.3f of nominal)\n", ms, ms / kNominalMs);
    std::printf("CPU between transitions (goal: nothing measurable)\n");
    for (const double ms : idleCpu)
        std::printf("  %.2f ms of CPU per second\n", ms);
    std::filesystem::remove_all(folder);
    return 0;
}
