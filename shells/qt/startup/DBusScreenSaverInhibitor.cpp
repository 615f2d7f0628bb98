/*
 * Asks the desktop's screensaver service on the session bus to hold off while the saver runs, and
 * lifts that hold when it stops or this object goes. Inhibit keeps the cookie the service replies
 * with and Release hands it back, so repeated calls with the same running flag make no extra
 * requests.
 */
#include "shells/qt/startup/DBusScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A desktop that does not answer at once must not hold up the saver's start or end.
constexpr int kCallTimeoutMs = 1000;

QDBusMessage Call(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

} // namespace

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor() { Release(); }

void DBusScreenSaverInhibitor::SetSaverRunning(bool running)
{
    if (running)
        Inhibit();
    else
        Release();
}

void DBusScreenSaverInhibitor::Inhibit()
{
    // With a cookie already held, no second request is made; without a session bus there is nobody
    // to ask.
    if (cookie_ || !QDBusConnection::sessionBus().isConnected())
        return;
    const QDBusMessage reply =
        Call(QStringLiteral("Inhibit"), {QStringLiteral("imagesaver"), QStringLiteral("A screensaver is running")});
    // An error reply or an empty one leaves no cookie, so a later Release sends nothing.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        cookie_ = reply.arguments().front().toUInt();
}

void DBusScreenSaverInhibitor::Release()
{
    if (!cookie_)
        return;
    Call(QStringLiteral("UnInhibit"), {*cookie_});
    cookie_.reset();
}
