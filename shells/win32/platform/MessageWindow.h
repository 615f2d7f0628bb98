#pragma once

#include <windows.h>

#include <functional>

namespace platform {

// A message-only window: never shown, never listed among the desktop's windows, it only receives
// the messages posted or sent to it, on the thread that created it. Services use one to have the
// main thread's message loop run their work there.
class MessageWindow {
public:
    // Given each message that reaches the window; answers whether it handled it. Messages it
    // leaves go to the system's default handling.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit MessageWindow(Handler handler);
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    ~MessageWindow();

    [[nodiscard]] HWND Handle() const { return window_; }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};

} // namespace platform
