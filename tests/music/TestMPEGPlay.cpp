/*
 * Tests TMPEGPlayer against the fake decoder library first. Its recorded calls and scripted
 * answers show which exports each player method reaches, in what order, and how error codes become
 * TMPEGError messages. The player's position timer comes from a FakeTimerService on a FakeClock,
 * so it ticks only when a test advances it. Stream mode is checked by calling, as the decoder
 * would, the callbacks that Open handed to the library. The last tests load the real library, play
 * a test MP3 into a PCM file, and count threads, descriptors and timers to show that repeated
 * playing leaves none behind.
 */
#include "music/MPEGPlay.h"

#include "platform/DynamicLibrary.h"
#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tests/music/FakeMpegDll.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
// The message and code of a TMPEGError, or an empty message and -1 when nothing was raised.
using Raised = std::pair<std::string, int>;

// Only TMPEGError is captured; any other exception escapes and fails the test.
Raised ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TMPEGError& error) {
        return {error.what(), error.ErrorCode};
    }
    return {"", -1};
}

const Raised NothingRaised{"", -1};
// Code 0's text is this message, so any failure reported with code 0 also compares equal to
// NotLoaded, even one from a loaded library.
const Raised NotLoaded{"MPEG library not loaded", 0};
const Raised IncorrectMode{"Incorrect mode", 2};

// A player against the fake library, with the position timer on at 1000 ms as the music uses
// it. The fake's state is shared by every test (the library stays loaded), so each starts afresh.
class MPEGPlayTest : public ::testing::Test {
protected:
    MPEGPlayTest()
    {
        *fake = FakeMpegDll{};
        // Init loads mpegdll from this folder, the one holding the complete fake library.
        player.PathToDLL = FAKE_MPEGDLL_FOLDER;
        player.UseTimer = true;
        // With 1000 ms, each timers.Advance(1000) in the tests is exactly one tick.
        player.SetTimerFreq(1000);
    }

    // Init, then a track named and opened, with the calls so far forgotten.
    void OpenTrack()
    {
        player.Init();
        player.SetStreamName("/music/track.mp3");
        player.Open();
        // Cleared last, so the log holds only what the test itself triggers.
        fake->calls.clear();
    }
    void PlayTrack()
    {
        // From an opened track, Play sends SetPriority, SetOutputDevice, Play and GetCurrentPos;
        // the log is then cleared.
        OpenTrack();
        player.Play();
        fake->calls.clear();
    }
    // What the decoder's thread does when the track has played out.
    void EndTrack() const { *fake->ended = 1; }

    // Loading the fake library here gives the test a handle to the same loaded file the player's
    // Init loads.
    platform::DynamicLibrary fakeLibrary = platform::DynamicLibrary::Load(FAKE_MPEGDLL_FOLDER "/mpegdll" LIBRARY_SUFFIX);
    // FakeMpegDllState is looked up by name and called once per fixture, reaching the state the
    // exports record into.
    FakeMpegDll* fake = reinterpret_cast<FakeMpegDllStateFunction>(fakeLibrary.Symbol("FakeMpegDllState"))();
    platform::FakeClock clock;
    platform::FakeTimerService timers{clock};
    // Declared last, so it is built after the timer service it takes and destroyed before it.
    TMPEGPlayer player{timers};
};

} // namespace

// --- Loading the library ------------------------------------------------------------------------

TEST_F(MPEGPlayTest, InitLoadsTheLibraryFromThePathWithOrWithoutItsSeparator)
{
    // The folder must load both with and without a trailing separator.
    for (const std::string& path : {std::string(FAKE_MPEGDLL_FOLDER), std::string(FAKE_MPEGDLL_FOLDER "/")}) {
        TMPEGPlayer another(timers);
        another.PathToDLL = path;
        EXPECT_EQ(ErrorOf([&] { another.Init(); }), NothingRaised) << path;
        // A successful GetPlayerMode shows the library is really loaded, not just that Init did
        // not throw.
        EXPECT_EQ(ErrorOf([&] { (void)another.GetPlayerMode(); }), NothingRaised) << path;
    }
    // Trying another player's paths leaves the fixture player's PathToDLL as it was set.
    EXPECT_EQ(player.PathToDLL, FAKE_MPEGDLL_FOLDER);
}

