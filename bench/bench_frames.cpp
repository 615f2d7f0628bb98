// The cost of one transition frame for every style with built-in drawing, beside a plain memcpy
// of one frame measured in the same run. After the run each style's time is printed as a ratio
// to the memcpy of its size, with the median and the worst ratio per size. The pixel styles,
// whose cost changes with Progress, are also timed late in the transition.

#include "effects/ComposeFrame.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kProgress = 37;
constexpr int kStep = 4;
// The cross-fade and the rotations rewrite every pixel; a rotation reads its source more
// scattered the steeper its angle, so its cost depends on Progress.
constexpr int kFirstPixelStyle = 118;
constexpr int kLastPixelStyle = 122;
constexpr int kLateProgress[] = {50, 75, 90};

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
                for (const int progress : kLateProgress) {
                    const auto late = timePerIteration_.find(StyleName(style, size, progress));
                    if (late == timePerIteration_.end())
                        continue;
                    const double ratio = late->second / baseline->second;
                    worst = std::max(worst, ratio);
                    std::printf("  style %3d  %6.2fx  at P = %d\n", style, ratio, progress);
                }
            }
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            std::printf("summary %s: %zu styles, median %.2fx (P = %d), worst %.2fx (any P) (goal: each within "
                        "6x, median within 2x)\n",
                        size.Name().c_str(), ratios.size(), ratios[ratios.size() / 2], kProgress, worst);
        }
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
        }
        for (int style = kFirstPixelStyle; style <= kLastPixelStyle; ++style) {
            for (const int progress : kLateProgress) {
                benchmark::RegisterBenchmark(RatioReporter::StyleName(style, size, progress).c_str(), BenchStyle,
                                             style, size, progress)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics(kFastest, Fastest);
            }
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
