#include "slideshow/RunVeskoscreen.h"

#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "platform/MainThread.h"
#include "platform/gfx/Random.h"
#include "settings/Settings.h"
#include "show/RecordingScreenHost.h"
#include "slideshow/PictureWorker.h"
#include "slideshow/ShowComponentFiles.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <time.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

// Stands in for the show component's decoding: records what the runner asks for and gives the
// component a small picture, so that the transitions the runner starts really run.
class RecordingFiles final : public TPictureFiles {
public:
    explicit RecordingFiles(TVeskoscreen& screen, platform::FakeClock& clock) : screen_(screen), clock_(clock) {}

    bool LoadPicture(const std::string& file) override
    {
        Loaded.push_back(file);
        LoadedAt.push_back(clock_.TickCount());
        LoadedBytes.push_back(ReadFileBytes(file));
        const std::string name = std::filesystem::path(file).filename().string();
        if (FailLoading || Throwing.contains(name))
            throw std::runtime_error("unreadable");
        if (Refused.contains(name))
            return false;
        screen_.Picture().SetBitmap(gfx::Bitmap(8, 6));
        return true;
    }
    bool LoadPictureFromMemory(const std::string& file, std::span<const uint8_t> bytes) override
    {
        LoadedFromMemory.push_back(file);
        LoadedBytes.emplace_back(bytes.begin(), bytes.end());
        screen_.Picture().SetBitmap(gfx::Bitmap(8, 6));
        return true;
    }
    void LoadImageFile(TPicture& holder, const std::string& file) override
    {
        ImageFiles.push_back(file);
        if (FailLoading)
            throw std::runtime_error("unreadable");
        holder.SetBitmap(gfx::Bitmap(4, 4));
    }

    std::vector<std::string> Loaded;
    std::vector<uint32_t> LoadedAt;
    std::vector<std::string> LoadedFromMemory;
    std::vector<std::string> LoadedBytes;
    std::vector<std::string> ImageFiles;
    bool FailLoading = false;
    // Names of files whose loading fails: by saying so, or by an exception.
    std::set<std::string> Refused;
    std::set<std::string> Throwing;

private:
    TVeskoscreen& screen_;
    platform::FakeClock& clock_;
};

class RunVeskoscreenTest : public ::testing::Test {
protected:
    RunVeskoscreenTest() : timers(clock), screen(mainThread, clock), host(64, 48), files(screen, clock)
    {
        host.Attach(screen);
        Settings = TSaverSetting{};
        Settings.ImageInterval = 2;
        Settings.EffectSpeed = 3;
        Settings.Position = 3;
        ExeFolder = folder.Prefix();
        SettingsFile = platform::IniFile(folder.Prefix() + "Show.002", "");
        Settings.TempImageFile = ExeFolder + "tempimagefile";
    }

    std::string Picture(const std::string& name, const std::string& bytes = "picture")
    {
        return folder.Write(name, bytes);
    }

    TRunVeskoscreen& Start(bool preview = false)
    {
        runner = std::make_unique<TRunVeskoscreen>(screen, files, timers, preview);
        return *runner;
    }

    // Moves the clock on and lets every transition that starts on the way run to its end.
    void Advance(uint32_t milliseconds)
    {
        timers.Advance(milliseconds);
        mainThread.WaitServing([this] { return !screen.Busy(); });
    }

    // Counts the transitions that complete from now on; the runner's own handler still runs.
    void CountCompletions()
    {
        const TNotifyEvent runnerHandler = screen.OnComplete;
        screen.OnComplete = [this, runnerHandler](TCustomVeskoscreen& sender) {
            ++completions;
            runnerHandler(sender);
        };
    }

    // The names of the files loaded so far, without their folder.
    std::vector<std::string> LoadedNames() const
    {
        std::vector<std::string> names;
        for (const std::string& file : files.Loaded)
            names.push_back(std::filesystem::path(file).filename().string());
        return names;
    }

    TempFolder folder;
    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    platform::FakeTimerService timers;
    TVeskoscreen screen;
    TRecordingScreenHost host;
    RecordingFiles files;
    std::unique_ptr<TRunVeskoscreen> runner;
    int completions = 0;
};