TEST_F(MPEGPlayTest, WithoutALibraryEveryOperationReportsItNotLoaded)
{
    const TempFolder empty;
    player.PathToDLL = empty.Path().string();
    // An empty folder holds no library, so Init fails with its own message and code 0.
    EXPECT_EQ(ErrorOf([&] { player.Init(); }), Raised("Can't load MPEG library", 0));

    player.SetStreamName("/music/track.mp3");
    const std::vector<std::function<void()>> operations{
        [&] { player.Open(); }, [&] { player.Play(); }, [&] { player.Pause(true); }, [&] { player.Restart(); },
        [&] { player.Close(); }, [&] { (void)player.GetPlayerMode(); }, [&] { (void)player.GetCurrentPos(); },
        [&] { (void)player.GetLength(); }};
    // Once Init has failed, each listed operation reports the library not loaded, even Open with a
    // stream name set.
    for (const auto& operation : operations)
        EXPECT_EQ(ErrorOf(operation), NotLoaded);
    // Stop looks at its mode first.
    EXPECT_EQ(ErrorOf([&] { player.Stop(); }), IncorrectMode);
}

TEST_F(MPEGPlayTest, ALibraryLackingAnExportIsUnloadedAgain)
{
    const std::string incomplete = FAKE_MPEGDLL_INCOMPLETE_FOLDER "/mpegdll" LIBRARY_SUFFIX;
    player.PathToDLL = FAKE_MPEGDLL_INCOMPLETE_FOLDER;
    // This library lacks the Seek export, and Init reports it as not loaded.
    EXPECT_EQ(ErrorOf([&] { player.Init(); }), NotLoaded);
#ifndef _WIN32 // Whether a library is still loaded is asked of the Linux loader only.
    // With RTLD_NOLOAD, dlopen returns null unless the file is already loaded, so null shows that
    // Init unloaded it again.
    EXPECT_EQ(::dlopen(incomplete.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
#endif
    // Later calls still find no library.
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), NotLoaded);
}

TEST_F(MPEGPlayTest, AFailingInitReportsItsCodeAndLeavesNoLibrary)
{
    // A 0 from init means failure, and LastError then supplies 5 for the message.
    fake->initResult = 0;
    fake->errorAfter["init"] = 5;
    EXPECT_EQ(ErrorOf([&] { player.Init(); }), Raised("Output device failure", 5));
    // The failed Init leaves no library behind, so the next call reports it not loaded.
    EXPECT_EQ(ErrorOf([&] { (void)player.GetPlayerMode(); }), NotLoaded);

    // After a failed init the code is looked up whatever it is, 0 included.
    fake->errorAfter["init"] = 0;
    // Code 0 maps to the not-loaded text, so a failed Init that reports no code reads as
    // NotLoaded.
    EXPECT_EQ(ErrorOf([&] { player.Init(); }), NotLoaded);
}

// --- Errors of the library's calls ----------------------------------------------------------------

namespace {

// How far a case takes the player before its error is scripted: loaded only, opened, or playing.
enum class Before { Loaded, Opened, Playing };

// failingExport is the export after which LastError gives code; action is the player call that
// must then raise expected.
struct ExportErrorCase {
    const char* failingExport;
    int32_t code;
    Before before;
    std::function<void(TMPEGPlayer&)> action;
    Raised expected;
};

} // namespace

