#include "shells/qt/dialog/ImageConfigFormP.h"

#include "platform/TextEncoding.h"
#include "show/readers/JpegReader.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <span>

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;
// Where the author's name sits, and where it moves when there is no web line under it: down to
// that line, still ending where the line ends.
constexpr QPoint kAuthorPosition{272, 48};
constexpr QPoint kWebsitePosition{140, 63};
constexpr QPoint kAuthorOnWebsiteLine{kAuthorPosition.x(), kWebsitePosition.y()};
// The author and web lines are 13 pixels high: in Arial's metric twin an 11-pixel font is the
// largest whose descenders and underline fit in them. A face that stands taller is made smaller.
constexpr int kLinkPixels = 11;
constexpr int kSmallestLinkPixels = 8;
// The builder's credit line is smaller, so that a blank stays between "- Powered by" and the
// address that follows it 65 pixels further on.
constexpr int kCreditPixels = 10;
constexpr QColor kBorderColor{0x8f, 0x8f, 0x8f};
// The colour drop-down's swatches are squares of this many pixels.
constexpr int kSwatchPixels = 12;
constexpr QColor kButtonFaceColor{0xec, 0xeb, 0xe6};
// TColor 16725815: red 55, green 55, blue 255.
constexpr const char* kLinkColor = "#3737ff";
constexpr const char* kCreditColor = "#808080";

