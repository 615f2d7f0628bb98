/*
 * Backs the settings dialog without any widget code. FormShow fills the model's controls from the
 * global Settings, reads the builder folder's readme and lays out the author, website and mail
 * labels. On OK, the controls are copied back into Settings and written, and a failure comes back
 * as a message rather than an exception. A click on a link label becomes an address to open, or
 * nothing, through LinkToOpen. Ticking Show cursor or Esc-only disables the three event boxes.
 */
#include "dialog/ConfigFormModel.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kReadmeName = "readme.txt";
constexpr std::string_view kWebPrefix = "http://";
constexpr std::string_view kMailPrefix = "mailto:";

[[nodiscard]] bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && platform::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

[[nodiscard]] bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "name:" at the start, where a name is a letter followed by letters, digits, "+", "-" or ".".
// A single letter is a drive ("C:\..."), which counts as a scheme too: it is not a web address.
[[nodiscard]] bool HasScheme(std::string_view address)
{
    if (address.empty() || !IsAsciiLetter(address.front()))
        return false;
    // The scan stops at the first character that cannot belong to a name. For "C:\dir" it stops at
    // ':' and gives true; for "example.com/a" it stops at '/' and gives false; for "example.com"
    // it reaches the end and gives false.
    const auto end = std::find_if(address.begin() + 1, address.end(), [](char c) {
        return !(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    });
    return end != address.end() && *end == ':';
}

// front() is read unchecked, so the address must not be empty; LinkToOpen tests for empty before
// calling this.
[[nodiscard]] bool LooksLikeLocalPath(std::string_view address)
{
    const char first = address.front();
    return platform::IsPathSeparator(first) || first == '.' || first == '~';
}

// The file's text with every line ended by "\n", whichever ending it was written with.
[[nodiscard]] std::string ReadLines(const std::string& path)
{
    std::ifstream in(platform::ToFileSystemPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::istringstream content(bytes.str());
    std::string text;
    // getline drops each "\n" and the trailing "\r" is removed, so "a\r\nb" becomes "a\nb\n": the
    // last line gains an ending even without one.
    for (std::string line; std::getline(content, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace

// std::clamp needs min_ not above max_.
void TSpinEditValue::SetValue(int32_t value) { value_ = std::clamp(value, min_, max_); }

void TSpinEditValue::SetText(std::string_view text)
{
    int32_t value = 0;
    // Text that does not parse falls back to the minimum, not to the old value.
    SetValue(platform::ParseProfileInteger(text, value) ? value : min_);
}

size_t ColorIndexOf(TColor color)
{
    const auto named = std::find_if(kNamedColors.begin(), kNamedColors.end(),
                                    [color](const TNamedColor& entry) { return entry.Color == color; });
    // The first matching entry wins; an unnamed colour gives kNamedColors.size().
    return static_cast<size_t>(named - kNamedColors.begin());
}

std::optional<std::string> LinkToOpen(std::string_view hint)
{
    // Known prefixes are matched case-insensitively and returned as written.
    for (std::string_view scheme : {kWebPrefix, std::string_view("https://"), kMailPrefix}) {
        if (StartsWithIgnoreCase(hint, scheme))
            return std::string(hint);
    }
    if (hint.empty() || HasScheme(hint) || LooksLikeLocalPath(hint))
        return std::nullopt;
    return std::string(kWebPrefix) + std::string(hint);
}

void TConfigFormModel::FormShow()
{
    ActivePage = TConfigPage::cpOptions;
    TitleCaption = Settings.ScrName;
    ShowReadme();

    StretchRadio = Settings.StretchImage;
    RandomizeRadio = Settings.RandomImage;
    BackgroundColor = Settings.BackgroundColor;
    IntervalEdit.SetValue(Settings.ImageInterval);
    SpeedEdit.SetValue(Settings.EffectSpeed);

    // A hidden box is never ticked, so OK turns its setting off (music) or on (ForceHide).
    PlayMusicCheck.Visible = !Settings.Music.empty();
    PlayMusicCheck.Checked = PlayMusicCheck.Visible && Settings.PlayMusic;
    CaptionCheck.Visible = Settings.Position != 0;
    CaptionCheck.Checked = CaptionCheck.Visible && !Settings.ForceHide;

    MouseMoveCheck.Checked = Settings.MouseMove;
    MousePressCheck.Checked = Settings.MousePress;
    KeyboardCheck.Checked = Settings.KeyboardPress;
    ShowCursorCheck.Checked = Settings.ShowCursor;
    EscKeyCheck.Checked = Settings.OnlyEscKeyExit;
    // Runs after both boxes are loaded so that the event boxes start enabled or disabled to match
    // them.
    ShowCursorCheckClick();

    KelvaneTextVisible = !Settings.HideKelvaneText;
    CaptionLabelVisible = !Settings.HideKelvaneText;

    // Only the readme tab may stay, and only when a readme was found.
    if (Settings.NoUserSetting) {
        OptionsTabVisible = false;
        ExitConditionsTabVisible = false;
        ReadmeTabVisible = !Readme.empty();
        ActivePage = TConfigPage::cpReadme;
    }
    ShowLinks();
}

void TConfigFormModel::ShowReadme()
{
    const std::string path = platform::ToNativePath(BuilderFolder + std::string(kReadmeName));
    Readme = platform::FileExists(path) ? ReadLines(path) : std::string();
}

void TConfigFormModel::ShowLinks()
{
    TextWebsite = {std::string(kBuilderWebsiteCaption), std::string(kBuilderWebsiteUrl), true};
    AuthorLabel = {Settings.Author, std::string(), false};
    WebsiteLabel = {Settings.Website, Settings.Website, true};
    AuthorOnWebsiteLine = false;
    // The label has room for the address only; the hint keeps it whole for the click.
    if (StartsWithIgnoreCase(WebsiteLabel.Caption, kWebPrefix))
        WebsiteLabel.Caption = WebsiteLabel.Caption.substr(kWebPrefix.size(), kMaxWebsiteCaption);

    const bool hasEmail = !Settings.ScrEmail.empty();
    const bool hasWebsite = !Settings.Website.empty();
    const std::string mailAddress = std::string(kMailPrefix) + Settings.ScrEmail;
    // With both, the author becomes a mail link and the website line keeps the site. With only an
    // email, the website line shows and opens the address. With neither, the author moves onto the
    // website line. With only a site, the defaults above stand.
    if (hasEmail && hasWebsite) {
        AuthorLabel.IsLink = true;
        AuthorLabel.Hint = mailAddress;
    } else if (hasEmail) {
        WebsiteLabel.Hint = mailAddress;
        WebsiteLabel.Caption = Settings.ScrEmail;
    } else if (!hasWebsite) {
        AuthorOnWebsiteLine = true;
    }
}

void TConfigFormModel::ShowCursorCheckClick()
{
    // Mouse and key events can end the show only when neither Show cursor nor Esc-only is ticked.
    const bool eventsCount = !ShowCursorCheck.Checked && !EscKeyCheck.Checked;
    for (TCheckBox* box : {&MouseMoveCheck, &MousePressCheck, &KeyboardCheck})
        box->Enabled = eventsCount;
}

std::optional<std::string> TConfigFormModel::_BtnOKClick()
{
    // Settings holds the dialog's values even when writing them then fails.
    CopyControlsToSettings();
    try {
        WriteSettings();
    } catch (const std::exception& error) {
        return "The settings could not be saved to " + SettingsFileName + ".\n\n" + error.what();
    }
    return std::nullopt;
}

std::optional<std::string> TConfigFormModel::_TextWebsiteClick(const TLinkLabel& label)
{
    // The author label is a link only when there is both an email and a website, so otherwise a
    // click opens nothing.
    if (!label.IsLink)
        return std::nullopt;
    return LinkToOpen(label.Hint);
}

void TConfigFormModel::CopyControlsToSettings() const
{
    Settings.MouseMove = MouseMoveCheck.Checked;
    Settings.MousePress = MousePressCheck.Checked;
    Settings.KeyboardPress = KeyboardCheck.Checked;
    Settings.ShowCursor = ShowCursorCheck.Checked;
    Settings.OnlyEscKeyExit = EscKeyCheck.Checked;
    Settings.BackgroundColor = BackgroundColor;
    Settings.ImageInterval = IntervalEdit.Value();
    Settings.StretchImage = StretchRadio;
    Settings.RandomImage = RandomizeRadio;
    Settings.EffectSpeed = SpeedEdit.Value();
    Settings.PlayMusic = PlayMusicCheck.Checked;
    Settings.ForceHide = !CaptionCheck.Checked;
}