TEST_F(MPEGPlayTest, AnErrorCodeAfterACallBecomesTheTablesMessage)
{
    // Several cases fail in an export other than the one their action is named for. Open also
    // calls GetLength, and Play also calls SetPriority and SetOutputDevice, so an error after any
    // of them fails the whole action.
    const std::vector<ExportErrorCase> cases{
        {"Open", 3, Before::Loaded, [](TMPEGPlayer& p) { p.Open(); }, {"Input stream error", 3}},
        {"GetLength", 1, Before::Loaded, [](TMPEGPlayer& p) { p.Open(); }, {"Internal decoder error", 1}},
        {"SetPriority", 1, Before::Opened, [](TMPEGPlayer& p) { p.Play(); }, {"Internal decoder error", 1}},
        {"SetOutputDevice", 5, Before::Opened, [](TMPEGPlayer& p) { p.Play(); }, {"Output device failure", 5}},
        {"Play", 3, Before::Opened, [](TMPEGPlayer& p) { p.Play(); }, {"Input stream error", 3}},
        {"Pause", 2, Before::Playing, [](TMPEGPlayer& p) { p.Pause(true); }, {"Incorrect mode", 2}},
        {"Stop", 1, Before::Playing, [](TMPEGPlayer& p) { p.Stop(); }, {"Internal decoder error", 1}},
        {"Restart", 4, Before::Opened, [](TMPEGPlayer& p) { p.Restart(); }, {"Input stream is non-seekable", 4}},
        {"Close", 1, Before::Opened, [](TMPEGPlayer& p) { p.Close(); }, {"Internal decoder error", 1}},
        {"GetPlayerMode", 2, Before::Loaded, [](TMPEGPlayer& p) { (void)p.GetPlayerMode(); }, {"Incorrect mode", 2}},
        {"GetCurrentPos", 3, Before::Playing, [](TMPEGPlayer& p) { (void)p.GetCurrentPos(); },
            {"Input stream error", 3}},
        {"GetLength", 4, Before::Opened, [](TMPEGPlayer& p) { (void)p.GetLength(); },
            {"Input stream is non-seekable", 4}},
        {"SetPriority", 5, Before::Loaded,
            [](TMPEGPlayer& p) { p.SetPlayerPriority(TPlayPriority::Highest); }, {"Output device failure", 5}},
        // Codes beyond the table keep their low byte.
        {"Close", 300, Before::Opened, [](TMPEGPlayer& p) { p.Close(); }, {"Unknown MPEG library error 300", 44}},
    };
    // Each case starts from a fresh fake state and a new player, so no scripted error or call log
    // carries over from the last case.
    for (const ExportErrorCase& c : cases) {
        *fake = FakeMpegDll{};
        TMPEGPlayer subject(timers);
        subject.PathToDLL = FAKE_MPEGDLL_FOLDER;
        subject.Init();
        subject.SetStreamName("/music/track.mp3");
        if (c.before != Before::Loaded)
            subject.Open();
        if (c.before == Before::Playing)
            subject.Play();
        // Scripted only after the setup steps, so reaching the Before stage cannot fail.
        fake->errorAfter[c.failingExport] = c.code;
        // Code 300 keeps 300 in its message, but its ErrorCode is the low byte, 300 - 256 = 44.
        EXPECT_EQ(ErrorOf([&] { c.action(subject); }), c.expected) << "after " << c.failingExport;
    }
}

TEST_F(MPEGPlayTest, APlayRefusedWithoutAnErrorCodeIsReportedWithTheTextOfCodeZero)
{
    OpenTrack();
    // A nonzero result refuses the start while LastError stays 0, so the error carries code 0 and
    // its text.
    fake->playResult = 1;
    EXPECT_EQ(ErrorOf([&] { player.Play(); }), NotLoaded);
    // Not playing: a second Play starts it again rather than doing nothing.
    fake->playResult = 0;
    fake->calls.clear();
    player.Play();
    // Index 2 comes after SetPriority and SetOutputDevice: the start is sent again, with start and
    // end 0.
    EXPECT_EQ(fake->calls.at(2), "Play 0 0");
}

TEST_F(MPEGPlayTest, AFailingCloseHasClearedTheTrackAlready)
{
    PlayTrack();
    fake->errorAfter["Close"] = 1;
    // The error is raised, yet PlayedXTimes reads 0 and Restart refuses the mode, so the track
    // state is cleared despite the failure.
    EXPECT_EQ(ErrorOf([&] { player.Close(); }), Raised("Internal decoder error", 1));
    EXPECT_EQ(player.PlayedXTimes(), 0);
    EXPECT_EQ(ErrorOf([&] { player.Restart(); }), IncorrectMode);
}

// --- Playing ------------------------------------------------------------------------------------

TEST_F(MPEGPlayTest, PlayOpensATrackNotYetOpenAndStartsIt)
{
    player.Init();
    player.SetStreamName("/music/track.mp3");
    player.StartPos = 250;
    player.EndPos = 4000;
    fake->calls.clear();
    player.Play();
    // Opening reads the length. Device 0 goes out with an empty file name, hence the trailing
    // space. Play carries StartPos and EndPos, and GetCurrentPos follows the start.
    EXPECT_EQ(fake->calls, (Calls{"Open /music/track.mp3 0", "GetLength", "SetPriority 0", "SetOutputDevice 0 ",
                               "Play 250 4000", "GetCurrentPos"}));
    EXPECT_EQ(player.PlayedXTimes(), 2);
}

