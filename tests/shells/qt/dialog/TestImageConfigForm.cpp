/*
 * GUI tests for the show's settings dialog TDistributeConfigForm, run against a show in a
 * temporary folder. The first fixture writes a settings file, rewrites it through WriteSettings,
 * reloads it and keeps those bytes. Each test then shows the form, finds widgets by object name,
 * clicks or types through QTest, and compares the file with the kept bytes. The second fixture
 * runs at scale factors 1 and 2. It must set QT_SCALE_FACTOR before constructing its QApplication,
 * and it measures texts against their boxes and reads grabbed pixels. Each fixture owns its
 * QApplication, so one exists per test.
 */
#include "shells/qt/dialog/ImageConfigFormP.h"

#include "settings/Settings.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// QApplication keeps references to argc and argv, so they live at namespace scope and outlive
// every application.
int argc = 1;
char programName[] = "dialog_image_config_form_test";
char* argv[] = {programName, nullptr};

// A settings file with everything the dialog does not own: other keys, lists, transitions and
// captions. With music and a caption place, the dialog shows both boxes, so an OK without changes
// keeps their settings.
constexpr const char* kShowSettings = "[Set]\r\nAuthor=Ann\r\nWebsite=http://example.com/sea\r\nScrName=Sea\r\n"
                                      "ImageInterval=4\r\nUnknownKey=kept\r\n"
                                      "[Pictures]\r\nc:\\pics\\a.jpg\r\nb.jpg\r\n"
                                      "[Music]\r\nsong.mp3\r\n"
                                      "[Transitions]\r\n4=0\r\n300=0\r\n"
                                      "[captions]\r\na.jpg=The sea\r\n"
                                      "[Caption]\r\nPosition=2\r\n";

// Members are built in declaration order: the application exists before the temporary folder and
// before anything the constructor body shows.
class ImageConfigFormTest : public ::testing::Test {
protected:
    ImageConfigFormTest()
    {
        folder.Write("Show.002", kShowSettings);
        folder.Write("song.mp3", "");
        // The first load brings in the hand-written file, and WriteSettings then rewrites it in
        // the program's own layout.
        Load();
        // The file as the program writes it, so that an OK without changes has nothing to change.
        WriteSettings();
        Load();
        // The bytes every test compares with. Only a change the test made may differ from them.
        original = ReadFileBytes(SettingsFileName);
    }

    // No registry is given, and the temporary folder serves as the builder folder, so the load
    // needs no registry lookup.
    void Load() { LoadSettings({folder.Prefix() + "Show", nullptr, folder.Path().string()}); }

