#pragma once

#include "settings/SaverSetting.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The settings dialog's logic without a window: what each control shows, what OK writes, and
// which links may be opened. The form binds its widgets to this state and turns their events into
// the handlers below, so all of it is tested without Qt.

// The dialog's pages, in the order of their tabs.
enum class TConfigPage : uint8_t { cpOptions, cpExitConditions, cpReadme };

// A label the user may click to open its hint.
struct TLinkLabel {
    std::string Caption;
    std::string Hint;
    bool IsLink = false; // drawn as a link, with the hand cursor, and opens its hint on a click
};

struct TCheckBox {
    bool Checked = false;
    bool Visible = true;
    bool Enabled = true;
};

// An integer spin edit's value, always within its range. A text that is not a whole number reads
// as the minimum, one outside the range as the nearest end of it. (Writing a typed value unchecked
// would let an interval of 0 or a speed of 9 into the settings file.)
class TSpinEditValue {
public:
    constexpr TSpinEditValue(int32_t minValue, int32_t maxValue, int32_t value)
        : min_(minValue), max_(maxValue), value_(value)
    {
    }

    [[nodiscard]] int32_t Value() const { return value_; }
    [[nodiscard]] int32_t MinValue() const { return min_; }
    [[nodiscard]] int32_t MaxValue() const { return max_; }

    void SetValue(int32_t value);
    void SetText(std::string_view text);

private:
    int32_t min_;
    int32_t max_;
    int32_t value_;
};

struct TNamedColor {
    std::string_view Name;
    TColor Color;
};

// The colour drop-down's named entries; after them comes one entry "Custom" for any other colour.
inline constexpr std::array<TNamedColor, 16> kNamedColors{{
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Grey", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
}};
inline constexpr std::string_view kCustomColorName = "Custom";
inline constexpr size_t kCustomColorIndex = kNamedColors.size();

// The drop-down entry that shows `color`: its named entry, or kCustomColorIndex.
[[nodiscard]] size_t ColorIndexOf(TColor color);

// What the desktop is asked to open for a link whose hint is `hint`: web and e-mail addresses
// only, a bare host name as a web address. Nothing for local paths, programs and other schemes,
// which a settings file from a stranger must not be able to start.
[[nodiscard]] std::optional<std::string> LinkToOpen(std::string_view hint);

class TConfigFormModel {
public:
    // The builder's credit line at the bottom of the window.
    static constexpr std::string_view kBuilderWebsiteCaption = "imagesaver.example.org";
    static constexpr std::string_view kBuilderWebsiteUrl = "http://imagesaver.example.org";
    // Tooltips appear quickly, as the links show their address in them.
    static constexpr int32_t kHintPauseMs = 100;
    // A web address on the label keeps at most this many characters after "http://".
    static constexpr size_t kMaxWebsiteCaption = 100;

    // Fills the controls from Settings, and the readme page from BuilderFolder.
    void FormShow();
    // The three event boxes are enabled only while neither the cursor box nor the Esc box is ticked.
    void ShowCursorCheckClick();
    // Copies the controls into Settings and writes the settings file. Returns a message naming the
    // file and the reason when it cannot be written; the file is then left as it was.
    [[nodiscard]] std::optional<std::string> _BtnOKClick();
    // Cancel writes nothing; the form closes itself.
    void Button1Click() {}
    // What clicking `label` opens, if anything (see LinkToOpen).
    [[nodiscard]] static std::optional<std::string> _TextWebsiteClick(const TLinkLabel& label);

    TConfigPage ActivePage = TConfigPage::cpOptions;
    bool OptionsTabVisible = true;
    bool ExitConditionsTabVisible = true;
    bool ReadmeTabVisible = true;
    std::string Readme; // the readme's lines, each ended by "\n"

    std::string TitleCaption; // title_label
    TLinkLabel AuthorLabel;
    TLinkLabel WebsiteLabel;
    TLinkLabel TextWebsite; // _TextWebsite, the builder's address
    // With neither web site nor e-mail address the author's name takes the empty web line.
    bool AuthorOnWebsiteLine = false;
    bool KelvaneTextVisible = true; // _TextWebsite and _Textkelvane
    bool CaptionLabelVisible = true;

    bool StretchRadio = false; // OriginalRadio is ticked otherwise
    bool RandomizeRadio = false; // NormalizeRadio is ticked otherwise
    TColor BackgroundColor = 0;
    TSpinEditValue IntervalEdit{1, 1000, 3};
    TSpinEditValue SpeedEdit{1, 5, 4};
    TCheckBox PlayMusicCheck;
    TCheckBox CaptionCheck;

    TCheckBox MouseMoveCheck;
    TCheckBox MousePressCheck;
    TCheckBox KeyboardCheck;
    TCheckBox ShowCursorCheck;
    TCheckBox EscKeyCheck;

private:
    void ShowLinks();
    void ShowReadme();
    void CopyControlsToSettings() const;
};
