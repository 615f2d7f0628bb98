#pragma once

#include "platform/Timer.h"
#include "platform/gfx/Random.h"
#include "show/Veskoscreen.h"
#include "slideshow/PictureFiles.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Turns the settings into a running slideshow on a show component: at every tick of its timer
// it picks the next picture, sets the caption, loads the picture and starts a transition; the
// timer is armed again when the transition completes, so the interval counts from the end of
// one transition to the start of the next. An entry that gives no picture is passed over
// without a transition, and the timer armed for the next. The host window owns the component
// and creates the runner when it is shown; the runner lives as long as the host.
//
// With files that prepare ahead, each picture is picked as soon as the one before it has come
// in (or, for the first, at once), and read and composed on another thread while the screen
// rests; its tick only puts it on the screen. A tick that comes before the picture is ready
// shows it when it is. The picking rules, and the draws they take from the random generator
// after each re-seed, are the same either way.
class TRunVeskoscreen {
public:
    // Configures `showComponent`, which already fills its host window, from Settings and arms
    // the timer for the first picture 100 ms from now. A failure on the way ends the set-up
    // quietly with the runner as far as it got.
    TRunVeskoscreen(TVeskoscreen& showComponent, TPictureFiles& files, platform::TimerService& timers,
                    bool preview);
    // Cancels the picture being prepared, without waiting for its reading to end.
    ~TRunVeskoscreen();
    TRunVeskoscreen(const TRunVeskoscreen&) = delete;
    TRunVeskoscreen& operator=(const TRunVeskoscreen&) = delete;

    TVeskoscreen& ShowComponent;
    // The slideshow timer; null only when the set-up failed before it was made.
    std::unique_ptr<platform::Timer> StepTimer;
    std::string CurrentPicture;
    int32_t SequenceIndex = -1;
    bool PreviewMode = false;

    // Copies Settings into the show component.
    void ApplySettings();
    // One slideshow step, at each tick of StepTimer.
    void NextSlide();
    // Chooses the next entry and loads it; false when nothing could be loaded, which leaves
    // the show component's picture as it was.
    bool PickPicture();
    // How every runner re-seeds the random generator before each pick: from the time of day,
    // unless a test wants a repeatable show.
    static inline std::function<void()> Reseed = gfx::RandomizeFromClock;
    // The processor time that reading and composing one picture may take before it is given up
    // like a picture that cannot be read. Real photos of the largest size the readers accept
    // take well under it; files made to keep a decoder busy (thousands of scans or tiles) take
    // minutes.
    static inline std::chrono::nanoseconds ReadingBudget = std::chrono::seconds(5);
    // The window is closing: no tick that waits for its picture starts a transition any more,
    // and no further picture is prepared.
    void StopPreparing();
    void UpdateCaption();
    // Decodes a picture whose bytes are stored complemented; false when it could not be
    // loaded. The plain picture exists only in memory: a copy on disk would outlive any run that
    // does not end normally.
    bool LoadEncryptedPicture(const std::string& file);
    void StartTransition();
    // OnComplete of the show component: the next tick comes an interval from now.
    void TransitionDone();

    // The bitwise complement of every byte of the file `source`. Throws std::runtime_error when
    // the file cannot be read, or is larger than the memory one picture may take.
    [[nodiscard]] static std::vector<uint8_t> InvertFileBytes(const std::string& source);
    // True when no two entries of Settings.Pictures differ (so also for zero or one entry).
    [[nodiscard]] static bool AllPicturesIdentical();

private:
    void ConfigureComponent(bool preview);
    void ApplySpeed();
    void ApplyCaptionFont();
    // Reads the background image: on another thread where the files prepare ahead, the first
    // picture's preparation waiting for it, else at once.
    void LoadBackgroundImage();
    void BackgroundReady();
    void PassOver();
    // The rest of a tick, once its picture is ready.
    void FinishTick();
    // PickPicture in two halves: choosing the entry (false when it names no file), and loading
    // it with its caption.
    bool ChoosePicture();
    bool LoadCurrentPicture();
    // Picks the picture for the next tick now and has the files prepare it.
    void PrepareNextPicture();
    // Has the files prepare CurrentPicture; null when they do not prepare ahead.
    [[nodiscard]] std::unique_ptr<TPicturePreparation> PrepareCurrentPicture();
    // The picture picked ahead into the show component; one that turns out composed for other
    // settings is prepared again and the tick waits for it. Without a pick made ahead,
    // PickPicture.
    [[nodiscard]] TPicturePreparation::TTaken TakeNextPicture();
    [[nodiscard]] bool PictureBeingRead() const;
    void PreparationReady();
    // At each tick of readWatch_: gives up a reading that has used its processor budget.
    void WatchReading();
    [[nodiscard]] int32_t ChooseIndex();
    [[nodiscard]] static TShowStyle ChooseStyle();

    TPictureFiles& files_;
    // Whether a picture has been loaded for a transition yet, and how many picks loaded nothing
    // before that.
    bool pictureShown_ = false;
    size_t failedFirstPicks_ = 0;

    // The pick made ahead for the next tick: the file being read, none when the entry named no
    // file or its reading could not start.
    struct TNextPick {
        std::unique_ptr<TPicturePreparation> preparation;
    };
    // The background image being read; none once it has come in.
    std::unique_ptr<TBackgroundPreparation> background_;
    // Runs while a picture or the background image is being read.
    std::unique_ptr<platform::Timer> readWatch_;
    std::optional<TNextPick> nextPick_;
    // A tick came before its picture was ready and waits for it.
    bool tickWaiting_ = false;
    bool stopped_ = false;
};

// The Step and Delay that an "EffectSpeed" value gives, or nothing for a value outside 1..5,
// which leaves the component's own.
struct TTransitionSpeed {
    uint16_t step = 0;
    uint16_t delay = 0;
};
[[nodiscard]] std::optional<TTransitionSpeed> TransitionSpeedOf(int32_t effectSpeed);

// Settings.Back_Image_Filename as a path to open: a relative name is taken from the program's
// folder, as list entries are, so that a show folder can move as a whole.
[[nodiscard]] std::string BackgroundImagePath();
