#include "shells/qt/platform/media/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

// How long closing a player waits for its thread before it leaves it behind.
constexpr unsigned long kCloseWaitMs = 100;

// The way back from a player's thread to the player on the main thread, and what the two share.
// The player forgets the way back when it goes, so that a thread that outlives it posts nothing
// more; the calls it posts run on the main thread, and may use the player there.
class Mailbox {
public:
    explicit Mailbox(QObject& receiver) : receiver_(&receiver) {}

    template <typename Call>
    void Post(Call call)
    {
        const std::lock_guard lock(mutex_);
        if (receiver_ != nullptr)
            QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
    }

    void Forget()
    {
        const std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

    // The number of the file that the player on the thread was given last; used there only.
    int engineFile = 0;

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// The Qt Multimedia objects live on a thread of their own: GStreamer's sound sink waits on the
// sound server in its state changes, for good when the server has stopped answering, and the main
// thread, which must answer a key at once, never waits on it. The main thread sends requests in
// order and does not wait for them; the ends of plays come back through the mailbox, each marked
// with the number of the file it was about, so that one about an earlier file is ignored.
class QtMediaPlayer final : public MediaPlayer {
public:
    QtMediaPlayer() : mailbox_(std::make_shared<Mailbox>(context_))
    {
        engine_->moveToThread(thread_);
        thread_->start();
        // Made on their thread, so that GStreamer's messages reach them there.
        QMetaObject::invokeMethod(
            engine_,
            [engine = engine_, mailbox = mailbox_, this] {
                auto* output = new QAudioOutput(engine);
                auto* player = new QMediaPlayer(engine);
                // Without an output, GStreamer leaves some files "playing" at their start for ever.
                player->setAudioOutput(output);
                player_ = player;
                QObject::connect(player, &QMediaPlayer::mediaStatusChanged, engine,
                                 [player, mailbox, this](QMediaPlayer::MediaStatus status) {
                                     if (status != QMediaPlayer::EndOfMedia)
                                         return;
                                     // A file without samples has no duration, and its end comes at once.
                                     const bool sound = player->duration() > 0;
                                     mailbox->Post([this, file = mailbox->engineFile, sound] {
                                         EndPlay(file, true, sound);
                                     });
                                 });
                // A file that turns out unplayable ends its play without a word.
                QObject::connect(player, &QMediaPlayer::errorOccurred, engine, [player, mailbox, this] {
                    player->stop(); // after an error GStreamer would stay "playing"
                    mailbox->Post([this, file = mailbox->engineFile] { EndPlay(file, false, false); });
                });
            },
            Qt::BlockingQueuedConnection);
    }

    // Leaves the thread behind when the sound server holds it: it ends with the process.
    ~QtMediaPlayer() override
    {
        mailbox_->Forget();
        QMetaObject::invokeMethod(
            engine_,
            [engine = engine_, thread = thread_] {
                delete engine;
                thread->quit();
            },
            Qt::QueuedConnection);
        if (thread_->wait(kCloseWaitMs))
            delete thread_;
    }

    QtMediaPlayer(const QtMediaPlayer&) = delete;
    QtMediaPlayer& operator=(const QtMediaPlayer&) = delete;

    void Open(const std::string& fileName) override
    {
        const QFileInfo file(QString::fromStdString(fileName));
        if (!file.isFile() || !file.isReadable())
            throw std::runtime_error("cannot open the media file " + fileName);
        Close();
        const int number = ++file_;
        OnEngine([player = player_, mailbox = mailbox_, number, url = QUrl::fromLocalFile(file.absoluteFilePath())] {
            mailbox->engineFile = number;
            player->setSource(url);
        });
    }

    void Play() override
    {
        playing_ = true;
        OnEngine([player = player_] { player->play(); });
    }

    [[nodiscard]] bool IsPlaying() const override { return playing_; }
    [[nodiscard]] bool PlayedSound() const override { return playedSound_; }

    void Stop() override
    {
        if (playing_)
            EndPlay(file_, true, playedSound_);
        OnEngine([player = player_] { player->stop(); });
    }

    void Close() override
    {
        playing_ = false;
        OnEngine([player = player_] {
            player->stop();
            player->setSource(QUrl());
        });
    }

private:
    template <typename Call>
    void OnEngine(Call call)
    {
        QMetaObject::invokeMethod(engine_, std::move(call), Qt::QueuedConnection);
    }

    // The play of file number `file` is over; the notification, when one is due, comes through
    // the event loop, so the handler may open and play the next file on this player.
    void EndPlay(int file, bool notify, bool sound)
    {
        if (file != file_ || !playing_)
            return;
        playing_ = false;
        playedSound_ = sound;
        if (notify)
            QMetaObject::invokeMethod(&context_, [this] { Notify(); }, Qt::QueuedConnection);
    }

    void Notify()
    {
        if (OnNotify)
            OnNotify();
    }

    // The receiver of the ends of plays and of the queued notifications, on the main thread. The
    // mailbox names it, so it is made first; the mailbox forgets it before the player goes, and
    // what was posted to it and not yet delivered goes with it.
    QObject context_;
    std::shared_ptr<Mailbox> mailbox_;
    // Owned, but left behind with the thread should the thread not end.
    QThread* thread_ = new QThread;
    QObject* engine_ = new QObject;
    // Lives on the thread; the requests sent there use it, and nothing else of this object, so
    // that those still queued when the player goes find all they need.
    QMediaPlayer* player_ = nullptr;
    // On the main thread: the number of the file opened last.
    int file_ = 0;
    bool playing_ = false;
    bool playedSound_ = false;
};

} // namespace

QtMediaPlayerService::QtMediaPlayerService()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // Where no sound server runs, the back end warns at every file it plays, and the music plays
    // to nothing all the same. QT_LOGGING_RULES still brings the warnings back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*.warning=false"));
}

std::unique_ptr<MediaPlayer> QtMediaPlayerService::CreateMediaPlayer() { return std::make_unique<QtMediaPlayer>(); }

} // namespace platform
