#include "show/Veskoscreen.h"

#include "platform/FakeClock.h"
#include "platform/MainThread.h"
#include "platform/gfx/Random.h"
#include "platform/gfx/Raster.h"
#include "show/Fitting.h"
#include "show/RecordingScreenHost.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace {

constexpr gfx::ColorRef kColor = gfx::MakeColor(10, 20, 30);
constexpr gfx::ColorRef kInk = gfx::MakeColor(200, 40, 60);
constexpr gfx::ColorRef kCaptionInk = gfx::MakeColor(250, 250, 250);

std::filesystem::path TestPicture(const std::string& name)
{
    return std::filesystem::path(IMAGESAVER_TEST_DATA_DIR) / "pictures" / name;
}

std::vector<uint8_t> BytesOf(const std::filesystem::path& file)
{
    const std::string bytes = ReadFileBytes(file.string());
    return {bytes.begin(), bytes.end()};
}

// The generic loader of these tests reads no file: a name such as "800x600.bmp" gives an
// 800 x 600 picture in kInk, and any other name fails as an unreadable file would. From memory,
// the bytes are read as such a name. It keeps the extension, background and memory limit of
// every call.
class TSizedPictureLoader final : public platform::PictureLoader {
public:
    gfx::Bitmap Load(const platform::PictureSource& source, std::string_view extension, gfx::ColorRef background,
                     const platform::PictureLimits& limits) const override
    {
        calls.push_back({std::string(extension), background, limits.maxBytes});
        std::string name;
        if (const auto* file = std::get_if<std::filesystem::path>(&source)) {
            const std::string text = file->string();
            name = text.substr(text.find_last_of("/\\") + 1);
        } else {
            const auto bytes = std::get<std::span<const uint8_t>>(source);
            name.assign(bytes.begin(), bytes.end());
        }
        int32_t width = 0;
        int32_t height = 0;
        const char* end = name.data() + name.size();
        const auto [cross, widthError] = std::from_chars(name.data(), end, width);
        if (widthError != std::errc() || cross == end || *cross != 'x' ||
            std::from_chars(cross + 1, end, height).ec != std::errc())
            throw platform::TPictureError("cannot read " + name);
        return gfx::Bitmap(width, height, kInk);
    }

    struct Call {
        std::string extension;
        gfx::ColorRef background;
        int64_t maxBytes;
    };
    mutable std::vector<Call> calls;
};

// Text as boxes: every character 8 pixels wide, a line 16 high. Each drawing is recorded and
// filled in the font's colour, so placement can be read both from the record and the pixels.
class TBoxCaptionRenderer final : public platform::CaptionRenderer {
public:
    static constexpr int32_t kCharWidth = 8;
    static constexpr int32_t kLineHeight = 16;

    platform::TextExtent Measure(std::string_view text, const platform::Font&) const override
    {
        return {static_cast<int32_t>(text.size()) * kCharWidth, kLineHeight};
    }
    void Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
              const platform::Font& font) const override
    {
        drawn.push_back({at, std::string(text)});
        const platform::TextExtent extent = Measure(text, font);
        gfx::Fill(target, {at.x, at.y, at.x + extent.width, at.y + extent.height}, font.color);
    }

    struct Drawing {
        gfx::Point at;
        std::string text;
    };
    mutable std::vector<Drawing> drawn;
};

class PictureLoadingTest : public ::testing::Test {
protected:
    PictureLoadingTest() : host(1024, 768), screen(mainThread, clock, {&loader, &captions})
    {
        screen.SetColor(kColor);
        screen.SetAlign(alClient);
        host.Attach(screen);
        screen.CaptionFont.color = kCaptionInk;
    }

    void SetScreenSize(int32_t width, int32_t height)
    {
        host.Client = {0, 0, width, height};
        screen.ParentResized();
    }

    // Loads a picture of the given size through the generic loader.
    void LoadSized(int32_t width, int32_t height)
    {
        screen.LoadPicture(std::to_string(width) + "x" + std::to_string(height) + ".bmp");
    }

