// A stand-in for a desktop's screen locker on the session bus, for the end-to-end tests:
//   e2e_fake_screen_locker RECORD [--refuse]
// It owns org.freedesktop.ScreenSaver, writes "ready" to the file RECORD once it does, and
// "asked" for every Lock request. It accepts each request a moment later, as a locker that
// first fades the screen would, or refuses it with --refuse.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kReplyDelayMs = 200;

class ScreenLocker final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    ScreenLocker(QString record, bool refuse) : record_(std::move(record)), refuse_(refuse) {}

    void Note(const char* line) const
    {
        QFile file(record_);
        if (file.open(QIODevice::Append))
            file.write(QByteArray(line) + '\n');
    }

public slots:
    void Lock()
    {
        Note("asked");
        if (refuse_) {
            sendErrorReply(QStringLiteral("org.freedesktop.ScreenSaver.Error.NotAllowed"),
                           QStringLiteral("locking is switched off"));
            return;
        }
        setDelayedReply(true);
        const QDBusMessage reply = message().createReply();
        QTimer::singleShot(kReplyDelayMs, this, [reply] { QDBusConnection::sessionBus().send(reply); });
    }

private:
    QString record_;
    bool refuse_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: e2e_fake_screen_locker RECORD [--refuse]\n", stderr);
        return 2;
    }
    ScreenLocker locker(args[1], args.contains(QStringLiteral("--refuse")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &locker, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fputs("e2e_fake_screen_locker: cannot take org.freedesktop.ScreenSaver on the session bus\n", stderr);
        return 1;
    }
    locker.Note("ready");
    return QCoreApplication::exec();
}

#include "FakeScreenLocker.moc"
