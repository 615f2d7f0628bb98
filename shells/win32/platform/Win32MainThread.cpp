#include "shells/win32/platform/Win32MainThread.h"

namespace platform {

namespace {

// Asks the window to serve the queue; private to the window class, so no other sender means it.
constexpr UINT kServeQueue = WM_APP + 1;

} // namespace

Win32MainThread::Win32MainThread()
    : window_([this](UINT message, WPARAM, LPARAM) {
          if (message != kServeQueue)
              return false;
          ServeQueuedCalls();
          return true;
      })
{
}

void Win32MainThread::ProcessPendingEvents()
{
    ServeQueuedCalls();
    // Only what waits now: a message made after this pass began (a timer whose handler takes
    // longer than its interval, a handler posting again) ends the pass once dispatched.
    const DWORD start = ::GetTickCount();
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The request to end belongs to the program's own message loop: it is put back for that
        // loop to find, and nothing after it is dispatched here.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        if (static_cast<LONG>(message.time - start) > 0)
            return;
    }
}

void Win32MainThread::CallQueued()
{
    // One wake-up per queued call; a wake-up that finds the queue already served costs nothing.
    // Should the message queue be full, the call is still served by the next wait or pass.
    ::PostMessageW(window_.Handle(), kServeQueue, 0, 0);
}

} // namespace platform