    [[nodiscard]] TPictureSize PictureSize() const
    {
        return {screen.Picture().Width(), screen.Picture().Height()};
    }

    // The smallest rectangle holding every pixel of `color` in Picture.
    [[nodiscard]] gfx::Rect Where(gfx::ColorRef color) const
    {
        const gfx::Bitmap& bitmap = *screen.Picture().Graphic();
        gfx::Rect found{bitmap.Width(), bitmap.Height(), 0, 0};
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                if (bitmap.PixelAt(x, y) == color)
                    found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                             std::max(found.bottom, y + 1)};
        return found;
    }

    [[nodiscard]] size_t CountOf(gfx::ColorRef color) const
    {
        const gfx::Bitmap& bitmap = *screen.Picture().Graphic();
        size_t count = 0;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                count += bitmap.PixelAt(x, y) == color ? 1 : 0;
        return count;
    }

    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    TSizedPictureLoader loader;
    TBoxCaptionRenderer captions;
    TRecordingScreenHost host;
    TVeskoscreen screen;
};

// --- Choosing the reader ----------------------------------------------------------------------

TEST_F(PictureLoadingTest, JpegExtensionsInAnyCaseGoToTheJpegReader)
{
    TempFolder folder;
    for (const char* name : {"a.jpg", "b.JPEG", "c.Jpg", "d.jPeG"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder.Path() / name;
        std::filesystem::copy_file(TestPicture("grey64.jpg"), file);
        TPicture holder;
        screen.LoadImageFile(holder, file);
        ASSERT_TRUE(holder.HasGraphic());
        EXPECT_EQ(holder.Width(), 64);
        EXPECT_EQ(holder.Graphic()->PixelAt(31, 31), gfx::MakeColor(128, 128, 128));
    }
    EXPECT_TRUE(loader.calls.empty());
}

TEST_F(PictureLoadingTest, GifExtensionGoesToTheGifReaderWithTransparencyInColor)
{
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "frame.Gif";
    std::filesystem::copy_file(TestPicture("transparent.gif"), file);
    TPicture holder;
    screen.LoadImageFile(holder, file);
    ASSERT_EQ(holder.Width(), 4);
    ASSERT_EQ(holder.Height(), 3);
    // Index 0, at (0, 0), is the transparent one.
    EXPECT_EQ(holder.Graphic()->PixelAt(0, 0), kColor);
    EXPECT_TRUE(loader.calls.empty());
}

TEST_F(PictureLoadingTest, OtherFilesGoToTheGenericLoaderWithTheirExtensionOnColor)
{
    struct Case {
        const char* file;
        const char* extension;
    };
    const Case cases[] = {
        {"pictures/2x2.bmp", ".BMP"},
        {"pictures/2x2.ico", ".ICO"},
        {"pictures/2x2.jpg.tga", ".TGA"},
        {"pictures.jpg/2x2", ""},            // the dot of a folder is no extension
        {"pictures.jpg\\2x2", ""},           // nor behind the separator the settings files use
        {"pictures/.jpeg.d/2x2.JpG2", ".JPG2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        loader.calls.clear();
        TPicture holder;
        EXPECT_NO_THROW(screen.LoadImageFile(holder, c.file));
        ASSERT_EQ(loader.calls.size(), 1u);
        EXPECT_EQ(loader.calls[0].extension, c.extension);
        EXPECT_EQ(loader.calls[0].background, kColor);
        EXPECT_EQ(holder.Width(), 2);
    }
}

// Red rising to the right, green downwards, blue along the diagonals: the TIFF fixtures' ramp.
gfx::ColorRef TiffRamp(int32_t x, int32_t y)
{
    return gfx::MakeColor(static_cast<uint8_t>(12 * x), static_cast<uint8_t>(14 * y), static_cast<uint8_t>(7 * (x + y)));
}

// libtiff hands out a strip, or a row of tiles, at a time, each bottom row first; the pictures
// come out whole and upright all the same, by either extension in any case.
TEST_F(PictureLoadingTest, TiffPicturesInStripsOrTilesAreReadByTheirPixels)
{
    screen.ComposeScreen = false;
    TempFolder folder;
    const std::filesystem::path renamed = folder.Path() / "scan.Tiff";
    std::filesystem::copy_file(TestPicture("strips.tif"), renamed);
    struct Case {
        std::filesystem::path file;
        int32_t width;
        int32_t height;
    };
    for (const Case& c : {Case{renamed, 3, 5}, Case{TestPicture("tiles.tif"), 20, 18}}) {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(screen.LoadPicture(c.file).read);
        const gfx::Bitmap& picture = *screen.Picture().Graphic();
        ASSERT_EQ(picture.Width(), c.width);
        ASSERT_EQ(picture.Height(), c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(picture.PixelAt(x, y), TiffRamp(x, y)) << x << "," << y;
    }

    // Opaque red and blue at straight alpha 64, drawn onto the background colour.
    ASSERT_TRUE(screen.LoadPicture(TestPicture("rgba.tif")).read);
    const gfx::Bitmap& transparent = *screen.Picture().Graphic();
    EXPECT_EQ(transparent.PixelAt(0, 0), gfx::MakeColor(255, 0, 0));
    const auto over = [](int front, int back) { return static_cast<uint8_t>((front * 64 + back * 191 + 127) / 255); };
    EXPECT_EQ(transparent.PixelAt(1, 0), gfx::MakeColor(over(0, 10), over(0, 20), over(255, 30)));
    EXPECT_TRUE(loader.calls.empty());
}

// An encrypted picture is decoded from memory; the name's extension still chooses the reader.
TEST_F(PictureLoadingTest, PicturesFromMemoryComposeAsTheirFilesDo)
{
    screen.FitToScreen = true;
    const std::string sized = "2048x768";
    const std::vector<uint8_t> sizedBytes(sized.begin(), sized.end());
    struct Case {
        std::filesystem::path name;
        std::vector<uint8_t> bytes;
        std::filesystem::path file; // loads the same picture from a file
    };
    const Case cases[] = {
        {"secret/photo.JPG", BytesOf(TestPicture("grey64.jpg")), TestPicture("grey64.jpg")},
        {"secret/frame.gif", BytesOf(TestPicture("transparent.gif")), TestPicture("transparent.gif")},
        {"secret/big.bmp", sizedBytes, "2048x768.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.string());
        screen.LastPicture.reset();
        screen.LoadPicture(c.file);
        const gfx::Bitmap fromFile = *screen.Picture().Graphic();
        screen.LastPicture.reset();
        screen.LoadPictureFromMemory(c.name, c.bytes);
        EXPECT_EQ(*screen.Picture().Graphic(), fromFile);
    }
    // The generic loader may use what is left beside the content in memory and the copy fitted
    // to the 1024 x 768 screen.
    ASSERT_EQ(loader.calls.size(), 2u);
    const int64_t fittedCopy = platform::BitmapBytes(1024, 768);
    EXPECT_EQ(loader.calls[0].maxBytes, platform::PictureLimits{}.maxBytes - fittedCopy);
    EXPECT_EQ(loader.calls[1].maxBytes,
              platform::PictureLimits{}.maxBytes - fittedCopy - static_cast<int64_t>(sized.size()));
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(PictureLoadingTest, AFileThatCannotBeReadLeavesPictureAsItWas)
{
    const std::filesystem::path malformed = std::filesystem::path(IMAGESAVER_TEST_DATA_DIR) / "malformed";
    const std::filesystem::path files[] = {
        "no-such-file.jpg",  malformed / "truncated.jpg", malformed / "corrupt.jpg",
        malformed / "huge.jpg", malformed / "not-a-picture.jpg", malformed / "corrupt.gif",
        malformed / "truncated.gif", malformed / "truncated.tif", malformed / "corrupt.tif",
        malformed / "huge.tif", "unknown.xyz",
    };
    LoadSized(300, 200);
    const gfx::Bitmap before = *screen.Picture().Graphic();
    const gfx::Rect rectBefore = screen.PictureRect;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        screen.LoadPicture(file);
        ASSERT_TRUE(screen.Picture().HasGraphic());
        EXPECT_EQ(*screen.Picture().Graphic(), before);
        EXPECT_EQ(screen.PictureRect, rectBefore);
        TPicture holder;
        EXPECT_THROW(screen.LoadImageFile(holder, file), platform::TPictureError);
    }
}

TEST_F(PictureLoadingTest, AFailedFirstJpegLoadLeavesAnEmptyPictureThatATransitionCanBringIn)
{
    screen.LoadPicture("no-such-file.jpg");
    ASSERT_TRUE(screen.Picture().HasGraphic());
    EXPECT_TRUE(screen.Picture().Graphic()->IsEmpty());

    TVeskoscreen bare(mainThread, clock, {});
    bare.LoadPicture("no-such-file.bmp");
    EXPECT_FALSE(bare.Picture().HasGraphic());
}

TEST_F(PictureLoadingTest, WithoutAGenericLoaderOnlyJpegAndGifAreRead)
{
    TVeskoscreen bare(mainThread, clock, {});
    TPicture holder;
    EXPECT_THROW(bare.LoadImageFile(holder, "2x2.bmp"), platform::TPictureError);
    EXPECT_NO_THROW(bare.LoadImageFile(holder, TestPicture("grey64.jpg")));
    EXPECT_EQ(holder.Width(), 64);
}

// --- Fitting ----------------------------------------------------------------------------------

TEST(FittedPictureSize, KeepsTheAspectRatioAndTruncates)
{
    struct Case {
        TPictureSize picture;
        TPictureSize screen;
        bool enlarge;
        std::optional<TPictureSize> fitted;
    };
    const Case cases[] = {
        {{640, 480}, {1024, 768}, false, std::nullopt},
        {{640, 480}, {1024, 768}, true, TPictureSize{1024, 768}}, // a tie: the height limits
        {{2000, 1000}, {1024, 768}, false, TPictureSize{1024, 512}},
        {{1200, 900}, {1920, 1080}, true, TPictureSize{1439, 1080}},
        {{4000, 3000}, {1920, 1080}, false, TPictureSize{1440, 1080}},
        {{2400, 1800}, {1920, 1080}, false, TPictureSize{1439, 1080}},
        {{1024, 769}, {1024, 768}, false, TPictureSize{1022, 768}},
        {{30000, 1}, {1024, 768}, false, TPictureSize{1024, 0}},
        {{0, 0}, {1024, 768}, true, std::nullopt},
        {{640, 480}, {0, 768}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " on "
                                        << c.screen.width << "x" << c.screen.height);
        EXPECT_EQ(FittedPictureSize(c.picture, c.screen, c.enlarge), c.fitted);
    }
}

TEST_F(PictureLoadingTest, FitToScreenScalesTheLoadedPicture)
{
    screen.FitToScreen = true;
    LoadSized(2000, 1000);
    EXPECT_EQ(PictureSize(), (TPictureSize{1024, 512}));
    EXPECT_EQ(screen.PictureRect, (gfx::Rect{0, 0, 1024, 512}));
    EXPECT_EQ(CountOf(kInk), 1024u * 512u);

    LoadSized(640, 480);
    EXPECT_EQ(screen.PictureRect.Width(), 640);
    EXPECT_EQ(screen.PictureRect.Height(), 480);
    screen.StretchImage = true;
    LoadSized(640, 480);
    EXPECT_EQ(PictureSize(), (TPictureSize{1024, 768}));
}

// --- Turning photos upright ---------------------------------------------------------------------

// The picture every orientation fixture shows once upright: 3 x 2 blocks of 8 x 8 pixels, each
// block in one grey.
constexpr uint8_t kUprightGreys[2][3] = {{20, 60, 100}, {140, 180, 220}};

// Expects `bitmap` to be the upright picture with blocks of `block` x `block` pixels.
void ExpectUprightBlocks(const gfx::Bitmap& bitmap, int32_t block)
{
    ASSERT_EQ(bitmap.Width(), 3 * block);
    ASSERT_EQ(bitmap.Height(), 2 * block);
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint8_t grey = kUprightGreys[y / block][x / block];
            ASSERT_EQ(bitmap.PixelAt(x, y), gfx::MakeColor(grey, grey, grey)) << "at " << x << "," << y;
        }
}

std::string OrientationFixture(int orientation)
{
    return "orientation-" + std::to_string(orientation) + ".jpg";
}

TEST_F(PictureLoadingTest, EveryExifOrientationIsShownUpright)
{
    screen.ComposeScreen = false;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        ASSERT_TRUE(screen.LoadPicture(TestPicture(OrientationFixture(orientation))).read);
        ExpectUprightBlocks(*screen.Picture().Graphic(), 8);
    }
}

// The background image is read at the size the screen shows of it: stretched, each side no
// larger than the screen's (the other side kept for the stretch to enlarge); tiled from the
// top-left corner, the part of it that the screen shows. The fixture is 24 x 16 upright.
TEST(ReadBackgroundFile, ReadsNoMoreOfThePictureThanTheScreenShows)
{
    struct Case {
        TPictureSize screen;
        bool tiled;
        TPictureSize read;
    };
    const Case cases[] = {
        {{12, 20}, false, {12, 16}}, {{100, 100}, false, {24, 16}}, {{0, 0}, false, {24, 16}},
        {{12, 8}, true, {12, 8}},    {{30, 8}, true, {24, 8}},      {{100, 100}, true, {24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height) +
                     (c.tiled ? " tiled" : " stretched"));
        const gfx::Bitmap read = ReadBackgroundFile({}, TestPicture(OrientationFixture(1)), 0, c.screen, c.tiled,
                                                    TExifRotation::apply);
        EXPECT_EQ((TPictureSize{read.Width(), read.Height()}), c.read);
        if (c.tiled) {
            EXPECT_EQ(read.PixelAt(0, 0), gfx::MakeColor(20, 20, 20)) << "not the top-left part";
        }
    }
}

// Fitting must see the upright size: a sideways 16 x 24 file shown upright is 24 x 16 and fits
// 12 x 8 by halving, which the decoder does itself for a JPEG. Fitting by the stored size would
// give 5 x 8.
TEST_F(PictureLoadingTest, FittingAndTheDecodersReductionUseTheUprightSize)
{
    SetScreenSize(12, 8);
    screen.FitToScreen = true;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        screen.LoadPicture(TestPicture(OrientationFixture(orientation)));
        EXPECT_EQ(screen.PictureRect, (gfx::Rect{0, 0, 12, 8}));
        ExpectUprightBlocks(*screen.Picture().Graphic(), 4);
    }
}

TEST_F(PictureLoadingTest, WithoutAutoRotateThePixelsStayAsStored)
{
    screen.ComposeScreen = false;
    screen.AutoRotate = false;
    screen.LoadPicture(TestPicture("orientation-6.jpg"));
    const gfx::Bitmap& stored = *screen.Picture().Graphic();
    ASSERT_EQ(stored.Width(), 16);
    ASSERT_EQ(stored.Height(), 24);
    // Turned a quarter clockwise the top-left block comes from the stored bottom-left one.
    EXPECT_EQ(stored.PixelAt(0, 16), gfx::MakeColor(20, 20, 20));
}

// An EXIF block pointing far outside itself is no reason to refuse the picture: it is shown as
// stored.
TEST_F(PictureLoadingTest, AnUnreadableExifBlockLeavesThePictureAsStored)
{
    screen.ComposeScreen = false;
    ASSERT_TRUE(screen.LoadPicture(TestPicture("exif-bad-offset.jpg")).read);
    ExpectUprightBlocks(*screen.Picture().Graphic(), 8);
}

TEST_F(PictureLoadingTest, WithoutComposeScreenThePictureStaysAsRead)
{
    screen.ComposeScreen = false;
    screen.FitToScreen = true;
    screen.RandomPosition = true;
    screen.PadToClient = true;
    screen.CaptionText = "caption";
    screen.CaptionPosition = cpScreenTop;
    LoadSized(2000, 1000);
    EXPECT_EQ(PictureSize(), (TPictureSize{2000, 1000}));
    EXPECT_EQ(screen.LastPicture, nullptr);
}

// --- Background and placement ----------------------------------------------------------------

TEST_F(PictureLoadingTest, RandomPositionPlacesASmallerPictureInsideTheScreen)
{
    screen.RandomPosition = true;
    std::vector<int32_t> lefts;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        gfx::RandomSeed(seed);
        LoadSized(1000, 700);
        ASSERT_EQ(PictureSize(), (TPictureSize{1024, 768}));
        const gfx::Rect at = Where(kInk);
        EXPECT_EQ(at.Width(), 1000);
        EXPECT_EQ(at.Height(), 700);
        EXPECT_LT(at.left, 24);
        EXPECT_LT(at.top, 68);
        // The placement on the background is not recorded: PictureRect keeps the picture's size.
        EXPECT_EQ(screen.PictureRect, (gfx::Rect{0, 0, 1000, 700}));
        lefts.push_back(at.left);
    }
    EXPECT_NE(std::count(lefts.begin(), lefts.end(), lefts.front()), 5) << "never moved";
}

