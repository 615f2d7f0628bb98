#pragma once

#include <QApplication>

#include <optional>

// Qt is started only for the modes that open a window, so that the others also run where there
// is no display at all. Where Qt cannot open the display it is pointed at, it would end the
// program with an abort; here that becomes one line on stderr and exit status 1.
class TGuiStart {
public:
    explicit TGuiStart(char* programName) : argv_{programName, nullptr, nullptr, nullptr} {}

    // A window named by its id on the command line is an X11 window: where the platform is not
    // chosen explicitly and an X server is named, Qt is started on it even in a Wayland session,
    // where it would otherwise prefer the compositor. Call before Start.
    void PreferX11();

    // Starts the application the first time it is asked; false when no display is named. When
    // the display named cannot be opened, the program ends there with status 1 and one line.
    [[nodiscard]] bool Start();

private:
    // Qt is given the program name, and the platform where one is preferred, alone: the switches
    // are the saver's, and Qt would take out those that look like its own options (-reverse,
    // -session, -display, ...). Qt keeps argv for the application's life and may write to it, so
    // the texts are the object's own.
    int argc_ = 1;
    char* argv_[4];
    char platformOption_[10] = "-platform";
    char x11Platform_[4] = "xcb";
    std::optional<QApplication> application_;
};