// One-pixel borders in grey 143 give the controls their flat look.
// The controls' sizes leave room for a narrow font only: Arial, or its metric twin that the
// desktop's font configuration puts in its place.
constexpr const char* kFlatStyle = R"(
* { font-family: "Arial"; font-size: 11px; }
QGroupBox { border: 1px solid #8f8f8f; margin-top: 7px; padding-top: 2px; }
QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }
QSpinBox, QComboBox, QPushButton { border: 1px solid #8f8f8f; background: white; }
QSpinBox::up-button, QSpinBox::down-button { width: 12px; border-left: 1px solid #8f8f8f; background: #ecebe6; }
QSpinBox::up-button { subcontrol-position: top right; border-bottom: 1px solid #8f8f8f; }
QSpinBox::down-button { subcontrol-position: bottom right; }
QSpinBox::up-button:pressed, QSpinBox::down-button:pressed { background: #d4d0c8; }
QRadioButton, QCheckBox { spacing: 3px; }
QComboBox QAbstractItemView { background: white; selection-background-color: #000080; selection-color: white; }
QPushButton { background: #ecebe6; }
QPushButton:default { border: 2px solid #8f8f8f; }
QPushButton:pressed { background: #d4d0c8; }
QTabWidget::pane { border: 1px solid #8f8f8f; top: -1px; }
QTabBar::tab { border: 1px solid #8f8f8f; padding: 2px 8px; background: #d4d0c8; }
QTabBar::tab:selected { background: #ecebe6; border-bottom-color: #ecebe6; }
QTabWidget::pane { background: #ecebe6; }
QPlainTextEdit { border: none; background: #ecebe6; }
)";

QString DisplayText(const std::string& bytes) { return QString::fromStdString(platform::ToDisplayText(bytes)); }

QColor ToQColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor ToTColor(const QColor& color)
{
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QIcon Swatch(TColor color)
{
    QPixmap swatch(kSwatchPixels, kSwatchPixels);
    swatch.fill(ToQColor(color));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, kSwatchPixels - 1, kSwatchPixels - 1);
    return QIcon(swatch);
}

// The window's frame, a JPEG built into the program, read like any picture of a show.
QPixmap FramePicture()
{
    QFile file(QStringLiteral(":/dialog/DialogFrame.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const gfx::Bitmap frame = ReadJpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                 static_cast<size_t>(bytes.size())));
    const QImage image(frame.Data(), frame.Width(), frame.Height(), frame.Stride(), QImage::Format_BGR888);
    return QPixmap::fromImage(image.copy());
}

// A small black triangle in the middle of a button, pointing up or down; grey when the button does
// nothing.
void DrawArrow(QPainter& painter, const QRect& button, bool up, bool enabled)
{
    constexpr int kHalfWidth = 3;
    const QPoint middle = button.center();
    const int tip = up ? middle.y() - 1 : middle.y() + 2;
    const int base = up ? middle.y() + 2 : middle.y() - 1;
    const QPoint corners[] = {{middle.x() - kHalfWidth, base}, {middle.x() + kHalfWidth, base}, {middle.x(), tip}};
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(Qt::black) : kBorderColor);
    painter.drawPolygon(corners, static_cast<int>(std::size(corners)));
    painter.restore();
}

// A spin edit that takes any text and reads it as the model does: a text that is not a whole
// number is the minimum, and the value stays within the range. The style sheet that gives it its
// flat border leaves its buttons blank, so it draws their arrows itself.
class TFlatSpinEdit final : public QSpinBox {
public:
    TFlatSpinEdit(const TSpinEditValue& range, QWidget* parent) : QSpinBox(parent)
    {
        setRange(range.MinValue(), range.MaxValue());
    }

protected:
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

    void paintEvent(QPaintEvent* event) override
    {
        QSpinBox::paintEvent(event);
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        QPainter painter(this);
        const bool enabled = isEnabled();
        const auto arrow = [&](QStyle::SubControl button, bool up, StepEnabledFlag step) {
            DrawArrow(painter, style()->subControlRect(QStyle::CC_SpinBox, &option, button, this), up,
                      enabled && (stepEnabled() & step) != 0);
        };
        arrow(QStyle::SC_SpinBoxUp, true, StepUpEnabled);
        arrow(QStyle::SC_SpinBoxDown, false, StepDownEnabled);
    }

    int valueFromText(const QString& text) const override
    {
        TSpinEditValue value(minimum(), maximum(), minimum());
        value.SetText(text.trimmed().toStdString());
        return value.Value();
    }
};

// The colour drop-down, drawn flat: a swatch, the colour's name and a narrow button with an arrow.
// It draws itself because the style sheet's drop-down takes so much of the 69-pixel box that
// names like "Maroon" are cut off; its size hint is what its own layout needs for the longest name.
class TFlatColorCombo final : public QComboBox {
public:
    explicit TFlatColorCombo(QWidget* parent) : QComboBox(parent)
    {
        setIconSize(QSize(kSwatchPixels, kSwatchPixels));
        // The list draws its entries as a list does, in the selection colours of the style sheet;
        // drawn as menu entries they took the box's white background under white text.
        setItemDelegate(new QStyledItemDelegate(this));
    }

    QSize sizeHint() const override
    {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
        return {kNameLeft + widest + kNameGap + kButtonWidth + kBorder,
                std::max(fontMetrics().height(), iconSize().height()) + 2 * (kBorder + 1)};
    }

    // The list opens wide enough for the longest name, whatever the width of the box.
    void showPopup() override
    {
        QAbstractItemView* list = view();
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(kBorderColor);
        painter.setBrush(Qt::white);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect button(width() - kBorder - kButtonWidth, kBorder, kButtonWidth, height() - 2 * kBorder);
        painter.fillRect(button, kButtonFaceColor);
        painter.drawLine(button.topLeft() - QPoint(1, 0), button.bottomLeft() - QPoint(1, 0));
        DrawArrow(painter, button, false, isEnabled());

        const QRect swatch(kBorder + kSwatchMargin, (height() - kSwatchPixels) / 2, kSwatchPixels, kSwatchPixels);
        itemIcon(currentIndex()).paint(&painter, swatch);
        const QRect name(kNameLeft - 1, kBorder + 1, button.left() - kNameLeft, height() - 2 * (kBorder + 1));
        // The name is highlighted while the box has the focus, as in a list.
        if (hasFocus())
            painter.fillRect(name, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(hasFocus() ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(name.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    }

private:
    static constexpr int kBorder = 1;
    static constexpr int kSwatchMargin = 2;
    static constexpr int kNameGap = 2;
    static constexpr int kButtonWidth = 10;
    static constexpr int kNameLeft = kBorder + kSwatchMargin + kSwatchPixels + 3;
};

// A hatched box behind the title, the author and the web line.
class TShape final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(QBrush(Qt::white, Qt::VerPattern));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Labels without a fixed size take the size of their text, in the font their style sheet gives.
void FitToText(QLabel* label)
{
    label->ensurePolished();
    label->adjustSize();
}

QLabel* AutoSizeLabel(QWidget* parent, const char* name, QPoint at, const QString& caption = {})
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    FitToText(label);
    return label;
}

// The largest size up to `pixels` at which the label's font, underlined, fits the label's height.
int UnderlinedPixelsThatFit(const QLabel& label, int pixels)
{
    QFont font = label.font();
    font.setUnderline(true);
    for (; pixels > kSmallestLinkPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::max(metrics.height(), metrics.ascent() + metrics.underlinePos() + metrics.lineWidth()) <=
            label.height())
            break;
    }
    return pixels;
}

// Fonts are set through style sheets alone: a style sheet on the window overrides any other.
void SetLabelFont(QLabel* label, int pixels, const char* color, bool underline)
{
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; text-decoration: %3;")
                             .arg(QLatin1String(color))
                             .arg(pixels)
                             .arg(QLatin1String(underline ? "underline" : "none")));
}

} // namespace

TDistributeConfigForm::TDistributeConfigForm(TLinkOpener openLink, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), openLink_(std::move(openLink))
{
    if (!openLink_) {
        openLink_ = [](const std::string& address) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
        };
    }
    setObjectName(QStringLiteral("DistributeConfigForm"));
    setWindowTitle(QStringLiteral("Image Saver Setting"));
    setFixedSize(kClientWidth, kClientHeight);
    setStyleSheet(QLatin1String(kFlatStyle));

    image1_ = Place(new QLabel(this), "Image1", {0, 0, kClientWidth, kClientHeight});
    image1_->setPixmap(FramePicture());
    image1_->installEventFilter(this);
    CreateHeader();
    pageControl1_ = Place(new QTabWidget(this), "PageControl1", {29, 95, 397, 201});
    CreateOptionsPage();
    CreateExitConditionsPage();
    CreateReadmePage();
    CreateButtons();
}

void TDistributeConfigForm::CreateHeader()
{
    textKelvane_ = AutoSizeLabel(this, "_Textkelvane", {33, 308}, QStringLiteral("- Powered by"));
    SetLabelFont(textKelvane_, kCreditPixels, kCreditColor, false);
    FitToText(textKelvane_);
    Place(new TShape(this), "Shape1", {30, 33, 396, 51});
    authorLabel_ = Place(new QLabel(this), "AuthorLabel", {kAuthorPosition, QSize(144, 13)});
    authorLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    websiteLabel_ = Place(new QLabel(this), "WebsiteLabel", {kWebsitePosition, QSize(276, 13)});
    websiteLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    titleLabel_ = AutoSizeLabel(this, "title_label", {40, 36});
    titleLabel_->setStyleSheet(QStringLiteral("font-family: \"Comic Sans MS\"; font-size: 19px;"));
    FitToText(titleLabel_);
    textWebsite_ = AutoSizeLabel(this, "_TextWebsite", {98, 308});
    // The heading sits on the dark title strip of the frame, so it is drawn in white.
    captionLabel_ = AutoSizeLabel(this, "CaptionLabel", {44, 8}, QStringLiteral("Kelvane Image Screensaver Properties"));
    captionLabel_->setStyleSheet(QStringLiteral("color: white;"));
    FitToText(captionLabel_);
    for (QLabel* link : {authorLabel_, websiteLabel_, textWebsite_})
        link->installEventFilter(this);
}

void TDistributeConfigForm::CreateOptionsPage()
{
    auto* page = new QWidget(pageControl1_);
    page->setObjectName(QStringLiteral("TabSheet1"));
    pageControl1_->addTab(page, QStringLiteral("Options"));

    auto* sizeBox = Place(new QGroupBox(QStringLiteral("Image Size"), page), "FlatGroupBox1", {212, 15, 167, 50});
    originalRadio_ = Place(new QRadioButton(QStringLiteral("Original Size"), sizeBox), "OriginalRadio", {8, 24, 81, 17});
    stretchRadio_ = Place(new QRadioButton(QStringLiteral("Stretch"), sizeBox), "StretchRadio", {92, 24, 65, 17});

    auto* transitionBox =
        Place(new QGroupBox(QStringLiteral("Transition Setting"), page), "FlatGroupBox5", {10, 15, 191, 102});
    AutoSizeLabel(transitionBox, "Label5", {10, 23}, QStringLiteral("Background Color: "));
    AutoSizeLabel(transitionBox, "Label6", {10, 50}, QStringLiteral("Image Interval (secs):"));
    AutoSizeLabel(transitionBox, "Label7", {10, 75}, QStringLiteral("Effect Speed:"));
    backcolorCb_ = Place(new TFlatColorCombo(transitionBox), "BackcolorCb", {112, 19, 69, 22});
    for (const TNamedColor& entry : kNamedColors)
        backcolorCb_->addItem(Swatch(entry.Color), QString::fromLatin1(entry.Name.data(), entry.Name.size()));
    backcolorCb_->addItem(QString::fromLatin1(kCustomColorName.data(), kCustomColorName.size()));
    connect(backcolorCb_, &QComboBox::activated, this, &TDistributeConfigForm::ChooseBackgroundColor);
    intervalEdit_ = Place(new TFlatSpinEdit(model_.IntervalEdit, transitionBox), "IntervalEdit", {124, 46, 57, 20});
    speedEdit_ = Place(new TFlatSpinEdit(model_.SpeedEdit, transitionBox), "SpeedEdit", {124, 72, 57, 20});

    auto* sequenceBox = Place(new QGroupBox(QStringLiteral("Image Sequence"), page), "FlatGroupBox2", {212, 71, 167, 46});
    normalizeRadio_ = Place(new QRadioButton(QStringLiteral("Normalize"), sequenceBox), "NormalizeRadio", {8, 20, 93, 17});
    randomizeRadio_ = Place(new QRadioButton(QStringLiteral("Shuffle"), sequenceBox), "RandomizeRadio", {92, 20, 65, 17});

    playMusicCheck_ =
        Place(new QCheckBox(QStringLiteral("Play background music"), page), "PlayMusicCheck", {20, 126, 141, 17});
    captionCheck_ = Place(new QCheckBox(QStringLiteral("Show Image Caption"), page), "CaptionCheck", {20, 146, 141, 17});
}

void TDistributeConfigForm::CreateExitConditionsPage()
{
    auto* page = new QWidget(pageControl1_);
    page->setObjectName(QStringLiteral("TabSheet4"));
    pageControl1_->addTab(page, QStringLiteral("Exit Conditions"));

    auto* exitBox =
        Place(new QGroupBox(QStringLiteral("Saver Exit Conditions"), page), "FlatGroupBox6", {18, 11, 255, 96});
    mouseMoveCheck_ = Place(new QCheckBox(QStringLiteral("Mouse Move Event"), exitBox), "MouseMoveCheck", {20, 21, 181, 17});
    mousePressCheck_ =
        Place(new QCheckBox(QStringLiteral("Mouse Button Press"), exitBox), "MousePressCheck", {20, 45, 173, 17});
    keyboardCheck_ =
        Place(new QCheckBox(QStringLiteral("Keyboard Button Press"), exitBox), "KeyboardCheck", {20, 69, 173, 17});
    showCursorCheck_ = Place(new QCheckBox(QStringLiteral("Show mouse cursor && Ignore mouse events"), page),
                             "ShowCursorCheck", {30, 115, 257, 17});
    escKeyCheck_ =
        Place(new QCheckBox(QStringLiteral("Exit only when press ESC key "), page), "EscKeyCheck", {30, 136, 257, 17});
    for (QCheckBox* box : {mouseMoveCheck_, mousePressCheck_, keyboardCheck_, showCursorCheck_, escKeyCheck_})
        connect(box, &QCheckBox::toggled, this, &TDistributeConfigForm::ShowCursorCheckClick);
}

void TDistributeConfigForm::CreateReadmePage()
{
    memo1_ = new QPlainTextEdit(pageControl1_);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    pageControl1_->addTab(memo1_, QStringLiteral("Readme"));
}

void TDistributeConfigForm::CreateButtons()
{
    auto* ok = Place(new QPushButton(QStringLiteral("&OK"), this), "_BtnOK", {265, 305, 73, 25});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TDistributeConfigForm::_BtnOKClick);
    auto* cancel = Place(new QPushButton(QStringLiteral("&Cancel"), this), "Button1", {349, 305, 73, 25});
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDistributeConfigForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TDistributeConfigForm::FormShow()
{
    model_.FormShow();
    pageControl1_->setCurrentIndex(static_cast<int>(model_.ActivePage));
    pageControl1_->setTabVisible(0, model_.OptionsTabVisible);
    pageControl1_->setTabVisible(1, model_.ExitConditionsTabVisible);
    pageControl1_->setTabVisible(2, model_.ReadmeTabVisible);
    memo1_->setPlainText(DisplayText(model_.Readme));

    titleLabel_->setText(DisplayText(model_.TitleCaption));
    FitToText(titleLabel_);
    ShowLinkLabel(authorLabel_, model_.AuthorLabel);
    ShowLinkLabel(websiteLabel_, model_.WebsiteLabel);
    ShowLinkLabel(textWebsite_, model_.TextWebsite);
    SetLabelFont(textWebsite_, kCreditPixels, kCreditColor, true);
    FitToText(textWebsite_);
    authorLabel_->move(model_.AuthorOnWebsiteLine ? kAuthorOnWebsiteLine : kAuthorPosition);
    textWebsite_->setVisible(model_.KelvaneTextVisible);
    textKelvane_->setVisible(model_.KelvaneTextVisible);
    captionLabel_->setVisible(model_.CaptionLabelVisible);

    (model_.StretchRadio ? stretchRadio_ : originalRadio_)->setChecked(true);
    (model_.RandomizeRadio ? randomizeRadio_ : normalizeRadio_)->setChecked(true);
    ShowBackgroundColor(model_.BackgroundColor);
    intervalEdit_->setValue(model_.IntervalEdit.Value());
    speedEdit_->setValue(model_.SpeedEdit.Value());
    const std::pair<QCheckBox*, const TCheckBox*> boxes[] = {
        {playMusicCheck_, &model_.PlayMusicCheck},   {captionCheck_, &model_.CaptionCheck},
        {mouseMoveCheck_, &model_.MouseMoveCheck},   {mousePressCheck_, &model_.MousePressCheck},
        {keyboardCheck_, &model_.KeyboardCheck},     {showCursorCheck_, &model_.ShowCursorCheck},
        {escKeyCheck_, &model_.EscKeyCheck},
    };
    for (const auto& [box, state] : boxes) {
        box->setChecked(state->Checked);
        box->setVisible(state->Visible);
    }
    ShowCursorCheckClick();
}

void TDistributeConfigForm::ShowLinkLabel(QLabel* label, const TLinkLabel& link)
{
    label->setText(DisplayText(link.Caption));
    label->setToolTip(DisplayText(link.Hint));
    if (link.IsLink) {
        SetLabelFont(label, UnderlinedPixelsThatFit(*label, kLinkPixels), kLinkColor, true);
        label->setCursor(Qt::PointingHandCursor);
    }
}

void TDistributeConfigForm::ShowBackgroundColor(TColor color)
{
    const size_t index = ColorIndexOf(color);
    if (index == kCustomColorIndex)
        backcolorCb_->setItemIcon(static_cast<int>(kCustomColorIndex), Swatch(color));
    backcolorCb_->setCurrentIndex(static_cast<int>(index));
    model_.BackgroundColor = color;
}

void TDistributeConfigForm::ChooseBackgroundColor(int index)
{
    if (static_cast<size_t>(index) < kNamedColors.size()) {
        model_.BackgroundColor = kNamedColors[static_cast<size_t>(index)].Color;
        return;
    }
    const QColor chosen = QColorDialog::getColor(ToQColor(model_.BackgroundColor), this);
    // Cancelling the chooser keeps the colour the box showed before.
    ShowBackgroundColor(chosen.isValid() ? ToTColor(chosen) : model_.BackgroundColor);
}

void TDistributeConfigForm::ShowCursorCheckClick()
{
    model_.ShowCursorCheck.Checked = showCursorCheck_->isChecked();
    model_.EscKeyCheck.Checked = escKeyCheck_->isChecked();
    model_.ShowCursorCheckClick();
    mouseMoveCheck_->setEnabled(model_.MouseMoveCheck.Enabled);
    mousePressCheck_->setEnabled(model_.MousePressCheck.Enabled);
    keyboardCheck_->setEnabled(model_.KeyboardCheck.Enabled);
}

void TDistributeConfigForm::ReadControls()
{
    model_.StretchRadio = stretchRadio_->isChecked();
    model_.RandomizeRadio = randomizeRadio_->isChecked();
    model_.IntervalEdit.SetText(intervalEdit_->text().toStdString());
    model_.SpeedEdit.SetText(speedEdit_->text().toStdString());
    model_.PlayMusicCheck.Checked = playMusicCheck_->isChecked();
    model_.CaptionCheck.Checked = captionCheck_->isChecked();
    model_.MouseMoveCheck.Checked = mouseMoveCheck_->isChecked();
    model_.MousePressCheck.Checked = mousePressCheck_->isChecked();
    model_.KeyboardCheck.Checked = keyboardCheck_->isChecked();
    model_.ShowCursorCheck.Checked = showCursorCheck_->isChecked();
    model_.EscKeyCheck.Checked = escKeyCheck_->isChecked();
}

void TDistributeConfigForm::_BtnOKClick()
{
    ReadControls();
    if (const std::optional<std::string> problem = model_._BtnOKClick())
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(*problem));
    // The window closes whether or not the file could be written, as the user asked to leave.
    accept();
}

void TDistributeConfigForm::keyPressEvent(QKeyEvent* event)
{
    // Esc does not cancel: only the Cancel button does.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDistributeConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == image1_)
        return DragWindow(event);
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const TLinkLabel& link = watched == authorLabel_    ? model_.AuthorLabel
                             : watched == websiteLabel_ ? model_.WebsiteLabel
                                                        : model_.TextWebsite;
    if (const std::optional<std::string> address = TConfigFormModel::_TextWebsiteClick(link))
        openLink_(*address);
    return link.IsLink;
}

// Any mouse button drags the borderless window by the bare parts of its picture.
bool TDistributeConfigForm::DragWindow(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragActive_ = true;
        dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove:
        if (dragActive_)
            move(pos() + static_cast<QMouseEvent*>(event)->position().toPoint() - dragStart_);
        return dragActive_;
    case QEvent::MouseButtonRelease:
        dragActive_ = false;
        return true;
    default:
        return false;
    }
}