TEST_F(RunVeskoscreenTest, FirstPictureComesAfterATenthOfASecondThenListOrderCycles)
{
    Settings.Pictures = {Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")};
    Start();
    Advance(99);
    EXPECT_TRUE(files.Loaded.empty());
    Advance(1);
    ASSERT_EQ(files.Loaded.size(), 1u);
    for (int tick = 0; tick < 4; ++tick)
        Advance(3000);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(RunVeskoscreenTest, IntervalCountsFromTheEndOfTheTransition)
{
    // Speed 3 is 25 steps of 30 ms: the first step comes at once and 24 waits follow, so the
    // transition ends 720 ms after it starts, and only then does the 2 s interval begin. Style 1 draws step by step.
    Settings.Transitions.set(1);
    Settings.Pictures = {Picture("a.jpg"), Picture("b.jpg")};
    Start();
    Advance(100);
    const uint32_t transitionEnd = clock.TickCount();
    EXPECT_EQ(transitionEnd - files.LoadedAt[0], 720u);
    Advance(1999);
    EXPECT_EQ(files.Loaded.size(), 1u);
    Advance(1);
    EXPECT_EQ(files.Loaded.size(), 2u);
}

TEST_F(RunVeskoscreenTest, RandomOrderNeverRepeatsTheCurrentEntry)
{
    Settings.RandomImage = true;
    const std::string a = Picture("a.jpg");
    Settings.Pictures = {a, a, Picture("b.jpg")};
    Start();
    Advance(100);
    for (int tick = 0; tick < 20; ++tick)
        Advance(3000);
    const std::vector<std::string> names = LoadedNames();
    ASSERT_EQ(names.size(), 21u);
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_NE(names[i], names[i - 1]) << "tick " << i;
}

TEST_F(RunVeskoscreenTest, OnePictureOrIdenticalEntriesComeBackAtEveryTick)
{
    for (const size_t copies : {1u, 3u}) {
        SCOPED_TRACE(copies);
        files.Loaded.clear();
        Settings.RandomImage = true;
        Settings.Pictures.assign(copies, Picture("only.jpg"));
        completions = 0;
        Start();
        CountCompletions();
        Advance(100);
        Advance(3000);
        Advance(3000);
        EXPECT_EQ(LoadedNames(), (std::vector<std::string>(3, "only.jpg")));
        EXPECT_EQ(completions, 3);
    }
}

TEST_F(RunVeskoscreenTest, EmptyListStartsNothingAndTheTimerStaysOff)
{
    Start();
    Advance(100);
    EXPECT_TRUE(files.Loaded.empty());
    EXPECT_FALSE(screen.Picture().HasGraphic());
    EXPECT_FALSE(runner->StepTimer->Enabled());
}

TEST_F(RunVeskoscreenTest, IntervalOfZeroOrLessEndsTheSlideshowAfterTheFirstPicture)
{
    for (const int32_t interval : {0, -5}) {
        SCOPED_TRACE(interval);
        files.Loaded.clear();
        Settings.ImageInterval = interval;
        Settings.Pictures = {Picture("a.jpg"), Picture("b.jpg")};
        Start();
        Advance(100);
        Advance(10'000'000);
        EXPECT_EQ(files.Loaded.size(), 1u);
    }
}

// Every way an entry can fail to give a picture: the runner opens only regular files (a FIFO
// would block it for good), and a file it opens may still not load.
class UnreadableEntryTest : public RunVeskoscreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string UnreadableEntry()
    {
        const std::string kind = GetParam();
        const std::string name = kind + ".jpg";
        const std::string path = folder.Prefix() + name;
        if (kind == "device")
            return "/dev/null";
        if (kind == "address")
            return "http://example.com/" + name;
#ifndef _WIN32
        if (kind == "fifo") {
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
#endif
        if (kind == "link-loop")
            std::filesystem::create_symlink(name, path);
        if (kind == "folder")
            std::filesystem::create_directory(path);
        if (kind == "refused" || kind == "throwing") {
            Picture(name);
            (kind == "refused" ? files.Refused : files.Throwing).insert(name);
        }
        return path;
    }
};

TEST_P(UnreadableEntryTest, AtTheStartItIsPassedOverAndTheNextEntryComesAtOnce)
{
    Settings.Pictures = {UnreadableEntry(), Picture("a.jpg"), Picture("b.jpg")};
    Start();
    CountCompletions();
    Advance(100);
    Advance(10);
    ASSERT_FALSE(files.Loaded.empty());
    ASSERT_EQ(LoadedNames().back(), "a.jpg");
    EXPECT_LE(files.LoadedAt.back(), 110u);
    EXPECT_EQ(completions, 1);
    Advance(3000);
    EXPECT_EQ(LoadedNames().back(), "b.jpg");
    EXPECT_EQ(completions, 2);
}

const char* const kUnreadableKinds[] = {"missing",
#ifndef _WIN32 // Windows has no FIFOs or devices in its file system, and its C++ library makes no links.
                                        "fifo", "device", "link-loop",
#endif
                                        "address", "folder", "refused", "throwing"};
INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableEntryTest, ::testing::ValuesIn(kUnreadableKinds));

TEST_F(RunVeskoscreenTest, UnreadableEntryLaterInTheShowIsSkippedForAnInterval)
{
    // No transition runs for the entry that fails: the previous picture stays one interval
    // more, and then the list goes on where it was. Style 1 takes 720 ms at this speed.
    Settings.Transitions.set(1);
    files.Refused.insert("bad.jpg");
    const std::string last = Picture("c.jpg");
    Settings.Pictures = {Picture("a.jpg"), Picture("bad.jpg"), last};
    Start();
    CountCompletions();
    for (int tick = 0; tick < 3; ++tick)
        Advance(tick == 0 ? 100 : 3000);
    ASSERT_EQ(LoadedNames(), (std::vector<std::string>{"a.jpg", "bad.jpg", "c.jpg"}));
    EXPECT_EQ(files.LoadedAt[2] - files.LoadedAt[0], 720u + 2000u + 2000u);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(runner->CurrentPicture, last);
}

TEST_F(RunVeskoscreenTest, WhenNoEntryLoadsTheBackgroundStaysAndTheRunnerTriesOnceAnInterval)
{
    Settings.Pictures = {Picture("x.jpg"), Picture("y.jpg"), Picture("z.jpg")};
    files.Refused = {"x.jpg", "y.jpg", "z.jpg"};
    Start();
    Advance(100);
    Advance(10);
    // One pass over the list at once, then one try an interval (2 s here), without spinning.
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"x.jpg", "y.jpg", "z.jpg"}));
    Advance(10'000);
    EXPECT_EQ(files.Loaded.size(), 3u + 5u);
    EXPECT_TRUE(runner->StepTimer->Enabled());
    EXPECT_FALSE(screen.Picture().HasGraphic());
}

