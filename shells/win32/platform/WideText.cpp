#include "shells/win32/platform/WideText.h"

namespace platform {

std::wstring Widened(std::string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    const int inputLength = static_cast<int>(text.size());
    const int wideLength = ::MultiByteToWideChar(codePage, 0, text.data(), inputLength, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), inputLength, wide.data(), wideLength);
    return wide;
}

} // namespace platform
