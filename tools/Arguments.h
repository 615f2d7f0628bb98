#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

// Number parsing shared by the tool's commands: the whole text must be one number within range.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text, Number low, Number high)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// "WxH" with both sides from 1 to `largestSide`.
inline std::optional<std::pair<int32_t, int32_t>> ParseWidthByHeight(const std::string& text, int32_t largestSide)
{
    const size_t cross = text.find('x');
    if (cross == std::string::npos)
        return std::nullopt;
    const auto width = ParseNumber<int32_t>(text.substr(0, cross), 1, largestSide);
    const auto height = ParseNumber<int32_t>(text.substr(cross + 1), 1, largestSide);
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

using TOptions = std::map<std::string, std::string>;

// Reads "--name value" pairs. Unknown names, a name without a value and a name given twice are
// errors (nullopt).
inline std::optional<TOptions> ParseOptions(std::span<const std::string> args, const std::set<std::string>& known)
{
    TOptions options;
    for (size_t i = 0; i < args.size(); i += 2) {
        if (!known.contains(args[i]) || i + 1 >= args.size())
            return std::nullopt;
        if (!options.emplace(args[i], args[i + 1]).second)
            return std::nullopt;
    }
    return options;
}
