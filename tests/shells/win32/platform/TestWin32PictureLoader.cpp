#include "shells/win32/platform/Win32PictureLoader.h"

#include "tests/TestData.h"
#include "tests/platform/PictureLoaderContract.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

using platform::TPictureError;

namespace {

using picture_loader_contract::kBackground;

gfx::Bitmap Load(const platform::PictureSource& source, std::string_view extension,
                 const platform::PictureLimits& limits = {})
{
    return platform::Win32PictureLoader().Load(source, extension, kBackground, limits);
}

gfx::Bitmap Load(const char* name, std::string_view extension, const platform::PictureLimits& limits = {})
{
    return Load(TestDataFile(name), extension, limits);
}

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A 24-bit Windows bitmap of width x height, every pixel black.
std::vector<uint8_t> BlackBitmap(uint32_t width, uint32_t height)
{
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + size_t{stride} * height);
    file[0] = 'B';
    file[1] = 'M';
    PutLittleEndian(file, 2, static_cast<uint32_t>(file.size()), 4);
    PutLittleEndian(file, 10, 54, 4);
    PutLittleEndian(file, 14, 40, 4);
    PutLittleEndian(file, 18, width, 4);
    PutLittleEndian(file, 22, height, 4);
    PutLittleEndian(file, 26, 1, 2);
    PutLittleEndian(file, 28, 24, 2);
    return file;
}

