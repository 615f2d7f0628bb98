/*
 * Parses the compose arguments into one options record and applies it to a show component attached
 * to a recording screen host of the requested size. It then loads the background image and each
 * picture in order, printing one line per composed picture, and can write the component's picture
 * to OUT. Options are dispatched through two static tables: flags set a bool member, and value
 * options run a parser that stores one member through a member pointer. The random generator is
 * seeded from --seed or the clock before anything is loaded. An unreadable picture makes the
 * result 1 without stopping the run, while any exception ends it at once with 1.
 */
#include "tools/ComposeCommand.h"

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MainThread.h"
#include "platform/gfx/Random.h"
#include "show/Fitting.h"
#include "show/RecordingScreenHost.h"
#include "show/Veskoscreen.h"
#include "tools/Arguments.h"
#include "tools/ImageFiles.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The largest screen the tool composes for, in either direction.
constexpr int32_t kLargestScreenSide = 16384;
// Font sizes are accepted from 1 up to this value.
constexpr int32_t kLargestFontSize = 1000;

// Each field keeps its default until an option sets it. Color, font face and font size stay empty
// when not given, so the component keeps its own values for them. An empty seed means seeding from
// the clock.
struct ComposeOptions {
    std::optional<TPictureSize> screen;
    bool fit = false;
    bool enlarge = false;
    bool storedOrientation = false;
    bool padToClient = false;
    bool randomPosition = false;
    std::optional<uint64_t> seed;
    std::optional<gfx::ColorRef> color;
    std::optional<std::string> bgImage;
    TBgImageMode bgMode = biNone;
    std::string caption;
    TCaptionPosition captionPosition = cpNone;
    int32_t captionX = 0;
    int32_t captionY = 0;
    std::optional<std::string> fontFace;
    std::optional<int32_t> fontSize;
    gfx::ColorRef fontColor = 0;
    std::vector<std::string> files;
    std::optional<std::string> out;
};

int ComposeUsage()
{
    std::cerr << "usage: imagesaver-tool compose --screen WxH [--fit] [--enlarge] [--pad-to-client]\n"
                 "         [--no-auto-rotate]\n"
                 "         [--random-position] [--seed K] [--color N] [--bg-image FILE --bg-mode 1|2]\n"
                 "         [--caption TEXT --caption-position N [--caption-x X --caption-y Y]\n"
                 "          [--font FACE] [--font-size PT] [--font-color N]] FILE... [--out OUT]\n"
                 "  WxH up to 16384 each; colours as the settings file writes them (red in the low byte);\n"
                 "  --bg-mode 1 tiles the background image, 2 stretches it; OUT ends in .bmp or .png\n";
    return 2;
}

// "800x600" gives 800 by 600. "0x600", "800x" and "800X600" are refused: each side must be 1 to
// 16384, and only a lowercase x separates them.
std::optional<TPictureSize> ParseScreenSize(const std::string& text)
{
    const auto size = ParseWidthByHeight(text, kLargestScreenSide);
    if (!size)
        return std::nullopt;
    return TPictureSize{size->first, size->second};
}

// Accepts 0 to 0xFFFFFF; "16777216" is one past the top and is refused.
std::optional<gfx::ColorRef> ParseColor(const std::string& text)
{
    return ParseNumber<gfx::ColorRef>(text, 0, 0xFFFFFF);
}

std::optional<std::string> AnyText(const std::string& text) { return text; }

// Any 32-bit integer, negative ones included, so caption offsets such as "-20" parse.
std::optional<int32_t> AnyInteger(const std::string& text) { return ParseNumber(text, INT32_MIN, INT32_MAX); }

std::optional<uint64_t> AnySeed(const std::string& text)
{
    return ParseNumber<uint64_t>(text, 0, UINT64_MAX);
}

// A number from `low` to `high` as a value of the enumeration, which holds any number of its
// underlying type whether it names it or not.
template <typename Enum>
std::optional<Enum> EnumNumber(const std::string& text, uint8_t low, uint8_t high)
{
    // from_chars into uint8_t already refuses anything above 255, so "256" fails before the low
    // and high bounds are applied.
    const std::optional<uint8_t> number = ParseNumber<uint8_t>(text, low, high);
    if (!number)
        return std::nullopt;
    return static_cast<Enum>(*number);
}

// Any number is taken, as the settings file's would be: one that no placement names puts the
// caption at the bottom of the screen.
std::optional<TCaptionPosition> CaptionPlacement(const std::string& text)
{
    return EnumNumber<TCaptionPosition>(text, 0, UINT8_MAX);
}

