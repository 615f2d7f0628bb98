#include "startup/SaverMode.h"

#include "platform/NameRules.h"
#include "platform/ini/IniFile.h"

TSaverMode SaverMode = smDefault;
TWindowHandle ParentWindow = 0;
TWindowHandle PreviousForeground = 0;

TWindowHandle ParseParentWindow(const std::string& text)
{
    // "0x" is not a form the command line accepts, though the settings file's integers allow it.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return 0;
    int32_t handle = 0;
    return platform::ParseProfileInteger(text, handle) ? handle : 0;
}

void ParseCommandLine(std::span<const std::string> args, const std::function<TWindowHandle()>& currentForeground)
{
    SaverMode = smDefault;
    ParentWindow = 0;
    PreviousForeground = 0;
    if (args.empty())
        return;
    // The first character is the switch's lead-in ("/" or "-"), whatever it is; anything after
    // the letter (as in "/c:1234") is ignored. A lone character has no letter: settings dialog.
    const std::string& first = args[0];
    if (first.size() < 2)
        return;
    const char letter = platform::UpperAscii(first[1]);
    const bool hasWindow = args.size() >= 2;
    switch (letter) {
    case 'A':
        if (hasWindow) {
            SaverMode = smChangePassword;
            ParentWindow = ParseParentWindow(args[1]);
        }
        break;
    case 'C':
        SaverMode = smConfig;
        break;
    case 'P':
        if (hasWindow) {
            SaverMode = smPreview;
            ParentWindow = ParseParentWindow(args[1]);
        }
        break;
    default:
        SaverMode = smRun;
        PreviousForeground = currentForeground ? currentForeground() : 0;
        break;
    }
}

int ChangeSaverPassword() { return -1; }
