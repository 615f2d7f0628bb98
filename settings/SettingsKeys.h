#pragma once

#include "settings/SaverSetting.h"

#include <span>
#include <string_view>
#include <variant>

// One row per field of TSaverSetting, in the record's order. The table drives reading, writing
// and the settings dump, so the three cannot drift apart.

// The member a row stands for.
using TSettingField =
    std::variant<bool TSaverSetting::*, int32_t TSaverSetting::*, uint8_t TSaverSetting::*,
                 std::string TSaverSetting::*, TStringList TSaverSetting::*, TStyleSet TSaverSetting::*>;

// The default of a key: a Boolean, an integer or a string.
using TSettingDefault = std::variant<std::monostate, bool, int32_t, std::string_view>;

struct TSettingKey {
    std::string_view field;   // the member's name, as the dump prints it
    TSettingField member;
    std::string_view section; // "Set" or "Caption"; empty when the field has no key of its own
    std::string_view key;
    TSettingDefault defaultValue;
    int readOrder;            // position among the keys ReadSettings reads; 0 = not read
    int writeOrder;           // position among the keys WriteSettings writes; 0 = never written
    // The default is a folder inside the building tool's install folder, BuilderFolder + default.
    bool defaultUnderBuilderFolder = false;
};

// The whole table, in the order of the record's fields.
[[nodiscard]] std::span<const TSettingKey> SettingKeys();

inline constexpr std::string_view kSetSection = "Set";
inline constexpr std::string_view kCaptionSection = "Caption";
