#include "slideshow/RunVeskoscreen.h"

#include "effects/StyleNumbers.h"
#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "platform/gfx/Random.h"
#include "platform/ini/IniFile.h"
#include "settings/MediaLists.h"
#include "settings/Settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

constexpr uint32_t kFirstTickDelay = 100;
// "At once" for the entry after one that failed before any picture was shown. The wait goes
// through the timer rather than a loop, so that the window keeps answering input while a long
// run of unreadable entries is passed over.
constexpr uint32_t kPassOverDelay = 1;
constexpr const char* kCaptionSection = "captions";
// How often the processor time of a picture being read is looked at.
constexpr uint32_t kReadWatchInterval = 250;

} // namespace

std::optional<TTransitionSpeed> TransitionSpeedOf(int32_t effectSpeed)
{
    switch (effectSpeed) {
    case 1: return TTransitionSpeed{10, 1};
    case 2: return TTransitionSpeed{6, 20};
    case 3: return TTransitionSpeed{4, 30};
    case 4: return TTransitionSpeed{2, 30};
    case 5: return TTransitionSpeed{1, 30};
    default: return std::nullopt;
    }
}

std::string BackgroundImagePath() { return FromShowFolder(Settings.Back_Image_Filename); }

TRunVeskoscreen::TRunVeskoscreen(TVeskoscreen& showComponent, TPictureFiles& files,
                                 platform::TimerService& timers, bool preview)
    : ShowComponent(showComponent), files_(files)
{
    try {
        readWatch_ = timers.CreateTimer();
        readWatch_->OnTimer = [this] { WatchReading(); };
        readWatch_->SetInterval(kReadWatchInterval);
        ConfigureComponent(preview);
        StepTimer = timers.CreateTimer();
        StepTimer->OnTimer = [this] { NextSlide(); };
        StepTimer->SetInterval(kFirstTickDelay);
        StepTimer->SetEnabled(true);
        // The first picture is read while the window opens and the first tick is awaited, after
        // the background image that its composition draws on.
        PrepareNextPicture();
    } catch (...) {
        // A runner that could not be set up shows nothing; the window still closes normally.
    }
}

TRunVeskoscreen::~TRunVeskoscreen() = default;

void TRunVeskoscreen::ConfigureComponent(bool preview)
{
    ShowComponent.SetColor(0);
    ShowComponent.SetAlign(alClient);
    ShowComponent.SetAutoSize(false);
    ShowComponent.SetBgMode(bmNone);
    ShowComponent.SetCenter(true);
    ShowComponent.SetStretch(false);
    ShowComponent.SetStretchFine(false);
    PreviewMode = preview;
    ApplySettings();
    ShowComponent.FitToScreen = true;
    if (PreviewMode)
        ShowComponent.PadToClient = true;
    ShowComponent.OnComplete = [this](TCustomVeskoscreen&) { TransitionDone(); };
    CurrentPicture.clear();
    SequenceIndex = -1;
}

void TRunVeskoscreen::ApplySettings()
{
    UseMediaPlayerForMp3 = Settings.MediaPlayerMp3;
    ShowComponent.StretchImage = Settings.StretchImage;
    ShowComponent.AutoRotate = Settings.AutoRotate;
    ShowComponent.SetColor(static_cast<gfx::ColorRef>(Settings.BackgroundColor));
    ApplySpeed();
    // The number is kept as the file holds it: one that no placement names puts the caption at
    // the bottom of the screen.
    ShowComponent.CaptionPosition = static_cast<TCaptionPosition>(Settings.Position);
    ShowComponent.CaptionX = Settings.X;
    ShowComponent.CaptionY = Settings.Y;
    ApplyCaptionFont();
    ShowComponent.BgImageMode = biNone;
    LoadBackgroundImage();
}

void TRunVeskoscreen::ApplySpeed()
{
    const std::optional<TTransitionSpeed> speed = TransitionSpeedOf(Settings.EffectSpeed);
    if (!speed)
        return;
    ShowComponent.SetStep(speed->step);
    ShowComponent.Delay = speed->delay;
}