TEST_F(PictureLoadingTest, RandomPositionCentresWhereThePictureIsLarger)
{
    screen.RandomPosition = true;
    gfx::RandomSeed(7);
    LoadSized(1100, 600);
    const gfx::Rect at = Where(kInk);
    EXPECT_EQ(at.left, 0); // centred: (1024 - 1100) div 2 = -38, cropped on both sides
    EXPECT_EQ(at.right, 1024);
    EXPECT_LT(at.top, 168);
    EXPECT_EQ(at.Height(), 600);
}

TEST_F(PictureLoadingTest, RandomPositionWithAFullSizePictureComposesNothing)
{
    screen.RandomPosition = true;
    LoadSized(1024, 768);
    EXPECT_EQ(CountOf(kInk), 1024u * 768u);
}

TEST_F(PictureLoadingTest, BackgroundImageTiledOrStretchedUnderTheCentredPicture)
{
    constexpr gfx::ColorRef kTileA = gfx::MakeColor(1, 2, 3);
    constexpr gfx::ColorRef kTileB = gfx::MakeColor(4, 5, 6);
    gfx::Bitmap tile(100, 100, kTileA);
    gfx::Fill(tile, {0, 0, 50, 100}, kTileB);
    screen.BgImage = std::make_unique<TPicture>();
    screen.BgImage->SetBitmap(tile);

    screen.BgImageMode = biTiled;
    LoadSized(200, 100);
    ASSERT_EQ(PictureSize(), (TPictureSize{1024, 768}));
    EXPECT_EQ(Where(kInk), (gfx::Rect{412, 334, 612, 434}));
    EXPECT_EQ(screen.Picture().Graphic()->PixelAt(1000, 700), kTileB);
    EXPECT_EQ(screen.Picture().Graphic()->PixelAt(1010, 700), kTileB);
    EXPECT_EQ(screen.Picture().Graphic()->PixelAt(960, 767), kTileA);
    EXPECT_EQ(CountOf(kColor), 0u);
    // A background image fills the screen already: nothing is padded, whatever came before.
    LoadSized(100, 100);
    EXPECT_EQ(PictureSize(), (TPictureSize{1024, 768}));

    screen.BgImage->SetBitmap(gfx::Bitmap(3, 3, kTileA));
    screen.BgImageMode = biStretched;
    LoadSized(200, 100);
    EXPECT_EQ(CountOf(kTileA), 1024u * 768u - 200u * 100u);
    EXPECT_EQ(Where(kInk), (gfx::Rect{412, 334, 612, 434}));
}