TEST_F(MPEGPlayTest, AutoPlayStartsTheTrackOnceWhenPlayOpensIt)
{
    player.Init();
    player.SetStreamName("/music/track.mp3");
    player.AutoPlay = true;
    fake->calls.clear();
    player.Play();
    // With AutoPlay the track is started once, through Play; no Restart is added.
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Play 0 0"), 1);
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Restart"), 0);
    EXPECT_EQ(player.PlayedXTimes(), 2);
}

TEST_F(MPEGPlayTest, PlayWhilePlayingDoesNothingAndWhilePausedResumes)
{
    PlayTrack();
    // A second Play while playing sends nothing to the library.
    player.Play();
    EXPECT_EQ(fake->calls, Calls{});

    player.Pause(true);
    player.Play();
    // The export's argument means resume, so Pause(true) sends 0 and the Play that resumes sends
    // 1.
    EXPECT_EQ(fake->calls, (Calls{"Pause 0", "Pause 1"}));
    EXPECT_EQ(player.PlayedXTimes(), 2);
}

TEST_F(MPEGPlayTest, PlayAfterStopRestartsTheTrack)
{
    PlayTrack();
    player.Stop();
    player.Play();
    // After Stop, Play goes through Restart instead of opening the track or sending Play again.
    EXPECT_EQ(fake->calls, (Calls{"Stop", "Restart", "GetCurrentPos"}));
    // PlayedXTimes reads 3 after a stop and replay, where one Play gave 2.
    EXPECT_EQ(player.PlayedXTimes(), 3);
}

TEST_F(MPEGPlayTest, PauseAndStopNeedATrackThatPlays)
{
    OpenTrack();
    // Pause(false) on a track that is opened but not playing raises nothing and sends nothing.
    EXPECT_EQ(ErrorOf([&] { player.Pause(false); }), NothingRaised);
    EXPECT_EQ(ErrorOf([&] { player.Pause(true); }), IncorrectMode);
    EXPECT_EQ(ErrorOf([&] { player.Stop(); }), IncorrectMode);
    EXPECT_EQ(fake->calls, Calls{});

    // A track that has played out counts as not playing, though no tick has seen its end yet.
    player.Play();
    // The end flag is set as the decoder's thread would set it; no timer tick has run yet.
    EndTrack();
    fake->calls.clear();
    EXPECT_EQ(ErrorOf([&] { player.Pause(true); }), IncorrectMode);
    EXPECT_EQ(ErrorOf([&] { player.Stop(); }), IncorrectMode);
    EXPECT_EQ(fake->calls, Calls{});
}

TEST_F(MPEGPlayTest, NamingAnotherStreamClosesTheOpenTrack)
{
    PlayTrack();
    // Only Close goes out; the new name is opened by the next Play.
    player.SetStreamName("/music/next.mp3");
    EXPECT_EQ(fake->calls, Calls{"Close"});
    EXPECT_EQ(player.PlayedXTimes(), 0);
    player.Play();
    // Index 1, because the earlier Close is still at index 0 of the log.
    EXPECT_EQ(fake->calls.at(1), "Open /music/next.mp3 0");
}

TEST_F(MPEGPlayTest, OpenNeedsAStreamName)
{
    player.Init();
    fake->calls.clear();
    // Refused with code 254 before any export is called.
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), Raised("Can't play non-specified stream", 254));
    EXPECT_EQ(fake->calls, Calls{});
}

TEST_F(MPEGPlayTest, NamesTooLongForTheDecodersBuffersAreRefused)
{
    player.Init();
    // One character over the limit fails at Open with the input stream error; exactly the limit
    // opens.
    player.SetStreamName(std::string(TMPEGPlayer::MaxStreamNameLength + 1, 'a'));
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), Raised("Input stream error", 3));
    player.SetStreamName(std::string(TMPEGPlayer::MaxStreamNameLength, 'a'));
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), NothingRaised);

    player.SetOutFilename(std::string(TMPEGPlayer::MaxOutFilenameLength + 1, 'o'));
    fake->calls.clear();
    // A too-long output name fails after SetPriority but before SetOutputDevice is called.
    EXPECT_EQ(ErrorOf([&] { player.Play(); }), Raised("Output device failure", 5));
    EXPECT_EQ(fake->calls, Calls{"SetPriority 0"});
    player.SetOutFilename(std::string(TMPEGPlayer::MaxOutFilenameLength, 'o'));
    EXPECT_EQ(ErrorOf([&] { player.Play(); }), NothingRaised);
}

