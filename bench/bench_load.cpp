// Loading a large camera picture for a 1920 x 1080 screen: decode at the strongest DCT
// reduction that still covers the fitted size, then area-average down to it. For comparison the
// same file is loaded at full size and then shrunk, and, when installed, vipsthumbnail makes the
// same thumbnail from the same file in the same run.
//
// Besides time, each benchmark reports the extra peak memory one load needs (counter peak_MB).

#include "show/readers/JpegReader.h"
#include "show/readers/Resample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <jpeglib.h>

extern char** environ;

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
// What fitting 6000 x 4000 into 1920 x 1080 gives: the height limits, 6000 / (4000 / 1080).
constexpr int kFittedWidth = 1620;
constexpr int kFittedHeight = 1080;

// Smooth colour waves with fine noise on top, so the encoder has detail to keep at every scale.
void FillPatternRow(std::vector<uint8_t>& row, int y)
{
    uint32_t noise = 2463534242u + static_cast<uint32_t>(y) * 2654435761u;
    for (int x = 0; x < kPictureWidth; ++x) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
        const int grain = static_cast<int>(noise & 31) - 16;
        row[x * 3 + 0] = static_cast<uint8_t>(std::clamp(128 + static_cast<int>(100 * wave) + grain, 0, 255));
        row[x * 3 + 1] = static_cast<uint8_t>((x ^ y) & 0xFF);
        row[x * 3 + 2] = static_cast<uint8_t>(std::clamp((x + y) / 40 + grain, 0, 255));
    }
}

void WritePictureFile(const std::filesystem::path& file)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kPictureWidth;
    info.image_height = kPictureHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(kPictureWidth * 3);
    for (int y = 0; y < kPictureHeight; ++y) {
        FillPatternRow(row, y);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

const std::filesystem::path& PictureFile()
{
    static const std::filesystem::path file = [] {
        const auto folder = std::filesystem::temp_directory_path() / "imagesaver-bench-load";
        std::filesystem::create_directories(folder);
        const auto path = folder / "camera-6000x4000.jpg";
        WritePictureFile(path);
        return path;
    }();
    return file;
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix))
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// The peak resident memory `load` adds on top of what the process holds before it. Memory freed
// by earlier runs is first handed back to the system, else the load would reuse it unseen;
// writing 5 to clear_refs then resets the kernel's high-water mark to the current size.
template <typename Load>
double ExtraPeakMegabytes(Load load)
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    load();
    return static_cast<double>(StatusKilobytes("VmHWM") - before) / 1024.0;
}

gfx::Bitmap LoadFitted()
{
    TJpegReader reader(PictureFile());
    return Resample(reader.DecodeAtLeast(kFittedWidth, kFittedHeight), kFittedWidth, kFittedHeight);
}

gfx::Bitmap LoadFullThenShrink()
{
    return Resample(ReadJpeg(PictureFile()), kFittedWidth, kFittedHeight);
}

template <gfx::Bitmap (*Load)()>
void BM_Load(benchmark::State& state)
{
    PictureFile();
    for (auto _ : state) {
        gfx::Bitmap fitted = Load();
        benchmark::DoNotOptimize(fitted.Data());
    }
    state.counters["peak_MB"] = ExtraPeakMegabytes([] { benchmark::DoNotOptimize(Load().Data()); });
}
BENCHMARK_TEMPLATE(BM_Load, LoadFitted)->Name("LoadFitted/ScaledDecode+AreaAverage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadFullThenShrink)->Name("LoadFitted/FullDecode+AreaAverage")->Unit(benchmark::kMillisecond);

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Runs the peer tool once; returns its peak resident memory in megabytes.
double RunThumbnailer(std::string tool, const std::filesystem::path& output)
{
    std::string input = PictureFile().string();
    std::string out = output.string();
    std::string size = "1920x1080";
    std::string sizeSwitch = "--size";
    std::string outputSwitch = "-o";
    char* argv[] = {tool.data(), input.data(), sizeSwitch.data(), size.data(), outputSwitch.data(), out.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_VipsThumbnail(benchmark::State& state)
{
    const std::string tool = FindOnPath("vipsthumbnail");
    if (tool.empty()) {
        state.SkipWithError("vipsthumbnail is not installed");
        for (auto _ : state) {
        }
        return;
    }
    const auto output = PictureFile().parent_path() / "thumbnail.jpg";
    double peak = 0;
    for (auto _ : state)
        peak = RunThumbnailer(tool, output);
    // The whole tool's peak, not an increase: it starts from nothing.
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_VipsThumbnail)->Name("LoadFitted/vipsthumbnail")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