// The settings that composition copies are taken at every picture on the main thread, and
// compared there when the picture comes in; a background image read for a 4K screen is 25 MB.
TEST_F(PictureLoadingTest, CompositionSettingsShareTheBackgroundImage)
{
    SetScreenSize(1600, 1200);
    screen.BgImage = std::make_unique<TPicture>();
    screen.BgImage->SetBitmap(gfx::Bitmap(1600, 1200, kColor));
    screen.BgImageMode = biStretched;
    const int64_t mappedBefore = gfx::MappedLargePixelBuffers();
    const TCompositionSettings settings = screen.CompositionSettings();
    EXPECT_EQ(settings, screen.CompositionSettings());
    EXPECT_EQ(gfx::MappedLargePixelBuffers(), mappedBefore);
    EXPECT_EQ(settings.bgImage, screen.BgImage->SharedGraphic());

    screen.BgImage->SetBitmap(gfx::Bitmap(1600, 1200, kInk));
    EXPECT_NE(settings, screen.CompositionSettings());
}

// --- Captions ---------------------------------------------------------------------------------

TEST_F(PictureLoadingTest, CaptionPlacement)
{
    // "caption" is 56 x 16 with the box renderer; the screen is 1024 x 768.
    struct Case {
        TCaptionPosition position;
        int32_t pictureHeight;
        int32_t x;
        int32_t y;
        gfx::Point expected;
    };
    const Case cases[] = {
        {cpBelowPicture, 300, 0, 0, {484, 234 + 300 + 10}},
        {cpAbovePicture, 300, 0, 0, {484, 234 - 26}},
        {cpAbovePicture, 768, 0, 0, {484, 10}}, // never above the screen
        {cpScreenBottom, 300, 0, 0, {484, 768 - 26}},
        {cpScreenTop, 300, 0, 0, {484, 10}},
        {static_cast<TCaptionPosition>(9), 300, 0, 0, {484, 768 - 26}}, // no placement named 9
        {cpAtPoint, 300, 30, 40, {30, 40}},
        {cpAtPoint, 300, -5, -5, {0, 0}},
        {cpAtPoint, 300, 5000, 5000, {1024 - 56, 768 - 16}},
        {cpAtPoint, 300, 1024, 768, {1024, 768}}, // only a point beyond the edge is brought back
    };
    screen.CaptionText = "caption";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << int{c.position} << " at " << c.x << "," << c.y);
        captions.drawn.clear();
        screen.CaptionPosition = c.position;
        screen.CaptionX = c.x;
        screen.CaptionY = c.y;
        LoadSized(400, c.pictureHeight);
        ASSERT_EQ(captions.drawn.size(), 1u);
        EXPECT_EQ(captions.drawn[0].at, c.expected);
        EXPECT_EQ(PictureSize(), (TPictureSize{1024, 768}));
    }
}

