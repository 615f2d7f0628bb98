#include "shells/win32/platform/media/MciMediaPlayer.h"

#include "platform/FileSystem.h"
#include "shells/win32/platform/MessageWindow.h"

#include <windows.h>

#include <mmsystem.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// The device that tells a file's type by its content.
constexpr wchar_t kContentDevice[] = L"mpegvideo";

// Posted to the window of a play, by Play itself, when the file holds no sound: it ends as soon
// as it starts, through the message loop as MCI's notifications do.
constexpr UINT kSilentEndMessage = WM_APP + 1;
// Posted to the player's own window at the end of a play that is to be notified.
constexpr UINT kNotifyMessage = WM_APP + 2;

[[nodiscard]] std::string ErrorText(MCIERROR error)
{
    char text[MAXERRORLENGTH] = "";
    if (!::mciGetErrorStringA(error, text, sizeof text))
        return "MCI error " + std::to_string(error);
    return text;
}

// Sends `command` to `device` and waits for it to be done.
template <typename Parameters>
MCIERROR SendWaiting(MCIDEVICEID device, UINT command, DWORD flags, Parameters& parameters)
{
    return ::mciSendCommandW(device, command, flags | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parameters));
}

// Each play has a window of its own, which MCI tells how the play ended. A play that Close or a
// later Play put an end to takes its window along, and with it whatever MCI still had to say
// about it: some devices give no device number with their notifications, and an earlier play's
// could not be told from the current one's. The notifications themselves go out through the
// player's own window, which outlives the plays, so that the one for a stopped play still comes
// after Close.
class MciMediaPlayer final : public MediaPlayer {
public:
    MciMediaPlayer()
        : window_([this](UINT message, WPARAM, LPARAM) {
              if (message != kNotifyMessage)
                  return false;
              if (OnNotify)
                  OnNotify();
              return true;
          })
    {
    }
    MciMediaPlayer(const MciMediaPlayer&) = delete;
    MciMediaPlayer& operator=(const MciMediaPlayer&) = delete;
    ~MciMediaPlayer() override { Close(); }

    void Open(const std::string& fileName) override
    {
        Close();
        const std::filesystem::path path = ToFileSystemPath(fileName);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            throw std::runtime_error("cannot open the media file " + fileName + ": no such file");
        const MCIERROR chosenByName = OpenDevice(path, nullptr);
        if (chosenByName != 0) {
            const MCIERROR chosenByContent = OpenDevice(path, kContentDevice);
            if (chosenByContent != 0)
                throw std::runtime_error("cannot open the media file " + fileName + ": " + ErrorText(chosenByName) +
                                         "; " + ErrorText(chosenByContent));
        }
        holdsSound_ = !ReportsNoLength();
    }

    void Play() override
    {
        if (device_ == 0)
            throw std::runtime_error("no media file is open");
        playing_ = false; // a play going on ends here, unnotified
        playWindow_ = std::make_unique<MessageWindow>(
            [this](UINT message, WPARAM wParam, LPARAM) { return EndOfPlay(message, wParam); });
        // The wave device plays a file of a header alone for ever without a word.
        if (!holdsSound_) {
            playing_ = true;
            ::PostMessageW(playWindow_->Handle(), kSilentEndMessage, 0, 0);
            return;
        }
        MCI_PLAY_PARMS play{};
        play.dwCallback = reinterpret_cast<DWORD_PTR>(playWindow_->Handle());
        play.dwFrom = 0;
        const MCIERROR error = ::mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY | MCI_FROM,
                                                 reinterpret_cast<DWORD_PTR>(&play));
        if (error != 0)
            throw std::runtime_error("cannot play the media file: " + ErrorText(error));
        playing_ = true;
    }

    [[nodiscard]] bool IsPlaying() const override { return playing_; }
    [[nodiscard]] bool PlayedSound() const override { return playedSound_; }

    void Stop() override
    {
        if (!playing_)
            return;
        playing_ = false; // what MCI says about the play from here on is ours already
        MCI_GENERIC_PARMS stop{};
        const MCIERROR error = SendWaiting(device_, MCI_STOP, 0, stop);
        // Over for the caller even when the device did not listen: the notification comes.
        EndPlay(holdsSound_);
        if (error != 0)
            throw std::runtime_error("cannot stop the media file: " + ErrorText(error));
    }

    void Close() override
    {
        playing_ = false;
        playWindow_.reset();
        if (device_ == 0)
            return;
        // A device that refuses to close is forgotten all the same: nothing more can be done with
        // it, and the next file needs a device of its own.
        MCI_GENERIC_PARMS close{};
        (void)SendWaiting(device_, MCI_CLOSE, 0, close);
        device_ = 0;
    }

private:
    MCIERROR OpenDevice(const std::filesystem::path& path, const wchar_t* deviceType)
    {
        const std::wstring element = path.wstring();
        MCI_OPEN_PARMSW open{};
        open.lpstrElementName = element.c_str();
        open.lpstrDeviceType = deviceType;
        const MCIERROR error =
            SendWaiting(0, MCI_OPEN, MCI_OPEN_ELEMENT | (deviceType != nullptr ? MCI_OPEN_TYPE : 0), open);
        if (error == 0)
            device_ = open.wDeviceID;
        return error;
    }

    // Whether the device tells that the open file lasts no time at all. One that cannot tell its
    // length is trusted to play the file.
    [[nodiscard]] bool ReportsNoLength() const
    {
        MCI_SET_PARMS format{};
        format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
        MCI_STATUS_PARMS status{};
        status.dwItem = MCI_STATUS_LENGTH;
        return SendWaiting(device_, MCI_SET, MCI_SET_TIME_FORMAT, format) == 0 &&
               SendWaiting(device_, MCI_STATUS, MCI_STATUS_ITEM, status) == 0 && status.dwReturn == 0;
    }

    // A message to the window of the play going on. A play the device could not carry through
    // (no sound output, a file that breaks off) ends silently; the news that a later command
    // superseded or aborted it is ours already. Nothing here runs the caller's code: the window
    // may go while the caller handles the notification.
    bool EndOfPlay(UINT message, WPARAM wParam)
    {
        if (message != MM_MCINOTIFY && message != kSilentEndMessage)
            return false;
        if (!playing_)
            return true;
        if (message == kSilentEndMessage || wParam == MCI_NOTIFY_SUCCESSFUL) {
            EndPlay(holdsSound_);
        } else if (wParam == MCI_NOTIFY_FAILURE) {
            playing_ = false;
            playedSound_ = false;
        }
        return true;
    }

    // The play is over, and its notification on the way.
    void EndPlay(bool sound)
    {
        playing_ = false;
        playedSound_ = sound;
        ::PostMessageW(window_.Handle(), kNotifyMessage, 0, 0);
    }

    MCIDEVICEID device_ = 0;
    bool holdsSound_ = false;
    bool playing_ = false;
    bool playedSound_ = false;
    MessageWindow window_;
    std::unique_ptr<MessageWindow> playWindow_; // Last: its messages reach the members above.
};

} // namespace

std::unique_ptr<MediaPlayer> MciMediaPlayerService::CreateMediaPlayer() { return std::make_unique<MciMediaPlayer>(); }

} // namespace platform
