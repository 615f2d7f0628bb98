/*
 * Drives the Qt dialog TDistributeConfigForm through its real widgets, found by object name, with
 * QTest clicks and keys on a window that is shown. The fixture writes a show, loads it, rewrites
 * it the way the program writes and loads it again. It keeps those bytes as `original`, so each
 * test can compare the file against them. Clicks on links are handed to a callback that records
 * the address in `opened` instead of opening anything.
 */
#include "dialog/ImageConfigFormP.h"

#include "settings/Settings.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// QApplication keeps references to argc and argv for its whole life, so they live in static
// storage.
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

class ImageConfigFormTest : public ::testing::Test {
protected:
    ImageConfigFormTest()
    {
        folder.Write("Show.002", kShowSettings);
        // The [Music] section names song.mp3, so an empty file by that name is placed beside the
        // show.
        folder.Write("song.mp3", "");
        Load();
        // The file as the program writes it, so that an OK without changes has nothing to change.
        WriteSettings();
        Load();
        // Settings are loaded from this normalised file, so every test begins with interval 4 in
        // memory.
        original = ReadFileBytes(SettingsFileName);
    }

    void Load() { LoadSettings({folder.Prefix() + "Show", nullptr, folder.Path().string()}); }

    std::unique_ptr<TDistributeConfigForm> ShowForm()
    {
        auto form = std::make_unique<TDistributeConfigForm>([this](const std::string& address) {
            opened.push_back(address);
        });
        form->show();
        // Waits until the window is exposed, so clicks and keys reach visible widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    template <typename Widget>
    static Widget* Control(const TDistributeConfigForm& form, const char* name)
    {
        // EXPECT rather than ASSERT: a missing control is reported and nullptr is returned.
        auto* widget = form.findChild<Widget*>(QLatin1String(name));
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
        edit->setFocus();
        // Selecting everything first makes the typed text replace the old value instead of adding
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Declared first, so it is built before the folder and any widget, and destroyed last.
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
        expected.replace(expected.find(oldLine), oldLine.size(), "ImageInterval=" + std::string(c.written) + "\r\n");
        EXPECT_EQ(ReadFileBytes(SettingsFileName), expected);
        // Puts back the original file and reloads it, so the next case again starts from interval
        // 4.
        folder.Write("Show.002", original);
        Load();
    }
}

TEST_F(ImageConfigFormTest, CancelAndEscWriteNothing)
{
    auto form = ShowForm();
    TypeInterval(*form, "99");
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "Esc is not bound to Cancel";
    // Button1 closes the form without saving.
    Click(*form, "Button1");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
    // The typed 99 reached neither the file nor the in-memory Settings.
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
    // The form closes even when the save fails.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

TEST_F(ImageConfigFormTest, ClickingTheWebLineOpensItsAddress)
{
    auto form = ShowForm();
    auto* website = Control<QLabel>(*form, "WebsiteLabel");
    EXPECT_EQ(website->text(), QStringLiteral("example.com/sea"));
    QTest::mouseClick(website, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/sea"}));
    QTest::mouseClick(Control<QLabel>(*form, "AuthorLabel"), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u) << "without an e-mail address the author's name is no link";
}

TEST_F(ImageConfigFormTest, AnyMouseButtonDragsTheWindowByItsFrame)
{
    auto form = ShowForm();
    auto* frame = Control<QLabel>(*form, "Image1");
    const QPoint before = form->pos();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Each event names RightButton as the button that caused it. Only the `buttons` mask
        // changes, telling whether a button is held.
        QMouseEvent event(type, QPointF(at), frame->mapToGlobal(QPointF(at)), Qt::RightButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    };
    send(QEvent::MouseButtonPress, {5, 200}, Qt::RightButton);
    send(QEvent::MouseMove, {25, 210}, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {25, 210}, Qt::NoButton);
    // The window moved by the mouse's travel: (25−5, 210−200) = (20, 10).
    EXPECT_EQ(form->pos(), before + QPoint(20, 10));
    send(QEvent::MouseMove, {40, 240}, Qt::NoButton);
    EXPECT_EQ(form->pos(), before + QPoint(20, 10)) << "the drag ends with the button";
}

} // namespace
