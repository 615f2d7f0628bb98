#pragma once

#include "music/SaverMusic.h"
#include "platform/Timer.h"
#include "shells/win32/slideshow/SaverWindow.h"
#include "slideshow/ExitRules.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"
#include "slideshow/ShowComponentFiles.h"
#include "startup/SaverPassword.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

// The main window of a full-screen run: a black, borderless, topmost popup over every monitor,
// hosting the slideshow on the primary one, and watching every input message the program's
// thread takes from its queue to end the run under the show's exit conditions. One exists at a
// time.
class TFullscreenForm final {
public:
    // `music` may be null: the run is then silent.
    TFullscreenForm(TSaverWindowServices services, TSaverSystem& saverSystem, TSaverMusic* music);
    TFullscreenForm(const TFullscreenForm&) = delete;
    TFullscreenForm& operator=(const TFullscreenForm&) = delete;
    ~TFullscreenForm();

    // Shows the window over the whole desktop, in front of every other one, and starts the run.
    void ShowFullScreen();

    void FormCreate();
    void FormShow();
    void FormClose();
    void MouseTimerTimer();
    // The only way input closes the window: after the password check, if there is one.
    void CloseIfAllowed();
    // Ends the run as input would, but at once and without the closing message: for a request
    // to end that comes from the system rather than from the user.
    void EndWithoutMessage();
    // The thread-wide input hook: true when the input must go no further.
    bool ApplicationEvents1Message(TSaverInput input, int32_t key);

    [[nodiscard]] HWND Handle() const { return window_.Handle(); }
    [[nodiscard]] bool Visible() const { return window_.Visible(); }
    [[nodiscard]] TRunVeskoscreen* Runner() { return runner_.get(); }
    [[nodiscard]] TVeskoscreen& ShowComponent() { return window_.Screen(); }
    [[nodiscard]] const TExitRules& ExitRules() const { return rules_; }

    // Called once the window has closed, after the closing message: the run is over.
    std::function<void()> OnClosed;

private:
    static LRESULT CALLBACK InputHook(int code, WPARAM removal, LPARAM message);
    // What the exit rules make of one message taken from the queue; true when it is swallowed.
    bool JudgeMessage(const MSG& message);
    std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Close();
    void ShowClosingMessage();

    // The form whose hook is installed; the hook's procedure learns its form only from here.
    static inline TFullscreenForm* hooked_ = nullptr;

    TSaverWindowServices services_;
    TSaverSystem& saverSystem_;
    TSaverMusic* music_;
    TSaverWindow window_;
    TShowComponentFiles files_;
    std::unique_ptr<TRunVeskoscreen> runner_;
    std::unique_ptr<platform::Timer> mouseTimer_;
    TExitRules rules_;
    HHOOK hook_ = nullptr;
    bool closingMessageWanted_ = true;
};
