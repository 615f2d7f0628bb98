#include "platform/ini/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t npos = std::string::npos;

// Where the C runtimes of Linux and Windows differ. Windows opens a file in binary mode only when
// asked (it would turn "\r\n" into "\n" otherwise) and has no FIFO or terminal in its file system
// that an open could wait for. It keeps no owner or group in a file's status, since a new file
// takes its access rights from its folder, and no permission bit but the read-only one, which a
// file that is saved does not have: a new file there has nothing to be given.
#ifdef _WIN32
constexpr int kPrivateBinary = O_BINARY | O_NOINHERIT;
constexpr int kWithoutWaiting = 0;

bool FlushToDisk(int fd) { return ::_commit(fd) == 0; }

// Growing a file on Windows allocates the space it grows by.
int ReserveSpace(int fd, off_t size) { return ::ftruncate(fd, size) == 0 ? 0 : errno; }

bool GiveAwayLike(int, const struct stat&) { return true; }

bool SetPermissionBits(int, mode_t) { return true; }
#else
constexpr int kPrivateBinary = O_CLOEXEC;
constexpr int kWithoutWaiting = O_NONBLOCK | O_NOCTTY;

bool FlushToDisk(int fd) { return ::fsync(fd) == 0; }

int ReserveSpace(int fd, off_t size) { return ::posix_fallocate(fd, 0, size); }

bool GiveAwayLike(int fd, const struct stat& original)
{
    struct stat own {};
    if (::fstat(fd, &own) == 0 && own.st_uid == original.st_uid && own.st_gid == original.st_gid)
        return true;
    return ::fchown(fd, original.st_uid, original.st_gid) == 0;
}

bool SetPermissionBits(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0; }
#endif

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Splits a trimmed key line into its name and its raw (untrimmed) value.
KeyLine SplitKeyLine(std::string_view trimmed)
{
    const size_t equals = trimmed.find('=');
    if (equals == npos)
        return {trimmed, {}};
    return {TrimBlanks(trimmed.substr(0, equals)), trimmed.substr(equals + 1)};
}

std::string KeyLineText(std::string_view key, std::string_view value)
{
    std::string text;
    text.reserve(key.size() + 1 + value.size());
    text.append(key).append("=").append(value);
    return text;
}

// Built by appending: GCC 12 warns wrongly about "literal" + std::string at -O3.
std::string SectionHeaderText(std::string_view name)
{
    std::string text;
    text.reserve(name.size() + 2);
    text.append("[").append(name).append("]");
    return text;
}

bool IsSectionHeader(std::string_view trimmed) { return !trimmed.empty() && trimmed.front() == '['; }
bool IsComment(std::string_view trimmed) { return !trimmed.empty() && trimmed.front() == ';'; }

std::string_view SectionNameOf(std::string_view header)
{
    header.remove_prefix(1);
    const size_t close = header.find(']');
    return TrimBlanks(close == npos ? header : header.substr(0, close));
}

// The value as the profile functions return it: trimmed, one pair of matching quotes removed,
// cut to the longest string a read returns.
std::string CleanValue(std::string_view raw)
{
    std::string_view value = TrimBlanks(raw);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::kMaxStringLength)
        value = value.substr(0, IniFile::kMaxStringLength);
    return std::string(value);
}

bool ParseHex(std::string_view digits, int32_t& value)
{
    if (digits.empty() || digits.size() > 8)
        return false;
    uint32_t result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    value = static_cast<int32_t>(result);
    return true;
}

// A file descriptor closed when it goes; Close reports what the system said.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    [[nodiscard]] int Get() const { return fd_; }
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

    [[nodiscard]] bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all of `bytes` from the start of a file just opened; false with errno set when the
// system refuses.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

[[noreturn]] void Fail(std::error_code error, const std::string& what) { throw std::system_error(error, what); }

[[noreturn]] void Fail(int error, const std::string& what) { Fail(std::error_code(error, std::generic_category()), what); }

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new file beside the one it will replace, removed again unless it is committed.
class TempFile {
public:
    // Tries to make the file; Exists() says whether the folder allowed it, and CreateError() why not.
    explicit TempFile(const std::string& target)
        : path_(target + ".XXXXXX"), file_(::mkstemp(path_.data())), createError_(file_.IsOpen() ? 0 : errno),
          created_(file_.IsOpen())
    {
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!created_ || committed_)
            return;
        // Windows removes no file that is still open.
        if (file_.IsOpen())
            (void)file_.Close();
        ::unlink(path_.c_str());
    }

    [[nodiscard]] bool Exists() const { return created_; }
    [[nodiscard]] int CreateError() const { return createError_; }

    // Gives the new file the owner and group of the one it replaces; false when the system does
    // not let this process give a file away.
    [[nodiscard]] bool TakeOwnerOf(const struct stat& original) { return GiveAwayLike(file_.Get(), original); }

    void CommitAs(const std::string& target, std::string_view bytes, mode_t mode)
    {
        if (!WriteAll(file_.Get(), bytes))
            Fail(errno, "cannot write " + path_);
        // After the owner: a change of owner clears the set-user and set-group bits.
        if (!SetPermissionBits(file_.Get(), mode))
            Fail(errno, "cannot set the permissions of " + path_);
        if (!FlushToDisk(file_.Get()))
            Fail(errno, "cannot flush " + path_);
        if (!file_.Close())
            Fail(errno, "cannot close " + path_);
        // Unlike the C runtime's rename on Windows, this one replaces an existing file there too.
        std::error_code error;
        std::filesystem::rename(path_, target, error);
        if (error)
            Fail(error, "cannot replace " + target + " with " + path_);
        committed_ = true;
    }

