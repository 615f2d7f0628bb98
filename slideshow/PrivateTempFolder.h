#pragma once

#include <string>
#include <string_view>

// A folder that only this process's user can enter, made on first use in the user's runtime
// folder (or the system's temporary folder) and removed with its content at the end. Decoded
// pictures go here, never beside the program: the program's folder may be read-only or shared
// with other users, who could otherwise swap the file between writing and reading it.
class TPrivateTempFolder {
public:
    TPrivateTempFolder() = default;
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;
    ~TPrivateTempFolder();

    // Creates a new, empty file in the folder whose name starts with `stem` and ends with
    // `extension` (with its dot), refusing any file that already exists. Throws
    // std::system_error when the folder or the file cannot be made.
    [[nodiscard]] std::string CreateUniqueFile(std::string_view stem, std::string_view extension);

private:
    void EnsureFolder();

    std::string path_;
};

// A file that is deleted when this goes out of scope, whatever happened to it meanwhile.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::string path) : path_(std::move(path)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile();

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};
