#include "shells/win32/platform/Win32CaptionRenderer.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Rect.h"
#include "shells/win32/platform/WideText.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

namespace platform {

namespace {

constexpr int32_t kDefaultDotsPerInch = 96;

int32_t ScreenDotsPerInch()
{
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr)
        return kDefaultDotsPerInch;
    const int dotsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dotsPerInch > 0 ? dotsPerInch : kDefaultDotsPerInch;
}

[[noreturn]] void ThrowLastError(const char* what)
{
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// UTF-8 as the wide text GDI draws, on one line: line breaks are shown as spaces. Bytes that are
// no UTF-8 show as the replacement character.
std::wstring OneLine(std::string_view text)
{
    std::wstring line = Widened(text, CP_UTF8);
    std::replace_if(line.begin(), line.end(), [](wchar_t c) { return c == L'\n' || c == L'\r'; }, L' ');
    return line;
}

// The face comes from the settings file, in the Windows code page the building tool wrote it in,
// unless it already is UTF-8 (as the tools and tests give it).
std::wstring FaceName(const std::string& face)
{
    return Widened(face, IsValidUtf8(face) ? CP_UTF8 : CP_ACP).substr(0, LF_FACESIZE - 1);
}

// A memory device context with the caption's font selected, both released when it goes. The
// context starts out compatible with the screen and holds no bitmap of its own.
class FontContext {
public:
    FontContext(const Font& font, int32_t dotsPerInch)
    {
        LOGFONTW description{};
        // A negative height asks for the character height, which the point size counts.
        description.lfHeight = -std::max(1, gfx::MulDiv(font.size, dotsPerInch, 72));
        description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        description.lfItalic = font.italic;
        description.lfUnderline = font.underline;
        description.lfStrikeOut = font.strikeOut;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_TT_PRECIS;
        // Grey levels, never the subpixel colours of ClearType: the caption lies over pictures.
        description.lfQuality = ANTIALIASED_QUALITY;
        const std::wstring face = FaceName(font.face);
        face.copy(description.lfFaceName, face.size());

        context_ = ::CreateCompatibleDC(nullptr);
        if (context_ == nullptr)
            ThrowLastError("cannot make a drawing context for the caption");
        font_ = ::CreateFontIndirectW(&description);
        if (font_ == nullptr) {
            ::DeleteDC(context_);
            ThrowLastError("cannot make the caption's font");
        }
        originalFont_ = ::SelectObject(context_, font_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    ~FontContext()
    {
        ::SelectObject(context_, originalFont_);
        ::DeleteObject(font_);
        ::DeleteDC(context_);
    }

    [[nodiscard]] HDC Handle() const { return context_; }

    [[nodiscard]] TextExtent Measure(const std::wstring& line) const
    {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(context_, &metrics);
        SIZE size{};
        if (!line.empty())
            ::GetTextExtentPoint32W(context_, line.data(), static_cast<int>(line.size()), &size);
        return {static_cast<int32_t>(size.cx), static_cast<int32_t>(metrics.tmHeight)};
    }

private:
    HDC context_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ originalFont_ = nullptr;
};

// A 32-bit top-down picture the text is drawn into, white on black: each pixel's level is how
// much of it the glyphs cover.
class CoverageMask {
public:
    CoverageMask(HDC context, int32_t width, int32_t height) : context_(context), width_(width)
    {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        section_ = ::CreateDIBSection(context, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (section_ == nullptr)
            ThrowLastError("cannot make the caption's drawing surface");
        pixels_ = static_cast<const uint32_t*>(pixels);
        originalBitmap_ = ::SelectObject(context, section_);
    }
    CoverageMask(const CoverageMask&) = delete;
    CoverageMask& operator=(const CoverageMask&) = delete;
    ~CoverageMask()
    {
        ::SelectObject(context_, originalBitmap_);
        ::DeleteObject(section_);
    }

    void DrawText(const std::wstring& line, int32_t x, int32_t y) const
    {
        ::SetBkMode(context_, TRANSPARENT);
        ::SetTextColor(context_, RGB(255, 255, 255));
        ::TextOutW(context_, x, y, line.data(), static_cast<int>(line.size()));
        // GDI may still be drawing in a batch of its own; the pixels are read next.
        ::GdiFlush();
    }

    // Grey smoothing covers the three channels alike; green stands for them.
    [[nodiscard]] uint8_t CoverageAt(int32_t x, int32_t y) const
    {
        return static_cast<uint8_t>(pixels_[static_cast<size_t>(y) * width_ + x] >> 8);
    }

private:
    HDC context_;
    int32_t width_;
    HBITMAP section_ = nullptr;
    HGDIOBJ originalBitmap_ = nullptr;
    const uint32_t* pixels_ = nullptr;
};

uint8_t Blend(uint8_t under, uint8_t over, uint8_t coverage)
{
    return static_cast<uint8_t>(under + ((over - under) * coverage + (over > under ? 127 : -127)) / 255);
}

} // namespace

Win32CaptionRenderer::Win32CaptionRenderer() : dotsPerInch_(ScreenDotsPerInch()) {}

TextExtent Win32CaptionRenderer::Measure(std::string_view text, const Font& font) const
{
    return FontContext(font, dotsPerInch_).Measure(OneLine(text));
}

void Win32CaptionRenderer::Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
                                const Font& font) const
{
    const std::wstring line = OneLine(text);
    if (target.IsEmpty() || line.empty())
        return;
    const FontContext context(font, dotsPerInch_);
    const TextExtent extent = context.Measure(line);
    // Italic slants and some glyphs reach past the advance they measure, on either side: a line
    // height's margin holds them. Only the part inside the bitmap is drawn at all.
    const gfx::Rect area = gfx::Rect{at.x - extent.height, at.y, at.x + extent.width + extent.height,
                                     at.y + extent.height}
                               .Intersected(target.Bounds());
    if (area.IsEmpty())
        return;
    const CoverageMask mask(context.Handle(), area.Width(), area.Height());
    mask.DrawText(line, at.x - area.left, at.y - area.top);

    const uint8_t colour[3] = {gfx::BlueOf(font.color), gfx::GreenOf(font.color), gfx::RedOf(font.color)};
    for (int32_t y = 0; y < area.Height(); ++y) {
        constexpr int32_t kStep = gfx::Bitmap::kBytesPerPixel;
        uint8_t* pixel = target.Row(area.top + y) + static_cast<size_t>(area.left) * kStep;
        for (int32_t x = 0; x < area.Width(); ++x, pixel += kStep) {
            const uint8_t coverage = mask.CoverageAt(x, y);
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = Blend(pixel[channel], colour[channel], coverage);
        }
    }
}

} // namespace platform
