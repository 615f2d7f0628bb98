/*
 * Drives the configuration dialog through real Win32 messages inside its own modal loop, and
 * checks both what it shows and what it writes back to the settings file. The fixture writes a
 * show's settings into a temporary folder and loads them. It then rewrites them once in the
 * program's own format and keeps those bytes as a baseline, so byte comparisons after OK or a way
 * out show exactly what changed. Run posts each test's steps to the main thread before ShowModal
 * starts, so they execute inside the dialog's loop, and queues a Cancel behind them. Nested dialog
 * boxes are answered from a timer that searches the thread's windows, and the drawing tests
 * measure texts with the controls' own fonts and sample pixels.
 */
#include "shells/win32/dialog/ConfigForm.h"

#include "settings/Settings.h"
#include "shells/win32/dialog/ColorBox.h"
#include "shells/win32/platform/Win32MainThread.h"
#include "shells/win32/platform/Win32Timer.h"
#include "shells/win32/platform/WideText.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Id = TDistributeConfigForm::TControlId;

// A settings file with everything the dialog does not own: other keys, lists, transitions and
// captions. With music and a caption place, the dialog shows both boxes, so an OK without changes
// keeps their settings.
constexpr const char* kShowSettings = "[Set]\r\nAuthor=Ann\r\nWebsite=http://example.com/sea\r\nScrName=Sea\r\n"
                                      "ImageInterval=4\r\nBackgroundColor=255\r\nStetchImage=1\r\n"
                                      "RandomImage=0\r\nPlayMusic=1\r\nMouseMove=1\r\nMousePress=0\r\n"
                                      "KeyboardPress=1\r\nShowCursor=0\r\nOnlyEscKeyExit=0\r\nUnknownKey=kept\r\n"
                                      "[Pictures]\r\nc:\\pics\\a.jpg\r\nb.jpg\r\n"
                                      "[Music]\r\nsong.mp3\r\n"
                                      "[Transitions]\r\n4=0\r\n300=0\r\n"
                                      "[captions]\r\na.jpg=The sea\r\n"
                                      "[Caption]\r\nPosition=2\r\nForceHide=0\r\n";

