#include "show/readers/HeifCanvas.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using platform::TPictureError;

namespace {

// The meta box holds every description of the pictures; a real one is a few kilobytes, so one far
// larger is refused rather than read.
constexpr uint64_t kMaxMetaBytes = 16 << 20;

// The bytes of a description that give a canvas's size: a grid's (version, flags, rows and
// columns, then width and height) or an overlay's (version, flags, four fill samples, then width
// and height), each size in 2 bytes, or 4 when bit 0 of the flags is set.
constexpr size_t kGridSizeOffset = 4;
constexpr size_t kOverlaySizeOffset = 10;
constexpr size_t kDescriptionBytes = kOverlaySizeOffset + 8;

// An item location whose numbers take no bytes at all costs nothing to state and could repeat
// for ever; libheif refuses files with more items or extents than these, and so does this reader.
constexpr uint64_t kMaxItems = 20000;
constexpr uint64_t kMaxExtentsPerItem = 32;

[[noreturn]] void Malformed(const char* what) { throw TPictureError(std::string("HEIF: ") + what); }

// A run of the file's bytes, read from memory or from the file itself on demand.
class FileBytes {
public:
    explicit FileBytes(const platform::PictureSource& source) : source_(source)
    {
        if (const auto* path = std::get_if<std::filesystem::path>(&source_)) {
            file_.open(*path, std::ios::binary);
            file_.seekg(0, std::ios::end);
            if (!file_)
                Malformed("the file cannot be read");
            size_ = static_cast<uint64_t>(file_.tellg());
        } else {
            size_ = std::get<std::span<const uint8_t>>(source_).size();
        }
    }

    [[nodiscard]] uint64_t Size() const { return size_; }

    // The bytes at [offset, offset + count), of which there must be as many.
    std::vector<uint8_t> Read(uint64_t offset, uint64_t count)
    {
        if (offset > size_ || count > size_ - offset)
            Malformed("a box reaches beyond the end of the file");
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        if (const auto* memory = std::get_if<std::span<const uint8_t>>(&source_)) {
            std::copy_n(memory->begin() + static_cast<ptrdiff_t>(offset), bytes.size(), bytes.begin());
            return bytes;
        }
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        if (!file_)
            Malformed("the file cannot be read");
        return bytes;
    }

private:
    const platform::PictureSource& source_;
    std::ifstream file_;
    uint64_t size_ = 0;
};

// Big-endian numbers of 0 to 8 bytes, one after another; running short throws.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Number(size_t size)
    {
        if (size > bytes_.size() - position_)
            Malformed("a box ends early");
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value = value << 8 | bytes_[position_++];
        return value;
    }

    std::string_view Type()
    {
        const size_t at = position_;
        (void)Number(4);
        return {reinterpret_cast<const char*>(bytes_.data() + at), 4};
    }

