#include "platform/PictureLoader.h"

#include "shells/qt/platform/QtPictureLoader.h"
#include "show/readers/GifReader.h"
#include "show/readers/HeifReader.h"
#include "show/readers/JpegReader.h"
#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <malloc.h>

using platform::TPictureError;

namespace {

// Each file goes to the reader its extension names, as the show does.
void Load(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".jpg")
        (void)ReadJpeg(file);
    else if (extension == ".gif")
        (void)ReadGif(file, 0);
    else
        (void)platform::QtPictureLoader().Load(file, extension, 0, {});
}

// The most memory the process has held at once, in bytes, since the last ResetPeakMemory.
int64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// Memory freed by an earlier read goes back to the system first: pages the allocator kept would
// let a later read grow without raising the peak.
bool ResetPeakMemory()
{
    ::malloc_trim(0);
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends a PNG or MNG chunk with its length and checksum.
void AppendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data)
{
    AppendBigEndian(file, static_cast<uint32_t>(data.size()));
    const size_t typeStart = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    AppendBigEndian(file, Crc32(file.data() + typeStart, file.size() - typeStart));
}

// An MNG animation whose header declares 64 x 64 and whose one frame is a 16000 x 16000 PNG of
// one bit a pixel: about 32 kB on disk, over a gigabyte once a reader draws it.
std::vector<uint8_t> GiantFrameMng()
{
    constexpr uint32_t kSide = 16000;
    std::vector<uint8_t> file = {0x8a, 'M', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (const uint32_t field : {64u, 64u, 1u, 0u, 0u, 0u, 1u})
        AppendBigEndian(header, field);
    AppendChunk(file, "MHDR", header);
    std::vector<uint8_t> frame;
    AppendBigEndian(frame, kSide);
    AppendBigEndian(frame, kSide);
    frame.insert(frame.end(), {1, 0, 0, 0, 0}); // one-bit grey, no interlacing
    AppendChunk(file, "IHDR", frame);
    // Each row: the filter byte and kSide / 8 bytes of black.
    const QByteArray rows(static_cast<qsizetype>(kSide * (1 + kSide / 8)), '\0');
    const QByteArray packed = qCompress(rows, 9).mid(4); // without Qt's own length prefix
    AppendChunk(file, "IDAT", std::vector<uint8_t>(packed.begin(), packed.end()));
    AppendChunk(file, "IEND", {});
    AppendChunk(file, "MEND", {});
    return file;
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Every place of `file` where `type` stands with at least 16 bytes from there on: the boxes of
// that type, whose first fields the tests change in place.
std::vector<size_t> BoxesOfType(const std::vector<uint8_t>& file, const char* type)
{
    std::vector<size_t> boxes;
    for (auto at = file.begin(); (at = std::search(at, file.end(), type, type + 4)) != file.end(); ++at) {
        if (file.end() - at >= 16)
            boxes.push_back(static_cast<size_t>(at - file.begin()));
    }
    return boxes;
}

heif_error KeepWritten(heif_context*, const void* data, size_t size, void* file)
{
    auto& bytes = *static_cast<std::vector<uint8_t>*>(file);
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// `file` with every "ispe" box (after its type: version and flags, then width and height)
// claiming width x height, as the container's word on the picture's stored size.
std::vector<uint8_t> WithStoredSize(std::vector<uint8_t> file, uint32_t width, uint32_t height)
{
    for (const size_t ispe : BoxesOfType(file, "ispe")) {
        PutBigEndian(file, ispe + 8, width, 4);
        PutBigEndian(file, ispe + 12, height, 4);
    }
    return file;
}

// A grey picture of side x side coded as HEVC or AV1 in a HEIF file: a few hundred bytes.
std::vector<uint8_t> GreyHeif(heif_compression_format format, int side)
{
    std::vector<uint8_t> file;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok &&
        heif_image_create(side, side, heif_colorspace_YCbCr, heif_chroma_420, &image).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 10);
        for (const heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
            const int planeSide = channel == heif_channel_Y ? side : (side + 1) / 2;
            heif_image_add_plane(image, channel, planeSide, planeSide, 8);
            int stride = 0;
            uint8_t* plane = heif_image_get_plane(image, channel, &stride);
            std::memset(plane, 128, static_cast<size_t>(stride) * static_cast<size_t>(planeSide));
        }
        heif_writer writer{1, KeepWritten};
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(context, &writer, &file);
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

std::vector<uint8_t> MakeBox(const char* type, const std::vector<uint8_t>& content)
{
    std::vector<uint8_t> box;
    AppendBigEndian(box, static_cast<uint32_t>(8 + content.size()));
    box.insert(box.end(), type, type + 4);
    box.insert(box.end(), content.begin(), content.end());
    return box;
}

// A box with a version and flags (here always 0) before its content.
std::vector<uint8_t> MakeFullBox(const char* type, uint8_t version, std::vector<uint8_t> content)
{
    content.insert(content.begin(), {version, 0, 0, 0});
    return MakeBox(type, content);
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> joined;
    for (const std::vector<uint8_t>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The whole box of `type` in `file` (the first one), or nothing.
std::vector<uint8_t> BoxOf(const std::vector<uint8_t>& file, const char* type)
{
    const std::vector<size_t> found = BoxesOfType(file, type);
    if (found.empty() || found[0] < 4)
        return {};
    const size_t start = found[0] - 4;
    const size_t size = size_t{file[start]} << 24 | size_t{file[start + 1]} << 16 | size_t{file[start + 2]} << 8 |
                        file[start + 3];
    return size <= file.size() - start ? std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(start),
                                                              file.begin() + static_cast<ptrdiff_t>(start + size))
                                       : std::vector<uint8_t>{};
}

// A grid picture of 64 x 64 made of one tile, whose container says the tile is 64 x 64 too,
// while its coded stream is that of `single` (a one-picture HEIC file): the tile's parameter
// sets (its "hvcC" box) and its data (all of single's "mdat").
std::vector<uint8_t> GridOfOneTile(const std::vector<uint8_t>& single)
{
    const std::vector<uint8_t> hvcC = BoxOf(single, "hvcC");
    const std::vector<uint8_t> mdat = BoxOf(single, "mdat");
    if (hvcC.empty() || mdat.size() < 8)
        return {};
    const std::vector<uint8_t> tile(mdat.begin() + 8, mdat.end());
    std::vector<uint8_t> ispe;
    AppendBigEndian(ispe, 64);
    AppendBigEndian(ispe, 64);
    const std::vector<uint8_t> ftyp = MakeBox("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
    // Item 1 is the tile, in the file after the meta box; item 2 the grid, described in "idat".
    const auto meta = [&](uint32_t tileOffset) {
        std::vector<uint8_t> iloc = {0x44, 0x00, 0, 2};
        for (const uint32_t field : {0x00010000u, 0x00000001u, tileOffset, static_cast<uint32_t>(tile.size()),
                                     0x00020001u, 0x00000001u, 0u, 8u})
            AppendBigEndian(iloc, field);
        return MakeFullBox("meta", 0, Joined({
            MakeFullBox("hdlr", 0, {0, 0, 0, 0, 'p', 'i', 'c', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
            MakeFullBox("pitm", 0, {0, 2}),
            MakeFullBox("iinf", 0, Joined({{0, 2}, MakeFullBox("infe", 2, {0, 1, 0, 0, 'h', 'v', 'c', '1', 0}),
                                                 MakeFullBox("infe", 2, {0, 2, 0, 0, 'g', 'r', 'i', 'd', 0})})),
            MakeFullBox("iref", 0, MakeBox("dimg", {0, 2, 0, 1, 0, 1})),
            MakeBox("iprp", Joined({MakeBox("ipco", Joined({hvcC, MakeFullBox("ispe", 0, ispe)})),
                                    MakeFullBox("ipma", 0, {0, 0, 0, 2, 0, 1, 2, 0x81, 0x02, 0, 2, 1, 0x02})})),
            MakeFullBox("iloc", 1, iloc),
            MakeBox("idat", {0, 0, 0, 0, 0, 64, 0, 64}),
        }));
    };
    const size_t tileOffset = ftyp.size() + meta(0).size() + 8;
    return Joined({ftyp, meta(static_cast<uint32_t>(tileOffset)), MakeBox("mdat", tile)});
}

// blocks.heic is a grid of one 64 x 32 tile, with a grid of its alpha beside it. Its grid
// description (version, flags, rows and columns less one, then the output's width and height in
// 16 bits each, kept in the "idat" box) is changed to draw that tile on an 8000 x 8000 canvas.
// With a `storedWidth`, every "ispe" box claims that width, so the picture is stored as a long
// strip as wide as the canvas.
std::vector<uint8_t> GridOnAGiantCanvas(std::optional<uint32_t> storedWidth = std::nullopt)
{
    std::vector<uint8_t> file = ReadBytes(TestDataFile("pictures/blocks.heic"));
    const std::vector<size_t> idat = BoxesOfType(file, "idat");
    if (idat.size() != 1)
        return {};
    PutBigEndian(file, idat[0] + 4 + 4, 8000, 2);
    PutBigEndian(file, idat[0] + 4 + 6, 8000, 2);
    return storedWidth ? WithStoredSize(std::move(file), *storedWidth, 32) : file;
}

} // namespace

TEST(PictureLimits, RefuseEmptyAndOversizedPictures)
{
    struct Case {
        int64_t width, height;
        bool allowed;
    };
    const Case cases[] = {
        {1, 1, true},       {20000, 20000, true}, {20001, 1, false}, {1, 20001, false},
        {0, 10, false},     {10, -1, false},      {65535, 65535, false},
    };
    for (const Case& c : cases) {
        if (c.allowed)
            EXPECT_NO_THROW(platform::CheckPictureSize(c.width, c.height)) << c.width << " x " << c.height;
        else
            EXPECT_THROW(platform::CheckPictureSize(c.width, c.height), TPictureError)
                << c.width << " x " << c.height;
    }
    const platform::PictureLimits small{.maxSide = 100, .maxPixels = 1000};
    EXPECT_NO_THROW(platform::CheckPictureSize(10, 100, small));
    EXPECT_THROW(platform::CheckPictureSize(11, 100, small), TPictureError);
}

// Every file in malformed/ is cut short, damaged, or announces a picture far over the limits
// with only a few bytes behind the header. Each must be refused with TPictureError: no crash,
// no other exception, and never more memory than reading one picture may take.
TEST(MalformedPictures, AreRefusedByEveryReader)
{
    const bool peakKnown = ResetPeakMemory() && PeakMemory() > 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataFile("malformed"))) {
        ++files;
        const int64_t before = PeakMemory();
        EXPECT_THROW(Load(entry.path()), TPictureError) << entry.path().filename();
        if (peakKnown) {
            EXPECT_LT(PeakMemory() - before, platform::PictureLimits{}.maxBytes) << entry.path().filename();
        }
        ResetPeakMemory();
    }
    EXPECT_GE(files, 14);
}

// Files made to slip past the bound on one picture's memory, each refused while the process's
// peak memory stays under that bound. The limits are tight, so that a reader that believed the
// coded stream rather than the header would show in the peak.
TEST(HostilePictures, AreRefusedWithinTheMemoryBound)
{
    const platform::PictureLimits limits{.maxBytes = int64_t{4} << 20};
    // Coded at 2048 x 2048. libheif holds the size that the container's copy of the parameter
    // sets gives to the longer stored side; the reader holds every stream's own to the stored size.
    const std::vector<uint8_t> hevc = GreyHeif(heif_compression_HEVC, 2048);
    const std::vector<uint8_t> av1 = GreyHeif(heif_compression_AV1, 2048);
    const auto readHeif = [&](std::span<const uint8_t> bytes) {
        THeifReader reader(bytes, 0, limits);
        (void)ReadRows(reader, limits);
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(std::span<const uint8_t>)> read;
    } cases[] = {
        {"MNG of 64 x 64 carrying a 16000 x 16000 frame", GiantFrameMng(),
         [&](std::span<const uint8_t> bytes) { (void)platform::QtPictureLoader().Load(bytes, ".mng", 0, limits); }},
        {"HEIC of 64 x 64 coding 2048 x 2048", WithStoredSize(hevc, 64, 64), readHeif},
        {"HEIC of 2048 x 64 coding 2048 x 2048", WithStoredSize(hevc, 2048, 64), readHeif},
        {"HEIC grid of one 64 x 64 tile coding 2048 x 2048", GridOfOneTile(WithStoredSize(hevc, 64, 64)), readHeif},
        {"HEIC grid of 64 x 32 on an 8000 x 8000 canvas", GridOnAGiantCanvas(), readHeif},
        {"HEIC grid of 8000 x 32 on an 8000 x 8000 canvas", GridOnAGiantCanvas(8000), readHeif},
        {"AVIF of 64 x 64 coding 2048 x 2048", WithStoredSize(av1, 64, 64), readHeif},
        {"AVIF of 64 x 2048 coding 2048 x 2048", WithStoredSize(av1, 64, 2048), readHeif},
    };
    // The same grid around an honest tile reads, so the hand-made container is sound.
    ASSERT_NO_THROW(readHeif(GridOfOneTile(GreyHeif(heif_compression_HEVC, 64))));
    const bool peakKnown = ResetPeakMemory() && PeakMemory() > 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_LT(c.bytes.size(), 64u << 10);
        ResetPeakMemory();
        const int64_t before = PeakMemory();
        EXPECT_THROW(c.read(c.bytes), TPictureError);
        if (peakKnown) {
            EXPECT_LT(PeakMemory() - before, limits.maxBytes);
        }
    }
}

// Qt has readers for more formats than the saver promises; none of them is used, even for a
// picture that Qt itself wrote.
TEST(QtPictureLoader, ReadsOnlyTheFormatsTheSaverPromises)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const char* format : {"tga", "wbmp", "icns", "ppm", "pbm", "xpm", "xbm"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, format))
            continue; // no writer for it here, and so no reader to keep out either
        const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                            static_cast<size_t>(bytes.size()));
        EXPECT_THROW((void)platform::QtPictureLoader().Load(file, format, 0, {}), TPictureError);
    }
}
