// The cost of one transition frame for every style with built-in drawing, beside a plain memcpy
// of one frame measured in the same run. After the run each style's time is printed as a ratio
// to the memcpy of its size, with the median and the worst ratio per size. A style's cost changes
// with Progress (a squeeze shrinks less, a rotation reads more scattered, a region holds more
// bands), so every style is also timed early and late in the transition.
//
// Where pixman is installed, the four kinds of work the slow styles are made of (nearest scaling,
// a copy through a comb region, a constant-alpha blend and a rotation with nearest sampling) are
// also timed twice: once through our raster code and once through pixman on 32-bit frames of the
// same size, each printed as a ratio to the same memcpy. pixman is a mature, SIMD-tuned raster
// library, which makes its figure a fair bar for ours.

#include "effects/ComposeFrame.h"
#include "effects/FrameQuantities.h"
#include "effects/PixelFamilies.h"
#include "effects/RegionFamilies.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Raster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#if IMAGESAVER_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kProgress = 37;
constexpr int kStep = 4;
// The other points of the transition each style is timed at; with kProgress, the five the
// speed goal is stated for.
constexpr int kOtherProgress[] = {13, 50, 75, 90};

struct FrameSize {
    int width;
    int height;

    [[nodiscard]] std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}};

// Two different pictures, so that no copy can be skipped as a no-op.
struct FramePair {
    gfx::Bitmap oldFrame;
    gfx::Bitmap newFrame;
    gfx::Bitmap display;

    explicit FramePair(const FrameSize& size)
        : oldFrame(size.width, size.height, gfx::MakeColor(20, 40, 120)),
          newFrame(size.width, size.height, gfx::MakeColor(250, 150, 30)),
          display(oldFrame)
    {
        for (int y = 0; y < size.height; y += 7)
            std::memset(newFrame.Row(y), y & 0xFF, static_cast<size_t>(newFrame.Stride()));
    }
};

void BenchMemcpy(benchmark::State& state, FrameSize size)
{
    FramePair frames(size);
    for (auto _ : state) {
        std::memcpy(frames.display.Data(), frames.newFrame.Data(), frames.newFrame.SizeInBytes());
        benchmark::ClobberMemory();
    }
}

void BenchStyle(benchmark::State& state, int style, FrameSize size, int progress)
{
    FramePair frames(size);
    TFrameRequest request;
    request.style = style;
    request.progress = progress;
    request.step = kStep;
    request.oldFrame = &frames.oldFrame;
    request.newFrame = &frames.newFrame;
    request.display = &frames.display;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeFrame(request));
        benchmark::ClobberMemory();
    }
}

// The kinds of work behind the slowest styles, each set up as the named style draws it.
enum class TWork { Scale, CombCopy, Blend, Rotate };

struct TWorkKind {
    TWork work;
    const char* name;        // in benchmark names
    const char* description; // in the ratio table
    int progress;
};

constexpr TWorkKind kWorkKinds[] = {
    {TWork::Scale, "scale", "nearest scaling, style 7's enlargement", kProgress},
    {TWork::CombCopy, "comb", "copy through style 86's comb region", kProgress},
    {TWork::Blend, "blend", "constant-alpha blend, style 118", kProgress},
    // The rotations are slowest late in the transition, where most pixels take a source.
    {TWork::Rotate, "rotate", "rotation with nearest sampling, style 119", 75},
};

// Style 7 enlarges columns 0 .. X - 1 onto (0, 0, 2W - X, H), of which the frame shows the left W.
gfx::Rect ScaledSource(const TFrameQuantities& q)
{
    return {0, 0, q.X, q.H};
}

gfx::Rect ScaledDestination(const TFrameQuantities& q)
{
    return {0, 0, 2 * q.W - q.X, q.H};
}

gfx::Region WovenComb(const TFrameQuantities& q)
{
    return CombRegion(2 * q.X, 2 * q.Y, q.W, q.H, q.N, cmFarThenFar, cmFarThenFar);
}

long double RotationAngle(int progress)
{
    return (100 - progress) * std::numbers::pi_v<long double> / 200;
}

void BenchOurWork(benchmark::State& state, TWorkKind kind, FrameSize size)
{
    FramePair frames(size);
    const TFrameQuantities q = ComputeFrameQuantities(size.width, size.height, kind.progress, kStep);
    const gfx::Region comb = WovenComb(q);
    for (auto _ : state) {
        switch (kind.work) {
        case TWork::Scale:
            gfx::CopyScaled(frames.display, ScaledDestination(q), frames.newFrame, ScaledSource(q));
            break;
        case TWork::CombCopy:
            gfx::DrawClipped(frames.display, frames.newFrame, comb);
            break;
        case TWork::Blend:
            BlendFrames(frames.display, frames.oldFrame, frames.newFrame, q.P);
            break;
        case TWork::Rotate:
            RotateFrame(frames.display, frames.newFrame, -1, -1, RotationAngle(q.P));
            break;
        }
        benchmark::ClobberMemory();
    }
}