    [[nodiscard]] std::span<const uint8_t> Rest() const { return bytes_.subspan(position_); }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// A box's size and type; `header` is the number of bytes they take.
struct BoxHeader {
    uint64_t size = 0;
    std::string_view type;
    uint64_t header = 8;
};

// The header at the start of `bytes`, a box whose content may run at most to `available` bytes;
// a size of 0 means it runs to the end.
BoxHeader ReadBoxHeader(std::span<const uint8_t> bytes, uint64_t available)
{
    Cursor cursor(bytes);
    BoxHeader box;
    box.size = cursor.Number(4);
    box.type = cursor.Type();
    if (box.size == 1) {
        box.size = cursor.Number(8);
        box.header = 16;
    } else if (box.size == 0) {
        box.size = available;
    }
    if (box.size < box.header || box.size > available)
        Malformed("a box reaches beyond its container");
    return box;
}

struct Box {
    std::string_view type;
    std::span<const uint8_t> content;
};

std::vector<Box> ChildBoxes(std::span<const uint8_t> bytes)
{
    std::vector<Box> boxes;
    while (bytes.size() >= 8) {
        const BoxHeader header = ReadBoxHeader(bytes, bytes.size());
        boxes.push_back({header.type, bytes.subspan(header.header, header.size - header.header)});
        bytes = bytes.subspan(header.size);
    }
    return boxes;
}

// The content of the file's top-level meta box.
std::vector<uint8_t> MetaBox(FileBytes& file)
{
    uint64_t position = 0;
    while (file.Size() - position >= 8) {
        const std::vector<uint8_t> start = file.Read(position, std::min<uint64_t>(16, file.Size() - position));
        const BoxHeader header = ReadBoxHeader(start, file.Size() - position);
        if (header.type == "meta") {
            if (header.size > kMaxMetaBytes)
                Malformed("the description of the pictures is too large");
            return file.Read(position + header.header, header.size - header.header);
        }
        position += header.size;
    }
    Malformed("the file describes no picture");
}

bool IsComposed(std::string_view itemType) { return itemType == "grid" || itemType == "iovl"; }

// The item types that libheif takes for pictures.
bool IsPicture(std::string_view itemType)
{
    return IsComposed(itemType) || itemType == "iden" || itemType == "hvc1" || itemType == "av01" ||
           itemType == "vvc1";
}

// Adds the type of every item that states one, by number. An item listed twice, here or in
// another list, counts as no picture unless every entry says it is one.
void AddItemTypes(std::span<const uint8_t> iinf, std::map<uint64_t, std::string_view>& items)
{
    Cursor cursor(iinf);
    const uint64_t version = cursor.Number(1);
    (void)cursor.Number(3);
    (void)cursor.Number(version == 0 ? 2 : 4); // entry_count: the boxes themselves are counted
    for (const Box& entry : ChildBoxes(cursor.Rest())) {
        if (entry.type != "infe")
            continue;
        Cursor fields(entry.content);
        const uint64_t entryVersion = fields.Number(1);
        (void)fields.Number(3);
        if (entryVersion < 2)
            continue; // the old entries name no item type
        const uint64_t id = fields.Number(entryVersion == 2 ? 2 : 4);
        (void)fields.Number(2); // item_protection_index
        const std::string_view type = fields.Type();
        const auto [item, added] = items.emplace(id, type);
        if (!added && !IsPicture(type))
            item->second = type;
    }
}

// Adds the items that pictures are made from ("dimg" references: a grid's tiles, an overlay's
// layers, the picture an identity item shows).
void AddDerivedParts(std::span<const uint8_t> iref, std::vector<uint64_t>& parts)
{
    Cursor cursor(iref);
    const size_t idSize = cursor.Number(1) == 0 ? 2 : 4;
    (void)cursor.Number(3);
    for (const Box& reference : ChildBoxes(cursor.Rest())) {
        if (reference.type != "dimg")
            continue;
        Cursor fields(reference.content);
        (void)fields.Number(idSize); // the picture made from them
        const uint64_t count = fields.Number(2);
        for (uint64_t i = 0; i < count; ++i)
            parts.push_back(fields.Number(idSize));
    }
}

struct Extent {
    uint64_t method = 0; // 0: in the file, 1: in the idat box
    uint64_t offset = 0;
    uint64_t length = 0; // 0: to the end
};

// Where the data of each item lies.
std::map<uint64_t, std::vector<Extent>> ItemLocations(std::span<const uint8_t> iloc)
{
    Cursor cursor(iloc);
    const uint64_t version = cursor.Number(1);
    (void)cursor.Number(3);
    const uint64_t sizes = cursor.Number(2);
    const size_t offsetSize = sizes >> 12 & 0xf, lengthSize = sizes >> 8 & 0xf, baseOffsetSize = sizes >> 4 & 0xf;
    const bool indexed = version == 1 || version == 2;
    const size_t indexSize = indexed ? sizes & 0xf : 0;
    const uint64_t count = cursor.Number(version < 2 ? 2 : 4);
    if (count > kMaxItems)
        Malformed("the file locates too many items");
    std::map<uint64_t, std::vector<Extent>> items;
    for (uint64_t item = 0; item < count; ++item) {
        const uint64_t id = cursor.Number(version < 2 ? 2 : 4);
        const uint64_t method = indexed ? cursor.Number(2) & 0xf : 0;
        (void)cursor.Number(2); // data_reference_index
        const uint64_t base = cursor.Number(baseOffsetSize);
        const uint64_t extents = cursor.Number(2);
        if (extents > kMaxExtentsPerItem)
            Malformed("an item lies in too many pieces");
        std::vector<Extent>& located = items[id];
        for (uint64_t i = 0; i < extents; ++i) {
            (void)cursor.Number(indexSize);
            const uint64_t offset = cursor.Number(offsetSize);
            located.push_back({method, base + offset, cursor.Number(lengthSize)});
        }
    }
    return items;
}

// The first `count` bytes of an item's data, or fewer when it has fewer.
std::vector<uint8_t> ItemStart(FileBytes& file, std::span<const uint8_t> idat, const std::vector<Extent>& extents,
                               size_t count)
{
    std::vector<uint8_t> bytes;
    for (const Extent& extent : extents) {
        if (bytes.size() >= count)
            break;
        const uint64_t available = extent.method == 0 ? file.Size() : idat.size();
        if (extent.offset > available)
            Malformed("a picture's description lies beyond its box");
        const uint64_t length = std::min<uint64_t>(extent.length == 0 ? available - extent.offset : extent.length,
                                                   count - bytes.size());
        if (length > available - extent.offset)
            Malformed("a picture's description lies beyond its box");
        if (extent.method == 0) {
            const std::vector<uint8_t> part = file.Read(extent.offset, length);
            bytes.insert(bytes.end(), part.begin(), part.end());
        } else if (extent.method == 1) {
            const auto part = idat.subspan(static_cast<size_t>(extent.offset), static_cast<size_t>(length));
            bytes.insert(bytes.end(), part.begin(), part.end());
        } else {
            Malformed("a picture's description is kept in a way this reader does not know");
        }
    }
    return bytes;
}

TCodedSize CanvasSize(std::span<const uint8_t> description, std::string_view type)
{
    Cursor cursor(description);
    (void)cursor.Number(1);
    const size_t fieldSize = (cursor.Number(1) & 1) != 0 ? 4 : 2;
    (void)cursor.Number((type == "grid" ? kGridSizeOffset : kOverlaySizeOffset) - 2);
    TCodedSize size;
    size.width = static_cast<int64_t>(cursor.Number(fieldSize));
    size.height = static_cast<int64_t>(cursor.Number(fieldSize));
    return size;
}

} // namespace