private:
    std::string path_;
    FileHandle file_;
    int createError_;
    bool created_;
    bool committed_ = false;
};

// A new file holding `bytes` at `target`, made beside it and renamed into place, so that it never
// appears half written.
void CreateWhole(const std::string& target, std::string_view bytes)
{
    TempFile temp(target);
    if (!temp.Exists())
        Fail(temp.CreateError(), "cannot create " + target);
    temp.CommitAs(target, bytes, NewFileMode());
}

// Replaces the file by a new one renamed over it in one step, so that a crash or a full disk
// leaves the old content or the new, never a mix. False, with nothing changed, where the folder
// takes no new file or the new file cannot be given the old one's owner and group.
bool ReplaceWhole(const std::string& target, std::string_view bytes, const struct stat& original)
{
    TempFile temp(target);
    if (!temp.Exists() || !temp.TakeOwnerOf(original))
        return false;
    temp.CommitAs(target, bytes, original.st_mode & 07777);
    return true;
}

// Overwrites the file itself, for a file whose folder takes no new file or whose owner could not
// be kept by a replacement. The space for a longer content is reserved before the first byte
// changes, so that a full disk fails with the file as it was.
void RewriteInPlace(const std::string& target, std::string_view bytes)
{
    FileHandle file(::open(target.c_str(), O_WRONLY | kPrivateBinary));
    if (!file.IsOpen())
        Fail(errno, "cannot write " + target);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        Fail(errno, "cannot write " + target);
    const auto size = static_cast<off_t>(bytes.size());
    if (size > info.st_size) {
        if (const int error = ReserveSpace(file.Get(), size); error != 0) {
            [[maybe_unused]] const int restored = ::ftruncate(file.Get(), info.st_size);
            Fail(error, "no room to write " + target);
        }
    }
    if (!WriteAll(file.Get(), bytes) || ::ftruncate(file.Get(), size) != 0 || !FlushToDisk(file.Get()) || !file.Close())
        Fail(errno, "cannot write " + target);
}

// Root may write anything, so the permission bits themselves decide what is read-only.
bool IsReadOnly(const std::string& path, const struct stat& info)
{
    return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// As many links as the kernel follows in one path before it reports a loop.
constexpr int kMaxLinkHops = 40;

// The file that a path finally names: symbolic links are followed one at a time, a relative one
// from the folder of the link that holds it. A path that is not a link stays as it is.
std::filesystem::path FollowLinks(const std::filesystem::path& path)
{
    std::filesystem::path current = path;
    for (int hops = 0; std::filesystem::is_symlink(std::filesystem::symlink_status(current)); ++hops) {
        if (hops == kMaxLinkHops)
            throw std::system_error(ELOOP, std::generic_category(), "cannot follow the links of " + path.string());
        current = current.parent_path() / std::filesystem::read_symlink(current);
    }
    return current;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    [[nodiscard]] int Get() const { return descriptor_; }

private:
    int descriptor_;
};

std::string Megabytes(int64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

TFileReadError ReadFailure(const std::string& path)
{
    const int error = errno;
    return TFileReadError(path + " cannot be read: " + std::generic_category().message(error));
}

// What a path that is not a regular file names, in the words of a user's file manager.
std::string KindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
#ifdef S_IFSOCK
    case S_IFSOCK:
        return "a socket";
#endif
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    default:
        return "a special file";
    }
}

TFileReadError NotARegularFile(const std::string& path, mode_t mode)
{
    return TFileReadError(path + " is " + KindOf(mode) + ", not a regular file");
}

// The content of the regular file at `path`, which may hold at most `maxBytes`; empty when
// nothing can be opened there, as for a missing file. The file is opened without waiting, so
// that a FIFO with no writer is found out instead of blocking, and its kind is taken from the
// opened descriptor, not from the path, so that nothing can be swapped in between.
std::string ReadRegularFile(const std::string& path, int64_t maxBytes)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | kPrivateBinary | kWithoutWaiting));
    if (file.Get() < 0) {
        // Windows opens no folder as a file; one there is named as Linux names it below.
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored))
            throw NotARegularFile(path, S_IFDIR);
        return {};
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        throw ReadFailure(path);
    if (!S_ISREG(info.st_mode))
        throw NotARegularFile(path, info.st_mode);
    if (info.st_size > maxBytes)
        throw TFileReadError(path + " is larger than " + Megabytes(maxBytes));
    // A file may still grow while it is read: one byte more than the bound tells that it did.
    std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t length = 0;
    while (true) {
        if (length == content.size()) {
            if (static_cast<int64_t>(length) > maxBytes)
                throw TFileReadError(path + " is larger than " + Megabytes(maxBytes));
            content.resize(std::min<size_t>(content.size() * 2, static_cast<size_t>(maxBytes) + 1));
        }
        const ssize_t got = ::read(file.Get(), content.data() + length, content.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ReadFailure(path);
        if (got == 0)
            break;
        length += static_cast<size_t>(got);
    }
    content.resize(length);
    return content;
}

} // namespace

