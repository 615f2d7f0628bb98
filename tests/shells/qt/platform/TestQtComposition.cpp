// Picture loading and composition with the real platform services: Qt's generic loader and
// caption renderer, and JPEG files made here with Qt's encoder.
#include "platform/FakeClock.h"
#include "platform/MainThread.h"
#include "platform/gfx/Raster.h"
#include "shells/qt/platform/QtCaptionRenderer.h"
#include "shells/qt/platform/QtPictureLoader.h"
#include "show/Fitting.h"
#include "show/RecordingScreenHost.h"
#include "show/Veskoscreen.h"
#include "show/readers/JpegReader.h"
#include "show/readers/Resample.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>

namespace {

constexpr gfx::ColorRef kColor = gfx::MakeColor(10, 20, 30);

class QtCompositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "compose-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QGuiApplication>(argc, argv);
        captions_ = std::make_unique<platform::QtCaptionRenderer>();
    }
    static void TearDownTestSuite()
    {
        captions_.reset();
        application_.reset();
    }

    QtCompositionTest() : host(640, 360), screen(mainThread, clock, {&loader, captions_.get()})
    {
        screen.SetColor(kColor);
        screen.SetAlign(alClient);
        host.Attach(screen);
    }

    // A picture with detail in every direction: colour ramps and a grid of dark lines.
    static QImage Pattern(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 6));
        for (int i = 1; i < 8; ++i) {
            painter.drawLine(width * i / 8, 0, width * i / 8, height);
            painter.drawLine(0, height * i / 8, width, height * i / 8);
        }
        return image;
    }

    static inline std::unique_ptr<QGuiApplication> application_;
    static inline std::unique_ptr<platform::QtCaptionRenderer> captions_;

    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    platform::QtPictureLoader loader;
    TRecordingScreenHost host;
    TVeskoscreen screen;
};

// Largest difference of any colour channel between two bitmaps of one size.
int LargestDifference(const gfx::Bitmap& a, const gfx::Bitmap& b)
{
    int largest = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t i = 0; i < a.Width() * gfx::Bitmap::kBytesPerPixel; ++i)
            largest = std::max(largest, std::abs(a.Row(y)[i] - b.Row(y)[i]));
    return largest;
}

TEST_F(QtCompositionTest, AnIconComesOutAsABitmapOfItsSizeWithTransparencyInColor)
{
    TPicture holder;
    screen.LoadImageFile(holder, std::filesystem::path(IMAGESAVER_TEST_DATA_DIR) / "pictures" / "alpha.ico");
    ASSERT_EQ(holder.Width(), 2);
    ASSERT_EQ(holder.Height(), 2);
    EXPECT_EQ(holder.Graphic()->PixelAt(0, 0), gfx::MakeColor(255, 0, 0));
    EXPECT_EQ(holder.Graphic()->PixelAt(1, 0), kColor);
}

std::filesystem::path TestData(const char* folder, const char* name)
{
    return std::filesystem::path(IMAGESAVER_TEST_DATA_DIR) / folder / name;
}

// What a pixel of colour (r, g, b) at `alpha` looks like over kColor.
gfx::ColorRef OverColor(int r, int g, int b, int alpha)
{
    auto mix = [alpha](int front, int back) {
        return static_cast<uint8_t>((front * alpha + back * (255 - alpha) + 127) / 255);
    };
    return gfx::MakeColor(mix(r, 10), mix(g, 20), mix(b, 30));
}

