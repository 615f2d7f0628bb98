#include "show/Fitting.h"

#include "platform/gfx/MulDiv.h"

gfx::Rect FitRect(const gfx::Rect& source, const gfx::Rect& target)
{
    const int32_t sw = source.Width();
    const int32_t sh = source.Height();
    const int32_t tw = target.Width();
    const int32_t th = target.Height();
    int32_t width = 0;
    int32_t height = 0;
    if (sw > 0 && sh > 0) {
        // The ratios are compared in floating point: on a tie the height limits.
        if (static_cast<double>(th) / sh > static_cast<double>(tw) / sw) {
            width = tw;
            height = gfx::MulDiv(sh, tw, sw);
        } else {
            width = gfx::MulDiv(sw, th, sh);
            height = th;
        }
    }
    const int32_t left = target.left + gfx::Div(tw - width, 2);
    const int32_t top = target.top + gfx::Div(th - height, 2);
    return {left, top, left + width, top + height};
}

std::optional<TPictureSize> FittedPictureSize(TPictureSize picture, TPictureSize screen, bool enlarge)
{
    if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
        return std::nullopt;
    if (!enlarge && picture.width <= screen.width && picture.height <= screen.height)
        return std::nullopt;
    // The ratio is kept as a double and the side divided by it in extended precision, where
    // the platform has it (x86), as the show has always computed it; the conversion truncates.
    // That is why 1200 x 900 on 1920 x 1080 is 1439 wide: 900 / 1080 as a double lies just above
    // 5 / 6, and the extended quotient stays just below 1440 where a double one would round up.
    // On a tie the height limits.
    const double widthRatio = static_cast<double>(picture.width) / screen.width;
    const double heightRatio = static_cast<double>(picture.height) / screen.height;
    const auto shrunk = [](int32_t side, double ratio) {
        return static_cast<int32_t>(static_cast<long double>(side) / ratio);
    };
    if (widthRatio > heightRatio)
        return TPictureSize{screen.width, shrunk(picture.height, widthRatio)};
    return TPictureSize{shrunk(picture.width, heightRatio), screen.height};
}
