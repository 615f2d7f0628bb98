#include "shells/qt/slideshow/FullscreenFormP.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/Random.h"
#include "settings/Settings.h"
#include "shells/qt/slideshow/SaverWindow.h"
#include "shells/qt/slideshow/X11Windows.h"
#include "slideshow/SlideshowStop.h"
#include "startup/SaverMode.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

namespace {

constexpr uint32_t kMouseTimerInterval = 2000;

} // namespace

// Sees every input event of the program once, on the top-level window it arrives at, before
// any widget does; the exit rules decide, this only translates.
class TFullscreenForm::InputHook final : public QObject {
public:
    explicit InputHook(TFullscreenForm& form) : form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Widgets pass unhandled input on to their parents, and the filter would see it again
        // at each; the top-level window receives it exactly once.
        if (!watched->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return form_.ApplicationEvents1Message(TSaverInput::KeyDown,
                                                   key->key() == Qt::Key_Escape ? TExitRules::kEscapeKey : 0);
        }
        case QEvent::MouseMove:
            return form_.ApplicationEvents1Message(TSaverInput::MouseMove, 0);
        case QEvent::MouseButtonPress: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::LeftButton && button != Qt::RightButton)
                return false;
            return form_.ApplicationEvents1Message(TSaverInput::ButtonDown, 0);
        }
        default:
            return false;
        }
    }

private:
    TFullscreenForm& form_;
};

TFullscreenForm::TFullscreenForm(TSaverWindowServices services, TSaverSystem& saverSystem, TSaverMusic* music)
    : services_(services),
      saverSystem_(saverSystem),
      music_(music),
      host_(FillWithShowHost(*this, services)),
      files_(host_->Screen(), services_.mainThread),
      rules_(Settings)
{
    setWindowTitle(QStringLiteral("Screen Show"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    mouseTimer_ = services_.timers.CreateTimer();
    mouseTimer_->OnTimer = [this] { MouseTimerTimer(); };
    mouseTimer_->SetInterval(kMouseTimerInterval);
    mouseTimer_->SetEnabled(true);

    inputHook_ = std::make_unique<InputHook>(*this);
    QCoreApplication::instance()->installEventFilter(inputHook_.get());
    FormCreate();
}

TFullscreenForm::~TFullscreenForm()
{
    QCoreApplication::instance()->removeEventFilter(inputHook_.get());
}

void TFullscreenForm::ShowFullScreen()
{
    // Without a window manager a full-screen request leaves the window where it was, so it is
    // placed over the screen first. The geometry is the screen's in device-independent pixels;
    // the show component draws at the screen's own pixel count when both agree.
    const QScreen* primary = QGuiApplication::primaryScreen();
    setGeometry(primary->geometry());
    showFullScreen();
    activateWindow();
    raise();
    CoverOtherScreens();
}

void TFullscreenForm::CoverOtherScreens()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary)
            continue;
        auto cover = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        MakeBlack(*cover);
        cover->setGeometry(screen->geometry());
        x11::SkipTaskbarAndPager(static_cast<x11::WindowId>(cover->winId()));
        cover->showFullScreen();
        covers_.push_back(std::move(cover));
    }
}

void TFullscreenForm::FormCreate()
{
    gfx::RandomizeFromClock();
    rules_.RestoreMouseMoveAllowance();
}

void TFullscreenForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The saver has no taskbar button and is not one of the windows to switch to.
    x11::SkipTaskbarAndPager(static_cast<x11::WindowId>(winId()));
    FormShow();
}

void TFullscreenForm::FormShow()
{
    saverSystem_.SetSaverRunning(false, !Settings.ShowCursor);
    if (!runner_)
        runner_ = std::make_unique<TRunVeskoscreen>(host_->Screen(), files_, services_.timers, false);
    else
        host_->Screen().Execute();
    if (music_ != nullptr)
        music_->StartMusic();
    host_->Screen().Refresh();
}

void TFullscreenForm::MouseTimerTimer() { rules_.RestoreMouseMoveAllowance(); }

void TFullscreenForm::CloseIfAllowed()
{
    if (saverSystem_.VerifySaverPassword(static_cast<TWindowHandle>(winId()), true))
        close();
    rules_.RestoreMouseMoveAllowance();
}

void TFullscreenForm::EndWithoutMessage()
{
    closingMessageWanted_ = false;
    // Once closed, the window may be hidden behind the closing message; ending that is the
    // caller's, by leaving the event loop.
    if (isVisible())
        close();
}

bool TFullscreenForm::ApplicationEvents1Message(TSaverInput input, int32_t key)
{
    if (!isVisible())
        return false;
    const TInputVerdict verdict = rules_.Judge(input, key);
    if (verdict.tryToClose)
        CloseIfAllowed();
    return verdict.handled;
}

void TFullscreenForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClose();
    if (OnClosed)
        OnClosed();
}

void TFullscreenForm::FormClose()
{
    StopSlideshow(music_, host_->Screen(), runner_.get());
    saverSystem_.SetSaverRunning(true, true);
    if (SaverMode == smRun)
        hide();
    covers_.clear();
    ShowClosingMessage();
}

void TFullscreenForm::ShowClosingMessage()
{
    if (!closingMessageWanted_ || Settings.nagText.empty())
        return;
    QMessageBox box(QMessageBox::Information, QString::fromStdString(platform::ToDisplayText(Settings.ScrName)),
                    QString::fromStdString(ClosingMessageText(Settings.nagText)), QMessageBox::Ok);
    box.exec();
}