    std::unique_ptr<TDistributeConfigForm> ShowForm()
    {
        // The callback records each address the dialog asks to open, so no browser starts and
        // ClickingTheWebLineOpensItsAddress can check the list.
        auto form = std::make_unique<TDistributeConfigForm>([this](const std::string& address) {
            opened.push_back(address);
        });
        form->show();
        // Waiting for exposure lets clicks and grabs reach a mapped window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    template <typename Widget>
    static Widget* Control(const TDistributeConfigForm& form, const char* name)
    {
        auto* widget = form.findChild<Widget*>(QLatin1String(name));
        // A non-fatal check: a wrong name is reported and nullptr is returned.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void Click(const TDistributeConfigForm& form, const char* button)
    {
        QTest::mouseClick(Control<QPushButton>(form, button), Qt::LeftButton);
    }

    static void TypeInterval(const TDistributeConfigForm& form, const QString& text)
    {
        auto* edit = Control<QSpinBox>(form, "IntervalEdit");
        // Focus and selecting everything make the typed text replace the current value instead of
        // joining it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QApplication application{argc, argv};
    TempFolder folder;
    std::string original;
    std::vector<std::string> opened;
};

TEST_F(ImageConfigFormTest, OkWithoutChangesKeepsTheFileByteForByte)
{
    auto form = ShowForm();
    Click(*form, "_BtnOK");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

TEST_F(ImageConfigFormTest, OkWritesTheTypedIntervalWithinItsRangeAndNothingElse)
{
    const struct {
        QString typed;
        const char* written;
    } cases[] = {{"12", "12"}, {"5000", "1000"}, {"abc", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto form = ShowForm();
        TypeInterval(*form, c.typed);
        Click(*form, "_BtnOK");
        std::string expected = original;
        const std::string oldLine = "ImageInterval=4\r\n";
        ASSERT_NE(expected.find(oldLine), std::string::npos);
        // Only the interval line is swapped, so any other byte the dialog changed fails the
        // comparison.
        expected.replace(expected.find(oldLine), oldLine.size(), "ImageInterval=" + std::string(c.written) + "\r\n");
        EXPECT_EQ(ReadFileBytes(SettingsFileName), expected);
        // Each case begins from the original file and record, since OK wrote both.
        folder.Write("Show.002", original);
        Load();
    }
}

TEST_F(ImageConfigFormTest, CancelAndEscWriteNothing)
{
    auto form = ShowForm();
    TypeInterval(*form, "99");
    // Esc must not close the dialog. "Button1" is the button that cancels.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "Esc is not bound to Cancel";
    Click(*form, "Button1");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
    // Cancel leaves the loaded record as well as the file unchanged.
    EXPECT_EQ(Settings.ImageInterval, 4);
}

TEST_F(ImageConfigFormTest, AReadOnlyFileIsReportedAndLeftAsItWas)
{
    ::chmod(SettingsFileName.c_str(), 0444);
    auto form = ShowForm();
    TypeInterval(*form, "12");
    QString text;
    // The box is modal: it is read and acknowledged from inside its own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    Click(*form, "_BtnOK");
    EXPECT_TRUE(text.contains(QString::fromStdString(SettingsFileName))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("read-only"))) << text.toStdString();
    // The dialog still closes after reporting the failed write.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

TEST_F(ImageConfigFormTest, ClickingTheWebLineOpensItsAddress)
{
    auto form = ShowForm();
    auto* website = Control<QLabel>(*form, "WebsiteLabel");
    // The label shows the address without its scheme, yet the click opens the full address.
    EXPECT_EQ(website->text(), QStringLiteral("example.com/sea"));
    QTest::mouseClick(website, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/sea"}));
    QTest::mouseClick(Control<QLabel>(*form, "AuthorLabel"), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u) << "without an e-mail address the author's name is no link";
}

// Without a web site or an e-mail address the author's name takes the empty web line, still
// right-aligned where the line ends.
TEST_F(ImageConfigFormTest, TheAuthorMovesDownToTheEmptyWebLine)
{
    folder.Write("Show.002", "[Set]\r\nAuthor=Ann\r\n");
    Load();
    auto form = ShowForm();
    EXPECT_EQ(Control<QLabel>(*form, "AuthorLabel")->geometry(), QRect(272, 63, 144, 13));
}

TEST_F(ImageConfigFormTest, AnyMouseButtonDragsTheWindowByItsFrame)
{
    auto form = ShowForm();
    auto* frame = Control<QLabel>(*form, "Image1");
    const QPoint before = form->pos();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The button argument is always the right one. The buttons held, the fifth argument,
        // decide whether a move drags.
        QMouseEvent event(type, QPointF(at), frame->mapToGlobal(QPointF(at)), Qt::RightButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    };
    send(QEvent::MouseButtonPress, {5, 200}, Qt::RightButton);
    send(QEvent::MouseMove, {25, 210}, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {25, 210}, Qt::NoButton);
    // The drag moves the window by the pointer's travel: 25 - 5 = 20 across and 210 - 200 = 10
    // down.
    EXPECT_EQ(form->pos(), before + QPoint(20, 10));
    // The button was released, so this move must leave the window where it is.
    send(QEvent::MouseMove, {40, 240}, Qt::NoButton);
    EXPECT_EQ(form->pos(), before + QPoint(20, 10)) << "the drag ends with the button";
}

// What the dialog draws, measured with the fonts and the style its widgets really use, at the
// desktop's usual scale and at twice it. The show has every label filled: an author, a web site
// and an e-mail address, music and a caption.
class ImageConfigFormDrawingTest : public ::testing::TestWithParam<int> {
protected:
    ImageConfigFormDrawingTest()
    {
        folder.Write("Show.002", "[Set]\r\nAuthor=Ann Example\r\nWebsite=http://www.example.org/holiday\r\n"
                                 "ScrEmail=ann@example.org\r\nScrName=Holiday\r\n[Music]\r\nsong.mp3\r\n"
                                 "[Caption]\r\nPosition=2\r\n");
        folder.Write("song.mp3", "");
        LoadSettings({folder.Prefix() + "Show", nullptr, folder.Path().string()});
    }

    std::unique_ptr<TDistributeConfigForm> ShowForm()
    {
        auto form = std::make_unique<TDistributeConfigForm>([](const std::string&) {});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // Set before the application starts, which reads it once.
    struct ScaleFactor {
        // The variable is set here and removed after the application is gone: scale is declared
        // before application, so it is built before it and destroyed after it.
        explicit ScaleFactor(int scale) { ::setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1); }
        ~ScaleFactor() { ::unsetenv("QT_SCALE_FACTOR"); }
    };

    ScaleFactor scale{GetParam()};
    QApplication application{argc, argv};
    TempFolder folder;
};

std::string Describe(const QWidget& widget, QSize needed, QSize box)
{
    std::ostringstream text;
    text << widget.objectName().toStdString() << " needs " << needed.width() << "x" << needed.height() << ", has "
         << box.width() << "x" << box.height();
    return text.str();
}

// The room a label's text takes, its underline included.
QSize TextSize(const QLabel& label)
{
    const QFontMetrics metrics(label.font());
    // The underline's lowest pixel, counted from the text's top, is ascent plus underline position
    // plus line width. The room needed is the larger of that and the font's height.
    const int underlineBottom =
        label.font().underline() ? metrics.ascent() + metrics.underlinePos() + metrics.lineWidth() : 0;
    return {metrics.horizontalAdvance(label.text()), std::max(metrics.height(), underlineBottom)};
}

// Every text that does not fit the box it is drawn in, one line each.
std::vector<std::string> TextsThatDoNotFit(const QWidget& page)
{
    std::vector<std::string> problems;
    const auto check = [&](const QWidget& widget, QSize needed, QSize box) {
        // Either dimension over its box counts as a problem.
        if (needed.width() > box.width() || needed.height() > box.height())
            problems.push_back(Describe(widget, needed, box));
    };
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        // Hidden labels are skipped, so only the current tab's page is checked on each pass.
        if (label->isVisible() && !label->text().isEmpty())
            check(*label, TextSize(*label), label->contentsRect().size());
    }
    // A button's or a drop-down's width hint is what its text (the longest entry's) needs with the
    // decoration around it; its height hint leaves a margin that the box need not have.
    const auto textRow = [](const QWidget& widget) {
        return QSize(widget.sizeHint().width(), widget.fontMetrics().height());
    };
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty())
            check(*button, textRow(*button), button->size());
    }
    for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
        // Group boxes are checked for width only: a needed height of 0 never fails.
        if (box->isVisible())
            check(*box, {box->minimumSizeHint().width(), 0}, box->size());
    }
    for (const QSpinBox* spin : page.findChildren<QSpinBox*>()) {
        if (!spin->isVisible())
            continue;
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        const QFontMetrics metrics(edit->font());
        // A line edit keeps a margin of two pixels each side of its text.
        check(*spin, {metrics.horizontalAdvance(QString::number(spin->maximum())) + 4, metrics.height()},
              edit->contentsRect().size());
    }
    for (const QComboBox* combo : page.findChildren<QComboBox*>()) {
        if (!combo->isVisible())
            continue;
        check(*combo, textRow(*combo), combo->size());
        const QAbstractItemView* list = combo->view();
        // The popup list must be as wide as its widest entry. Its height is not checked.
        check(*combo, {list->sizeHintForColumn(0), 0}, list->viewport()->size());
    }
    return problems;
}

// A label must leave at least a blank's width between its box and whatever stands to its right;
// the frame picture and the hatched box are background.
std::vector<std::string> LabelsThatRunIntoANeighbour(const QWidget& page)
{
    std::vector<std::string> problems;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const int blank = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char(' '));
        // The box is stretched right by one blank, and touching a neighbour within that stretch
        // fails.
        const QRect reach = label->geometry().adjusted(0, 0, blank, 0);
        // Only siblings are compared, since geometries are in the parent's coordinates.
        for (const QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = other->objectName();
            const bool background = name == QLatin1String("Image1") || name == QLatin1String("Shape1");
            if (other != label && other->isVisible() && !background && reach.intersects(other->geometry()))
                problems.push_back(label->objectName().toStdString() + " runs into " + name.toStdString());
        }
    }
    return problems;
}

