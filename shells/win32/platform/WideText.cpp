/*
 * Converts text between code pages and the system's wide text, each in two passes: the first call,
 * given no buffer, returns the length needed, and the second fills a string of exactly that
 * length.
 */
#include "shells/win32/platform/WideText.h"

#include <shellapi.h>

namespace platform {

std::wstring Widened(std::string_view text, UINT codePage)
{
    // Empty input returns at once, as the conversion functions refuse a zero length.
    if (text.empty())
        return {};
    const int inputLength = static_cast<int>(text.size());
    const int wideLength = ::MultiByteToWideChar(codePage, 0, text.data(), inputLength, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), inputLength, wide.data(), wideLength);
    return wide;
}

std::string Narrowed(std::wstring_view text, UINT codePage)
{
    if (text.empty())
        return {};
    const int inputLength = static_cast<int>(text.size());
    const int narrowLength = ::WideCharToMultiByte(codePage, 0, text.data(), inputLength, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(narrowLength), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), inputLength, narrow.data(), narrowLength, nullptr, nullptr);
    return narrow;
}

std::vector<std::string> Utf8CommandLine()
{
    int count = 0;
    // The array comes in one block that LocalFree releases; when the call fails it is null and no
    // argument is added.
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i)
        arguments.push_back(Narrowed(wide[i], CP_UTF8));
    ::LocalFree(wide);
    return arguments;
}

} // namespace platform