TEST_F(PictureLoadingTest, CaptionIsWrittenOverTheCentredPictureInItsOwnText)
{
    screen.CaptionText = "caf\xE9";  // as the settings file stores it
    screen.CaptionPosition = cpBelowPicture;
    LoadSized(400, 300);
    ASSERT_EQ(captions.drawn.size(), 1u);
    EXPECT_EQ(captions.drawn[0].text, "caf\xC3\xA9");
    EXPECT_EQ(Where(kInk), (gfx::Rect{312, 234, 712, 534}));
    EXPECT_EQ(Where(kCaptionInk).TopLeft(), captions.drawn[0].at);

    // A fitted picture's own height places the caption.
    screen.FitToScreen = true;
    LoadSized(2000, 1000);
    EXPECT_EQ(captions.drawn.back().at.y, 128 + 512 + 10);
}

TEST_F(PictureLoadingTest, NoCaptionWithoutTextOrPosition)
{
    screen.CaptionPosition = cpScreenTop;
    LoadSized(400, 300);
    screen.CaptionText = "caption";
    screen.CaptionPosition = cpNone;
    LoadSized(400, 300);
    EXPECT_TRUE(captions.drawn.empty());
    EXPECT_EQ(PictureSize(), (TPictureSize{400, 300}));
}

