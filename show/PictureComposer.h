#pragma once

#include "platform/CaptionRenderer.h"
#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "show/Fitting.h"
#include "show/readers/JpegReader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The caption font is the caption renderer's font: the settings fill it in, the renderer draws it.
using TCaptionFont = platform::Font;

// The platform services that loading and composing pictures need. Both may be left out: without a
// picture loader only JPEG and GIF files can be read (any other file fails like an unreadable
// one), and without a caption renderer no caption is drawn. Both must outlive the component, and
// both must be safe to use from a thread other than the main one.
struct TShowServices {
    const platform::PictureLoader* pictureLoader = nullptr;
    const platform::CaptionRenderer* captionRenderer = nullptr;
};

// Where a caption goes (the CaptionPosition field). Any value above cpAtPoint places it like
// cpScreenBottom.
enum TCaptionPosition : uint8_t {
    cpNone,
    cpBelowPicture,
    cpAbovePicture,
    cpScreenBottom,
    cpScreenTop,
    cpAtPoint // at CaptionX, CaptionY
};

// What composition lays under a picture (the BgImageMode field): Color alone, or BgImage tiled
// from the top-left corner or stretched over the screen. Any other non-zero value stretches.
enum TBgImageMode : uint8_t { biNone, biTiled, biStretched };

// Everything that reading and composing one picture takes from the show component, copied on
// the main thread. With it, a picture can be read and composed on any thread while the
// component goes on showing the previous one; comparing it with a fresh copy tells whether the
// result still fits the component.
struct TCompositionSettings {
    gfx::ColorRef color = 0;
    // The control's size; composition fits and centres pictures on it.
    TPictureSize screen;
    // The control takes each picture's own size (AutoSize without alignment): the screen is
    // then the picture just read, known only after reading.
    bool screenFollowsPicture = false;
    bool composeScreen = true;
    // A JPEG is turned upright as its EXIF orientation says.
    bool autoRotate = true;
    bool fitToScreen = false;
    bool stretchImage = false;
    bool padToClient = false;
    bool randomPosition = false;
    std::string captionText;
    TCaptionFont captionFont;
    TCaptionPosition captionPosition = cpNone;
    int32_t captionX = 0;
    int32_t captionY = 0;
    TBgImageMode bgImageMode = biNone;
    // BgImage's bitmap, shared rather than copied, when composition draws it. A background read
    // for a 4K screen is 25 MB, and the settings are copied and compared on the main thread at
    // every picture; a new bitmap counts as a change even when its pixels are the same.
    std::shared_ptr<const gfx::Bitmap> bgImage;
    // The size of LastPicture, the reference for padding; none before the first picture.
    std::optional<TPictureSize> lastPicture;

    friend bool operator==(const TCompositionSettings&, const TCompositionSettings&) = default;
};

// A picture read and composed for the screen: what LoadPicture puts into the component.
struct TComposedPicture {
    // Never null.
    std::shared_ptr<const gfx::Bitmap> picture;
    // Where the picture read sits inside `picture`; none when it was not composed, which leaves
    // the component's own.
    std::optional<gfx::Rect> pictureRect;
    // The new LastPicture, the composed picture without its padding (`picture` itself when it
    // was not padded); null when composition failed before it was taken, which leaves the
    // component's own.
    std::shared_ptr<const gfx::Bitmap> lastPicture;
};

// A uniform integer in 0..n-1 from the process-wide generator, as gfx::Random draws it. A
// composer on another thread is given one that has the main thread draw it.
using TRandomDraw = std::function<int32_t(int32_t n)>;

// Reads a picture file with the reader that its extension names, within the memory that
// platform::PictureLimits allows. `fitScreen`, when given, lets a picture that fitting will
// shrink be decoded straight at its fitted size, or averaged down to it row by row, so that it is
// never held at full size (HEIF and AVIF excepted: their decoders give only the whole picture). `background` shows through transparent parts.
// `rotation` says whether a photo is turned upright as its camera recorded it. `keepReading`,
// when given, is asked between rows or scans by the readers that can stop part-way.
// Throws platform::TPictureError when the file cannot be read. Safe on any thread.
[[nodiscard]] gfx::Bitmap ReadPictureFile(const TShowServices& services, const platform::PictureSource& source,
                                          const std::filesystem::path& name, gfx::ColorRef background,
                                          std::optional<TPictureSize> fitScreen, TExifRotation rotation,
                                          std::function<bool()> keepReading = {});