void TRunVeskoscreen::ApplyCaptionFont()
{
    TCaptionFont& font = ShowComponent.CaptionFont;
    font.face = Settings.FontName;
    font.size = Settings.FontSize;
    font.color = static_cast<gfx::ColorRef>(Settings.FontColor);
    font.bold = Settings.FontBold;
    font.italic = Settings.FontItalic;
    font.underline = Settings.FontUnderline;
    font.strikeOut = Settings.FontStrikeout;
}

void TRunVeskoscreen::LoadBackgroundImage()
{
    const std::string path = BackgroundImagePath();
    if (PreviewMode || Settings.Back_Mode_UseColor || !platform::FileExists(path))
        return;
    try {
        background_ = files_.PrepareBackground(path, Settings.Back_Image_UseTiled, [this] { BackgroundReady(); });
        if (background_) {
            if (readWatch_)
                readWatch_->SetEnabled(true);
            return;
        }
        if (!ShowComponent.BgImage)
            ShowComponent.BgImage = std::make_unique<TPicture>();
        files_.LoadImageFile(*ShowComponent.BgImage, path);
        ShowComponent.BgImageMode = Settings.Back_Image_UseTiled ? biTiled : biStretched;
    } catch (...) {
        // Without its background image the show falls back to the background colour.
        ShowComponent.BgImageMode = biNone;
    }
}

void TRunVeskoscreen::BackgroundReady()
{
    std::optional<gfx::Bitmap> image = background_->Take();
    background_.reset();
    if (image) {
        if (!ShowComponent.BgImage)
            ShowComponent.BgImage = std::make_unique<TPicture>();
        ShowComponent.BgImage->SetBitmap(std::move(*image));
        ShowComponent.BgImageMode = Settings.Back_Image_UseTiled ? biTiled : biStretched;
    }
    // Without its background image the show falls back to the background colour.
    PrepareNextPicture();
    if (tickWaiting_ && !stopped_ && !PictureBeingRead())
        FinishTick();
}

void TRunVeskoscreen::NextSlide()
{
    StepTimer->SetEnabled(false);
    // A negative interval would wrap into a wait of weeks; it stops the slideshow like 0 does.
    const int64_t seconds = std::max<int32_t>(Settings.ImageInterval, 0);
    StepTimer->SetInterval(static_cast<uint32_t>(std::min<int64_t>(seconds * 1000, UINT32_MAX)));
    // Waiting for the picture here would hold up input and painting for the rest of its
    // decoding; the tick is finished when it is ready instead.
    if (PictureBeingRead()) {
        tickWaiting_ = true;
        return;
    }
    FinishTick();
}

bool TRunVeskoscreen::PictureBeingRead() const
{
    return background_ || (nextPick_ && nextPick_->preparation && !nextPick_->preparation->Ready());
}

void TRunVeskoscreen::FinishTick()
{
    tickWaiting_ = false;
    switch (TakeNextPicture()) {
    case TPicturePreparation::TTaken::taken:
        pictureShown_ = true;
        StartTransition();
        break;
    case TPicturePreparation::TTaken::unreadable:
        if (!Settings.Pictures.empty())
            PassOver();
        break;
    case TPicturePreparation::TTaken::stale:
        // Read again for the settings of now, off the main thread as before; the tick goes on
        // when that is ready.
        tickWaiting_ = true;
        break;
    }
}

// An entry that gives no picture starts no transition, so nothing would arm the timer again:
// the next tick is armed here instead. Until the first picture has come, the next entry is
// tried at once, so that a show opening on an unreadable entry still starts promptly; once a
// whole list's worth of entries has failed, or once a picture is on the screen, the next try
// waits the interval, so that a show in which nothing loads idles instead of spinning.
void TRunVeskoscreen::PassOver()
{
    if (!pictureShown_ && ++failedFirstPicks_ < Settings.Pictures.size())
        StepTimer->SetInterval(kPassOverDelay);
    StepTimer->SetEnabled(true);
    PrepareNextPicture();
}