std::optional<TBgImageMode> BackgroundMode(const std::string& text)
{
    return EnumNumber<TBgImageMode>(text, biTiled, biStretched);
}

std::optional<int32_t> FontSize(const std::string& text) { return ParseNumber(text, 1, kLargestFontSize); }

// Reads an option's value into one field; false when the value does not parse.
using ValueOption = std::function<bool(ComposeOptions&, const std::string&)>;

// Builds one table entry. The lambda keeps the member pointer and the parser, and writes the field
// only when parsing succeeds. The parsed Value converts into the Field, for example a TPictureSize
// into std::optional<TPictureSize>.
template <typename Field, typename Value>
ValueOption Into(Field ComposeOptions::*field, std::optional<Value> (*parse)(const std::string&))
{
    return [field, parse](ComposeOptions& options, const std::string& text) {
        const std::optional<Value> value = parse(text);
        if (value)
            options.*field = *value;
        return value.has_value();
    };
}

const std::map<std::string, ValueOption>& ValueOptions()
{
    // A function-local static, built once on the first call and shared by every later parse.
    static const std::map<std::string, ValueOption> options = {
        {"--screen", Into(&ComposeOptions::screen, ParseScreenSize)},
        {"--seed", Into(&ComposeOptions::seed, AnySeed)},
        {"--color", Into(&ComposeOptions::color, ParseColor)},
        {"--bg-image", Into(&ComposeOptions::bgImage, AnyText)},
        {"--bg-mode", Into(&ComposeOptions::bgMode, BackgroundMode)},
        {"--caption", Into(&ComposeOptions::caption, AnyText)},
        {"--caption-position", Into(&ComposeOptions::captionPosition, CaptionPlacement)},
        {"--caption-x", Into(&ComposeOptions::captionX, AnyInteger)},
        {"--caption-y", Into(&ComposeOptions::captionY, AnyInteger)},
        {"--font", Into(&ComposeOptions::fontFace, AnyText)},
        {"--font-size", Into(&ComposeOptions::fontSize, FontSize)},
        {"--font-color", Into(&ComposeOptions::fontColor, ParseColor)},
        {"--out", Into(&ComposeOptions::out, AnyText)},
    };
    return options;
}

const std::map<std::string, bool ComposeOptions::*>& FlagOptions()
{
    // --no-auto-rotate sets storedOrientation, which ApplyComposition inverts into AutoRotate.
    static const std::map<std::string, bool ComposeOptions::*> flags = {
        {"--fit", &ComposeOptions::fit},
        {"--enlarge", &ComposeOptions::enlarge},
        {"--no-auto-rotate", &ComposeOptions::storedOrientation},
        {"--pad-to-client", &ComposeOptions::padToClient},
        {"--random-position", &ComposeOptions::randomPosition},
    };
    return flags;
}

// Anything that does not begin with "--" is a picture file. An unknown option, a value that does
// not parse, a missing screen size or picture, and a background image without its mode (or the
// other way round) are errors (nullopt).
std::optional<ComposeOptions> ParseComposeOptions(std::span<const std::string> args)
{
    ComposeOptions options;
    // A value option takes the next argument even when it starts with "--", so "--caption --fit"
    // makes "--fit" the caption text.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            options.files.push_back(arg);
            continue;
        }
        if (const auto flag = FlagOptions().find(arg); flag != FlagOptions().end()) {
            options.*(flag->second) = true;
            continue;
        }
        const auto option = ValueOptions().find(arg);
        // Short-circuiting means i advances only when the option is known and a next argument
        // exists. An unknown option, a missing value or a failed parse all end with nullopt.
        // Giving a value option twice keeps the later value.
        if (option == ValueOptions().end() || i + 1 >= args.size() || !option->second(options, args[++i]))
            return std::nullopt;
    }
    // Comparing the two booleans with != is an exclusive or: this is true for an image without a
    // mode or a mode without an image.
    const bool backgroundHalfGiven = options.bgImage.has_value() != (options.bgMode != biNone);
    if (!options.screen || options.files.empty() || backgroundHalfGiven)
        return std::nullopt;
    return options;
}