TEST_F(QtCompositionTest, WebPAndTiffPicturesAreShownWithTransparencyInColor)
{
    screen.ComposeScreen = false;
    ASSERT_TRUE(screen.LoadPicture(TestData("pictures", "rgba.webp")).read);
    const gfx::Bitmap& webp = *screen.Picture().Graphic();
    ASSERT_EQ(webp.Width(), 2);
    ASSERT_EQ(webp.Height(), 1);
    EXPECT_EQ(webp.PixelAt(0, 0), gfx::MakeColor(255, 0, 0));
    EXPECT_EQ(webp.PixelAt(1, 0), OverColor(0, 0, 255, 64));

    ASSERT_TRUE(screen.LoadPicture(TestData("pictures", "rgb.tif")).read);
    const gfx::Bitmap& tiff = *screen.Picture().Graphic();
    ASSERT_EQ(tiff.Width(), 3);
    ASSERT_EQ(tiff.Height(), 2);
    const gfx::ColorRef expected[2][3] = {
        {gfx::MakeColor(255, 0, 0), gfx::MakeColor(0, 255, 0), gfx::MakeColor(0, 0, 255)},
        {gfx::MakeColor(255, 255, 255), gfx::MakeColor(0, 0, 0), gfx::MakeColor(10, 20, 30)},
    };
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(tiff.PixelAt(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(QtCompositionTest, AMalformedWebPOrTiffLeavesThePreviousPicture)
{
    ASSERT_TRUE(screen.LoadPicture(TestData("pictures", "rgb.tif")).read);
    const gfx::Bitmap before = *screen.Picture().Graphic();
    for (const char* name : {"truncated.webp", "corrupt.webp", "huge.webp", "truncated.tif", "corrupt.tif",
                             "huge.tif", "truncated.heic", "corrupt.heic", "huge.heic", "truncated.avif",
                             "corrupt.avif", "huge.avif"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(screen.LoadPicture(TestData("malformed", name)).read);
        EXPECT_EQ(*screen.Picture().Graphic(), before);
    }
}

// Lossy coding keeps a flat block's colour within a few levels away from its edges.
TEST_F(QtCompositionTest, HeicAndAvifPhotosAreShownByTheirPixels)
{
    screen.ComposeScreen = false;
    for (const char* name : {"blocks.heic", "blocks.avif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(screen.LoadPicture(TestData("pictures", name)).read);
        const gfx::Bitmap& picture = *screen.Picture().Graphic();
        ASSERT_EQ(picture.Width(), 64);
        ASSERT_EQ(picture.Height(), 32);
        gfx::Bitmap expected(64, 32, gfx::MakeColor(200, 40, 60));
        gfx::Fill(expected, {32, 0, 64, 32}, gfx::MakeColor(40, 160, 220));
        for (const gfx::Rect inner : {gfx::Rect{4, 4, 28, 28}, gfx::Rect{36, 4, 60, 28}})
            for (int32_t y = inner.top; y < inner.bottom; ++y)
                for (int32_t x = inner.left; x < inner.right; ++x)
                    for (int channel = 0; channel < 3; ++channel)
                        EXPECT_NEAR(picture.Row(y)[x * 3 + channel], expected.Row(y)[x * 3 + channel], 8)
                            << x << "," << y;
    }
}

// turned.heic stores the blocks picture as it is and asks in the container for a quarter turn
// anticlockwise: the red block, stored on the left, is then seen at the bottom.
TEST_F(QtCompositionTest, AHeicPhotoIsTurnedAsItsContainerAsksUnlessAutoRotateIsOff)
{
    screen.ComposeScreen = false;
    const gfx::ColorRef red = gfx::MakeColor(200, 40, 60);
    const gfx::ColorRef blue = gfx::MakeColor(40, 160, 220);
    struct Case {
        bool autoRotate;
        TPictureSize size;
        gfx::Point redAt;
        gfx::Point blueAt;
    };
    for (const Case c : {Case{true, {32, 64}, {16, 48}, {16, 16}}, Case{false, {64, 32}, {16, 16}, {48, 16}}}) {
        SCOPED_TRACE(c.autoRotate);
        screen.AutoRotate = c.autoRotate;
        ASSERT_TRUE(screen.LoadPicture(TestData("pictures", "turned.heic")).read);
        const gfx::Bitmap& picture = *screen.Picture().Graphic();
        ASSERT_EQ(picture.Width(), c.size.width);
        ASSERT_EQ(picture.Height(), c.size.height);
        for (const auto& [at, colour] : {std::pair{c.redAt, red}, std::pair{c.blueAt, blue}})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(picture.Row(at.y)[at.x * 3 + channel], gfx::Bitmap(1, 1, colour).Row(0)[channel], 8);
    }
}

TEST_F(QtCompositionTest, AnInterlacedPngIsShownWithTransparencyInColor)
{
    screen.ComposeScreen = false;
    ASSERT_TRUE(screen.LoadPicture(TestData("pictures", "interlaced.png")).read);
    const gfx::Bitmap& picture = *screen.Picture().Graphic();
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 9);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(picture.PixelAt(x, y), OverColor(20 * y, 80 * x, 100, x == 2 ? 128 : 255)) << x << "," << y;
}

// A large PNG or WebP fitted to the screen is decoded straight to the fitted size; it must look
// like decoding it whole with the generic loader and then fitting it.
TEST_F(QtCompositionTest, AShrunkPngOrWebPLooksLikeAWholeDecodeFitted)
{
    host.Client = {0, 0, 1920, 1080};
    screen.ParentResized();
    screen.FitToScreen = true;
    const QImage opaque = Pattern(2500, 1500);
    // Every third column a noise of colours and alphas, so that averaging straight colours
    // instead of premultiplied ones would show.
    QImage translucent = opaque.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); x += 3)
            translucent.setPixel(x, y, qRgba(x % 256, y % 256, 40, (x + y) % 256));
    struct Case {
        const char* name;
        const QImage& picture;
        int quality; // 100 is lossless
        // The largest difference allowed per colour channel. PNG rows and lossy WebP pictures with
        // alpha go through the same averaging as the whole picture would; only the rounding of
        // premultiplied colours differs. libwebp scales the others itself: lossless ones with
        // its own fixed-point averaging, which rounds differently by a few levels; lossy ones
        // in their luma and half-size chroma planes, without the smoothing its full-size
        // decoding gives the chroma, which changes colours next to sharp edges by a few dozen
        // levels (as the JPEG decoder's own scaling does). A shift or a wrong size would show
        // as differences of a hundred and more along the pattern's dark lines.
        int tolerance;
    };
    const Case cases[] = {
        {"pattern.png", translucent, 100, 0},
        {"lossless.webp", translucent, 100, 3},
        {"translucent.webp", translucent, 90, 1},
        {"opaque.webp", opaque, 90, 40},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder.Path() / c.name).string();
        const char* format = QString(c.name).endsWith(".png") ? "PNG" : "WEBP";
        ASSERT_TRUE(c.picture.save(QString::fromStdString(file), format, c.quality));
        screen.LastPicture.reset();
        screen.LoadPicture(file);
        ASSERT_EQ(screen.Picture().Width(), 1800);
        ASSERT_EQ(screen.Picture().Height(), 1080);
        const gfx::Bitmap whole = loader.Load(std::filesystem::path(file), format, kColor, {});
        EXPECT_LE(LargestDifference(*screen.Picture().Graphic(), Resample(whole, 1800, 1080)), c.tolerance);
    }
}

TEST_F(QtCompositionTest, AShrunkJpegHasTheExactFittedSizeAndLooksLikeAFullDecodeFitted)
{
    struct Case {
        int width;
        int height;
        TPictureSize fitted;
    };
    // Both are decoded at half size and must still come out at the truncated fitted sizes.
    const Case cases[] = {{2400, 1800, {1439, 1080}}, {2000, 400, {1920, 383}}};
    host.Client = {0, 0, 1920, 1080};
    screen.ParentResized();
    screen.FitToScreen = true;
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string file = (folder.Path() / "pattern.JPEG").string();
        ASSERT_TRUE(Pattern(c.width, c.height).save(QString::fromStdString(file), "JPG", 95));
        screen.LastPicture.reset();
        screen.LoadPicture(file);
        ASSERT_EQ(screen.Picture().Width(), c.fitted.width);
        ASSERT_EQ(screen.Picture().Height(), c.fitted.height);
        const gfx::Bitmap expected = Resample(ReadJpeg(file), c.fitted.width, c.fitted.height);
        // The decoder's own scaling filters a little differently from averaging; a wrong size,
        // shift or crop would show as differences of a hundred and more along the dark lines.
        EXPECT_LE(LargestDifference(*screen.Picture().Graphic(), expected), 40);
    }
}