// Reads the background image `file` at the size a screen of `screen` shows of it: each side
// shrunk to at most the screen's when it is stretched over the screen, its top-left part when
// it is `tiled` from that corner. A photo of many megapixels then costs composition no more than
// the screen does. A screen without area reads the whole picture. The rest as ReadPictureFile.
[[nodiscard]] gfx::Bitmap ReadBackgroundFile(const TShowServices& services, const std::filesystem::path& file,
                                             gfx::ColorRef background, TPictureSize screen, bool tiled,
                                             TExifRotation rotation, std::function<bool()> keepReading = {});

[[nodiscard]] inline TExifRotation ExifRotation(bool autoRotate)
{
    return autoRotate ? TExifRotation::apply : TExifRotation::ignore;
}

// True for the extensions whose readers fill the holder's own bitmap (JPEG and GIF): a holder
// without a graphic is given an empty one before such a read.
[[nodiscard]] bool ReadsIntoHolderBitmap(const std::filesystem::path& name);

// Reads and composes one picture by a copy of the component's settings: fitting, background,
// caption and padding. It touches nothing of the component, so it may run on any thread; only
// the random placement is drawn through `random`.
class TPictureComposer {
public:
    TPictureComposer(TCompositionSettings settings, TShowServices services, TRandomDraw random);

    // Reads `source` (whose `name` chooses the reader) and, with composeScreen set, composes it.
    // A picture that cannot be read, or whose reading `keepReading` gives up, throws
    // platform::TPictureError; a composition step that fails ends composition quietly, the
    // steps before it kept.
    [[nodiscard]] TComposedPicture ReadAndCompose(const platform::PictureSource& source,
                                                  const std::filesystem::path& name,
                                                  std::function<bool()> keepReading = {});

    [[nodiscard]] const TCompositionSettings& Settings() const { return settings_; }

private:
    // The steps of composition, in the order they run.
    void FitPicture(bool enlarge);
    void ComposeBackground();
    void ComposeCaption();
    void DrawCaption(gfx::Bitmap& canvas) const;
    void KeepLastPicture();
    void PadPicture();

    [[nodiscard]] std::optional<TPictureSize> ScreenToFitWhileDecoding() const;
    [[nodiscard]] TPictureSize PictureSize() const { return {picture_.Width(), picture_.Height()}; }
    [[nodiscard]] int32_t ScreenWidth() const { return screen_.width; }
    [[nodiscard]] int32_t ScreenHeight() const { return screen_.height; }
    [[nodiscard]] gfx::Point CentredPictureOrigin() const;
    [[nodiscard]] gfx::Point RandomPictureOrigin() const;
    [[nodiscard]] int32_t RandomOffset(int32_t room) const;
    void DrawBackgroundImage(gfx::Bitmap& canvas) const;
    [[nodiscard]] gfx::Point CaptionOrigin(platform::TextExtent text) const;

    TCompositionSettings settings_;
    TShowServices services_;
    TRandomDraw random_;
    // The screen composed for: the settings' own, or the picture read when it follows the picture.
    TPictureSize screen_;
    // The picture as far as it is composed and where the picture read sits in it.
    gfx::Bitmap picture_;
    std::optional<gfx::Rect> pictureRect_;
    // LastPicture as composition leaves it: its size, and its new content once it is replaced.
    // The new content is the picture as it stood when it was taken; rather than copied then, it
    // is picture_ itself until padding moves picture_ into lastPicture_.
    std::optional<TPictureSize> lastSize_;
    bool lastIsPicture_ = false;
    std::shared_ptr<const gfx::Bitmap> lastPicture_;
};
