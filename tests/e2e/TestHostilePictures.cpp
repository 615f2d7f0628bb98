// The real program on a private X server, shown pictures made to break or stall a decoder: each
// is followed by a good picture, which must come; the main thread must never be kept busy for
// long; and the program must end promptly when a signal asks it to while such a picture is being
// decoded. Every file is made by the test, small on disk.

#include "../TempFolder.h"
#include "Process.h"
#include "ScreenChecks.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kBackgroundSetting = "4206624"; // 0x403020 as the file stores it
constexpr uint32_t kBackground = 0x203040;
// The good picture: one colour that no hostile file shows.
constexpr uint32_t kGood = 0x30C060;

// Bounds that a slow machine meets with room to spare, stretched for a sanitized build; the
// faults they catch took seconds.
constexpr auto kLongestStall = 1500ms;
constexpr auto kLongestExit = 3000ms;

int Milliseconds(Clock::duration duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AppendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// --- The files -----------------------------------------------------------------------------------

// A 24-bit Windows bitmap of one colour.
std::string SolidBitmap(int width, int height, uint32_t rgb)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    AppendLittleEndian(out, static_cast<uint32_t>(54 + rowBytes * height), 4);
    AppendLittleEndian(out, 0, 4);
    AppendLittleEndian(out, 54, 4);
    AppendLittleEndian(out, 40, 4);
    AppendLittleEndian(out, static_cast<uint32_t>(width), 4);
    AppendLittleEndian(out, static_cast<uint32_t>(height), 4);
    AppendLittleEndian(out, 1, 2);
    AppendLittleEndian(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        AppendLittleEndian(out, 0, 4);
    std::string row;
    for (int x = 0; x < width; ++x)
        row += {static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF), static_cast<char>(rgb >> 16)};
    row.resize(static_cast<size_t>(rowBytes), '\0');
    for (int y = 0; y < height; ++y)
        out += row;
    return out;
}

void AppendPngChunk(std::string& out, const char* type, const std::string& data)
{
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    AppendBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                     static_cast<uInt>(typed.size()))));
}

// A grey PNG of side x side black pixels, whose compressed data ends in a wrong checksum unless
// `intact`: with a wrong one, every row decodes before the error shows. Deflate compresses a
// block of rows once; the block, made to stand alone, is repeated, so that a picture of hundreds
// of megapixels takes a moment to make and well under a megabyte on disk.
std::string BlackPng(int side, bool intact)
{
    constexpr int kRowsABlock = 100;
    const std::string rows(static_cast<size_t>(side + 1) * kRowsABlock, '\0'); // filter byte and pixels
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string block(rows.size() / 500 + 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = static_cast<uInt>(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(block.size() - stream.avail_out);
    deflateEnd(&stream);

    std::string data = "\x78\xDA";
    const uLong blockChecksum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()),
                                        static_cast<uInt>(rows.size()));
    uLong checksum = adler32(0, nullptr, 0);
    for (int y = 0; y < side; y += kRowsABlock) {
        data += block;
        checksum = adler32_combine(checksum, blockChecksum, static_cast<z_off_t>(rows.size()));
    }
    data += std::string("\x03\x00", 2); // the last, empty block
    AppendBigEndian(data, intact ? static_cast<uint32_t>(checksum) : static_cast<uint32_t>(checksum) ^ 0xBAD0BAD0);

    std::string header;
    AppendBigEndian(header, static_cast<uint32_t>(side));
    AppendBigEndian(header, static_cast<uint32_t>(side));
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlacing
    std::string png = "\x89PNG\r\n\x1A\n";
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", data);
    AppendPngChunk(png, "IEND", "");
    return png;
}

// A JPEG of a colour gradient, written by libjpeg: baseline, or progressive with `scans` set.
std::string GradientJpeg(int width, int height, const std::vector<jpeg_scan_info>& scans = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(x * 255 / width);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(info.next_scanline * 255 / info.image_height);
            row[static_cast<size_t>(x) * 3 + 2] = 128;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// A progressive scan script of as many scans as a valid file can hold: the DC of all three
// components, then every AC coefficient of every component alone, in three passes of successive
// approximation. Each scan costs a decoder a pass over the whole picture.
std::vector<jpeg_scan_info> ManyScans()
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (const auto& [high, low] : {std::pair{0, 2}, std::pair{2, 1}, std::pair{1, 0}}) {
        for (int component = 0; component < 3; ++component) {
            for (int coefficient = 1; coefficient < 64; ++coefficient)
                scans.push_back({1, {component, 0, 0, 0}, coefficient, coefficient, high, low});
        }
    }
    return scans;
}