TEST_F(RunVeskoscreenTest, TransitionSpeedTable)
{
    const struct {
        int32_t effectSpeed;
        uint16_t step;
        uint16_t delay;
    } cases[] = {{1, 10, 1}, {2, 6, 20}, {3, 4, 30}, {4, 2, 30}, {5, 1, 30}, {9, 4, 30}, {0, 4, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effectSpeed);
        TVeskoscreen fresh(mainThread, clock);
        Settings.EffectSpeed = c.effectSpeed;
        TRunVeskoscreen speedRunner(fresh, files, timers, false);
        EXPECT_EQ(fresh.Step(), c.step);
        EXPECT_EQ(fresh.Delay, c.delay);
    }
}

TEST_F(RunVeskoscreenTest, StyleIsDrawnAmongTheEnabledOnes)
{
    Settings.Pictures = {Picture("a.jpg"), Picture("b.jpg")};
    const struct {
        std::vector<size_t> enabled;
        std::vector<int> allowed;
    } cases[] = {{{}, {0}}, {{0}, {0}}, {{7}, {7}}, {{3, 90, 127}, {3, 90, 127}}};
    for (const auto& c : cases) {
        Settings.Transitions.reset();
        for (const size_t style : c.enabled)
            Settings.Transitions.set(style);
        Start();
        for (int tick = 0; tick < 10; ++tick) {
            Advance(tick == 0 ? 100 : 3000);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), screen.Style), c.allowed.end())
                << "style " << int(screen.Style);
        }
    }
}

