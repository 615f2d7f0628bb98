/*
 * Holds the one table of 85 rows describing every settings field and hands it out through
 * SettingKeys. Each row pairs the field name the dump prints with a member pointer, the section
 * and key, a typed default, and the field's positions in the read and write sequences. Rows are in
 * the record's field order, which differs from both sequences, so readers and writers must sort or
 * select by readOrder and writeOrder rather than walk the table in place. Rows made by NoKey carry
 * no section, key or default and both orders zero, so only the dump sees them.
 */
#include "settings/SettingsKeys.h"

#include <array>

namespace {

using S = TSaverSetting;
using namespace std::string_view_literals;

// Short aliases keep each row on one line; they are views of the header's section names, not
// copies.
constexpr std::string_view Set = kSetSection;
constexpr std::string_view Cap = kCaptionSection;
// The monostate alternative marks "no default", used only by the rows that have no key.
constexpr std::monostate None{};

// Fields without a key of their own: the lists (read by ReadMediaList), the transition set (its
// own section) and the temporary picture path (derived from the program folder).
constexpr TSettingKey NoKey(std::string_view field, TSettingField member)
{
    // Section and key are empty, the default is monostate, and both orders are 0, which the header
    // defines as never read and never written. defaultUnderBuilderFolder keeps its false
    // initialiser.
    return {field, member, {}, {}, None, 0, 0};
}

// The literal's type picks the default's alternative: true or false gives bool, a number gives
// int32_t, a ""sv literal gives string_view, so a Boolean default written as 0 or 1 would hold an
// int32_t instead. Read and write orders are independent: ForceHide is the 17th key read but the
// 13th written, and FlashPreview is read 39th but written 42nd. Author, Website and ScrEmail are
// read (13 to 15) but have writeOrder 0, so they are never written back. Back_Image_Path alone
// sets the last flag, so its default "background" is taken under the builder folder.
const std::array<TSettingKey, 85> kKeys = {{
    NoKey("Pictures", &S::Pictures),
    {"StretchImage", &S::StretchImage, Set, "StetchImage", false, 1, 1},
    {"RandomImage", &S::RandomImage, Set, "RandomImage", true, 2, 2},
    {"AllowReverseTransition", &S::AllowReverseTransition, Set, "AllowReverseTransition", false, 3, 3},
    {"ClearOldImage", &S::ClearOldImage, Set, "ClearOldImage", false, 4, 4},
    {"ImageInterval", &S::ImageInterval, Set, "ImageInterval", 3, 8, 8},
    {"BackgroundColor", &S::BackgroundColor, Set, "BackgroundColor", 0, 9, 9},
    {"PicturePath", &S::PicturePath, Set, "PicturePath", ""sv, 11, 11},
    NoKey("Music", &S::Music),
    {"PlayMusic", &S::PlayMusic, Set, "PlayMusic", true, 5, 5},
    {"RandomMusic", &S::RandomMusic, Set, "RandomMusic", false, 6, 6},
    {"LoopMusic", &S::LoopMusic, Set, "LoopMusic", true, 7, 7},
    {"MusicPath", &S::MusicPath, Set, "MusicPath", ""sv, 12, 12},
    {"EffectSpeed", &S::EffectSpeed, Set, "EffectSpeed", 3, 10, 10},
    NoKey("Transitions", &S::Transitions),
    {"ForceHide", &S::ForceHide, Cap, "ForceHide", false, 17, 13},
    {"Position", &S::Position, Cap, "Position", 0, 16, 14},
    {"X", &S::X, Cap, "X", 10, 18, 15},
    {"Y", &S::Y, Cap, "Y", 10, 19, 16},
    {"FontName", &S::FontName, Cap, "FontName", "MS Sans Serif"sv, 20, 17},
    {"FontSize", &S::FontSize, Cap, "FontSize", 9, 21, 18},
    {"FontColor", &S::FontColor, Cap, "FontColor", 16777215, 22, 19},
    {"FontBold", &S::FontBold, Cap, "FontBold", false, 23, 20},
    {"FontItalic", &S::FontItalic, Cap, "FontItalic", false, 24, 21},
    {"FontUnderline", &S::FontUnderline, Cap, "FontUnderline", false, 25, 22},
    {"FontStrikeout", &S::FontStrikeout, Cap, "FontStrikeout", false, 26, 23},
    {"MouseMove", &S::MouseMove, Set, "MouseMove", false, 27, 24},
    {"MousePress", &S::MousePress, Set, "MousePress", true, 28, 25},
    {"KeyboardPress", &S::KeyboardPress, Set, "KeyboardPress", true, 29, 26},
    {"ShowCursor", &S::ShowCursor, Set, "ShowCursor", false, 30, 27},
    {"OnlyEscKeyExit", &S::OnlyEscKeyExit, Set, "OnlyEscKeyExit", false, 31, 28},
    NoKey("Flash", &S::Flash),
    {"FlashRandom", &S::FlashRandom, Set, "FlashRandom", false, 32, 29},
    {"FlashSize", &S::FlashSize, Set, "FlashSize", 0, 34, 31},
    {"FlashQuality", &S::FlashQuality, Set, "FlashQuality", 1, 35, 32},
    {"FlashColor", &S::FlashColor, Set, "FlashColor", 0, 36, 33},
    {"FlashMute", &S::FlashMute, Set, "FlashMute", false, 33, 30},
    {"FlashStopTime", &S::FlashStopTime, Set, "FlashStopTime", 10, 37, 34},
    {"FlashDownloadTime", &S::FlashDownloadTime, Set, "FlashDownloadTime", 20, 38, 35},
    {"FlashPreview", &S::FlashPreview, Set, "FlashPreview", true, 39, 42},
    NoKey("Video", &S::Video),
    {"VideoRandom", &S::VideoRandom, Set, "VideoRandom", false, 40, 36},
    {"VideoSize", &S::VideoSize, Set, "VideoSize", 0, 42, 38},
    {"VideoMute", &S::VideoMute, Set, "VideoMute", false, 41, 37},
    {"VideoDownloadTime", &S::VideoDownloadTime, Set, "VideoDownloadTime", 20, 43, 39},
    {"VideoShowStatus", &S::VideoShowStatus, Set, "VideoShowStatus", true, 44, 40},
    {"VideoPreview", &S::VideoPreview, Set, "VideoPreview", false, 45, 41},
    NoKey("Web", &S::Web),
    {"WebRandom", &S::WebRandom, Set, "WebRandom", true, 46, 43},
    {"WebImage", &S::WebImage, Set, "WebImage", true, 47, 44},
    {"WebSound", &S::WebSound, Set, "WebSound", true, 48, 45},
    {"WebVideo", &S::WebVideo, Set, "WebVideo", true, 49, 46},
    {"WebScript", &S::WebScript, Set, "WebScript", true, 50, 47},
    {"WebActiveX", &S::WebActiveX, Set, "WebActiveX", true, 51, 48},
    {"WebOffline", &S::WebOffline, Set, "WebOffline", false, 52, 49},
    {"WebHideScrollBar", &S::WebHideScrollBar, Set, "WebHideScrollBar", true, 53, 50},
    {"WebFlatBorder", &S::WebFlatBorder, Set, "WebFlatBorder", true, 54, 51},
    {"WebStopPopup", &S::WebStopPopup, Set, "WebStopPopup", true, 55, 52},
    {"WebInterval", &S::WebInterval, Set, "WebInterval", 10, 56, 53},
    {"WebShowStatus", &S::WebShowStatus, Set, "WebShowStatus", true, 57, 54},
    {"ScrName", &S::ScrName, Set, "ScrName", "Screensaver Setting"sv, 58, 56},
    {"RandomPosition", &S::RandomPosition, Set, "RandomPosition", false, 59, 55},
    {"BuildName", &S::BuildName, Set, "BuildName", ""sv, 60, 57},
    {"BuildAuthor", &S::BuildAuthor, Set, "BuildAuthor", ""sv, 61, 58},
    {"BuildWebsite", &S::BuildWebsite, Set, "BuildWebsite", ""sv, 62, 59},
    {"BuildEmail", &S::BuildEmail, Set, "BuildEmail", ""sv, 63, 60},
    {"nagText", &S::nagText, Set, "nagText", ""sv, 64, 61},
    {"IconFile", &S::IconFile, Set, "IconFile", ""sv, 65, 62},
    {"ImageEncrypt", &S::ImageEncrypt, Set, "ImageEncrypt", false, 66, 63},
    {"HideKelvaneText", &S::HideKelvaneText, Set, "HideKelvaneText", false, 67, 64},
    {"Build_NotCreateIcons", &S::Build_NotCreateIcons, Set, "Build_NotCreateIcons", false, 68, 65},
    {"Build_DisableSetupPrompt", &S::Build_DisableSetupPrompt, Set, "Build_DisableSetupPrompt", false, 69, 66},
    {"Build_AddPassword", &S::Build_AddPassword, Set, "Build_AddPassword", false, 70, 67},
    {"Build_AddNagWindow", &S::Build_AddNagWindow, Set, "Build_AddNagWindow", false, 71, 68},
    {"NoUserSetting", &S::NoUserSetting, Set, "NoUserSetting", false, 72, 69},
    NoKey("TempImageFile", &S::TempImageFile),
    {"Back_Mode_UseColor", &S::Back_Mode_UseColor, Set, "Back_Mode_UseColor", true, 73, 70},
    {"Back_Image_UseTiled", &S::Back_Image_UseTiled, Set, "Back_Image_UseTiled", true, 74, 71},
    {"Back_Image_Filename", &S::Back_Image_Filename, Set, "Back_Image_Filename", ""sv, 75, 72},
    {"Back_Image_Path", &S::Back_Image_Path, Set, "Back_Image_Path", "background"sv, 76, 73, true},
    {"Author", &S::Author, Set, "Author", ""sv, 13, 0},
    {"Website", &S::Website, Set, "Website", ""sv, 14, 0},
    {"ScrEmail", &S::ScrEmail, Set, "ScrEmail", ""sv, 15, 0},
    {"MediaPlayerMp3", &S::MediaPlayerMp3, Set, "MediaPlayerMp3", false, 77, 74},
    // Photos are turned upright as their camera says; a show that wants the stored pixels
    // clears this.
    {"AutoRotate", &S::AutoRotate, Set, "AutoRotate", true, 78, 75},
}};

} // namespace

// The span views a namespace-scope array, so it stays valid for the whole program, and its string
// views point at literals.
std::span<const TSettingKey> SettingKeys() { return kKeys; }