// Sizes the buffer one past the reported length for the terminator, then shrinks it to the count
// GetWindowTextW actually copied, so the result carries no trailing null; a window without text
// gives an empty string.
[[nodiscard]] std::wstring TextOf(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Converts each wide character to a char on its own, so characters outside the single-byte range
// do not come through intact; the result only labels failure messages and problem lists.
[[nodiscard]] std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The darkest and the lightest grey in `area` of what `window` shows, 0 to 255.
std::pair<int, int> GreyRange(HWND window, const RECT& area)
{
    // The DC belongs to `window` itself, so `area` is in that window's client coordinates.
    const HDC dc = ::GetDC(window);
    // Starts inverted so the first pixel sets both ends; an empty area returns {255, 0}.
    int darkest = 255;
    int lightest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF pixel = ::GetPixel(dc, x, y);
            // Weighted luminance, 0 to 255: pure red (255, 0, 0) gives 255 * 299 / 1000 = 76, and
            // white gives 255.
            const int grey = (GetRValue(pixel) * 299 + GetGValue(pixel) * 587 + GetBValue(pixel) * 114) / 1000;
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    ::ReleaseDC(window, dc);
    return {darkest, lightest};
}

class ConfigFormTest : public ::testing::Test {
protected:
    ConfigFormTest()
    {
        // The empty song.mp3 only has to exist in the folder beside the settings.
        folder.Write("Show.002", kShowSettings);
        folder.Write("song.mp3", "");
        // The first Load reads the hand-written file; WriteSettings rewrites it in the program's
        // format, and the second Load reads that back, so `original` is exactly what an unchanged
        // OK must reproduce.
        Load();
        // The file as the program writes it, so that an OK without changes has nothing to change.
        WriteSettings();
        Load();
        original = ReadFileBytes(SettingsFileName);
    }

    // Fills the Settings and SettingsFileName that the tests read afterwards; call it again after
    // any write to the file to see what a dialog stored.
    void Load() { LoadSettings({folder.Prefix() + "Show", nullptr, folder.Path().string()}); }

    // Shows a dialog and does `steps` inside its message loop, as the user would while it is
    // open; answers what ShowModal answered. Steps that leave it open end as Cancel, so that a
    // failed step cannot hang the test.
    int Run(const std::function<void(TDistributeConfigForm&)>& steps)
    {
        // Link clicks reach this callback instead of opening anything, and every address is
        // recorded in `opened` for the link tests.
        TDistributeConfigForm form([this](const std::string& address) { opened.push_back(address); });
        // Posted before ShowModal, so the steps run only once the modal loop is pumping and the
        // dialog exists and is shown.
        mainThread.PostToMainThread([&] {
            steps(form);
            // After any step that the steps queued in their turn.
            mainThread.PostToMainThread([&] { form.Cancel(); });
        });
        // Blocks until a step, or the queued Cancel, ends the dialog; the tests compare this
        // result with IDOK or IDCANCEL.
        const int result = form.ShowModal();
        // What is still queued runs while the dialog still exists.
        mainThread.ProcessPendingEvents();
        return result;
    }

    // BM_CLICK makes the button act as if clicked, and its notification reaches the dialog before
    // SendMessageW returns, so checks on the next line already see the handler's effect.
    static void Click(const TDistributeConfigForm& form, Id button)
    {
        ::SendMessageW(form.Control(button), BM_CLICK, 0, 0);
    }

    static bool Checked(const TDistributeConfigForm& form, Id box)
    {
        return ::SendMessageW(form.Control(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // Replaces the whole text without keystrokes or a focus change, so range checks made on losing
    // focus or on OK see the text exactly as set.
    static void Type(const TDistributeConfigForm& form, Id edit, const wchar_t* text)
    {
        ::SetWindowTextW(form.Control(edit), text);
    }

    // The user's pick of a colour in the drop-down.
    static void ChooseColor(const TDistributeConfigForm& form, const wchar_t* name)
    {
        const HWND combo = form.Control(Id::BackcolorCb);
        // Looks up the entry by its whole visible name; the ASSERT leaves this helper early when
        // no entry has that name.
        const LRESULT index = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(name));
        // CB_SETCURSEL alone sends no CBN_SELCHANGE, which is why the notification is then sent to
        // the dialog by hand, as a user's pick would produce it.
        ASSERT_NE(index, CB_ERR) << Narrow(name);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(static_cast<int>(Id::BackcolorCb), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
    }

    // A dialog box (a message box, the colour chooser) runs its own loop: once it is there,
    // `answer` is given it in that loop. The watch ticks through timer messages, which let the
    // box come up first.
    void AnswerTheDialogBox(std::function<void(HWND box)> answer)
    {
        // Each call replaces the previous watch, so only the latest answer stays pending.
        boxWatch = timers.CreateTimer();
        boxWatch->SetInterval(20);
        // The lambda holds a copy of `answer`; the references that answer captures stay valid
        // because the dialog box runs and is answered inside the step that raised it.
        boxWatch->OnTimer = [this, answer] {
            HWND box = nullptr;
            ::EnumThreadWindows(
                ::GetCurrentThreadId(),
                [](HWND window, LPARAM found) {
                    // Longer class names come back truncated to 15 characters, which is enough for
                    // comparing with the short dialog class name.
                    wchar_t className[16] = {};
                    ::GetClassNameW(window, className, 16);
                    if (std::wstring(className) != L"#32770")
                        return TRUE;
                    *reinterpret_cast<HWND*>(found) = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&box));
            // The box is not up yet; the timer ticks again 20 ms later.
            if (box == nullptr)
                return;
            // Disabled before answering, so a later tick cannot answer the same box a second time
            // while the answer is still running.
            boxWatch->SetEnabled(false);
            answer(box);
        };
        boxWatch->SetEnabled(true);
    }

    // Sends a left button press and release at client point (2, 2) straight to the label, for
    // controls that react to mouse messages rather than to BM_CLICK.
    static void ClickLabel(const TDistributeConfigForm& form, Id label)
    {
        const HWND control = form.Control(label);
        ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

    // The queue that PostToMainThread feeds and ProcessPendingEvents drains.
    platform::Win32MainThread mainThread;
    platform::Win32TimerService timers;
    // The one pending dialog-box watch, if any; replaced by each AnswerTheDialogBox.
    std::unique_ptr<platform::Timer> boxWatch;
    TempFolder folder;
    std::string original;
    // Addresses passed to the form's open callback, in click order.
    std::vector<std::string> opened;
};

TEST_F(ConfigFormTest, TheControlsShowTheLoadedSettings)
{
    folder.Write("readme.txt", "First line\nSecond line\n");
    Run([](TDistributeConfigForm& form) {
        EXPECT_TRUE(::IsWindowVisible(form.Handle()));
        // The StetchImage=1 key of the file is what puts this radio on.
        EXPECT_TRUE(Checked(form, Id::StretchRadio));
        EXPECT_FALSE(Checked(form, Id::OriginalRadio));
        // RandomImage=0 leaves the normal order checked.
        EXPECT_TRUE(Checked(form, Id::NormalizeRadio));
        EXPECT_FALSE(Checked(form, Id::RandomizeRadio));
        const HWND colours = form.Control(Id::BackcolorCb);
        wchar_t colour[32] = {};
        ::SendMessageW(colours, CB_GETLBTEXT, ::SendMessageW(colours, CB_GETCURSEL, 0, 0),
                       reinterpret_cast<LPARAM>(colour));
        // BackgroundColor=255 is pure red in the COLORREF byte order, which is why the entry named
        // Red is selected.
        EXPECT_EQ(std::wstring(colour), L"Red");
        EXPECT_EQ(TextOf(form.Control(Id::IntervalEdit)), L"4");
        // The settings text names no speed, so the 3 comes from loading, not from the file.
        EXPECT_EQ(TextOf(form.Control(Id::SpeedEdit)), L"3");
        EXPECT_TRUE(::IsWindowVisible(form.Control(Id::PlayMusicCheck)));
        EXPECT_TRUE(::IsWindowVisible(form.Control(Id::CaptionCheck)));
        for (const Id box : {Id::PlayMusicCheck, Id::CaptionCheck, Id::MouseMoveCheck, Id::KeyboardCheck})
            EXPECT_TRUE(Checked(form, box)) << static_cast<int>(box);
        for (const Id box : {Id::MousePressCheck, Id::ShowCursorCheck, Id::EscKeyCheck})
            EXPECT_FALSE(Checked(form, box)) << static_cast<int>(box);
        EXPECT_TRUE(::IsWindowEnabled(form.Control(Id::MouseMoveCheck)));
        EXPECT_EQ(TextOf(form.Control(Id::TitleLabel)), L"Sea");
        EXPECT_EQ(TextOf(form.Control(Id::AuthorLabel)), L"Ann");
        // The link shows its address without the scheme; the link test shows that a click still
        // opens the whole address.
        EXPECT_EQ(TextOf(form.Control(Id::WebsiteLabel)), L"example.com/sea");
        // The readme's bare line feeds come out as carriage return and line feed pairs in the edit
        // control.
        EXPECT_EQ(TextOf(form.Control(Id::Memo1)), L"First line\r\nSecond line\r\n");
        // Three tabs, with only the first page showing.
        EXPECT_EQ(TabCtrl_GetItemCount(form.Control(Id::PageControl1)), 3);
        EXPECT_TRUE(::IsWindowVisible(form.Control(Id::TabSheet1)));
        EXPECT_FALSE(::IsWindowVisible(form.Control(Id::TabSheet2)));
    });
}

TEST_F(ConfigFormTest, WithoutMusicOrCaptionPlaceTheirBoxesAreHiddenAndOkTurnsThemOff)
{
    // PlayMusic is on but the show has neither a music list nor a caption position.
    folder.Write("Show.002", "[Set]\r\nPlayMusic=1\r\n[Caption]\r\nForceHide=0\r\n");
    Load();
    EXPECT_EQ(Run([](TDistributeConfigForm& form) {
                  EXPECT_FALSE(::IsWindowVisible(form.Control(Id::PlayMusicCheck)));
                  EXPECT_FALSE(::IsWindowVisible(form.Control(Id::CaptionCheck)));
                  Click(form, Id::BtnOK);
              }),
              IDOK);
    Load();
    // The hidden boxes are written as off: music is off and the caption is forced hidden.
    EXPECT_FALSE(Settings.PlayMusic);
    EXPECT_TRUE(Settings.ForceHide);
}

TEST_F(ConfigFormTest, OkWithoutChangesKeepsTheFileByteForByte)
{
    // The fixture's `original` already holds the program's own format, so any difference here is a
    // change the dialog made by itself.
    EXPECT_EQ(Run([](TDistributeConfigForm& form) { Click(form, Id::BtnOK); }), IDOK);
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

TEST_F(ConfigFormTest, EnterPressesOk)
{
    EXPECT_EQ(Run([](TDistributeConfigForm& form) {
                  // A new speed is typed first, so the later Load shows that the key press went
                  // through OK rather than Cancel.
                  Type(form, Id::SpeedEdit, L"1");
                  ::SetFocus(form.Control(Id::SpeedEdit));
                  ::PostMessageW(form.Control(Id::SpeedEdit), WM_KEYDOWN, VK_RETURN, 0x001C0001);
              }),
              IDOK);
    Load();
    EXPECT_EQ(Settings.EffectSpeed, 1);
}

// A colour without a name shows as the last entry, "Custom", with its own swatch, and stays what
// it was unless the user picks another one; cancelling the colour chooser keeps it too.
TEST_F(ConfigFormTest, AColourWithoutANameIsShownAsCustomAndKept)
{
    std::string custom = original;
    const std::string oldLine = "BackgroundColor=255\r\n";
    ASSERT_NE(custom.find(oldLine), std::string::npos);
    // Only the colour line differs from `original`, which makes the final comparison a check of
    // that line alone.
    custom.replace(custom.find(oldLine), oldLine.size(), "BackgroundColor=1193046\r\n");
    folder.Write("Show.002", custom);
    Load();
    EXPECT_EQ(Run([this](TDistributeConfigForm& form) {
                  const HWND colours = form.Control(Id::BackcolorCb);
                  const auto shown = ::SendMessageW(colours, CB_GETCURSEL, 0, 0);
                  // Index 16 is the last of the 17 entries, the Custom one.
                  EXPECT_EQ(shown, 16);
                  // The entry's item data carries the colour value itself, the same number the
                  // file holds in decimal.
                  EXPECT_EQ(::SendMessageW(colours, CB_GETITEMDATA, static_cast<WPARAM>(shown), 0), 0x123456);
                  bool chooserShown = false;
                  AnswerTheDialogBox([&](HWND chooser) {
                      chooserShown = true;
                      ::SendMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
                  });
                  // The chooser opens inside this call; its own loop dispatches the watch's timer
                  // messages, so it has been answered with Cancel before the call returns.
                  ChooseColor(form, L"Custom");
                  EXPECT_TRUE(chooserShown);
                  // The cancelled chooser leaves the selection on Custom and the colour unchanged.
                  EXPECT_EQ(::SendMessageW(colours, CB_GETCURSEL, 0, 0), 16);
                  Click(form, Id::BtnOK);
              }),
              IDOK);
    EXPECT_EQ(ReadFileBytes(SettingsFileName), custom);
}

TEST_F(ConfigFormTest, OkWritesWhatTheControlsWereChangedTo)
{
    EXPECT_EQ(Run([](TDistributeConfigForm& form) {
                  // Each click flips a state loaded from the file: stretch turns off, random turns
                  // on, music goes from on to off, and the caption box from shown to hidden.
                  Click(form, Id::OriginalRadio);
                  Click(form, Id::RandomizeRadio);
                  ChooseColor(form, L"Navy");
                  Type(form, Id::SpeedEdit, L"5");
                  Click(form, Id::PlayMusicCheck);
                  Click(form, Id::CaptionCheck);
                  Click(form, Id::MousePressCheck);
                  Click(form, Id::EscKeyCheck);
                  Click(form, Id::BtnOK);
              }),
              IDOK);
    Load();
    EXPECT_FALSE(Settings.StretchImage);
    EXPECT_TRUE(Settings.RandomImage);
    // Navy is stored as 0x800000, which in COLORREF order is blue 0x80 with no red or green.
    EXPECT_EQ(Settings.BackgroundColor, 0x800000);
    EXPECT_EQ(Settings.EffectSpeed, 5);
    // The untouched interval and event boxes keep their loaded values.
    EXPECT_EQ(Settings.ImageInterval, 4);
    EXPECT_FALSE(Settings.PlayMusic);
    EXPECT_TRUE(Settings.ForceHide);
    EXPECT_TRUE(Settings.MouseMove);
    EXPECT_TRUE(Settings.MousePress);
    EXPECT_TRUE(Settings.KeyboardPress);
    EXPECT_FALSE(Settings.ShowCursor);
    EXPECT_TRUE(Settings.OnlyEscKeyExit);
}

TEST_F(ConfigFormTest, OkWritesTheTypedIntervalWithinItsRangeAndNothingElse)
{
    const struct {
        const wchar_t* typed;
        const char* written;
    } cases[] = {{L"12", "12"}, {L"5000", "1000"}, {L"abc", "1"}, {L"0", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Run's result is not checked here; the file comparison below shows whether OK wrote.
        Run([&](TDistributeConfigForm& form) {
            Type(form, Id::IntervalEdit, c.typed);
            Click(form, Id::BtnOK);
        });
        std::string expected = original;
        const std::string oldLine = "ImageInterval=4\r\n";
        ASSERT_NE(expected.find(oldLine), std::string::npos);
        expected.replace(expected.find(oldLine), oldLine.size(), "ImageInterval=" + std::string(c.written) + "\r\n");
        // Everything but the interval line must match `original` byte for byte.
        EXPECT_EQ(ReadFileBytes(SettingsFileName), expected);
        // Restores the baseline file and reloads it so that the next case starts from the same
        // settings.
        folder.Write("Show.002", original);
        Load();
    }
}

TEST_F(ConfigFormTest, ASpinEditBringsItsValueIntoRangeWhenItLosesTheFocus)
{
    Run([](TDistributeConfigForm& form) {
        const HWND edit = form.Control(Id::IntervalEdit);
        ::SetFocus(edit);
        // Set while the edit has the focus, so moving the focus away is what triggers the range
        // check.
        Type(form, Id::IntervalEdit, L"5000");
        ::SetFocus(form.Control(Id::SpeedEdit));
        // 5000 comes back as 1000 once the focus has left.
        EXPECT_EQ(TextOf(edit), L"1000");
        Type(form, Id::SpeedEdit, L"x");
        ::SetFocus(edit);
        // Text that is not a number becomes 1 when the speed edit loses the focus to the interval
        // edit.
        EXPECT_EQ(TextOf(form.Control(Id::SpeedEdit)), L"1");
    });
}

// Every way to leave without OK: the Cancel button, the system's close request (Alt+F4), the
// end of the Windows session, and the program's own Cancel. Esc leaves the dialog open.
TEST_F(ConfigFormTest, EveryWayOutButOkWritesNothing)
{
    const struct {
        const char* name;
        std::function<void(TDistributeConfigForm&)> leave;
    } ways[] = {
        {"Cancel button", [](TDistributeConfigForm& form) { Click(form, Id::Button1); }},
        {"close request", [](TDistributeConfigForm& form) { ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0); }},
        {"end of session asked",
         [](TDistributeConfigForm& form) {
             // Answers TRUE so the session may end; whatever then closes the dialog, the result
             // must still be IDCANCEL with nothing written.
             EXPECT_EQ(::SendMessageW(form.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE) << "the session may end";
         }},
        {"end of session", [](TDistributeConfigForm& form) { ::SendMessageW(form.Handle(), WM_ENDSESSION, TRUE, 0); }},
        {"Cancel", [](TDistributeConfigForm& form) { form.Cancel(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        bool stillOpenAfterEsc = false;
        EXPECT_EQ(Run([&](TDistributeConfigForm& form) {
                      // Changes that OK would write, so any write on the way out shows in the
                      // file.
                      Type(form, Id::IntervalEdit, L"99");
                      Click(form, Id::EscKeyCheck);
                      // Esc as the focused control receives it, through the dialog's loop.
                      const HWND focus = ::GetFocus();
                      ASSERT_NE(focus, nullptr);
                      ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                      ::PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
                      // The posted keys come before the next step.
                      ::PostMessageW(nullptr, WM_NULL, 0, 0);
                      mainThread.PostToMainThread([&] {
                          // Read after the posted Esc has been handled and before the way out
                          // runs, so a dialog that Esc had closed would show up here.
                          stillOpenAfterEsc = ::IsWindowVisible(form.Handle()) != FALSE;
                          way.leave(form);
                      });
                  }),
                  IDCANCEL);
        EXPECT_TRUE(stillOpenAfterEsc) << "Esc is not bound to Cancel";
        // Both the file and the Settings loaded before the dialog stay as they were; Settings is
        // not reloaded, so the dialog must not change the in-memory values either.
        EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
        EXPECT_EQ(Settings.ImageInterval, 4);
        EXPECT_FALSE(Settings.OnlyEscKeyExit);
    }
}

TEST_F(ConfigFormTest, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    // The read-only attribute makes the dialog's write fail.
    ASSERT_TRUE(::SetFileAttributesW(platform::Widened(SettingsFileName, CP_UTF8).c_str(), FILE_ATTRIBUTE_READONLY));
    std::wstring reported;
    EXPECT_EQ(Run([&](TDistributeConfigForm& form) {
                  Type(form, Id::IntervalEdit, L"12");
                  AnswerTheDialogBox([&](HWND box) {
                      // Reads the text of the box's child with that id, the message shown to the
                      // user.
                      reported = TextOf(::GetDlgItem(box, 0xFFFF));
                      ::SendMessageW(box, WM_COMMAND, IDOK, 0);
                  });
                  Click(form, Id::BtnOK);
                  // Checked inside the step: by then the message has been answered and the dialog
                  // is already hidden.
                  EXPECT_FALSE(::IsWindowVisible(form.Handle())) << "the dialog closes after the message";
              }),
              IDOK);
    // The message names the settings file's path.
    EXPECT_NE(reported.find(platform::Widened(SettingsFileName, CP_UTF8)), std::wstring::npos) << Narrow(reported);
    ::SetFileAttributesW(platform::Widened(SettingsFileName, CP_UTF8).c_str(), FILE_ATTRIBUTE_NORMAL);
    // The attribute is cleared first so that the file can be read as usual; its bytes must match
    // `original`.
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
}

TEST_F(ConfigFormTest, ClickingALinkOpensItsAddress)
{
    Run([](TDistributeConfigForm& form) {
        // The author has no e-mail address here, so only the two website labels open anything.
        ClickLabel(form, Id::WebsiteLabel);
        ClickLabel(form, Id::AuthorLabel);
        ClickLabel(form, Id::TextWebsite);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/sea", "http://imagesaver.example.org"}))
        << "without an e-mail address the author's name is no link";

    opened.clear();
    folder.Write("Show.002", "[Set]\r\nAuthor=Ann\r\nWebsite=www.example.com\r\nScrEmail=ann@example.com\r\n");
    Load();
    Run([](TDistributeConfigForm& form) {
        ClickLabel(form, Id::AuthorLabel);
        ClickLabel(form, Id::WebsiteLabel);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:ann@example.com", "http://www.example.com"}));
}

TEST_F(ConfigFormTest, TheLinksShowTheirWholeAddressAsAHint)
{
    Run([](TDistributeConfigForm& form) {
        // Tools are looked up by the dialog's handle with the control's handle as id.
        const auto hint = [&](Id label) {
            wchar_t text[256] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = form.Handle();
            tool.uId = reinterpret_cast<UINT_PTR>(form.Control(label));
            tool.lpszText = text;
            ::SendMessageW(form.Hints(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
            return std::wstring(text);
        };
        EXPECT_EQ(hint(Id::WebsiteLabel), L"http://example.com/sea");
        EXPECT_EQ(hint(Id::TextWebsite), L"http://imagesaver.example.org");
        // A label that is no link has no hint text.
        EXPECT_EQ(hint(Id::AuthorLabel), L"");
    });
}

TEST_F(ConfigFormTest, ALinkToAProgramOpensNothing)
{
    folder.Write("Show.002", "[Set]\r\nWebsite=C:\\windows\\system32\\calc.exe\r\n");
    Load();
    Run([](TDistributeConfigForm& form) { ClickLabel(form, Id::WebsiteLabel); });
    // The callback must not be called at all for a path to a program.
    EXPECT_EQ(opened, std::vector<std::string>{});
}

// Without a web site or an e-mail address the author's name takes the empty web line, still
// right-aligned where the line ends.
TEST_F(ConfigFormTest, TheAuthorMovesDownToTheEmptyWebLine)
{
    folder.Write("Show.002", "[Set]\r\nAuthor=Ann\r\n");
    Load();
    Run([](TDistributeConfigForm& form) {
        RECT label;
        ::GetWindowRect(form.Control(Id::AuthorLabel), &label);
        POINT corner{label.left, label.top};
        ::ScreenToClient(form.Handle(), &corner);
        // Client coordinates: the label's left and top edges at (272, 63), 144 pixels wide.
        EXPECT_EQ(corner.x, 272);
        EXPECT_EQ(corner.y, 63);
        EXPECT_EQ(label.right - label.left, 144);
        // The name is there to see, in black, not painted over by the empty web line.
        const HWND author = form.Control(Id::AuthorLabel);
        ::UpdateWindow(form.Handle());
        // A darkest grey below 60 means dark text pixels were actually drawn within the label.
        EXPECT_LT(GreyRange(author, {0, 0, label.right - label.left, label.bottom - label.top}).first, 60);
    });
}

TEST_F(ConfigFormTest, WithoutUserSettingsOnlyTheReadmeIsShownAndOkKeepsTheFile)
{
    std::string locked = original;
    // Inserts the key right after the 7 characters of "[Set]\r\n", so it belongs to that section.
    locked.insert(locked.find("[Set]\r\n") + 7, "NoUserSetting=1\r\n");
    folder.Write("Show.002", locked);
    folder.Write("readme.txt", "Read me\n");
    Load();
    // Taken after Load, the file as it stands once loaded; OK must leave exactly these bytes.
    const std::string before = ReadFileBytes(SettingsFileName);
    Run([](TDistributeConfigForm& form) {
        const HWND tabs = form.Control(Id::PageControl1);
        // Only one tab remains, and it must be the readme.
        ASSERT_EQ(TabCtrl_GetItemCount(tabs), 1);
        wchar_t name[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name;
        item.cchTextMax = 32;
        ::SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(name), L"Readme");
        EXPECT_TRUE(::IsWindowVisible(form.Control(Id::TabSheet2)));
        EXPECT_FALSE(::IsWindowVisible(form.Control(Id::TabSheet1)));
        Click(form, Id::BtnOK);
    });
    EXPECT_EQ(ReadFileBytes(SettingsFileName), before);
}

TEST_F(ConfigFormTest, TheCursorAndEscBoxesTurnTheEventBoxesOff)
{
    Run([](TDistributeConfigForm& form) {
        const auto eventBoxesEnabled = [&] {
            int enabled = 0;
            for (const Id box : {Id::MouseMoveCheck, Id::MousePressCheck, Id::KeyboardCheck})
                enabled += ::IsWindowEnabled(form.Control(box)) ? 1 : 0;
            return enabled;
        };
        EXPECT_EQ(eventBoxesEnabled(), 3);
        // Checking the Esc box disables all three event boxes.
        Click(form, Id::EscKeyCheck);
        EXPECT_EQ(eventBoxesEnabled(), 0);
        Click(form, Id::ShowCursorCheck);
        // With the cursor box still checked, clearing the Esc box does not bring them back; only
        // clearing both does.
        Click(form, Id::EscKeyCheck);
        EXPECT_EQ(eventBoxesEnabled(), 0) << "the cursor box still holds them";
        Click(form, Id::ShowCursorCheck);
        EXPECT_EQ(eventBoxesEnabled(), 3);
    });
}

TEST_F(ConfigFormTest, AnyMouseButtonDragsTheWindowByItsFrame)
{
    Run([](TDistributeConfigForm& form) {
        const HWND window = form.Handle();
        RECT before;
        ::GetWindowRect(window, &before);
        ::SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 200));
        ::SendMessageW(window, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(25, 210));
        ::SendMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(25, 210));
        RECT after;
        ::GetWindowRect(window, &after);
        EXPECT_EQ(after.left - before.left, 20);
        EXPECT_EQ(after.top - before.top, 10);
        ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 240));
        RECT later;
        ::GetWindowRect(window, &later);
        EXPECT_EQ(later.left, after.left) << "the drag ends with the button";
    });
}

// What the dialog draws, measured with the fonts its controls really use. The show has every
// label filled: an author, a web site and an e-mail address, music and a caption.
class ConfigFormDrawingTest : public ConfigFormTest {
protected:
    ConfigFormDrawingTest()
    {
        // Fills every label and shows both the music and the caption boxes, so that the layout
        // tests measure the longest texts together.
        folder.Write("Show.002", "[Set]\r\nAuthor=Ann Example\r\nWebsite=http://www.example.org/holiday\r\n"
                                 "ScrEmail=ann@example.org\r\nScrName=Holiday\r\n[Music]\r\nsong.mp3\r\n"
                                 "[Caption]\r\nPosition=2\r\n");
        Load();
    }
};

// A control's text as drawn: a button shows "&&" as "&" and underlines the letter after a single
// "&" instead of showing it.
[[nodiscard]] std::wstring ShownText(const std::wstring& text, bool prefixes)
{
    // Only button texts are changed: "&&OK" becomes "&OK", "&Cancel" becomes "Cancel", and a
    // single "&" at the end is kept.
    if (!prefixes)
        return text;
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

[[nodiscard]] SIZE Extent(HWND control, const std::wstring& text)
{
    const HDC dc = ::GetDC(control);
    // Measures in the font the control reports, selecting it into the DC and restoring the
    // previous font afterwards.
    const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, before);
    ::ReleaseDC(control, dc);
    // The height is the font's full height from the text metrics rather than from this one string.
    return {extent.cx, metrics.tmHeight};
}

[[nodiscard]] SIZE ClientSize(HWND control)
{
    RECT client;
    ::GetClientRect(control, &client);
    // A client rectangle starts at (0, 0), so its right and bottom edges are its width and height.
    return {client.right, client.bottom};
}

// The room a control's frame takes beside its text: a check box's or a radio button's box and
// the gap after it, a push button's edges, a group box's border and the gap before its title.
[[nodiscard]] int Decoration(HWND control)
{
    const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    switch (style) {
    case BS_AUTOCHECKBOX:
    case BS_AUTORADIOBUTTON:
        // The check mark's width plus a 4-pixel gap.
        return ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
    case BS_GROUPBOX:
        // 8 pixels on each side.
        return 2 * 8;
    default:
        // Push buttons and other kinds: two edges and 4 pixels more.
        return 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    }
}

// Every text of the window that does not fit its control, one line each.
std::vector<std::string> TextsThatDoNotFit(HWND window)
{
    // Passed to the callback through LPARAM as a pointer, so that the lambda without captures can
    // collect problems.
    struct Search {
        std::vector<std::string> problems;
    } search;
    ::EnumChildWindows(
        window,
        [](HWND control, LPARAM found) {
            auto& problems = reinterpret_cast<Search*>(found)->problems;
            wchar_t className[32] = {};
            ::GetClassNameW(control, className, 32);
            const std::wstring kind = className;
            const std::wstring text = TextOf(control);
            // Only statics and buttons with text are measured; edits, combo boxes and empty
            // controls are skipped.
            if (text.empty() || (kind != L"Static" && kind != L"Button"))
                return TRUE;
            const bool isButton = kind == L"Button";
            const SIZE needed = Extent(control, ShownText(text, isButton));
            const SIZE box = ClientSize(control);
            const int width = needed.cx + (isButton ? Decoration(control) : 0);
            // Each problem reads, for example, "OK needs 60x16, has 50x14".
            if (width > box.cx || needed.cy > box.cy) {
                problems.push_back(Narrow(text) + " needs " + std::to_string(width) + "x" + std::to_string(needed.cy) +
                                   ", has " + std::to_string(box.cx) + "x" + std::to_string(box.cy));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.problems;
}

[[nodiscard]] std::vector<HWND> VisibleChildren(HWND window)
{
    std::vector<HWND> children;
    // Walks only the direct children, in Z order, unlike EnumChildWindows, which also descends
    // into grandchildren.
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowVisible(child))
            children.push_back(child);
    }
    return children;
}

// A label must leave at least a blank's width between its text and whatever stands to its right.
std::vector<std::string> LabelsThatRunIntoANeighbour(HWND window)
{
    std::vector<std::string> problems;
    const std::vector<HWND> children = VisibleChildren(window);
    for (const HWND label : children) {
        wchar_t className[32] = {};
        ::GetClassNameW(label, className, 32);
        const std::wstring text = TextOf(label);
        if (std::wstring(className) != L"Static" || text.empty())
            continue;
        RECT reach;
        ::GetWindowRect(label, &reach);
        // The rectangle grows to at least the text's width and then one blank more: a 100-pixel
        // label with 120 pixels of text and a 4-pixel blank reaches to left + 124.
        reach.right = std::max<LONG>(reach.right, reach.left + Extent(label, text).cx) + Extent(label, L" ").cx;
        for (const HWND other : children) {
            RECT bounds;
            RECT overlap;
            ::GetWindowRect(other, &bounds);
            // Any other visible child that overlaps this reach counts as a problem, whatever its
            // kind.
            if (other != label && ::IntersectRect(&overlap, &reach, &bounds))
                problems.push_back(Narrow(text) + " runs into " + Narrow(TextOf(other)));
        }
    }
    return problems;
}

TEST_F(ConfigFormDrawingTest, EveryTextFitsItsControlAndLeavesItsNeighboursRoom)
{
    Run([](TDistributeConfigForm& form) {
        // An empty list means every text fits; a failure prints the problem lines.
        EXPECT_EQ(TextsThatDoNotFit(form.Handle()), std::vector<std::string>{});
        EXPECT_EQ(LabelsThatRunIntoANeighbour(form.Handle()), std::vector<std::string>{});
    });
}

TEST_F(ConfigFormDrawingTest, TheSpinEditsShowTheirLargestValue)
{
    Run([](TDistributeConfigForm& form) {
        for (const Id edit : {Id::IntervalEdit, Id::SpeedEdit}) {
            const HWND control = form.Control(edit);
            const LRESULT margins = ::SendMessageW(control, EM_GETMARGINS, 0, 0);
            // The room left between the edit's left and right margins must hold "1000", the
            // largest value either edit accepts.
            const int room = ClientSize(control).cx - LOWORD(margins) - HIWORD(margins);
            EXPECT_LE(Extent(control, L"1000").cx, room) << static_cast<int>(edit);
        }
    });
}

TEST_F(ConfigFormDrawingTest, TheColourNamesFitTheBoxAndItsList)
{
    Run([](TDistributeConfigForm& form) {
        const HWND combo = form.Control(Id::BackcolorCb);
        COMBOBOXINFO parts{};
        parts.cbSize = sizeof parts;
        ASSERT_TRUE(::GetComboBoxInfo(combo, &parts));
        // The name part of the closed box's face, next to its swatch.
        const RECT face = colorbox::NameRect(colorbox::FaceRect(combo));
        ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        // The open list's row width; a height of zero is enough because only the name's width is
        // compared.
        const RECT row = colorbox::NameRect({0, 0, ClientSize(parts.hwndList).cx, 0});
        ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        // Sixteen named colours plus Custom.
        ASSERT_EQ(count, 17);
        for (int i = 0; i < count; ++i) {
            wchar_t name[32] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            const SIZE extent = Extent(combo, name);
            // The name starts a pixel into its area.
            EXPECT_LE(extent.cx + 1, face.right - face.left) << Narrow(name) << " in the closed box";
            EXPECT_LE(extent.cx + 1, row.right - row.left) << Narrow(name) << " in the list";
        }
        // Measuring the names must not have made the closed box taller.
        EXPECT_EQ(ClientSize(combo).cy, 22) << "the closed box keeps its height";
    });
}

// The chosen entry is drawn in the selection's colours, in the open list and in the closed box
// that has the focus: its name must stand out from them.
TEST_F(ConfigFormDrawingTest, TheHighlightedColourNameStandsOut)
{
    Run([](TDistributeConfigForm& form) {
        const HWND combo = form.Control(Id::BackcolorCb);
        // White is chosen so the swatch is light and the name has to stand out against the
        // selection colours.
        ChooseColor(form, L"White");
        ::SetFocus(combo);
        ::UpdateWindow(combo);
        const auto [faceDarkest, faceLightest] = GreyRange(combo, colorbox::NameRect(colorbox::FaceRect(combo)));
        // More than 120 grey levels between the darkest and lightest pixel of the name area means
        // the text is visible.
        EXPECT_GT(faceLightest - faceDarkest, 120) << "the closed box";

        COMBOBOXINFO parts{};
        parts.cbSize = sizeof parts;
        ASSERT_TRUE(::GetComboBoxInfo(combo, &parts));
        ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        ::UpdateWindow(parts.hwndList);
        RECT row{};
        // The list's selected row, in the list's client coordinates, which is where GreyRange
        // samples.
        const LRESULT selected = ::SendMessageW(parts.hwndList, LB_GETCURSEL, 0, 0);
        ::SendMessageW(parts.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&row));
        const auto [listDarkest, listLightest] = GreyRange(parts.hwndList, colorbox::NameRect(row));
        ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_GT(listLightest - listDarkest, 120) << "the open list";
    });
}

} // namespace
