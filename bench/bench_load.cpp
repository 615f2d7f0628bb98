// Loading a large camera picture for a 1920 x 1080 screen: decode at the strongest DCT
// reduction that still covers the fitted size, then area-average down to it. For comparison the
// same file is loaded at full size and then shrunk, and, when installed, vipsthumbnail makes the
// same thumbnail from the same file in the same run.
//
// Besides time, each benchmark reports the extra peak memory one load needs (counter peak_MB).
//
// The same for a 5120 x 2880 PNG, a wallpaper's size, fitted to 1920 x 1080: decoded row by row
// into the averaging, against decoding it whole and then shrinking it.
//
// Then real wallpapers: with IMAGESAVER_BENCH_WALLPAPERS=1 the pictures of Debian's
// plasma-workspace-wallpapers and gnome-backgrounds packages are fetched with apt-get download
// into the build folder (once) and each is fitted to 1920 x 1080 by `imagesaver-tool compose`
// and by `vipsthumbnail --size 1920x1080`, both as child processes. Per file the table gives
// the tool's time and peak memory as ratios to vipsthumbnail's (best of three runs each; peak
// memory from wait4). IMAGESAVER_BENCH_TOOL names another imagesaver-tool to measure, such as
// a build from before a change.

#include "show/readers/JpegReader.h"
#include "show/readers/PngReader.h"
#include "show/readers/Resample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <jpeglib.h>
#include <png.h>

extern char** environ;

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
// What fitting 6000 x 4000 into 1920 x 1080 gives: the height limits, 6000 / (4000 / 1080).
constexpr int kFittedWidth = 1620;
constexpr int kFittedHeight = 1080;

constexpr int kPngWidth = 5120;
constexpr int kPngHeight = 2880;
constexpr int kPngFittedWidth = 1920;
constexpr int kPngFittedHeight = 1080;