#if IMAGESAVER_BENCH_PIXMAN
// A pixman image that owns its pixels, filled like FramePair's new picture.
class PixmanFrame {
public:
    PixmanFrame(const FrameSize& size, pixman_format_code_t format, uint8_t fill)
        : image_(pixman_image_create_bits(format, size.width, size.height, nullptr, 0))
    {
        const int stride = pixman_image_get_stride(image_);
        auto* bytes = reinterpret_cast<uint8_t*>(pixman_image_get_data(image_));
        std::memset(bytes, fill, static_cast<size_t>(stride) * static_cast<size_t>(size.height));
        for (int y = 0; y < size.height; y += 7)
            std::memset(bytes + static_cast<size_t>(y) * static_cast<size_t>(stride), y & 0xFF,
                        static_cast<size_t>(stride));
    }
    ~PixmanFrame() { pixman_image_unref(image_); }
    PixmanFrame(const PixmanFrame&) = delete;
    PixmanFrame& operator=(const PixmanFrame&) = delete;

    [[nodiscard]] pixman_image_t* Image() const { return image_; }

private:
    pixman_image_t* image_;
};

// pixman transforms map each destination pixel back to the source pixel it shows, as our
// scaling and rotation do.
pixman_transform_t ToFixed(const pixman_f_transform_t& transform)
{
    pixman_transform_t fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &transform);
    return fixed;
}

pixman_transform_t ScaleBy(double x, double y)
{
    pixman_f_transform_t transform;
    pixman_f_transform_init_scale(&transform, x, y);
    return ToFixed(transform);
}

// The display pixel takes the source pixel turned by a about the pivot (cx, cy).
pixman_transform_t TurnAbout(double cx, double cy, double a)
{
    pixman_f_transform_t transform;
    pixman_f_transform_init_translate(&transform, -cx, -cy);
    pixman_f_transform_rotate(&transform, nullptr, std::cos(a), std::sin(a));
    pixman_f_transform_translate(&transform, nullptr, cx, cy);
    return ToFixed(transform);
}