TEST_P(ImageConfigFormDrawingTest, EveryTextFitsItsBoxOnEveryPage)
{
    auto form = ShowForm();
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* colours = form->findChild<QComboBox*>(QStringLiteral("BackcolorCb"));
    // The popup stays open through every page, so the list's viewport has its real size when
    // measured.
    colours->showPopup();
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        SCOPED_TRACE(pages->tabText(page).toStdString());
        EXPECT_EQ(TextsThatDoNotFit(*form), std::vector<std::string>{});
        EXPECT_EQ(LabelsThatRunIntoANeighbour(*form), std::vector<std::string>{});
    }
    colours->hidePopup();
}

// The darkest and the lightest grey of an area of a widget's picture, 0 to 255.
std::pair<int, int> GreyRange(const QImage& picture, QRect area)
{
    const qreal ratio = picture.devicePixelRatio();
    // Logical coordinates become image pixels through the device pixel ratio: at scale 2 the area
    // (10, 10, 5, 5) becomes (20, 20, 10, 10), clipped to the picture.
    const QRect pixels = QRect(area.topLeft() * ratio, area.size() * ratio).intersected(picture.rect());
    // The bounds start reversed, so the first pixel sets both of them.
    int darkest = 255;
    int lightest = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    return {darkest, lightest};
}