TEST_F(MPEGPlayTest, APcmFileNeedsItsNameFirst)
{
    // pcmfile is refused while no output file is named, and the device stays wavemapper.
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);

    player.SetOutFilename("/tmp/out.pcm");
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::pcmfile);
    OpenTrack();
    player.Play();
    // pcmfile is sent as device 2, together with the named file.
    EXPECT_EQ(fake->calls.at(1), "SetOutputDevice 2 /tmp/out.pcm");
}

TEST_F(MPEGPlayTest, ThePriorityMapsToTheDecodersNumbersBothWays)
{
    // Each priority paired with the number the SetPriority export receives for it, from -15 up to
    // 15.
    const std::vector<std::pair<TPlayPriority, int32_t>> mapping{{TPlayPriority::Idle, -15},
        {TPlayPriority::Lowest, -2}, {TPlayPriority::BelowNormal, -1}, {TPlayPriority::Normal, 0},
        {TPlayPriority::AboveNormal, 1}, {TPlayPriority::Highest, 2}, {TPlayPriority::TimeCritical, 15}};
    EXPECT_EQ(player.PlayerPriority(), TPlayPriority::Normal);

    // Before Init the priority is only stored; Play hands it over.
    player.SetPlayerPriority(TPlayPriority::Highest);
    EXPECT_EQ(player.PlayerPriority(), TPlayPriority::Highest);
    OpenTrack();
    player.Play();
    // The stored priority is the first thing Play sends.
    EXPECT_EQ(fake->calls.at(0), "SetPriority 2");

    // Once loaded, it reaches the decoder at once.
    for (const auto& [priority, number] : mapping) {
        fake->calls.clear();
        player.SetPlayerPriority(priority);
        // Once the library is loaded, each setter call sends SetPriority at once, and the getter
        // returns the same enum value.
        EXPECT_EQ(fake->calls, Calls{"SetPriority " + std::to_string(number)});
        EXPECT_EQ(player.PlayerPriority(), priority);
    }
}

// --- The position timer -------------------------------------------------------------------------

TEST_F(MPEGPlayTest, TheTimerReportsThePositionAndAPositionBeyondTheTrackAsZero)
{
    // Whatever GetLength and GetCurrentPos will return.
    fake->length = 3000;
    fake->position = 120;
    std::vector<std::pair<int32_t, int32_t>> reports;
    player.OnPosUpdate = [&](int32_t pos, int32_t len) { reports.emplace_back(pos, len); };
    // Play reports the first pair, {120, 3000}, before any tick.
    PlayTrack();
    fake->position = 3000;
    timers.Advance(1000);
    fake->position = 3001;
    // 3000 is still reported as is, but 3001, one past the 3000-long track, is reported as 0.
    timers.Advance(1000);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{120, 3000}, {3000, 3000}, {0, 3000}}));
}

TEST_F(MPEGPlayTest, TheTickAfterTheEndFlagReportsTheEndOnce)
{
    int ends = 0;
    player.OnPlayEnd = [&](TMPEGPlayer& sender) {
        EXPECT_EQ(&sender, &player);
        ++ends;
    };
    int reports = 0;
    player.OnPosUpdate = [&](int32_t, int32_t) { ++reports; };
    PlayTrack();
    // A tick without the end flag reports the position only.
    timers.Advance(1000);
    EXPECT_EQ(ends, 0);

    EndTrack();
    timers.Advance(1000);
    EXPECT_EQ(ends, 1);
    // The tick that ran the end handler also cleared the flag, so later ticks do not report the
    // end again.
    EXPECT_EQ(*fake->ended, 0);
    timers.Advance(5000);
    EXPECT_EQ(ends, 1);
    // Three reports: one from Play and one from each of the first two ticks; the five ticks after
    // the end add none.
    EXPECT_EQ(reports, 3);

    // Open again with the track: Play goes through Restart.
    fake->calls.clear();
    player.Play();
    // After the end, Play starts the same track through Restart.
    EXPECT_EQ(fake->calls.at(0), "Restart");
}

TEST_F(MPEGPlayTest, WithoutAnEndHandlerTheFlagStaysUntilRestart)
{
    PlayTrack();
    EndTrack();
    timers.Advance(1000);
    // Without OnPlayEnd the tick leaves the flag set until Restart clears it.
    EXPECT_EQ(*fake->ended, 1);
    player.Restart();
    EXPECT_EQ(*fake->ended, 0);
}