// Fields whose options are optional overwrite the component only when given. The rest are always
// set, so ComposeOptions' defaults (false, 0, cpNone, an empty caption, colour 0) replace the
// component's own values.
void ApplyComposition(TVeskoscreen& screen, const ComposeOptions& options)
{
    if (options.color)
        screen.SetColor(*options.color);
    screen.FitToScreen = options.fit;
    screen.StretchImage = options.enlarge;
    // The flag asks to keep the stored orientation, so AutoRotate is its inverse.
    screen.AutoRotate = !options.storedOrientation;
    screen.PadToClient = options.padToClient;
    screen.RandomPosition = options.randomPosition;
    screen.CaptionText = options.caption;
    screen.CaptionPosition = options.captionPosition;
    screen.CaptionX = options.captionX;
    screen.CaptionY = options.captionY;
    if (options.fontFace)
        screen.CaptionFont.face = *options.fontFace;
    if (options.fontSize)
        screen.CaptionFont.size = *options.fontSize;
    screen.CaptionFont.color = options.fontColor;
}

// Unlike the slideshow, which goes on without a background image it cannot read, the tool
// says so: the author asked for that image.
void LoadBackgroundImage(TVeskoscreen& screen, const std::string& file, TBgImageMode mode)
{
    if (const std::optional<std::string> reason = WhyNotARegularFile(file))
        throw std::runtime_error("cannot read the background image " + file + ": " + *reason);
    // The picture error is rethrown as std::runtime_error naming the file, so the command's single
    // handler reports it and returns 1.
    screen.BgImage = std::make_unique<TPicture>();
    try {
        screen.LoadImageFile(*screen.BgImage, platform::ToFileSystemPath(file));
    } catch (const platform::TPictureError& error) {
        throw std::runtime_error("cannot read the background image " + file + ": " + error.what());
    }
    screen.BgImageMode = mode;
}

// Loads one picture into the component as the slideshow would; the reason when it could not.
std::optional<std::string> LoadPictureFile(TVeskoscreen& screen, const std::string& file)
{
    if (std::optional<std::string> reason = WhyNotARegularFile(file))
        return reason;
    // The component's own loader reads and composes the file. When read is false, the failure text
    // is moved out as the reason.
    TPictureLoad load = screen.LoadPicture(platform::ToFileSystemPath(file));
    if (!load.read)
        return std::move(load.failure);
    return std::nullopt;
}

void PrintComposed(const std::string& file, const TVeskoscreen& screen)
{
    const gfx::Rect& r = screen.PictureRect;
    // The size printed is that of the component's picture after composing, and the rectangle is
    // written as left,top,right,bottom.
    std::cout << file << ' ' << screen.Picture().Width() << 'x' << screen.Picture().Height()
              << " PictureRect=" << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '\n';
}

} // namespace

int RunComposeCommand(std::span<const std::string> args, TToolServices& services)
{
    const std::optional<ComposeOptions> options = ParseComposeOptions(args);
    if (!options)
        return ComposeUsage();
    platform::MainThreadQueue mainThread;
    platform::SystemClock clock;
    // The host has the requested screen size, and the component is set to fill its client area
    // before being attached.
    TRecordingScreenHost host(options->screen->width, options->screen->height);
    TVeskoscreen screen(mainThread, clock, {&services.Pictures(), &services.Captions()});
    screen.SetAlign(alClient);
    host.Attach(screen);
    ApplyComposition(screen, *options);
    // Seeding happens before any picture is loaded, so everything drawn from the generator during
    // loading follows this seed.
    if (options->seed)
        gfx::RandomSeed(*options->seed);
    else
        gfx::RandomizeFromClock();

    // A picture that cannot be read is reported and the rest are composed all the same, so
    // that one run names every file an author has to mend.
    int status = 0;
    // The background image is loaded inside the try, so a failure there ends the run with 1 before
    // any picture is composed.
    try {
        if (options->bgImage)
            LoadBackgroundImage(screen, *options->bgImage, options->bgMode);
        for (const std::string& file : options->files) {
            if (const std::optional<std::string> reason = LoadPictureFile(screen, file)) {
                std::cerr << file << ": cannot read: " << *reason << '\n';
                status = 1;
                continue;
            }
            PrintComposed(file, screen);
        }
        if (options->out) {
            // The component's picture after the loop is written. A null or empty bitmap means no
            // picture was ever read, and this is reported instead of writing a file.
            const gfx::Bitmap* composed = screen.Picture().Graphic();
            if (composed == nullptr || composed->IsEmpty())
                throw std::runtime_error("no picture could be read; nothing written to " + *options->out);
            WriteImageFile(services, *options->out, *composed);
        }
    } catch (const std::exception& error) {
        std::cerr << "imagesaver-tool compose: " << error.what() << '\n';
        // Any exception also skips the pictures not yet loaded and the writing of OUT.
        return 1;
    }
    return status;
}
