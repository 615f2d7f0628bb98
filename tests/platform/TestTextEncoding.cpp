#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncodingTest, Utf8StaysAndWindows1252IsConverted)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                     // valid UTF-8 is kept
        {"Caf\xE9", "Caf\xC3\xA9"},                         // é in Windows-1252
        {"\x80 5", "\xE2\x82\xAC 5"},                       // the euro sign
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                   // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},   // nor is a surrogate
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(platform::ToDisplayText(bytes), text) << bytes;
}