// The same work through pixman: 32-bit pixels, the operator and filter each kind needs.
void BenchPixmanWork(benchmark::State& state, TWorkKind kind, FrameSize size)
{
    const TFrameQuantities q = ComputeFrameQuantities(size.width, size.height, kind.progress, kStep);
    // The rotation leaves the old picture where no source pixel lands, which pixman does by
    // blending an opaque source over it: outside the source it reads transparency.
    const pixman_format_code_t sourceFormat = kind.work == TWork::Rotate ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
    const PixmanFrame source(size, sourceFormat, 0x96);
    const PixmanFrame display(size, PIXMAN_x8r8g8b8, 0x28);
    pixman_image_t* mask = nullptr;
    pixman_op_t op = PIXMAN_OP_SRC;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    switch (kind.work) {
    case TWork::Scale: {
        const pixman_transform_t scale = ScaleBy(static_cast<double>(q.X) / ScaledDestination(q).Width(), 1.0);
        pixman_image_set_transform(source.Image(), &scale);
        pixman_image_set_filter(source.Image(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        break;
    }
    case TWork::CombCopy: {
        // Our boxes and pixman's have one layout: left, top, right, bottom in 32-bit integers.
        const gfx::Region comb = WovenComb(q);
        std::vector<pixman_box32_t> boxes;
        for (const gfx::Rect& box : comb.Boxes())
            boxes.push_back({box.left, box.top, box.right, box.bottom});
        pixman_region32_init_rects(&clip, boxes.data(), static_cast<int>(boxes.size()));
        pixman_image_set_clip_region32(display.Image(), &clip);
        break;
    }
    case TWork::Blend: {
        const pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(0xFFFF * q.P / 100)};
        mask = pixman_image_create_solid_fill(&alpha);
        op = PIXMAN_OP_OVER;
        break;
    }
    case TWork::Rotate: {
        const pixman_transform_t turn = TurnAbout(-1, -1, static_cast<double>(RotationAngle(q.P)));
        pixman_image_set_transform(source.Image(), &turn);
        pixman_image_set_filter(source.Image(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        op = PIXMAN_OP_OVER;
        break;
    }
    }
    for (auto _ : state) {
        pixman_image_composite32(op, source.Image(), mask, display.Image(), 0, 0, 0, 0, 0, 0, size.width,
                                 size.height);
        benchmark::ClobberMemory();
    }
    if (mask != nullptr)
        pixman_image_unref(mask);
    pixman_region32_fini(&clip);
}
#endif

// The fastest of the repetitions, kept as its own aggregate so that it still reaches the reporter
// under --benchmark_report_aggregates_only.
constexpr char kFastest[] = "min";

double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// Keeps the processor time per iteration of every run while the console shows the usual table.
// Processor time rather than wall time, and with --benchmark_repetitions the fastest repetition:
// on a shared machine the rest mostly measures the neighbours.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest;
            if ((run.run_type != Run::RT_Iteration && !fastest) || run.error_occurred)
                continue;
            const double time = run.GetAdjustedCPUTime();
            const auto [entry, added] = timePerIteration_.emplace(run.run_name.str(), time);
            if (!added)
                entry->second = std::min(entry->second, time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (const FrameSize& size : kSizes) {
            const auto baseline = timePerIteration_.find("memcpy/" + size.Name());
            if (baseline == timePerIteration_.end())
                continue;
            std::vector<double> ratios;
            double worst = 0;
            std::printf("\nratio to memcpy of one %s frame (P = %d unless shown):\n", size.Name().c_str(),
                        kProgress);
            for (int style = 1; style <= 127; ++style) {
                const auto run = timePerIteration_.find(StyleName(style, size));
                if (run == timePerIteration_.end())
                    continue;
                ratios.push_back(run->second / baseline->second);
                worst = std::max(worst, ratios.back());
                std::printf("  style %3d  %6.2fx\n", style, ratios.back());
                for (const int progress : kOtherProgress) {
                    const auto other = timePerIteration_.find(StyleName(style, size, progress));
                    if (other == timePerIteration_.end())
                        continue;
                    const double ratio = other->second / baseline->second;
                    worst = std::max(worst, ratio);
                    std::printf("  style %3d  %6.2fx  at P = %d\n", style, ratio, progress);
                }
            }
            PrintWorkRatios(size, baseline->second);
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            std::printf("summary %s: %zu styles, median %.2fx (P = %d), worst %.2fx (any P) (goal: each within "
                        "4x, median within 2x)\n",
                        size.Name().c_str(), ratios.size(), ratios[ratios.size() / 2], kProgress, worst);
        }
    }

    // Our raster code beside pixman for each kind of work; "-" where pixman was not built in.
    void PrintWorkRatios(const FrameSize& size, double baseline) const
    {
        std::printf("  kind of work (P)                                      ours   pixman\n");
        for (const TWorkKind& kind : kWorkKinds) {
            const auto ours = timePerIteration_.find(WorkName("ours", kind, size));
            if (ours == timePerIteration_.end())
                continue;
            const auto pixman = timePerIteration_.find(WorkName("pixman", kind, size));
            std::printf("  %-46s (%2d) %6.2fx", kind.description, kind.progress, ours->second / baseline);
            if (pixman == timePerIteration_.end())
                std::printf("        -\n");
            else
                std::printf("  %6.2fx\n", pixman->second / baseline);
        }
    }

    static std::string WorkName(const char* library, const TWorkKind& kind, const FrameSize& size)
    {
        return std::string(library) + "/" + kind.name + "/" + size.Name();
    }

    static std::string StyleName(int style, const FrameSize& size)
    {
        return "style/" + std::to_string(style) + "/" + size.Name();
    }

    static std::string StyleName(int style, const FrameSize& size, int progress)
    {
        return StyleName(style, size) + "/" + std::to_string(progress);
    }

private:
    std::map<std::string, double> timePerIteration_;
};

void RegisterBenchmarks()
{
    for (const FrameSize& size : kSizes) {
        benchmark::RegisterBenchmark(("memcpy/" + size.Name()).c_str(), BenchMemcpy, size)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics(kFastest, Fastest);
        for (int style = 1; style <= 127; ++style) {
            if (!HasBuiltInDrawing(style))
                continue;
            benchmark::RegisterBenchmark(RatioReporter::StyleName(style, size).c_str(), BenchStyle, style, size,
                                         kProgress)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics(kFastest, Fastest);
            for (const int progress : kOtherProgress) {
                benchmark::RegisterBenchmark(RatioReporter::StyleName(style, size, progress).c_str(), BenchStyle,
                                             style, size, progress)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics(kFastest, Fastest);
            }
        }
        for (const TWorkKind& kind : kWorkKinds) {
            benchmark::RegisterBenchmark(RatioReporter::WorkName("ours", kind, size).c_str(), BenchOurWork, kind,
                                         size)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics(kFastest, Fastest);
#if IMAGESAVER_BENCH_PIXMAN
            benchmark::RegisterBenchmark(RatioReporter::WorkName("pixman", kind, size).c_str(), BenchPixmanWork,
                                         kind, size)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics(kFastest, Fastest);
#endif
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
