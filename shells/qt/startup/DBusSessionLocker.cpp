#include "shells/qt/startup/DBusSessionLocker.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <array>

namespace {

using Outcome = platform::SessionLocker::Outcome;

// Long enough for a locker that fades the screen before it answers, short enough that a key
// press never seems lost.
constexpr int kCallTimeoutMs = 2000;

struct LockerAddress {
    QDBusConnection::BusType bus;
    QString service;
    QString path;
    QString interface;
};

// In the order they are asked. logind's "auto" session is the caller's own.
const std::array<LockerAddress, 2>& Lockers()
{
    static const std::array<LockerAddress, 2> lockers = {{
        {QDBusConnection::SystemBus, QStringLiteral("org.freedesktop.login1"),
         QStringLiteral("/org/freedesktop/login1/session/auto"), QStringLiteral("org.freedesktop.login1.Session")},
        {QDBusConnection::SessionBus, QStringLiteral("org.freedesktop.ScreenSaver"),
         QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")},
    }};
    return lockers;
}

QDBusConnection Bus(QDBusConnection::BusType type)
{
    return type == QDBusConnection::SystemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

const char* BusName(QDBusConnection::BusType type)
{
    return type == QDBusConnection::SystemBus ? "system" : "session";
}

// Errors that say nobody is there to lock this session, as opposed to a locker that answered
// and declined: no such service, object or method, no answer in time, or logind not knowing
// the caller's session.
bool MeansNoLocker(const QString& errorName)
{
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
        QStringLiteral("org.freedesktop.login1.NoSuchSession"),
    };
    return names.contains(errorName);
}

QDBusMessage Call(const LockerAddress& locker, const QString& interface, const QString& method)
{
    const QDBusMessage message = QDBusMessage::createMethodCall(locker.service, locker.path, interface, method);
    return Bus(locker.bus).call(message, QDBus::Block, kCallTimeoutMs);
}

platform::SessionLocker::Result AskToLock(const LockerAddress& locker)
{
    // Without a bus there is nothing to wait for: the system bus is often missing in containers.
    if (!Bus(locker.bus).isConnected())
        return {Outcome::NoLocker, std::string("no ") + BusName(locker.bus) + " bus"};
    const QDBusMessage reply = Call(locker, locker.interface, QStringLiteral("Lock"));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {Outcome::Locked, {}};
    const std::string reason = locker.service.toStdString() + ": " + reply.errorMessage().toStdString();
    return {MeansNoLocker(reply.errorName()) ? Outcome::NoLocker : Outcome::Refused, reason};
}

// Whether the locker's object offers its Lock method, asked through the object's description so
// that nothing is locked.
bool OffersLock(const LockerAddress& locker)
{
    if (!Bus(locker.bus).isConnected())
        return false;
    const QDBusMessage reply =
        Call(locker, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString description = reply.arguments().front().toString();
    const qsizetype start = description.indexOf(QStringLiteral("<interface name=\"%1\"").arg(locker.interface));
    if (start < 0)
        return false;
    const qsizetype end = description.indexOf(QStringLiteral("</interface>"), start);
    return description.mid(start, end < 0 ? -1 : end - start).contains(QStringLiteral("<method name=\"Lock\""));
}

} // namespace

// The session's lockers show their own screen, owned by no window of ours.
platform::SessionLocker::Result DBusSessionLocker::Lock(std::intptr_t /*ownerWindow*/)
{
    // A refusal outweighs silence: something could lock this session and chose not to.
    bool refused = false;
    std::string reasons;
    for (const LockerAddress& locker : Lockers()) {
        const Result result = AskToLock(locker);
        if (result.outcome == Outcome::Locked)
            return result;
        refused = refused || result.outcome == Outcome::Refused;
        reasons += (reasons.empty() ? "" : "; ") + result.reason;
    }
    return {refused ? Outcome::Refused : Outcome::NoLocker, reasons};
}

bool DBusSessionLocker::Answers()
{
    for (const LockerAddress& locker : Lockers()) {
        if (OffersLock(locker))
            return true;
    }
    return false;
}
