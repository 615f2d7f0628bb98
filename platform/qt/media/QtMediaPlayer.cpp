#include "platform/qt/media/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

#include <stdexcept>

namespace platform {

namespace {

class QtMediaPlayer final : public MediaPlayer {
public:
    QtMediaPlayer()
    {
        // Without an output, GStreamer leaves some files "playing" at their start for ever.
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &context_,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia)
                                 EndPlay(true);
                         });
        // A file that turns out unplayable ends its play without a word.
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &context_, [this] { EndPlay(false); });
    }

    void Open(const std::string& fileName) override
    {
        const QFileInfo file(QString::fromStdString(fileName));
        if (!file.isFile() || !file.isReadable())
            throw std::runtime_error("cannot open the media file " + fileName);
        Close();
        player_.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    }

    void Play() override
    {
        playing_ = true;
        player_.play();
    }

    [[nodiscard]] bool IsPlaying() const override { return playing_; }
    [[nodiscard]] bool PlayedSound() const override { return playedSound_; }

    void Stop() override
    {
        if (playing_)
            EndPlay(true);
        player_.stop();
    }

    void Close() override
    {
        playing_ = false;
        player_.stop();
        player_.setSource(QUrl());
    }

private:
    // The play is over; the notification, when one is due, comes through the event loop, so the
    // handler may open and play the next file on this player.
    void EndPlay(bool notify)
    {
        if (!playing_)
            return;
        playing_ = false;
        // A file without samples has no duration, and its end comes at once.
        playedSound_ = player_.duration() > 0;
        if (notify)
            QMetaObject::invokeMethod(&context_, [this] { Notify(); }, Qt::QueuedConnection);
        else
            player_.stop(); // after an error GStreamer would stay "playing"
    }

    void Notify()
    {
        if (OnNotify)
            OnNotify();
    }

    QAudioOutput output_;
    QMediaPlayer player_;
    // The receiver of the player's signals and of the queued notifications. It goes first, so
    // that nothing reaches a half-destroyed player.
    QObject context_;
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