TEST_F(RunVeskoscreenTest, ReverseOnlyWhenAllowedAndThenSometimes)
{
    Settings.Pictures = {Picture("a.jpg"), Picture("b.jpg")};
    Settings.EffectSpeed = 1;
    for (const bool allowed : {false, true}) {
        Settings.AllowReverseTransition = allowed;
        Start();
        int reversed = 0;
        for (int tick = 0; tick < 60; ++tick) {
            Advance(tick == 0 ? 100 : 3000);
            reversed += screen.Reverse ? 1 : 0;
        }
        // One in three on average; 60 draws all alike would be a one-in-ten-million chance.
        if (allowed) {
            EXPECT_GT(reversed, 0);
            EXPECT_LT(reversed, 60);
        } else {
            EXPECT_EQ(reversed, 0);
        }
    }
}

TEST_F(RunVeskoscreenTest, CaptionComesFromTheCaptionsSectionOrTheFileName)
{
    SettingsFile = platform::IniFile(folder.Prefix() + "Show.002",
                                     "[captions]\nSunset.JPG=Evening sky\nblank.jpg=\n");
    const struct {
        const char* file;
        const char* caption;
    } cases[] = {{"sunset.jpg", "Evening sky"}, {"blank.jpg", ""}, {"a.jpg.jpg", "a"}, {"noext", "noext"}};
    Start();
    for (const auto& c : cases) {
        runner->CurrentPicture = folder.Prefix() + c.file;
        runner->UpdateCaption();
        EXPECT_EQ(screen.CaptionText, c.caption) << c.file;
    }
}

TEST_F(RunVeskoscreenTest, NoCaptionWhenHiddenOrPlacedNowhereOrInPreview)
{
    const auto captionWith = [&](bool forceHide, uint8_t position, bool preview) {
        Settings.ForceHide = forceHide;
        Settings.Position = position;
        TRunVeskoscreen captionRunner(screen, files, timers, preview);
        captionRunner.CurrentPicture = folder.Prefix() + "sunset.jpg";
        captionRunner.UpdateCaption();
        return screen.CaptionText;
    };
    EXPECT_EQ(captionWith(false, 3, false), "sunset");
    EXPECT_EQ(captionWith(true, 3, false), "");
    EXPECT_EQ(captionWith(false, 0, false), "");
    EXPECT_EQ(captionWith(false, 3, true), "");
}

TEST_F(RunVeskoscreenTest, BackgroundImageFromTheShowFolderUnlessPreviewOrColour)
{
    Picture("back.bmp");
    Settings.Back_Image_Filename = "back.bmp";
    Settings.Back_Image_UseTiled = false;

    Start();
    EXPECT_EQ(files.ImageFiles, std::vector<std::string>{folder.Prefix() + "back.bmp"});
    EXPECT_EQ(screen.BgImageMode, biStretched);
    EXPECT_FALSE(screen.PadToClient);

    files.ImageFiles.clear();
    Start(true);
    EXPECT_TRUE(files.ImageFiles.empty());
    EXPECT_EQ(screen.BgImageMode, biNone);
    EXPECT_TRUE(screen.PadToClient);

    Settings.Back_Mode_UseColor = true;
    Start();
    EXPECT_TRUE(files.ImageFiles.empty());

    Settings.Back_Mode_UseColor = false;
    files.FailLoading = true;
    Start();
    EXPECT_EQ(screen.BgImageMode, biNone);
}

