#pragma once

#include "music/SaverMusic.h"
#include "platform/Timer.h"
#include "shells/qt/platform/VeskoscreenWidget.h"
#include "slideshow/ExitRules.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"
#include "slideshow/ShowComponentFiles.h"
#include "startup/SaverPassword.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The main window of a full-screen run: black and borderless over the primary screen (every
// other screen gets a plain black window), hosting the slideshow, and watching all input of
// the program to end the run under the show's exit conditions.
class TFullscreenForm final : public QWidget {
public:
    // `music` may be null: the run is then silent.
    TFullscreenForm(TSaverWindowServices services, TSaverSystem& saverSystem, TSaverMusic* music);
    ~TFullscreenForm() override;

    // Shows the window over the primary screen and the black covers over the others.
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
    // The application-wide input hook: true when the input must go no further.
    bool ApplicationEvents1Message(TSaverInput input, int32_t key);

    [[nodiscard]] TRunVeskoscreen* Runner() { return runner_.get(); }
    [[nodiscard]] TVeskoscreen& ShowComponent() { return host_->Screen(); }
    [[nodiscard]] const TExitRules& ExitRules() const { return rules_; }

    // Called once the window has closed, after the closing message: the run is over.
    std::function<void()> OnClosed;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class InputHook;

    void CoverOtherScreens();
    void ShowClosingMessage();

    TSaverWindowServices services_;
    TSaverSystem& saverSystem_;
    TSaverMusic* music_;
    platform::VeskoscreenWidget* host_;
    TShowComponentFiles files_;
    std::unique_ptr<TRunVeskoscreen> runner_;
    std::unique_ptr<platform::Timer> mouseTimer_;
    TExitRules rules_;
    std::unique_ptr<InputHook> inputHook_;
    std::vector<std::unique_ptr<QWidget>> covers_;
    bool closingMessageWanted_ = true;
};