// --- Watching the program's main thread ----------------------------------------------------------

// Watches the program's main thread as the kernel sees it, every two milliseconds, and keeps the
// longest time it was running without a break: an event loop that waits for input sleeps, so a
// main thread that decodes a picture runs for as long as the decoding takes, and answers
// nothing meanwhile. (Qt here does not answer a window manager's _NET_WM_PING, whose round trip
// would say the same from outside; repainting an exposed area is done by the X server.)
class MainThreadWatch {
public:
    explicit MainThreadWatch(pid_t process)
        : stat_("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/stat"),
          thread_([this] { Run(); })
    {
    }
    ~MainThreadWatch()
    {
        stop_ = true;
        thread_.join();
    }

    [[nodiscard]] int LongestStallMs() const { return longest_; }
    [[nodiscard]] int Samples() const { return samples_; }

private:
    struct Sample {
        char state; // R while it runs or waits for a processor; 0 once it is gone
        long cpuTicks; // the processor time it has used, in clock ticks
    };

    Sample Read() const
    {
        std::ifstream stat(stat_);
        std::string line;
        std::getline(stat, line);
        const size_t end = line.rfind(')');
        if (end == std::string::npos || end + 2 >= line.size())
            return {'\0', 0};
        // After the name: the state, then fields 4 to 13, then the user and system times.
        std::istringstream fields(line.substr(end + 2));
        Sample sample{};
        std::string skipped;
        fields >> sample.state;
        for (int field = 4; field <= 13; ++field)
            fields >> skipped;
        long user = 0;
        long system = 0;
        fields >> user >> system;
        sample.cpuTicks = user + system;
        return sample;
    }

    // A stall is an unbroken run of the thread being busy, counted in the processor time it used
    // during the run: on a machine shared with other work a thread that waits for a processor
    // looks busy too, but uses none.
    void Run()
    {
        const long tickMs = 1000 / std::max(::sysconf(_SC_CLK_TCK), 1L);
        std::optional<long> ticksAtRunStart;
        while (!stop_) {
            const Sample sample = Read();
            if (sample.state == '\0')
                return;
            ++samples_;
            if (sample.state != 'R')
                ticksAtRunStart.reset();
            else if (!ticksAtRunStart)
                ticksAtRunStart = sample.cpuTicks;
            else
                longest_ = std::max(longest_.load(), static_cast<int>((sample.cpuTicks - *ticksAtRunStart) * tickMs));
            std::this_thread::sleep_for(2ms);
        }
    }

    const std::string stat_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> longest_ = 0;
    std::atomic<int> samples_ = 0;
    std::thread thread_;
};

// The most memory the process has held, from the kernel's account.
long PeakMemoryMb(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    }
    return -1;
}

// --- The table -------------------------------------------------------------------------------------

struct HostileFile {
    const char* name;
    std::function<std::string()> make;
};

std::ostream& operator<<(std::ostream& out, const HostileFile& file) { return out << file.name; }