std::optional<TCodedSize> ReadHeifComposition(const platform::PictureSource& source)
{
    FileBytes file(source);
    const std::vector<uint8_t> meta = MetaBox(file);
    if (meta.size() < 4)
        Malformed("the description of the pictures ends early");
    // A file that repeats a list is held to every copy, whichever one libheif reads.
    std::map<uint64_t, std::string_view> types;
    std::vector<uint64_t> parts;
    std::map<uint64_t, std::vector<Extent>> locations;
    std::span<const uint8_t> idat;
    for (const Box& box : ChildBoxes(std::span<const uint8_t>(meta).subspan(4))) {
        if (box.type == "iinf")
            AddItemTypes(box.content, types);
        else if (box.type == "iref")
            AddDerivedParts(box.content, parts);
        else if (box.type == "iloc")
            locations = ItemLocations(box.content);
        else if (box.type == "idat")
            idat = box.content;
    }
    for (const uint64_t part : parts) {
        const auto item = types.find(part);
        if (item == types.end() || !IsPicture(item->second))
            Malformed("a picture is made from a part that is no picture");
    }
    std::optional<TCodedSize> largest;
    for (const auto& [id, type] : types) {
        if (!IsComposed(type))
            continue;
        const auto location = locations.find(id);
        if (location == locations.end())
            Malformed("a composed picture has no description");
        const TCodedSize canvas = CanvasSize(ItemStart(file, idat, location->second, kDescriptionBytes), type);
        TCodedSize& kept = largest.emplace(largest.value_or(TCodedSize{}));
        kept.width = std::max(kept.width, canvas.width);
        kept.height = std::max(kept.height, canvas.height);
    }
    return largest;
}