TEST_F(MPEGPlayTest, WithoutTheTimerNoPositionAndNoEndIsReported)
{
    // Two ways to leave the timer off: a frequency of 0, which also clears UseTimer, or UseTimer
    // set to false.
    for (const bool byFrequency : {true, false}) {
        *fake = FakeMpegDll{};
        TMPEGPlayer subject(timers);
        subject.PathToDLL = FAKE_MPEGDLL_FOLDER;
        subject.UseTimer = true;
        subject.SetTimerFreq(1000);
        if (byFrequency) {
            subject.SetTimerFreq(0);
            EXPECT_FALSE(subject.UseTimer);
        } else {
            subject.UseTimer = false;
        }
        int events = 0;
        subject.OnPosUpdate = [&](int32_t, int32_t) { ++events; };
        subject.OnPlayEnd = [&](TMPEGPlayer&) { ++events; };
        subject.Init();
        // Switching the timer back on after Init does not reach it.
        subject.UseTimer = true;
        subject.SetTimerFreq(1000);
        subject.SetStreamName("/music/track.mp3");
        // The end flag is set inside Play itself, so only a timer tick could notice it.
        fake->endOnPlay = true;
        subject.Play();
        timers.Advance(10000);
        EXPECT_EQ(events, 0) << (byFrequency ? "TimerFreq 0" : "UseTimer false");
        // The end went unseen, so the track still counts as playing.
        fake->calls.clear();
        subject.Play();
        // Play sends nothing, as it does for a track still playing.
        EXPECT_EQ(fake->calls, Calls{});
    }
}

TEST_F(MPEGPlayTest, CloseLeavesTheTimerToSwitchItselfOff)
{
    int reports = 0;
    player.OnPosUpdate = [&](int32_t, int32_t) { ++reports; };
    PlayTrack();
    player.Close();
    timers.Advance(5000);
    // After Close, five seconds of ticks add nothing to the one report from Play.
    EXPECT_EQ(reports, 1);
}

TEST_F(MPEGPlayTest, AFailingTickIsDroppedByTheTimerButRaisedWhenCalled)
{
    int reports = 0;
    player.OnPosUpdate = [&](int32_t, int32_t) { ++reports; };
    PlayTrack();
    fake->errorAfter["GetCurrentPos"] = 1;
    // The tick's error is printed to stderr rather than thrown out of Advance.
    testing::internal::CaptureStderr();
    timers.Advance(1000);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Internal decoder error"), std::string::npos) << printed;
    // Called directly, TimerTick raises the same error.
    EXPECT_EQ(ErrorOf([&] { player.TimerTick(); }), Raised("Internal decoder error", 1));

    // The timer runs on and reports again once the position can be read.
    fake->errorAfter.clear();
    timers.Advance(1000);
    // Two reports, Play's and this tick's; the failing tick added none.
    EXPECT_EQ(reports, 2);
}

TEST_F(MPEGPlayTest, DestroyingAPlayerStopsATrackThatStillPlays)
{
    for (const bool playedOut : {false, true}) {
        *fake = FakeMpegDll{};
        {
            TMPEGPlayer subject(timers);
            subject.PathToDLL = FAKE_MPEGDLL_FOLDER;
            subject.Init();
            subject.SetStreamName("/music/track.mp3");
            subject.Play();
            if (playedOut)
                *fake->ended = 1;
            fake->calls.clear();
        }
        // The destructor sends Stop only while the track still plays.
        EXPECT_EQ(fake->calls, playedOut ? Calls{} : Calls{"Stop"});
    }
}

// --- Stream mode --------------------------------------------------------------------------------

TEST_F(MPEGPlayTest, StreamCallbacksHaveDefaultsWithoutHandlers)
{
    player.Init();
    player.FromStream = true;
    // In stream mode, Open passes a null name with 1, and the player itself as the callbacks' user
    // data.
    player.Open();
    EXPECT_EQ(fake->calls.at(1), "Open (null) 1");
    ASSERT_EQ(fake->userData, &player);

    uint8_t nonseekable = 1;
    void* context = &nonseekable;
    // The stored callbacks are called with the stored user data, as the decoder would. Without
    // OnOpenStream, context comes back null.
    fake->openStream(fake->userData, &nonseekable, &context);
    EXPECT_EQ(context, nullptr);
    uint8_t flag = 1;
    fake->restartStream(fake->userData, context, &flag);
    // The default answers clear the restart and read flags and give -1 for seek and size.
    EXPECT_EQ(flag, 0);
    flag = 1;
    char buffer[4];
    int32_t read = 0;
    fake->readStream(fake->userData, context, buffer, 4, &read, &flag);
    EXPECT_EQ(flag, 0);
    int32_t result = 0;
    fake->seekStream(fake->userData, context, 10, 0, &result);
    EXPECT_EQ(result, -1);
    result = 0;
    fake->streamSize(fake->userData, context, &result);
    EXPECT_EQ(result, -1);
    // Without OnCloseStream the close callback just returns.
    fake->closeStream(fake->userData, context);
}

