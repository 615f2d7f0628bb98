#include "shells/qt/startup/GuiStart.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool EnvironmentSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// A platform chosen for Qt explicitly, an X server or a Wayland compositor.
bool DisplayNamed()
{
    return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

// A message Qt gave while it opened the display. The texts are copies: a platform plugin that
// failed may be unloaded before the message is passed on.
struct THeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// Qt's message handler is a plain function, so what it holds back lives here; the application
// is started once.
std::vector<THeldMessage> heldMessages;

// Why Qt gave up, in one line: what it said on the way. Its plugin loader adds a line for every
// platform it gave up on, which only repeats the reason said before it, so those lines count only
// where nothing else was said (a platform without a plugin).
std::string FailureReason(const QString& fatalText)
{
    for (const bool pluginLines : {false, true}) {
        QString reason;
        for (const THeldMessage& message : heldMessages) {
            if ((message.category == "qt.qpa.plugin") != pluginLines)
                continue;
            reason += (reason.isEmpty() ? "" : "; ") + message.text.simplified();
        }
        if (!reason.isEmpty())
            return reason.toStdString();
    }
    return fatalText.simplified().toStdString();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt would abort after this; nothing was opened yet that needs an orderly end.
        std::cerr << "imagesaver: cannot open a window: " << FailureReason(text) << std::endl;
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

// Holds Qt's messages back while it lives, and passes them on as they came when it goes.
class TMessagesHeldBack {
public:
    TMessagesHeldBack() : previous_(qInstallMessageHandler(HoldMessage)) {}
    TMessagesHeldBack(const TMessagesHeldBack&) = delete;
    TMessagesHeldBack& operator=(const TMessagesHeldBack&) = delete;
    ~TMessagesHeldBack()
    {
        qInstallMessageHandler(previous_);
        for (const THeldMessage& message : heldMessages) {
            const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                             message.category.constData());
            previous_(message.type, context, message.text);
        }
        heldMessages.clear();
    }

private:
    QtMessageHandler previous_;
};

} // namespace

void TGuiStart::PreferX11()
{
    if (application_ || EnvironmentSet("QT_QPA_PLATFORM") || !EnvironmentSet("DISPLAY"))
        return;
    argv_[1] = platformOption_;
    argv_[2] = x11Platform_;
    argc_ = 3;
}

bool TGuiStart::Start()
{
    if (application_)
        return true;
    if (!DisplayNamed())
        return false;
    {
        const TMessagesHeldBack heldBack;
        application_.emplace(argc_, argv_);
    }
    // Each window decides when the run ends; the closing message must not end it early.
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}