// --- Padding ----------------------------------------------------------------------------------

TEST_F(PictureLoadingTest, EachPictureIsPaddedToCoverThePreviousOne)
{
    struct Load {
        TPictureSize picture;
        TPictureSize composed;
        gfx::Rect at;
    };
    const std::vector<std::vector<Load>> sequences = {
        {{{800, 600}, {800, 600}, {0, 0, 800, 600}},
         {{400, 300}, {803, 603}, {202, 152, 602, 452}},
         {{400, 300}, {400, 300}, {0, 0, 400, 300}}},
        {{{800, 200}, {800, 200}, {0, 0, 800, 200}}, {{400, 300}, {803, 303}, {202, 2, 602, 302}}},
    };
    for (const auto& sequence : sequences) {
        screen.LastPicture.reset();
        for (const Load& load : sequence) {
            SCOPED_TRACE(testing::Message() << load.picture.width << "x" << load.picture.height);
            LoadSized(load.picture.width, load.picture.height);
            EXPECT_EQ(PictureSize(), load.composed);
            EXPECT_EQ(screen.PictureRect, load.at);
            EXPECT_EQ(Where(kInk), load.at);
            EXPECT_EQ(CountOf(kColor), size_t(load.composed.width * load.composed.height) -
                                           size_t(load.picture.width * load.picture.height));
            ASSERT_NE(screen.LastPicture, nullptr);
            EXPECT_EQ(screen.LastPicture->Width(), load.picture.width);
            EXPECT_EQ(screen.LastPicture->Height(), load.picture.height);
        }
    }
}