// Every file and folder below `folder`, with the size of each file.
std::vector<std::string> Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries.push_back(entry.path().string() +
                          (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(RunVeskoscreenTest, EncryptedPictureIsDecodedInMemoryWithoutAnyFile)
{
    const std::string original = std::string("\x00\x01\x7f\x80\xfe\xff", 6) + "JFIF";
    std::string stored = original;
    for (char& byte : stored)
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
    Settings.ImageEncrypt = true;
    Settings.Pictures = {Picture("secret/photo.jpg", stored)};
    const std::vector<std::string> before = Listing(folder.Path());

    Start();
    Advance(100);
    EXPECT_TRUE(files.Loaded.empty()) << "a file was handed to the show";
    ASSERT_EQ(files.LoadedFromMemory, Settings.Pictures);
    EXPECT_EQ(files.LoadedBytes[0], original);
    EXPECT_EQ(Listing(folder.Path()), before);
}

TEST(InvertFileBytesTest, ComplementsEveryByteAndRefusesWhatIsNoReadableFile)
{
    TempFolder folder;
    const std::string file = folder.Write("photo.jpg", std::string("\x00\x0f\xff", 3));
    EXPECT_EQ(TRunVeskoscreen::InvertFileBytes(file), (std::vector<uint8_t>{0xff, 0xf0, 0x00}));
    for (const std::string& unreadable : {folder.Prefix() + "missing.jpg", folder.Prefix()})
        EXPECT_THROW((void)TRunVeskoscreen::InvertFileBytes(unreadable), std::runtime_error) << unreadable;
}

// Reads no file: a picture named "<letter>.bmp" comes out 20 x 10 in a colour of its own, and
// any other name fails as an unreadable file would. It notes on which threads it has read, and
// can be held at its start until the test lets it go on. "busy.bmp" keeps a processor busy
// until the reading is given up, as a decoder that can stop part-way does; "deaf.bmp" keeps it
// busy while the loader is held, as one that cannot be interrupted.
class LetterPictureLoader final : public platform::PictureLoader {
public:
    gfx::Bitmap Load(const platform::PictureSource& source, std::string_view, gfx::ColorRef,
                     const platform::PictureLimits& limits) const override
    {
        const std::string name = std::get<std::filesystem::path>(source).filename().string();
        if (name == "busy.bmp" || name == "deaf.bmp")
            KeepBusy(limits, name == "busy.bmp");
        WaitUntilReleased();
        {
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            names_.push_back(name);
        }
        if (name.size() != 5 || name.substr(1) != ".bmp")
            throw platform::TPictureError("cannot read " + name);
        const auto shade = static_cast<uint8_t>(name[0] * 37);
        return gfx::Bitmap(20, 10, gfx::MakeColor(shade, 255 - shade, 90));
    }

    void Hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // How many busy readings stopped when they were told to.
    [[nodiscard]] int StoppedWhenTold() const { return stoppedWhenTold_; }
    [[nodiscard]] std::vector<std::thread::id> Threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    // The file names read, in the order of Threads().
    [[nodiscard]] std::vector<std::string> Names() const
    {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    // A load on the main thread would hold up the test itself; after a while it goes on, so that
    // such a fault fails the test instead of hanging it.
    void WaitUntilReleased() const
    {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, kLongest, [this] { return !held_; });
    }

    // Works until it is told to stop, or when it does not listen, until it has used a second of
    // processor time, and then fails; after a while it fails anyway, so that a fault fails the
    // test instead of hanging it.
    void KeepBusy(const platform::PictureLimits& limits, bool listens) const
    {
        const auto end = std::chrono::steady_clock::now() + kLongest;
        volatile uint64_t work = 0;
        while (std::chrono::steady_clock::now() < end && ThreadCpuSeconds() < 1) {
            if (listens && !limits.keepReading()) {
                ++stoppedWhenTold_;
                break;
            }
            for (int i = 0; i < 100000; ++i)
                work = work + static_cast<uint64_t>(i);
        }
        throw platform::TPictureError("kept busy");
    }

    [[nodiscard]] static time_t ThreadCpuSeconds()
    {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return used.tv_sec;
    }

    static constexpr std::chrono::seconds kLongest{5};
    mutable std::atomic<int> stoppedWhenTold_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    mutable std::vector<std::thread::id> threads_;
    mutable std::vector<std::string> names_;
    bool held_ = false;
};

// The component's own files, less the preparing ahead: every picture is read at its tick.
class FilesReadAtTheTick final : public TPictureFiles {
public:
    explicit FilesReadAtTheTick(TPictureFiles& files) : files_(files) {}
    bool LoadPicture(const std::string& file) override { return files_.LoadPicture(file); }
    bool LoadPictureFromMemory(const std::string& file, std::span<const uint8_t> bytes) override
    {
        return files_.LoadPictureFromMemory(file, bytes);
    }
    void LoadImageFile(TPicture& holder, const std::string& file) override { files_.LoadImageFile(holder, file); }

private:
    TPictureFiles& files_;
};

// A runner on a real show component that reads pictures through LetterPictureLoader.
class PreparedAheadTest : public ::testing::Test {
protected:
    PreparedAheadTest()
        : timers(clock), screen(mainThread, clock, {&loader, nullptr}), host(64, 48), files(screen, mainThread)
    {
        host.Attach(screen);
        Settings = TSaverSetting{};
        Settings.ImageInterval = 2;
        Settings.EffectSpeed = 1;
        Settings.Position = cpNone;
        ExeFolder = folder.Prefix();
        SettingsFile = platform::IniFile(folder.Prefix() + "Show.002", "");
    }

    // A reading the runner gave up may still run; it reads with the loader, which goes next.
    ~PreparedAheadTest() override
    {
        runner.reset();
        loader.Release();
        while (!TPictureWorker::EndedWorkersJoined())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TRunVeskoscreen::ReadingBudget = std::chrono::seconds(5);
    }

    TRunVeskoscreen& Start(TPictureFiles& through)
    {
        runner = std::make_unique<TRunVeskoscreen>(screen, through, timers, false);
        const TNotifyEvent runnerHandler = screen.OnComplete;
        screen.OnComplete = [this, runnerHandler](TCustomVeskoscreen& sender) {
            ++completions;
            runnerHandler(sender);
        };
        return *runner;
    }

    // Moves from tick to tick, serving the main thread until each is over (its entry passed
    // over, or its transition completed), until a transition has completed.
    void NextTransition()
    {
        const int before = completions;
        while (completions == before) {
            timers.Advance(3000);
            mainThread.WaitServing([&] { return runner->StepTimer->Enabled(); });
        }
    }

    LetterPictureLoader loader;
    TempFolder folder;
    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    platform::FakeTimerService timers;
    TVeskoscreen screen;
    TRecordingScreenHost host;
    TShowComponentFiles files;
    std::unique_ptr<TRunVeskoscreen> runner;
    int completions = 0;
};

TEST_F(PreparedAheadTest, ASeededShowShowsTheSamePicturesInTheSamePlacesWithOrWithoutPreparingAhead)
{
    // Random order, random placement, reversed styles and styles that draw during their frames:
    // every draw the runner and composition make, and entries that fail in both ways.
    Settings.RandomImage = true;
    Settings.RandomPosition = true;
    Settings.AllowReverseTransition = true;
    for (const size_t style : {1, 65, 77, 123, 127})
        Settings.Transitions.set(style);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "bad.bmp"})
        Settings.Pictures.push_back(folder.Write(name, "x"));
    Settings.Pictures.push_back(folder.Prefix() + "missing.bmp");

    struct Shown {
        gfx::Bitmap screen;
        TShowStyle style;
        bool reverse;
        bool operator==(const Shown&) const = default;
    };
    uint64_t seed = 0;
    TRunVeskoscreen::Reseed = [&seed] { gfx::RandomSeed(seed++); };
    const auto runShow = [&](TPictureFiles& through) {
        seed = 7;
        Start(through);
        std::vector<Shown> shown;
        while (completions < 12) {
            NextTransition();
            shown.push_back({screen.DisplayBitmap(), screen.Style, screen.Reverse});
        }
        runner.reset();
        return shown;
    };
    FilesReadAtTheTick atTheTick(files);
    const std::vector<Shown> withoutPreparing = runShow(atTheTick);
    screen.Clear();
    screen.SetPicture(nullptr);
    screen.LastPicture.reset();
    screen.RandomPosition = false;
    completions = 0;
    const std::vector<Shown> preparedAhead = runShow(files);
    TRunVeskoscreen::Reseed = gfx::RandomizeFromClock;
    EXPECT_TRUE(preparedAhead == withoutPreparing);
    const std::vector<std::thread::id> threads = loader.Threads();
    EXPECT_GT(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 1u)
        << "no picture was read on another thread";
}