bool ParseProfileInteger(std::string_view text, int32_t& value)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), value);
    if (!text.empty() && text[0] == '$')
        return ParseHex(text.substr(1), value);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int32_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = result;
    return true;
}

IniFile::IniFile(std::string path, std::string_view bytes) : path_(std::move(path))
{
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t newline = bytes.find('\n', start);
        if (newline == npos) {
            lines_.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        const bool crlf = newline > start && bytes[newline - 1] == '\r';
        const size_t textEnd = crlf ? newline - 1 : newline;
        lines_.push_back({std::string(bytes.substr(start, textEnd - start)), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    Reindex();
}

IniFile IniFile::Load(const std::string& path)
{
    return IniFile(path, ReadRegularFile(path, kMaxFileBytes));
}

void IniFile::Reindex()
{
    sections_.clear();
    sectionIndex_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view trimmed = TrimBlanks(lines_[i].text);
        if (IsSectionHeader(trimmed)) {
            Section section{std::string(SectionNameOf(trimmed)), i, {}, {}};
            sectionIndex_.emplace(FoldCase(section.name), sections_.size());
            sections_.push_back(std::move(section));
            continue;
        }
        if (sections_.empty() || trimmed.empty() || IsComment(trimmed))
            continue;
        const KeyLine keyLine = SplitKeyLine(trimmed);
        if (keyLine.key.empty())
            continue;
        Section& section = sections_.back();
        section.keys.emplace(FoldCase(keyLine.key), i);
        section.keyLines.push_back(i);
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const
{
    const auto found = sectionIndex_.find(FoldCase(TrimBlanks(section)));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniFile::Line* IniFile::FindKey(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    const auto line = found->keys.find(FoldCase(TrimBlanks(key)));
    return line == found->keys.end() ? nullptr : &lines_[line->second];
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const Line* line = FindKey(section, key);
    if (line == nullptr)
        return CleanValue(defaultValue);
    return CleanValue(SplitKeyLine(TrimBlanks(line->text)).value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const Line* line = FindKey(section, key);
    if (line == nullptr)
        return defaultValue;
    int32_t value = 0;
    return ParseProfileInteger(CleanValue(SplitKeyLine(TrimBlanks(line->text)).value), value) ? value
                                                                                             : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> names;
    const Section* found = FindSection(section);
    if (found == nullptr)
        return names;
    // The buffer ends with an extra zero byte after the last name's own, so names and their
    // terminators may take all but one byte; a name that does not fit whole is cut so that its
    // terminator and the final zero take the last two bytes.
    const size_t capacity = kKeyNameBufferSize - 1;
    size_t used = 0;
    for (const size_t lineIndex : found->keyLines) {
        const std::string_view name = SplitKeyLine(TrimBlanks(lines_[lineIndex].text)).key;
        if (used + name.size() + 1 <= capacity) {
            names.emplace_back(name);
            used += name.size() + 1;
            continue;
        }
        if (used + 1 < capacity)
            names.emplace_back(name.substr(0, capacity - used - 1));
        break;
    }
    return names;
}

std::string IniFile::NewLineEnding() const
{
    for (const Line& line : lines_) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\r\n";
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view keyName = TrimBlanks(key);
    const std::string ending = NewLineEnding();
    const Section* found = FindSection(section);
    if (found != nullptr) {
        const auto existing = found->keys.find(FoldCase(keyName));
        if (existing != found->keys.end()) {
            Line& line = lines_[existing->second];
            const std::string writtenKey(SplitKeyLine(TrimBlanks(line.text)).key);
            line.text = KeyLineText(writtenKey, value);
            return;
        }
    }
    size_t insertAt = lines_.size();
    std::vector<Line> added;
    if (found != nullptr) {
        insertAt = found->keyLines.empty() ? found->headerLine + 1 : found->keyLines.back() + 1;
    } else {
        added.push_back({SectionHeaderText(TrimBlanks(section)), ending});
    }
    added.push_back({KeyLineText(keyName, value), ending});
    if (insertAt > 0 && lines_[insertAt - 1].ending.empty())
        lines_[insertAt - 1].ending = ending;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    Reindex();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Serialize() const
{
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

void IniFile::Save() const
{
    // Through a symbolic link the file it points at is saved, and the link stays: shows often
    // share one settings file that way.
    const std::string target = FollowLinks(path_).string();
    const std::string bytes = Serialize();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        CreateWhole(target, bytes);
        return;
    }
    if (IsReadOnly(target, existing))
        Fail(EACCES, target + " is read-only");
    if (!ReplaceWhole(target, bytes, existing))
        RewriteInPlace(target, bytes);
}

} // namespace platform