TEST_F(MPEGPlayTest, StreamCallbacksForwardToTheirHandlers)
{
    int input = 0;
    std::vector<std::string> seen;
    player.OnOpenStream = [&](bool& nonseekable, void*& context) {
        nonseekable = true;
        context = &input;
    };
    player.OnCloseStream = [&](void* context) { seen.push_back(context == &input ? "close" : "close?"); };
    player.OnRestartStream = [&](void* context, bool& res) { res = context == &input; };
    player.OnReadStream = [&](void*, void* buffer, int32_t toRead, int32_t& read, bool& res) {
        static_cast<char*>(buffer)[0] = 'x';
        read = toRead - 1;
        res = true;
    };
    player.OnSeekStream = [&](void*, int32_t numbytes, int32_t moveMethod, int32_t& res) {
        // The result combines both arguments, so 7 and 2 give 72, showing each one reaches the
        // handler.
        res = numbytes * 10 + moveMethod;
    };
    player.OnGetStreamSize = [&](void*, int32_t& res) { res = 4096; };
    player.Init();
    player.FromStream = true;
    player.Open();

    uint8_t nonseekable = 0;
    void* context = nullptr;
    fake->openStream(fake->userData, &nonseekable, &context);
    EXPECT_EQ(nonseekable, 1);
    EXPECT_EQ(context, &input);
    uint8_t flag = 0;
    fake->restartStream(fake->userData, context, &flag);
    EXPECT_EQ(flag, 1);
    char buffer[4] = {};
    int32_t read = 0;
    flag = 0;
    fake->readStream(fake->userData, context, buffer, 4, &read, &flag);
    // The handler wrote 'x' and reported 4 - 1 = 3 bytes and success, and all three arrive through
    // the callback's pointers.
    EXPECT_EQ(std::make_tuple(buffer[0], read, flag), std::make_tuple('x', 3, uint8_t{1}));
    int32_t result = 0;
    fake->seekStream(fake->userData, context, 7, 2, &result);
    EXPECT_EQ(result, 72);
    fake->streamSize(fake->userData, context, &result);
    EXPECT_EQ(result, 4096);
    fake->closeStream(fake->userData, context);
    // The context set by OnOpenStream reaches OnCloseStream unchanged.
    EXPECT_EQ(seen, std::vector<std::string>{"close"});
}

// --- Against the real decoder library -----------------------------------------------------------

namespace {

// Counts the timers alive among those it made, to show that none is left behind.
class CountingTimerService final : public platform::TimerService {
public:
    // Wraps another service so that every timer it makes raises a shared count while it lives.
    explicit CountingTimerService(platform::TimerService& inner) : inner_(inner) {}

    [[nodiscard]] std::unique_ptr<platform::Timer> CreateTimer() override
    {
        return std::make_unique<CountedTimer>(inner_.CreateTimer(), live_);
    }
    [[nodiscard]] int Live() const { return live_; }

private:
    class CountedTimer final : public platform::Timer {
    public:
        // The inner timer forwards to this wrapper's OnTimer, read each time it fires, so a
        // handler set after creation still runs.
        CountedTimer(std::unique_ptr<platform::Timer> inner, int& live) : inner_(std::move(inner)), live_(live)
        {
            ++live_;
            inner_->OnTimer = [this] {
                if (OnTimer)
                    OnTimer();
            };
        }
        // Destroying the wrapper lowers the count; its inner timer is destroyed with it.
        ~CountedTimer() override { --live_; }

        void SetInterval(uint32_t milliseconds) override { inner_->SetInterval(milliseconds); }
        [[nodiscard]] uint32_t Interval() const override { return inner_->Interval(); }
        void SetEnabled(bool enabled) override { inner_->SetEnabled(enabled); }
        [[nodiscard]] bool Enabled() const override { return inner_->Enabled(); }

