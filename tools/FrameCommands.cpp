/*
 * Parses the frame command's "--name value" options, reads two pictures of one size, and can seed
 * the random generator. It then writes the single transition frame that ComposeFrame draws.
 * DrawOneFrame hands ComposeFrame pointers to the two inputs and to a display bitmap that starts
 * as a copy of the old picture; all three live until it returns.
 */
#include "tools/FrameCommands.h"

#include "effects/ComposeFrame.h"
#include "platform/gfx/Random.h"
#include "tools/Arguments.h"
#include "tools/ImageFiles.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kHighestStyleNumber = 255; // the Style field is one byte

int FrameUsage()
{
    std::cerr << "usage: imagesaver-tool frame --style N --progress P [--step S] [--seed K]"
                 " --old OLD --new NEW --out OUT\n"
                 "  N 0..255, P 0..100, S 1..100 (default 4); OLD and NEW are BMP or PNG pictures of one"
                 " size;\n  OUT ends in .bmp (24-bit) or .png\n";
    return 2;
}

} // namespace

gfx::Bitmap DrawOneFrame(int style, int progress, int step, const gfx::Bitmap& oldFrame,
                         const gfx::Bitmap& newFrame)
{
    // The display begins as the old picture, so the style draws over it.
    gfx::Bitmap display = oldFrame;
    TFrameRequest request;
    request.style = style;
    request.progress = progress;
    request.step = step;
    request.oldFrame = &oldFrame;
    request.newFrame = &newFrame;
    request.display = &display;
    ComposeFrame(request);
    return display;
}

int RunFrameCommand(std::span<const std::string> args, TToolServices& services)
{
    const auto options =
        ParseOptions(args, {"--style", "--progress", "--step", "--seed", "--old", "--new", "--out"});
    if (!options)
        return FrameUsage();
    const TOptions& o = *options;
    for (const char* required : {"--style", "--progress", "--old", "--new", "--out"})
        if (!o.contains(required))
            return FrameUsage();
    // Style must be 0 to 255 and progress 0 to 100; a value out of range leaves nullopt, which
    // leads to the usage below.
    const auto style = ParseNumber(o.at("--style"), 0, kHighestStyleNumber);
    const auto progress = ParseNumber(o.at("--progress"), 0, 100);
    // When --step is absent, the step is 4. "--step 0" is out of range and gives the usage.
    const auto step = o.contains("--step") ? ParseNumber(o.at("--step"), 1, 100) : std::optional<int>(4);
    std::optional<uint64_t> seed;
    // The seed is checked here, so a bad seed gives the usage before any file is read.
    if (o.contains("--seed")) {
        seed = ParseNumber<uint64_t>(o.at("--seed"), 0, UINT64_MAX);
        if (!seed)
            return FrameUsage();
    }
    if (!style || !progress || !step)
        return FrameUsage();

    try {
        const gfx::Bitmap oldFrame = ReadImageFile(services, o.at("--old"));
        const gfx::Bitmap newFrame = ReadImageFile(services, o.at("--new"));
        // The sizes are compared before seeding or drawing; a mismatch is thrown and ends the
        // command with 1.
        if (oldFrame.Width() != newFrame.Width() || oldFrame.Height() != newFrame.Height())
            throw std::runtime_error("the old and the new picture must have the same size");
        // Without --seed, the generator is left in whatever state it already has.
        if (seed)
            gfx::RandomSeed(*seed);
        WriteImageFile(services, o.at("--out"), DrawOneFrame(*style, *progress, *step, oldFrame, newFrame));
    } catch (const std::exception& error) {
        std::cerr << "imagesaver-tool frame: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