TEST_F(QtCompositionTest, ACaptionIsRenderedBelowThePicture)
{
    screen.CaptionText = "Sunset over the bay";
    screen.CaptionPosition = cpBelowPicture;
    screen.CaptionFont.face = "DejaVu Sans";
    screen.CaptionFont.size = 20;
    screen.CaptionFont.bold = true;
    screen.CaptionFont.color = gfx::MakeColor(255, 230, 120);
    TempFolder folder;
    const std::string file = (folder.Path() / "pattern.png").string();
    ASSERT_TRUE(Pattern(320, 200).save(QString::fromStdString(file)));
    screen.LoadPicture(file);
    const gfx::Bitmap& composed = *screen.Picture().Graphic();
    ASSERT_EQ(composed.Width(), 640);
    ASSERT_EQ(composed.Height(), 360);
    // Kept for a look by eye at how the caption renders.
    QImage(composed.Data(), composed.Width(), composed.Height(), composed.Stride(), QImage::Format_BGR888)
        .save(QString::fromStdString(testing::TempDir() + "imagesaver-compose-caption.png"));

    // The picture sits centred at (160, 80); the caption's line starts 10 pixels below it.
    const platform::TextExtent extent = captions_->Measure(screen.CaptionText, screen.CaptionFont);
    const gfx::Rect line{(640 - extent.width) / 2, 80 + 200 + 10, (640 + extent.width) / 2 + 1,
                         80 + 200 + 10 + extent.height};
    int inked = 0;
    for (int32_t y = 0; y < 360; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const bool inPicture = x >= 160 && x < 480 && y >= 80 && y < 280;
            if (inPicture || composed.PixelAt(x, y) == kColor)
                continue;
            EXPECT_TRUE(x >= line.left && x < line.right && y >= line.top && y < line.bottom)
                << "ink outside the caption's line at " << x << "," << y;
            ++inked;
        }
    EXPECT_GT(inked, extent.width * extent.height / 10);
}

} // namespace