bool TRunVeskoscreen::PickPicture()
{
    try {
        return ChoosePicture() && LoadCurrentPicture();
    } catch (...) {
        // The show keeps the picture it has.
        return false;
    }
}

bool TRunVeskoscreen::ChoosePicture()
{
    Reseed();
    if (!Settings.Pictures.empty())
        CurrentPicture = Settings.Pictures[static_cast<size_t>(ChooseIndex())];
    return platform::FileExists(CurrentPicture);
}

bool TRunVeskoscreen::LoadCurrentPicture()
{
    try {
        UpdateCaption();
        return Settings.ImageEncrypt ? LoadEncryptedPicture(CurrentPicture) : files_.LoadPicture(CurrentPicture);
    } catch (...) {
        // The show keeps the picture it has.
        return false;
    }
}

// The pick is made on the main thread like every other, and the same draws follow each
// re-seed; only the reading moves to another thread. The caption is set now, as the
// composition copies it. A pick made ahead stays until its tick.
void TRunVeskoscreen::PrepareNextPicture()
{
    // A tick already waiting takes this pick whatever the interval is now.
    const bool noMoreTicks = !tickWaiting_ && (!StepTimer || StepTimer->Interval() == 0);
    if (stopped_ || nextPick_ || background_ || noMoreTicks || !files_.PreparesAhead() || Settings.Pictures.empty())
        return;
    TNextPick pick;
    try {
        if (ChoosePicture()) {
            UpdateCaption();
            pick.preparation = PrepareCurrentPicture();
        }
    } catch (...) {
        // Without a preparation the entry is passed over at its tick, like an unreadable one.
    }
    nextPick_ = std::move(pick);
}

std::unique_ptr<TPicturePreparation> TRunVeskoscreen::PrepareCurrentPicture()
{
    std::unique_ptr<TPicturePreparation> preparation =
        files_.Prepare(CurrentPicture, Settings.ImageEncrypt, [this] { PreparationReady(); });
    if (preparation && readWatch_)
        readWatch_->SetEnabled(true);
    return preparation;
}

void TRunVeskoscreen::PreparationReady()
{
    if (tickWaiting_ && !stopped_)
        FinishTick();
}

void TRunVeskoscreen::WatchReading()
{
    if (!PictureBeingRead()) {
        readWatch_->SetEnabled(false);
        return;
    }
    if (background_) {
        if (background_->GiveUpOverBudget(ReadingBudget))
            BackgroundReady();
        return;
    }
    if (nextPick_->preparation->GiveUpOverBudget(ReadingBudget))
        PreparationReady();
}

TPicturePreparation::TTaken TRunVeskoscreen::TakeNextPicture()
{
    using enum TPicturePreparation::TTaken;
    if (!nextPick_)
        return PickPicture() ? taken : unreadable;
    TNextPick pick = std::move(*nextPick_);
    nextPick_.reset();
    // A picture that failed on the worker is not read again here: a slow failure would freeze
    // the window, and one that failed once fails again.
    if (!pick.preparation)
        return unreadable;
    try {
        const TPicturePreparation::TTaken outcome = pick.preparation->Take();
        if (outcome != stale)
            return outcome;
        std::unique_ptr<TPicturePreparation> again = PrepareCurrentPicture();
        if (!again)
            return unreadable;
        nextPick_ = TNextPick{std::move(again)};
        return stale;
    } catch (...) {
        // The show keeps the picture it has.
        return unreadable;
    }
}

void TRunVeskoscreen::StopPreparing()
{
    stopped_ = true;
    tickWaiting_ = false;
    if (nextPick_ && nextPick_->preparation)
        nextPick_->preparation->Cancel();
    if (background_)
        background_->Cancel();
    if (readWatch_)
        readWatch_->SetEnabled(false);
}

