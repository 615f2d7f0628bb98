/*
 * Writes a settings record as text by walking the shared key table and visiting each row's member
 * pointer, so the dump follows the table's order. The visitor picks a format at compile time from
 * the member's type, so adding a field type to TSettingField needs a branch here only if streaming
 * it directly is wrong.
 */
#include "settings/SettingsDump.h"

#include "settings/SettingsKeys.h"

#include <type_traits>

namespace {

void DumpStyles(const TStyleSet& styles, std::ostream& out)
{
    // Empty before the first number, so styles 2 and 5 print "2,5" and an empty set prints nothing
    // after "=".
    const char* separator = "";
    for (size_t style = 0; style < styles.size(); ++style) {
        if (styles.test(style)) {
            out << separator << style;
            separator = ",";
        }
    }
}

} // namespace

void DumpSettings(const TSaverSetting& settings, std::ostream& out)
{
    for (const TSettingKey& row : SettingKeys()) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(settings.*member)>;
                const Value& value = settings.*member;
                if constexpr (std::is_same_v<Value, TStringList>) {
                    // An empty list still prints its count line, "Field.Count=0", and no entries.
                    out << row.field << ".Count=" << value.size() << '\n';
                    for (size_t i = 0; i < value.size(); ++i)
                        out << row.field << '[' << i << "]=" << value[i] << '\n';
                } else {
                    out << row.field << '=';
                    // Bool and uint8_t are widened to int further down; a uint8_t streamed as-is
                    // would print as a character.
                    if constexpr (std::is_same_v<Value, TStyleSet>)
                        DumpStyles(value, out);
                    else if constexpr (std::is_same_v<Value, bool> || std::is_same_v<Value, uint8_t>)
                        out << static_cast<int>(value);
                    else
                        out << value;
                    out << '\n';
                }
            },
            row.member);
    }
}
