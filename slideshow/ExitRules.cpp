#include "slideshow/ExitRules.h"

#include "platform/TextEncoding.h"

TInputVerdict TExitRules::Judge(TSaverInput input, int32_t key)
{
    switch (input) {
    case TSaverInput::KeyDown:
        // A key goes on to the window either way; only a click is swallowed.
        return {KeyCloses(key), false};
    case TSaverInput::MouseMove:
        return {!MouseIgnored(settings_.MouseMove) && MoveUsesUpAllowance(), false};
    case TSaverInput::ButtonDown:
        if (MouseIgnored(settings_.MousePress))
            return {};
        return {true, true};
    }
    return {};
}

bool TExitRules::KeyCloses(int32_t key) const
{
    if (settings_.OnlyEscKeyExit)
        return key == kEscapeKey;
    return settings_.ShowCursor || settings_.KeyboardPress;
}

bool TExitRules::MouseIgnored(bool enabledBySetting) const
{
    // With the pointer shown the user is expected to move and click; with Esc as the only
    // exit nothing else counts.
    return settings_.ShowCursor || settings_.OnlyEscKeyExit || !enabledBySetting;
}

bool TExitRules::MoveUsesUpAllowance()
{
    if (MouseMoveAllowance > 0) {
        --MouseMoveAllowance;
        return false;
    }
    return true;
}

std::string ClosingMessageText(std::string_view nagText)
{
    std::string text;
    for (size_t i = 0; i < nagText.size(); ++i) {
        if (nagText.substr(i, 2) == "$$") {
            text += "\r\n";
            ++i;
        } else {
            text += nagText[i];
        }
    }
    return platform::ToDisplayText(text);
}