// Smooth colour waves with fine noise on top, so the encoder has detail to keep at every scale.
// The row holds three bytes for each of its pixels.
void FillPatternRow(std::vector<uint8_t>& row, int y)
{
    uint32_t noise = 2463534242u + static_cast<uint32_t>(y) * 2654435761u;
    const int width = static_cast<int>(row.size() / 3);
    for (int x = 0; x < width; ++x) {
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

void WritePngFile(const std::filesystem::path& file)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (out == nullptr || png == nullptr || info == nullptr)
        std::abort();
    if (setjmp(png_jmpbuf(png)) != 0)
        std::abort();
    png_init_io(png, out);
    png_set_IHDR(png, info, kPngWidth, kPngHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(kPngWidth * 3);
    for (int y = 0; y < kPngHeight; ++y) {
        FillPatternRow(row, y);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

std::filesystem::path BenchFile(const char* name, void (*write)(const std::filesystem::path&))
{
    const auto folder = std::filesystem::temp_directory_path() / "imagesaver-bench-load";
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    write(path);
    return path;
}

const std::filesystem::path& PictureFile()
{
    static const std::filesystem::path file = BenchFile("camera-6000x4000.jpg", WritePictureFile);
    return file;
}

const std::filesystem::path& PngFile()
{
    static const std::filesystem::path file = BenchFile("wallpaper-5120x2880.png", WritePngFile);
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
    return reader.DecodeFitted(kFittedWidth, kFittedHeight);
}

gfx::Bitmap LoadFullThenShrink()
{
    return Resample(ReadJpeg(PictureFile()), kFittedWidth, kFittedHeight);
}

gfx::Bitmap LoadPngFitted()
{
    TPngReader reader(PngFile(), 0);
    return ReadRows(reader, kPngFittedWidth, kPngFittedHeight, platform::PictureLimits{});
}

gfx::Bitmap LoadPngWholeThenShrink()
{
    TPngReader reader(PngFile(), 0);
    return Resample(ReadRows(reader, platform::PictureLimits{}), kPngFittedWidth, kPngFittedHeight);
}

template <gfx::Bitmap (*Load)()>
void BM_Load(benchmark::State& state)
{
    PictureFile();
    PngFile();
    for (auto _ : state) {
        gfx::Bitmap fitted = Load();
        benchmark::DoNotOptimize(fitted.Data());
    }
    state.counters["peak_MB"] = ExtraPeakMegabytes([] { benchmark::DoNotOptimize(Load().Data()); });
}
BENCHMARK_TEMPLATE(BM_Load, LoadFitted)->Name("LoadFitted/ScaledDecode+AreaAverage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadFullThenShrink)->Name("LoadFitted/FullDecode+AreaAverage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadPngFitted)->Name("LoadFittedPng/RowByRow+AreaAverage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, LoadPngWholeThenShrink)->Name("LoadFittedPng/WholeDecode+AreaAverage")->Unit(benchmark::kMillisecond);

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

struct ChildRun {
    bool succeeded = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs a program to its end, its output thrown away; its wall time and peak resident memory.
ChildRun RunChild(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, elapsed.count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::vector<std::string> ThumbnailerCall(const std::string& tool, const std::filesystem::path& input,
                                         const std::filesystem::path& output)
{
    return {tool, input.string(), "--size", "1920x1080", "-o", output.string()};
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
        peak = RunChild(ThumbnailerCall(tool, PictureFile(), output)).peakMegabytes;
    // The whole tool's peak, not an increase: it starts from nothing.
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_VipsThumbnail)->Name("LoadFitted/vipsthumbnail")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Real wallpapers against vipsthumbnail -------------------------------------------------------

constexpr const char* kWallpaperPackages[] = {"plasma-workspace-wallpapers", "gnome-backgrounds"};
constexpr int kRunsPerFile = 3;

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Downloads and unpacks the packages once; later runs reuse the folder.
bool FetchWallpapers(const std::filesystem::path& folder)
{
    const auto unpacked = folder / "root";
    if (std::filesystem::exists(unpacked))
        return true;
    std::filesystem::create_directories(folder);
    std::string command = "cd '" + folder.string() + "' && apt-get download -q";
    for (const char* package : kWallpaperPackages)
        command += std::string(" ") + package;
    command += " >/dev/null && for deb in *.deb; do dpkg-deb -x \"$deb\" root || exit 1; done";
    return Run(command);
}

bool IsPictureFile(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png" || extension == ".webp";
}

std::vector<std::filesystem::path> PicturesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    // The packages link one picture under several sizes' names; each file is measured once.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_symlink() && entry.is_regular_file() && IsPictureFile(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The fastest of a few runs (the machine may be busy with other work) and the largest peak.
ChildRun BestOf(const std::vector<std::string>& call)
{
    ChildRun best;
    for (int i = 0; i < kRunsPerFile; ++i) {
        const ChildRun run = RunChild(call);
        if (!run.succeeded)
            return run;
        best.seconds = i == 0 ? run.seconds : std::min(best.seconds, run.seconds);
        best.peakMegabytes = std::max(best.peakMegabytes, run.peakMegabytes);
        best.succeeded = true;
    }
    return best;
}

std::string ToolToMeasure()
{
    const char* chosen = std::getenv("IMAGESAVER_BENCH_TOOL");
    return chosen != nullptr && *chosen != '\0' ? chosen : IMAGESAVER_TOOL_PATH;
}

void CompareOnWallpapers()
{
    const char* asked = std::getenv("IMAGESAVER_BENCH_WALLPAPERS");
    if (asked == nullptr || std::string(asked) != "1") {
        std::cout << "\nWallpapers: set IMAGESAVER_BENCH_WALLPAPERS=1 to fetch Debian's wallpaper packages "
                     "and compare with vipsthumbnail.\n";
        return;
    }
    const std::string vips = FindOnPath("vipsthumbnail");
    const std::filesystem::path folder = IMAGESAVER_BENCH_WALLPAPER_DIR;
    if (vips.empty() || !FetchWallpapers(folder)) {
        std::cout << "\nWallpapers: " << (vips.empty() ? "vipsthumbnail is not installed" : "fetching failed")
                  << "\n";
        return;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string tool = ToolToMeasure();
    const auto ours = folder / "composed.bmp";
    const auto theirs = folder / "thumbnail.v";
    std::cout << "\nFitting to 1920x1080: " << tool << " compose against vipsthumbnail\n"
              << "time_s  vips_s  time_ratio  peak_MB  vips_MB  peak_ratio  file\n"
              << std::fixed;
    int overGoal = 0;
    int unread = 0;
    for (const auto& file : PicturesIn(folder / "root")) {
        const std::string name = std::filesystem::relative(file, folder / "root").string();
        const ChildRun peer = BestOf(ThumbnailerCall(vips, file, theirs));
        const ChildRun run = BestOf({tool, "compose", "--screen", "1920x1080", "--fit", file.string(),
                                     "--out", ours.string()});
        if (!run.succeeded || !peer.succeeded) {
            ++unread;
            std::cout << (run.succeeded ? "vipsthumbnail failed: " : "not read: ") << name << '\n';
            continue;
        }
        const double timeRatio = run.seconds / peer.seconds;
        const double peakRatio = run.peakMegabytes / peer.peakMegabytes;
        overGoal += timeRatio > 1.0 || peakRatio > 1.0;
        std::cout << std::setprecision(3) << std::setw(6) << run.seconds << "  " << std::setw(6) << peer.seconds
                  << "  " << std::setprecision(2) << std::setw(10) << timeRatio << "  " << std::setprecision(0)
                  << std::setw(7) << run.peakMegabytes << "  " << std::setw(7) << peer.peakMegabytes << "  "
                  << std::setprecision(2) << std::setw(10) << peakRatio << "  " << name << std::endl;
    }
    std::cout << overGoal << " files above the goal of 1.0 in time or memory, " << unread << " not read\n";
}

} // namespace

// The wallpapers come first: a child started by posix_spawn reports in ru_maxrss at least the
// peak this process had reached, so the children must be measured while it is still small.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CompareOnWallpapers();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
