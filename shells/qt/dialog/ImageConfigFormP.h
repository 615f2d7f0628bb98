#pragma once

#include "dialog/ConfigFormModel.h"

#include <QDialog>

#include <QPoint>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// The settings dialog: a borderless window drawn over its frame picture, whose widgets show and
// edit a TConfigFormModel. OK saves and closes, Cancel closes; Esc is left alone, so that a
// stray key press does not throw away the user's changes.
class TDistributeConfigForm : public QDialog {
    Q_OBJECT
public:
    // Opens the address of a clicked link; the desktop's default handler unless a test says.
    using TLinkOpener = std::function<void(const std::string& address)>;

    // Every control carries its name as its object name ("IntervalEdit", "_BtnOK").
    explicit TDistributeConfigForm(TLinkOpener openLink = {}, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateHeader();
    void CreateOptionsPage();
    void CreateExitConditionsPage();
    void CreateReadmePage();
    void CreateButtons();

    void FormShow();
    void ShowLinkLabel(QLabel* label, const TLinkLabel& link);
    void ShowBackgroundColor(TColor color);
    void ChooseBackgroundColor(int index);
    void ShowCursorCheckClick();
    void ReadControls();
    void _BtnOKClick();
    bool DragWindow(QEvent* event);

    TConfigFormModel model_;
    TLinkOpener openLink_;
    bool shown_ = false;
    bool dragActive_ = false;
    QPoint dragStart_;

    QLabel* image1_ = nullptr;
    QLabel* textKelvane_ = nullptr;
    QLabel* authorLabel_ = nullptr;
    QLabel* websiteLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* textWebsite_ = nullptr;
    QLabel* captionLabel_ = nullptr;

    QRadioButton* originalRadio_ = nullptr;
    QRadioButton* stretchRadio_ = nullptr;
    QRadioButton* normalizeRadio_ = nullptr;
    QRadioButton* randomizeRadio_ = nullptr;
    QComboBox* backcolorCb_ = nullptr;
    QSpinBox* intervalEdit_ = nullptr;
    QSpinBox* speedEdit_ = nullptr;
    QCheckBox* playMusicCheck_ = nullptr;
    QCheckBox* captionCheck_ = nullptr;

    QCheckBox* mouseMoveCheck_ = nullptr;
    QCheckBox* mousePressCheck_ = nullptr;
    QCheckBox* keyboardCheck_ = nullptr;
    QCheckBox* showCursorCheck_ = nullptr;
    QCheckBox* escKeyCheck_ = nullptr;

    QTabWidget* pageControl1_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
};