TEST_P(ImageConfigFormDrawingTest, SpinButtonsShowTheirArrows)
{
    auto form = ShowForm();
    for (const char* name : {"IntervalEdit", "SpeedEdit"}) {
        SCOPED_TRACE(name);
        auto* spin = form->findChild<QSpinBox*>(QLatin1String(name));
        // The buttons stand right of the text, one above the other.
        const int buttonsLeft = spin->findChild<QLineEdit*>()->geometry().right() + 1;
        // The buttons' area runs from just right of the line edit to one pixel inside the spin
        // box's right, top and bottom edges.
        const QRect buttons(buttonsLeft, 1, spin->width() - 1 - buttonsLeft, spin->height() - 2);
        ASSERT_GT(buttons.width(), 4);
        const QImage picture = spin->grab().toImage();
        // Each button's area stays a pixel inside the edges and clear of the middle. The lower
        // button's area is the upper one moved down by half the height.
        const QRect up(buttons.left() + 1, buttons.top() + 1, buttons.width() - 2, buttons.height() / 2 - 2);
        // A pixel darker than grey 100 in the area is taken as the arrow being drawn.
        EXPECT_LT(GreyRange(picture, up).first, 100) << "no arrow on the upper button";
        EXPECT_LT(GreyRange(picture, up.translated(0, buttons.height() / 2)).first, 100)
            << "no arrow on the lower button";
    }
}

TEST_P(ImageConfigFormDrawingTest, TheHighlightedColourNameStandsOut)
{
    auto form = ShowForm();
    auto* colours = form->findChild<QComboBox*>(QStringLiteral("BackcolorCb"));
    // White is selected, so the highlighted row is the one whose name is checked against the
    // highlight.
    colours->setCurrentIndex(colours->findText(QStringLiteral("White")));
    colours->showPopup();
    QAbstractItemView* list = colours->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    list->scrollTo(list->currentIndex());
    const QRect row = list->visualRect(list->currentIndex()).intersected(list->viewport()->rect());
    // A clipped row would be shorter than its visual rectangle, so equal heights mean the whole
    // entry is in view.
    ASSERT_EQ(row.height(), list->visualRect(list->currentIndex()).height()) << "the entry is out of sight";
    // The name only, right of the swatch.
    const QRect name = row.adjusted(colours->iconSize().width() + 8, 0, 0, 0);
    const auto [darkest, lightest] = GreyRange(list->viewport()->grab().toImage(), name);
    // The name's darkest and lightest greys must lie more than 120 apart.
    EXPECT_GT(lightest - darkest, 120) << "the name does not stand out from the highlight";
    colours->hidePopup();
}

// Test names end in "x1" or "x2" after their scale factor.
INSTANTIATE_TEST_SUITE_P(Scales, ImageConfigFormDrawingTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& scale) { return "x" + std::to_string(scale.param); });

} // namespace