int32_t TRunVeskoscreen::ChooseIndex()
{
    const auto count = static_cast<int32_t>(Settings.Pictures.size());
    if (AllPicturesIdentical())
        return 0;
    if (Settings.RandomImage) {
        // Not all entries are equal, so some entry differs from the current one.
        int32_t index = 0;
        do
            index = gfx::Random(count);
        while (Settings.Pictures[static_cast<size_t>(index)] == CurrentPicture);
        return index;
    }
    ++SequenceIndex;
    if (SequenceIndex > count - 1)
        SequenceIndex = 0;
    return SequenceIndex;
}

bool TRunVeskoscreen::AllPicturesIdentical()
{
    const TStringList& pictures = Settings.Pictures;
    return std::adjacent_find(pictures.begin(), pictures.end(), std::not_equal_to<>()) == pictures.end();
}

void TRunVeskoscreen::UpdateCaption()
{
    ShowComponent.CaptionText.clear();
    if (Settings.ForceHide || Settings.Position == cpNone || PreviewMode)
        return;
    const std::string name = platform::ExtractFileName(CurrentPicture);
    const std::vector<std::string> keys = SettingsFile.ReadSection(kCaptionSection);
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [&](const std::string& k) { return platform::EqualsIgnoreCase(k, name); });
    if (key != keys.end())
        ShowComponent.CaptionText = SettingsFile.ReadString(kCaptionSection, *key, "");
    else
        ShowComponent.CaptionText = platform::CutBeforeExtension(name);
    if (!ShowComponent.CaptionText.empty())
        ShowComponent.Refresh();
}

bool TRunVeskoscreen::LoadEncryptedPicture(const std::string& file)
{
    return files_.LoadPictureFromMemory(file, InvertFileBytes(file));
}

std::vector<uint8_t> TRunVeskoscreen::InvertFileBytes(const std::string& source)
{
    const std::filesystem::path path = platform::ToFileSystemPath(platform::ToNativePath(source));
    // The size comes first: it fails for anything but a regular file, which could block the
    // show on opening or never end.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw std::runtime_error("cannot read " + source + ": " + error.message());
    // The content is held while the picture is decoded, so it counts against the memory that
    // reading one picture may take.
    if (size > static_cast<uintmax_t>(platform::PictureLimits{}.maxBytes))
        throw std::runtime_error("cannot read " + source + ": the file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + source);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    return bytes;
}

void TRunVeskoscreen::StartTransition()
{
    if (Settings.Pictures.empty())
        return;
    try {
        if (ShowComponent.Busy())
            ShowComponent.Stop();
        const TShowStyle style = ChooseStyle();
        ShowComponent.RandomPosition = Settings.RandomPosition;
        ShowComponent.Style = style;
        if (Settings.AllowReverseTransition)
            ShowComponent.Reverse = gfx::Random(3) == 0;
        if (Settings.ClearOldImage) {
            ShowComponent.Clear();
            ShowComponent.Update();
        }
        ShowComponent.Execute();
    } catch (...) {
        // No transition this time: the timer stays off and the show rests on its last picture.
    }
}

TShowStyle TRunVeskoscreen::ChooseStyle()
{
    if (Settings.Transitions.none())
        return 0;
    // Only styles 1 to 127 are drawn; a set holding nothing but style 0 would never end the
    // draw, so it counts like an empty one.
    TStyleSet drawable = Settings.Transitions;
    drawable.reset(0);
    if (drawable.none())
        return 0;
    int32_t style = 0;
    do
        style = kFirstDrawnStyle + gfx::Random(kLastStyle - kFirstDrawnStyle + 1);
    while (!drawable.test(static_cast<size_t>(style)));
    return static_cast<TShowStyle>(style);
}

void TRunVeskoscreen::TransitionDone()
{
    if (!StepTimer)
        return;
    StepTimer->SetEnabled(true);
    PrepareNextPicture();
}
