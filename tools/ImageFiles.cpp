/*
 * Reads pictures through the tool services after checking that the path is a regular file. It
 * writes them either as a 24-bit BMP built here or as a PNG through the services, chosen by the
 * case-folded extension. Every failure is thrown as std::runtime_error with the path in its
 * message.
 */
#include "tools/ImageFiles.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

// Writes the low `bytes` bytes of value, lowest first; for example, 54 written in 4 bytes gives 36
// 00 00 00.
void PutLittleEndian(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A Windows bitmap with the 40-byte information header, 24 bits a pixel, rows bottom-up. Our
// bitmaps already keep the file's pixel order and row padding, so rows are written as they are.
void WriteBmp(const std::string& path, const gfx::Bitmap& bitmap)
{
    constexpr uint32_t kFileHeaderBytes = 14;
    constexpr uint32_t kInfoHeaderBytes = 40;
    const uint64_t pixelBytes = static_cast<uint64_t>(bitmap.Stride()) * bitmap.Height();
    // The BMP size field has 32 bits, so the pixels plus the 54 header bytes must fit. The product
    // is computed in 64 bits so it cannot wrap.
    if (pixelBytes > UINT32_MAX - kFileHeaderBytes - kInfoHeaderBytes)
        throw std::runtime_error(path + ": picture too large for a BMP file");

    std::array<uint8_t, kFileHeaderBytes + kInfoHeaderBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    // File size is 54 plus the pixel bytes. A 2x2 picture with a stride of 8 gives 16 pixel bytes,
    // 70 in all.
    PutLittleEndian(&header[2], static_cast<uint32_t>(header.size() + pixelBytes), 4);
    // Pixel data starts right after both headers, at byte 54.
    PutLittleEndian(&header[10], static_cast<uint32_t>(header.size()), 4);
    uint8_t* info = &header[kFileHeaderBytes];
    PutLittleEndian(info, kInfoHeaderBytes, 4);
    PutLittleEndian(info + 4, static_cast<uint32_t>(bitmap.Width()), 4);
    // A positive height marks rows as stored bottom-up, so the loop below writes the last row
    // first.
    PutLittleEndian(info + 8, static_cast<uint32_t>(bitmap.Height()), 4);
    PutLittleEndian(info + 12, 1, 2);  // planes
    PutLittleEndian(info + 14, 24, 2); // bits a pixel
    PutLittleEndian(info + 20, static_cast<uint32_t>(pixelBytes), 4);
    PutLittleEndian(info + 24, 2835, 4); // 72 dots an inch, in dots a metre
    PutLittleEndian(info + 28, 2835, 4);

    std::ofstream out(platform::ToFileSystemPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    for (int32_t y = bitmap.Height() - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(bitmap.Row(y)), bitmap.Stride());
    // All writes come before flush, so a failed open or any failed write shows in the stream state
    // tested here.
    if (!out.flush())
        throw std::runtime_error(path + ": cannot write the file");
}

} // namespace

std::optional<std::string> WhyNotARegularFile(const std::string& path)
{
    std::error_code error;
    // std::filesystem::status follows links, so a link to a regular file passes. A missing or
    // unreachable path returns the system's message.
    const std::filesystem::file_status status = std::filesystem::status(platform::ToFileSystemPath(path), error);
    if (error)
        return error.message();
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    return std::nullopt;
}

gfx::Bitmap ReadImageFile(TToolServices& services, const std::string& path)
{
    if (const std::optional<std::string> reason = WhyNotARegularFile(path))
        throw std::runtime_error(path + ": cannot read: " + *reason);
    std::optional<gfx::Bitmap> picture = services.ReadPicture(path);
    if (!picture)
        throw std::runtime_error(path + ": cannot read the picture (BMP or PNG expected)");
    return std::move(*picture);
}

void WriteImageFile(TToolServices& services, const std::string& path, const gfx::Bitmap& bitmap)
{
    // Folding the case lets ".BMP" and ".Png" choose a format as well.
    const std::string extension = platform::FoldCase(platform::ExtractFileExt(path));
    if (extension == ".bmp") {
        WriteBmp(path, bitmap);
        return;
    }
    if (extension != ".png")
        throw std::runtime_error(path + ": the output must end in .bmp or .png");
    if (!services.WritePng(path, bitmap))
        throw std::runtime_error(path + ": cannot write the file");
}