TEST_F(PreparedAheadTest, ATickBeforeThePictureIsReadyGoesOnAndShowsItOnceItIs)
{
    Settings.Pictures = {folder.Write("a.bmp", "x")};
    loader.Hold();
    Start(files);
    timers.Advance(100);
    // The tick has returned while the picture is still being read.
    EXPECT_TRUE(loader.Threads().empty());
    EXPECT_FALSE(screen.Picture().HasGraphic());
    EXPECT_FALSE(screen.Busy());
    loader.Release();
    mainThread.WaitServing([&] { return completions == 1; });
    EXPECT_EQ(screen.DisplayBitmap().Width(), 20);
    // The next picture may already be read by now.
    ASSERT_FALSE(loader.Threads().empty());
    EXPECT_NE(loader.Threads()[0], std::this_thread::get_id());
}

TEST_F(PreparedAheadTest, APictureComposedForOtherSettingsIsReadAgainOffTheMainThread)
{
    Settings.Pictures = {folder.Write("a.bmp", "x")};
    screen.PadToClient = true;
    Start(files);
    // The screen grows after the picture was picked: the picture is padded to the new size.
    host.Client = {0, 0, 80, 60};
    screen.ParentResized();
    NextTransition();
    EXPECT_EQ(screen.DisplayBitmap().Width(), 80 + 3);
    // The next picture may already be read by now.
    ASSERT_GE(loader.Threads().size(), 2u);
    EXPECT_NE(loader.Threads()[1], std::this_thread::get_id());
}