    private:
        std::unique_ptr<platform::Timer> inner_;
        // Refers to the service's count, so the service must outlive every timer it makes.
        int& live_;
    };

    platform::TimerService& inner_;
    int live_ = 0;
};

#ifndef _WIN32
size_t EntriesIn(const char* folder)
{
    // Counts the entries in a /proc folder: threads under task, open descriptors under fd.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}
#endif

struct ProcessResources {
    size_t threads;
    size_t files;
    int timers;
    bool operator==(const ProcessResources&) const = default;
};

// Lets gtest print the counts when two snapshots differ.
void PrintTo(const ProcessResources& resources, std::ostream* out)
{
    *out << resources.threads << " threads, " << resources.files << " files, " << resources.timers << " timers";
}

// The fixture played to a PCM file, as the music would play it to the sound output.
class MPEGPlayRealLibraryTest : public ::testing::Test {
protected:
    MPEGPlayRealLibraryTest()
    {
        // Before each test: a 50 ms timer, output to a PCM file in a temporary folder, the 2 s
        // tone as the stream, and the library loaded by Init.
        player.PathToDLL = MPEGDLL_FOLDER;
        player.UseTimer = true;
        player.SetTimerFreq(50);
        player.SetOutFilename(output.Prefix() + "out.pcm");
        player.SetOutputDevice(TOutputDevice::pcmfile);
        player.SetStreamName(TestDataFile("music/tone-2s.mp3").string());
        player.Init();
    }

    [[nodiscard]] ProcessResources Resources() const
    {
#ifdef _WIN32 // Windows has no /proc: only the timers are counted there.
        // Threads and files are fixed at 0, so only timers are compared.
        return {0, 0, timers.Live()};
#else
        return {EntriesIn("/proc/self/task"), EntriesIn("/proc/self/fd"), timers.Live()};
#endif
    }

    const TempFolder output;
    platform::FakeClock clock;
    platform::FakeTimerService fakeTimers{clock};
    CountingTimerService timers{fakeTimers};
    TMPEGPlayer player{timers};
};

} // namespace

TEST_F(MPEGPlayRealLibraryTest, PlaysATrackToItsEndIntoAPcmFile)
{
    bool ended = false;
    player.OnPlayEnd = [&](TMPEGPlayer&) { ended = true; };
    player.Play();
    // 2000 ms for the 2 s tone.
    EXPECT_EQ(player.GetLength(), 2000);
    // The decoder plays on its own thread; its end is seen by the position timer's ticks. The
    // bound is generous for a loaded machine: the file is written in milliseconds.
    for (int wait = 0; wait < 3000 && !ended; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Each pass waits 10 ms of real time and advances the clock by one 50 ms tick, for at most
        // 3000 passes.
        fakeTimers.Advance(50);
    }
    ASSERT_TRUE(ended);
    // Once the end has been reported, the mode is no longer playing.
    EXPECT_NE(player.GetPlayerMode(), MPEGDLL_MODE_PLAYING);
    player.Close();
    // 2 s of 44.1 kHz stereo in 16-bit samples.
    EXPECT_EQ(std::filesystem::file_size(player.OutFilename()), 2u * 44100u * 2u * 2u);
}

TEST_F(MPEGPlayRealLibraryTest, AMissingFileIsAnInputStreamError)
{
    player.SetStreamName(output.Prefix() + "absent.mp3");
    // The real library reports a missing file with code 3.
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), Raised("Input stream error", 3));
}

TEST_F(MPEGPlayRealLibraryTest, ManyTracksPlayedAndStoppedLeaveNothingBehind)
{
    const auto cycle = [&] {
        player.Open();
        player.Play();
        // The file output is fast enough for the track to have played out already; stopping it
        // is then refused as not fitting, and leaves as little behind as a track stopped midway.
        const Raised stopped = ErrorOf([&] { player.Stop(); });
        EXPECT_TRUE(stopped == NothingRaised || stopped == IncorrectMode) << stopped.first;
        player.Close();
    };
    // The first cycle runs before the snapshot, so anything kept for the player's whole life
    // counts as the baseline.
    cycle();
    const ProcessResources afterFirst = Resources();
    for (int i = 1; i < 200; ++i)
        cycle();
    // 199 more cycles must leave the thread, descriptor and timer counts exactly as they were
    // after the first cycle.
    EXPECT_EQ(Resources(), afterFirst);
}