// At 4K every full-screen copy is 25 MB. A picture that fills the screen takes its caption where
// it is, and LastPicture is the composed picture itself: the loader's bitmap is the only large
// buffer a load makes. Padding makes a new one, and LastPicture keeps the picture as it was.
TEST_F(PictureLoadingTest, AComposedPictureIsHeldOnceUnlessPaddingMakesAnother)
{
    SetScreenSize(1600, 1200);
    screen.CaptionText = "caption";
    screen.CaptionPosition = cpScreenBottom;
    LoadSized(1600, 1200);
    const int64_t mappedBefore = gfx::MappedLargePixelBuffers();
    LoadSized(1600, 1200);
    EXPECT_EQ(gfx::MappedLargePixelBuffers() - mappedBefore, 1);
    ASSERT_EQ(captions.drawn.size(), 2u);
    EXPECT_EQ(captions.drawn[1].at, (gfx::Point{800 - 28, 1200 - 26}));
    EXPECT_EQ(Where(kCaptionInk), (gfx::Rect{800 - 28, 1200 - 26, 800 + 28, 1200 - 10}));
    EXPECT_EQ(CountOf(kInk), size_t{1600} * 1200 - 56 * 16);
    ASSERT_NE(screen.LastPicture, nullptr);
    EXPECT_EQ(screen.LastPicture->Graphic(), screen.Picture().Graphic());

    screen.CaptionText.clear();
    LoadSized(1000, 800);
    EXPECT_EQ(PictureSize(), (TPictureSize{1603, 1203}));
    ASSERT_NE(screen.LastPicture, nullptr);
    EXPECT_EQ(*screen.LastPicture->Graphic(), gfx::Bitmap(1000, 800, kInk));
}

TEST_F(PictureLoadingTest, PadToClientPadsEveryPictureToTheClientSize)
{
    SetScreenSize(800, 600);
    screen.PadToClient = true;
    for (const TPictureSize size : {TPictureSize{100, 100}, TPictureSize{800, 600}, TPictureSize{900, 100}}) {
        LoadSized(size.width, size.height);
        EXPECT_GE(screen.Picture().Width(), 803);
        EXPECT_GE(screen.Picture().Height(), 603);
        EXPECT_EQ(screen.PictureRect.Width(), size.width);
    }
    EXPECT_EQ(PictureSize(), (TPictureSize{903, 603}));
}

} // namespace