// An icon of one picture whose header announces width x height (twice the height for a Windows
// bitmap, whose mask lies beneath the colours), with no pixels behind it: a few dozen bytes.
std::vector<uint8_t> IconAnnouncing(uint32_t width, uint32_t height, bool png)
{
    std::vector<uint8_t> file(6 + 16 + 40);
    PutLittleEndian(file, 2, 1, 2); // an icon
    PutLittleEndian(file, 4, 1, 2); // one picture
    PutLittleEndian(file, 6 + 8, 40, 4);
    PutLittleEndian(file, 6 + 12, 22, 4);
    if (png) {
        const uint8_t header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        std::copy(std::begin(header), std::end(header), file.begin() + 22);
        for (int i = 0; i < 4; ++i) {
            file[22 + 16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
            file[22 + 20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        file[22 + 24] = 8; // bits a channel
        file[22 + 25] = 6; // red, green, blue and alpha
    } else {
        PutLittleEndian(file, 22, 40, 4);
        PutLittleEndian(file, 22 + 4, width, 4);
        PutLittleEndian(file, 22 + 8, 2 * height, 4);
        PutLittleEndian(file, 22 + 12, 1, 2);
        PutLittleEndian(file, 22 + 14, 32, 2);
    }
    return file;
}

std::string ExtensionOf(const std::filesystem::path& file) { return file.extension().string(); }

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, PictureLoaderContract, platform::Win32PictureLoader);

// Each extension is read by its own format's codec only: a PNG named .bmp is not read, and the
// formats the show reads itself are not this loader's.
TEST(Win32PictureLoader, GoesByTheExtensionNotByTheContent)
{
    EXPECT_EQ(Load("pictures/palette16.bmp", "bmp"), Load("pictures/palette16.bmp", ".bMp"));
    EXPECT_EQ(Load("pictures/palette16.bmp", "dib"), Load("pictures/palette16.bmp", ".bmp"));
    EXPECT_THROW(Load("pictures/rgba.png", ".bmp"), TPictureError);
    EXPECT_THROW(Load("pictures/palette16.bmp", ".ico"), TPictureError);
    for (const char* extension : {".xyz", "", ".", ".wmf", ".png", ".jpg"})
        EXPECT_THROW(Load("pictures/palette16.bmp", extension), TPictureError) << '"' << extension << '"';
}

TEST(Win32PictureLoader, ReadsFromMemoryAsFromTheFile)
{
    for (const char* name : {"pictures/palette16.bmp", "pictures/argb32.bmp", "pictures/alpha.ico"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadBytes(TestDataFile(name));
        const std::string extension = ExtensionOf(name);
        EXPECT_EQ(Load(std::span<const uint8_t>(bytes), extension), Load(name, extension));
    }
}

// The icon codec draws a picture whole as soon as it is opened, so an icon's announced size is
// refused on the file's header, before the codec allocates anything for it.
TEST(Win32PictureLoader, RefusesAGiantIconOnItsHeader)
{
    for (const bool png : {false, true}) {
        SCOPED_TRACE(png ? "PNG picture" : "bitmap picture");
        const std::vector<uint8_t> icon = IconAnnouncing(30000, 30000, png);
        try {
            (void)Load(std::span<const uint8_t>(icon), ".ico");
            ADD_FAILURE() << "the icon was read";
        } catch (const TPictureError& error) {
            EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
        }
        const std::vector<uint8_t> small = IconAnnouncing(16, 16, png);
        try {
            (void)Load(std::span<const uint8_t>(small), ".ico", {.maxSide = 15});
            ADD_FAILURE() << "the icon was read";
        } catch (const TPictureError& error) {
            EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
        }
    }
}

// Cut short, damaged, or announcing a picture far over the limits: every such file of a format
// this loader takes is refused with TPictureError, never another exception or a crash.
TEST(Win32PictureLoader, RefusesMalformedFiles)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataFile("malformed"))) {
        const std::string extension = ExtensionOf(entry.path());
        if (extension != ".bmp" && extension != ".heic" && extension != ".avif")
            continue;
        ++files;
        EXPECT_THROW((void)Load(entry.path(), extension), TPictureError) << entry.path().filename();
    }
    EXPECT_GE(files, 3);
    const std::vector<uint8_t> icon = ReadBytes(TestDataFile("pictures/alpha.ico"));
    for (const size_t size : {size_t{0}, size_t{5}, size_t{21}, icon.size() / 2, icon.size() - 1}) {
        const std::vector<uint8_t> cut(icon.begin(), icon.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_THROW((void)Load(std::span<const uint8_t>(cut), ".ico"), TPictureError) << size << " bytes";
    }
}

// A picture taller than one band of rows is decoded in several, and the caller is asked before
// each whether to go on; its no gives the reading up.
TEST(Win32PictureLoader, AsksBetweenBandsWhetherToGoOn)
{
    const std::vector<uint8_t> tall = BlackBitmap(1024, 1000);
    int asked = 0;
    platform::PictureLimits limits{.keepReading = [&asked] {
        ++asked;
        return true;
    }};
    EXPECT_EQ(Load(std::span<const uint8_t>(tall), ".bmp", limits).Height(), 1000);
    EXPECT_GT(asked, 1);

    const int bands = asked;
    asked = 0;
    limits.keepReading = [&asked] { return ++asked < 2; };
    EXPECT_THROW((void)Load(std::span<const uint8_t>(tall), ".bmp", limits), TPictureError);
    EXPECT_EQ(asked, 2) << "of " << bands << " bands";
}

// The show reads pictures on worker threads, which have COM or not: the loader works on either
// and leaves the thread's apartment as it found it.
TEST(Win32PictureLoader, LeavesTheThreadsApartmentAsItWas)
{
    std::thread([] {
        EXPECT_NO_THROW((void)Load("pictures/palette16.bmp", ".bmp"));
        // Still without COM: a single-threaded apartment can be entered.
        const HRESULT entered = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(entered, S_OK);
        EXPECT_NO_THROW((void)Load("pictures/alpha.ico", ".ico"));
        // Still in that apartment.
        EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        ::CoUninitialize();
        if (SUCCEEDED(entered))
            ::CoUninitialize();
    }).join();
}

// Each load releases its codec, stream and file: many loads hold no more memory or handles than
// a few.
TEST(Win32PictureLoader, HoldsNothingAfterALoad)
{
    const std::vector<uint8_t> icon = ReadBytes(TestDataFile("pictures/alpha.ico"));
    const auto loadSome = [&](int count) {
        for (int i = 0; i < count; ++i) {
            (void)Load("pictures/palette16.bmp", ".bmp");
            (void)Load(std::span<const uint8_t>(icon), ".ico");
        }
    };
    const auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters);
        return static_cast<int64_t>(counters.PrivateUsage);
    };
    const auto handles = [] {
        DWORD count = 0;
        ::GetProcessHandleCount(::GetCurrentProcess(), &count);
        return static_cast<int64_t>(count);
    };
    loadSome(50); // the codecs' one-time setup
    const int64_t bytesBefore = privateBytes();
    const int64_t handlesBefore = handles();
    loadSome(1000);
    EXPECT_LT(privateBytes() - bytesBefore, int64_t{1} << 20);
    EXPECT_LT(handles() - handlesBefore, 10);
}