class HostilePictureTest : public ::testing::TestWithParam<HostileFile> {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: the end-to-end tests need it";
        for (const char* name : {"runtime", "home", "config", "show"})
            std::filesystem::create_directories(folder.Path() / name);
        ::chmod((folder.Path() / "runtime").c_str(), 0700);
        std::filesystem::create_symlink(IMAGESAVER_PROGRAM, folder.Path() / "show" / "Show");
        display = std::make_unique<XDisplay>(Environment(""));
    }

    std::vector<std::string> Environment(const std::string& displayName) const
    {
        std::vector<std::string> environment = PrivateEnvironment(folder.Path());
        environment.insert(environment.end(), {"DISPLAY=" + displayName, "QT_QPA_PLATFORM=xcb"});
        return environment;
    }

    // A show of `pictures` in list order, one second apart, with `extraSet` lines for "[Set]".
    void WriteShow(const std::vector<std::string>& pictures, const std::string& extraSet = "")
    {
        std::string list;
        for (const std::string& picture : pictures)
            list += (folder.Path() / "show" / picture).string() + "=1\n";
        WriteFile(folder.Path() / "show" / "Show.002", "[Set]\nImageInterval=1\nEffectSpeed=1\nBackgroundColor=" +
                                                           std::string(kBackgroundSetting) + "\n" + extraSet +
                                                           "[Pictures]\n" + list);
    }

    [[nodiscard]] bool GoodPictureShown()
    {
        return Near(display->Screenshot(XDisplay::kWidth / 2, XDisplay::kHeight / 2, 1, 1).At(0, 0), kGood);
    }

    // Runs the show full screen until its good picture has come, watching its main thread all along,
    // then ends it with SIGTERM while the hostile file is read again; prints the figures.
    void RunShow(const std::string& row)
    {
        Process saver({"./Show", "/s"}, Environment(display->Name()), (folder.Path() / "show").string());
        int longestStall = 0;
        {
            const MainThreadWatch watch(saver.Id());
            ASSERT_TRUE(WaitUntil([&] { return display->FindWindow("Screen Show") != 0; }, 10s)) << "no saver window";
            // A slow build on a busy machine reads a picture of hundreds of megapixels in tens of
            // seconds; the main thread is what must stay free.
            EXPECT_TRUE(WaitUntil([&] { return GoodPictureShown(); }, 90s)) << "the good picture never came";
            // The list goes back to the hostile file once the good picture is in.
            std::this_thread::sleep_for(1500ms);
            longestStall = watch.LongestStallMs();
            EXPECT_GT(watch.Samples(), 0) << "the main thread could not be watched";
        }
        peakMb = PeakMemoryMb(saver.Id());
        const auto signalled = Clock::now();
        ::kill(saver.Id(), SIGTERM);
        const std::optional<int> exitCode = saver.WaitForExit(30s);
        const int exitMs = Milliseconds(Clock::now() - signalled);
        std::cout << "[ figures  ] " << row << ": peak memory " << peakMb << " MB, longest main-thread stall "
                  << longestStall << " ms, exit after SIGTERM " << exitMs << " ms\n";
        EXPECT_LT(longestStall, SlowBuildAllowance(kLongestStall).count()) << "the main thread was kept busy";
        ASSERT_TRUE(exitCode.has_value()) << "the saver did not end after SIGTERM";
        EXPECT_EQ(*exitCode, 0);
        EXPECT_LT(exitMs, SlowBuildAllowance(kLongestExit).count()) << "leaving waited for a decode";
    }

    TempFolder folder;
    std::unique_ptr<XDisplay> display;
    // The saver's peak memory in the last RunShow.
    long peakMb = -1;
};

TEST_P(HostilePictureTest, TheGoodPictureAfterItComesTheMainThreadStaysFreeAndTheEndIsPrompt)
{
    WriteFile(folder.Path() / "show" / GetParam().name, GetParam().make());
    WriteFile(folder.Path() / "show" / "good.bmp", SolidBitmap(640, 480, kGood));
    WriteShow({GetParam().name, "good.bmp"});
    RunShow(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostilePictureTest,
    ::testing::Values(
        // Every one of its 400 million pixels is decoded before the checksum fails.
        HostileFile{"bad-checksum-20000.png", [] { return BlackPng(20000, false); }},
        // Cut off half-way: the decoder reads the first half before it finds out.
        HostileFile{"truncated-8000x6000.jpg",
                    [] {
                        const std::string whole = GradientJpeg(8000, 6000);
                        return whole.substr(0, whole.size() / 2);
                    }},
        // 568 scans, each a pass over the whole picture.
        HostileFile{"many-scans.jpg", [] { return GradientJpeg(3000, 2000, ManyScans()); }}),
    [](const ::testing::TestParamInfo<HostileFile>& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// A background image of 81 megapixels, tiled or stretched: the window comes at once, the first
// picture on it, and the show holds no full-size copy of it.
TEST_F(HostilePictureTest, AHugeBackgroundImageIsReadOffTheMainThreadAtTheScreensSize)
{
    WriteFile(folder.Path() / "show" / "background.png", BlackPng(9000, true));
    WriteFile(folder.Path() / "show" / "good.bmp", SolidBitmap(640, 480, kGood));
    for (const char* tiled : {"1", "0"}) {
        WriteShow({"good.bmp"}, "Back_Mode_UseColor=0\nBack_Image_Filename=background.png\nBack_Image_UseTiled=" +
                                    std::string(tiled) + "\n");
        RunShow(std::string("background 9000x9000, tiled ") + tiled);
#if !defined(__SANITIZE_ADDRESS__)
        // Decoded whole on the main thread, and copied into every composition, it took 751 MB.
        EXPECT_LT(peakMb, 400);
#endif
    }
}

} // namespace