TEST_F(PreparedAheadTest, APictureThatFailedOnTheWorkerIsPassedOverNotReadAgainAtTheTick)
{
    Settings.Pictures = {folder.Write("bad.bmp", "x"), folder.Write("a.bmp", "x")};
    Start(files);
    NextTransition();
    // One reading of each entry before the good picture shows, none of them on the main thread.
    // The next picture may already be read ahead by now, a third reading.
    const std::vector<std::string> names = loader.Names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), (std::vector<std::string>{"bad.bmp", "a.bmp"}));
    const std::vector<std::thread::id> threads = loader.Threads();
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
    EXPECT_EQ(screen.DisplayBitmap().Width(), 20);
}

TEST_F(PreparedAheadTest, TheBackgroundImageIsReadOffTheMainThreadAndTheFirstPictureComposedOnIt)
{
    Settings.Pictures = {folder.Write("a.bmp", "x")};
    Settings.Back_Mode_UseColor = false;
    Settings.Back_Image_Filename = folder.Write("b.bmp", "x");
    loader.Hold();
    // The window opens, and its first tick comes, while the background image is being read.
    Start(files);
    timers.Advance(100);
    EXPECT_EQ(screen.BgImageMode, biNone);
    EXPECT_TRUE(loader.Threads().empty());
    loader.Release();
    mainThread.WaitServing([&] { return completions == 1; });
    EXPECT_NE(screen.BgImageMode, biNone);
    EXPECT_EQ(screen.DisplayBitmap().Width(), 64) << "the first picture was not composed on the background";
    const std::vector<std::thread::id> threads = loader.Threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
}

TEST_F(PreparedAheadTest, AfterStoppingAPictureThatBecomesReadyStartsNothing)
{
    Settings.Pictures = {folder.Write("a.bmp", "x")};
    loader.Hold();
    Start(files);
    timers.Advance(100);
    runner->StopPreparing();
    loader.Release();
    runner.reset();
    mainThread.ProcessPendingEvents();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(screen.Picture().HasGraphic());
}

TEST_F(PreparedAheadTest, EndingTheRunnerDoesNotWaitForAReadingThatCannotBeInterrupted)
{
    Settings.Pictures = {folder.Write("deaf.bmp", "x")};
    loader.Hold();
    Start(files);
    timers.Advance(100);
    const auto start = std::chrono::steady_clock::now();
    runner.reset();
    // The loader goes on for seconds; the runner is gone long before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(TPictureWorker::EndedWorkersJoined());
    mainThread.ProcessPendingEvents();
    EXPECT_EQ(completions, 0);
}

// A reading that keeps a processor for longer than its budget is given up like an unreadable
// picture, whether its decoder stops when told to or not, and the next picture comes.
class ReadingBudgetTest : public PreparedAheadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadingBudgetTest, AReadingOverItsProcessorBudgetIsGivenUpAndTheShowGoesOn)
{
    const bool listens = std::string(GetParam()) == "busy.bmp";
    TRunVeskoscreen::ReadingBudget = std::chrono::milliseconds(100);
    Settings.Pictures = {folder.Write(GetParam(), "x"), folder.Write("a.bmp", "x")};
    Start(files);
    // The first tick waits for the busy picture until its budget is spent; each look at the
    // budget is a tick of the runner's watch.
    for (int looks = 0; completions == 0 && looks < 400; ++looks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        timers.Advance(250);
        mainThread.ProcessPendingEvents();
    }
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(screen.DisplayBitmap().Width(), 20);
    if (listens)
        EXPECT_EQ(loader.StoppedWhenTold(), 1);
    else
        EXPECT_FALSE(TPictureWorker::EndedWorkersJoined()) << "the show waited for the busy reading";
}

INSTANTIATE_TEST_SUITE_P(Decoders, ReadingBudgetTest, ::testing::Values("busy.bmp", "deaf.bmp"));

} // namespace
