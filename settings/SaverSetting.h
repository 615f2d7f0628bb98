#pragma once

#include "effects/StyleNumbers.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

// A colour as the settings file stores it: a signed 32-bit value, red in the low byte, then
// green, then blue.
using TColor = int32_t;

// The set of transition style numbers 0..127.
using TStyleSet = std::bitset<kLastStyle + 1>;

using TStringList = std::vector<std::string>;

// Everything an author configured for the saver, filled once at start-up from the settings file.
// The fields keep the order in which the saver's tools list them; strings hold the file's bytes
// unchanged (Windows code page text). The defaults live in the key table (SettingsKeys.h), which
// ReadSettings applies: a value-initialised record is all zeros.
struct TSaverSetting {
    TStringList Pictures;
    bool StretchImage{};
    bool RandomImage{};
    bool AllowReverseTransition{};
    bool ClearOldImage{};
    int32_t ImageInterval{};
    TColor BackgroundColor{};
    std::string PicturePath;
    TStringList Music;
    bool PlayMusic{};
    bool RandomMusic{};
    bool LoopMusic{};
    std::string MusicPath;
    int32_t EffectSpeed{};
    TStyleSet Transitions;
    bool ForceHide{};
    uint8_t Position{};
    int32_t X{};
    int32_t Y{};
    std::string FontName;
    int32_t FontSize{};
    TColor FontColor{};
    bool FontBold{};
    bool FontItalic{};
    bool FontUnderline{};
    bool FontStrikeout{};
    bool MouseMove{};
    bool MousePress{};
    bool KeyboardPress{};
    bool ShowCursor{};
    bool OnlyEscKeyExit{};
    TStringList Flash;
    bool FlashRandom{};
    int32_t FlashSize{};
    int32_t FlashQuality{};
    int32_t FlashColor{};
    bool FlashMute{};
    int32_t FlashStopTime{};
    int32_t FlashDownloadTime{};
    bool FlashPreview{};
    TStringList Video;
    bool VideoRandom{};
    int32_t VideoSize{};
    bool VideoMute{};
    int32_t VideoDownloadTime{};
    bool VideoShowStatus{};
    bool VideoPreview{};
    TStringList Web;
    bool WebRandom{};
    bool WebImage{};
    bool WebSound{};
    bool WebVideo{};
    bool WebScript{};
    bool WebActiveX{};
    bool WebOffline{};
    bool WebHideScrollBar{};
    bool WebFlatBorder{};
    bool WebStopPopup{};
    int32_t WebInterval{};
    bool WebShowStatus{};
    std::string ScrName;
    bool RandomPosition{};
    std::string BuildName;
    std::string BuildAuthor;
    std::string BuildWebsite;
    std::string BuildEmail;
    std::string nagText;
    std::string IconFile;
    bool ImageEncrypt{};
    bool HideKelvaneText{};
    bool Build_NotCreateIcons{};
    bool Build_DisableSetupPrompt{};
    bool Build_AddPassword{};
    bool Build_AddNagWindow{};
    bool NoUserSetting{};
    std::string TempImageFile;
    bool Back_Mode_UseColor{};
    bool Back_Image_UseTiled{};
    std::string Back_Image_Filename;
    std::string Back_Image_Path;
    std::string Author;
    std::string Website;
    std::string ScrEmail;
    bool MediaPlayerMp3{};
    bool AutoRotate{};
};
