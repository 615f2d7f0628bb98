#pragma once

#include "platform/NameRules.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Something other than a file that can be read as an INI file stands at its path: a folder, a
// FIFO, a device, or a file larger than IniFile::kMaxFileBytes. The message names the path and
// says which.
class TFileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file read and written by the rules of the Windows profile-string functions, because
// the settings files come from a Windows tool and must round-trip through it:
// - section and key names match without regard to (ASCII) case, blanks around them are ignored;
// - the first of two sections or keys of the same name wins;
// - a value loses its surrounding blanks, then one pair of matching double quotes;
// - lines starting with ';' are comments; a line without '=' inside a section is a key with an
//   empty value.
// Bytes are kept exactly as they are: values are not decoded from the file's code page, and
// writing a key changes only that key's line, keeping every other byte, comment and line ending.
class IniFile {
public:
    // Longest string a read returns, in bytes.
    static constexpr size_t kMaxStringLength = 2047;
    // Size of the buffer through which the key names of a section are delivered.
    static constexpr size_t kKeyNameBufferSize = 16384;
    // The largest file Load reads. No show's settings come near it (a list of a hundred thousand
    // pictures is a few megabytes), and it keeps a file that never ends from filling memory.
    static constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

    IniFile() = default;
    // Parses `bytes` as the content of the file at `path`; Save writes back there.
    IniFile(std::string path, std::string_view bytes);

    // Reads the file at `path`. A missing or unreadable file gives an empty document, as the
    // profile functions treat it: every read returns its default. Only a regular file is read
    // (symbolic links followed), and only up to kMaxFileBytes: anything else there throws
    // TFileReadError at once, so that a FIFO, a device or a giant file can neither block the
    // reader nor exhaust memory.
    [[nodiscard]] static IniFile Load(const std::string& path);

    [[nodiscard]] const std::string& Path() const { return path_; }

    [[nodiscard]] bool SectionExists(std::string_view section) const;
    [[nodiscard]] bool ValueExists(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else (or a missing key) gives the
    // default.
    [[nodiscard]] int32_t ReadInteger(std::string_view section, std::string_view key,
                                      int32_t defaultValue) const;
    // An integer; any value other than 0 is true.
    [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key,
                                bool defaultValue) const;

    // The key names of a section in file order, as they arrive through a buffer of
    // kKeyNameBufferSize bytes in which each name is followed by a zero byte: names that do not
    // fit are not seen, and the last name that fits only in part arrives cut off.
    [[nodiscard]] std::vector<std::string> ReadSection(std::string_view section) const;

    // Change the document in memory; Save puts the changes into the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    [[nodiscard]] std::string Serialize() const;

    // Puts Serialize() into the file at Path(). Where its folder takes a new file, the content goes
    // to a temporary file beside it, given the old file's owner, group and permission bits, and
    // renamed over it, so that a crash or a full disk leaves either the old or the new file, never
    // a damaged one. Where the folder refuses the temporary file, or this process may not give a
    // file to the old one's owner, a writable file is rewritten in place instead. When Path() is a
    // symbolic link (or a chain of them), the file it finally points at is the one saved, and the
    // link stays. A file without any write permission counts as read-only and is refused. Throws
    // std::system_error naming the file and the reason on failure; the file is then as it was,
    // unless a rewrite in place broke off after its first byte (a failing disk), which the atomic
    // way never allows.
    void Save() const;

private:
    struct Line {
        std::string text;          // without the line ending
        // "\r\n", "\n", or empty for a last line without one. Lines end only at "\n": a lone "\r"
        // is part of the text.
        std::string ending;
    };
    struct Section {
        std::string name;          // as written
        size_t headerLine;         // index of the "[name]" line
        // Key name folded to lower case -> index of its first line.
        std::unordered_map<std::string, size_t> keys;
        std::vector<size_t> keyLines; // every key line in file order
    };

    void Reindex();
    [[nodiscard]] const Section* FindSection(std::string_view section) const;
    [[nodiscard]] const Line* FindKey(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::string NewLineEnding() const;

    std::string path_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_; // folded name -> first section
};

// Parses a profile integer: optional sign, decimal digits; or "0x"/"$" and hexadecimal digits,
// taken as 32 bits ("$FFFFFFFF" is -1). Returns false for anything else, including overflow.
bool ParseProfileInteger(std::string_view text, int32_t& value);

} // namespace platform
