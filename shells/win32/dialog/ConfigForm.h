#pragma once

#include "dialog/ConfigFormModel.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The settings dialog: a borderless window drawn over its frame picture, whose system controls
// show and edit a TConfigFormModel. OK saves and closes, Cancel closes; Esc is left alone, so
// that a stray key press does not throw away the user's changes. The system's close request
// (Alt+F4) and the end of the Windows session end it as Cancel does.
class TDistributeConfigForm final {
public:
    // Opens the address of a clicked link; the shell's default handler unless a test says.
    using TLinkOpener = std::function<void(const std::string& address)>;

    // The controls' identifiers, for GetDlgCtrlID and for finding a control among the window's
    // descendants (see Control).
    enum class TControlId : int {
        // OK carries the system's IDOK, so that Enter presses it; Cancel takes one of its own,
        // because the system sends IDCANCEL for Esc, which is left alone.
        BtnOK = IDOK,
        Button1 = 1000,
        Textkelvane,
        AuthorLabel,
        WebsiteLabel,
        TitleLabel,
        TextWebsite,
        CaptionLabel,
        PageControl1,
        TabSheet1,
        TabSheet4,
        TabSheet2,
        FlatGroupBox1,
        OriginalRadio,
        StretchRadio,
        FlatGroupBox5,
        Label5,
        Label6,
        Label7,
        BackcolorCb,
        IntervalEdit,
        IntervalSpin,
        SpeedEdit,
        SpeedSpin,
        FlatGroupBox2,
        NormalizeRadio,
        RandomizeRadio,
        PlayMusicCheck,
        CaptionCheck,
        FlatGroupBox6,
        MouseMoveCheck,
        MousePressCheck,
        KeyboardCheck,
        ShowCursorCheck,
        EscKeyCheck,
        Memo1,
    };

    explicit TDistributeConfigForm(TLinkOpener openLink = {});
    TDistributeConfigForm(const TDistributeConfigForm&) = delete;
    TDistributeConfigForm& operator=(const TDistributeConfigForm&) = delete;
    ~TDistributeConfigForm();

    // Fills the controls from the settings, shows the window in the middle of the desktop and
    // runs the thread's messages until OK or Cancel. Answers IDOK after OK, which has saved (or
    // told the user why it could not), IDCANCEL otherwise.
    int ShowModal();
    // Ends ShowModal as Cancel would, writing nothing.
    void Cancel();

    [[nodiscard]] HWND Handle() const { return window_; }
    // The control `id` among the window's descendants; null if there is none.
    [[nodiscard]] HWND Control(TControlId id) const;
    // The window that shows the links' addresses as hints.
    [[nodiscard]] HWND Hints() const { return hints_; }

private:
    struct TBox {
        int x;
        int y;
        int width;
        int height;
    };

    static LRESULT CALLBACK ReceivePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Release();

    void CreateFonts();
    void CreateBackground();
    HWND Create(TControlId id, HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                const TBox& box, DWORD extendedStyle = 0);
    HWND CreateLabel(TControlId id, HWND parent, const std::wstring& text, POINT at, HFONT font, DWORD style = 0);
    void CreateHeader();
    void CreateHints();
    [[nodiscard]] TTTOOLINFOW HintOf(TControlId id) const;
    void CreatePages();
    HWND CreatePage(TConfigPage shown, TControlId id, const RECT& area);
    void CreateOptionsPage(HWND page);
    void CreateColorBox(HWND page, const TBox& box);
    [[nodiscard]] int ColorItemHeight() const;
    void CreateSpinEdit(TControlId editId, TControlId spinId, HWND page, const TSpinEditValue& value,
                        const TBox& box);
    void CreateExitConditionsPage(HWND page);
    void CreateReadmePage(HWND page);
    void CreateButtons();

    void FormShow();
    void ShowLinkLabel(TControlId id, const TLinkLabel& link, HFONT linkFont);
    void ShowPageTabs();
    void ShowPage(TConfigPage shown);
    void ShowBackgroundColor(TColor color);
    void ChooseBackgroundColor();
    void ShowSpinValue(TControlId edit, const TSpinEditValue& value);
    void KeepSpinValueInRange(TControlId edit);
    void ShowCursorCheckClick();
    void ReadControls();
    void _BtnOKClick();
    void _TextWebsiteClick(HWND label);
    void End(int result);

    void OnCommand(TControlId id, int code);
    [[nodiscard]] COLORREF LabelColor(HWND label) const;
    [[nodiscard]] HBRUSH BackgroundBrushFor(HDC dc, HWND label) const;
    std::optional<LRESULT> OnLabelColor(HDC dc, HWND label) const;
    void DrawFixedLine(const DRAWITEMSTRUCT& item) const;
    void Drag(UINT message, LPARAM lParam);

    [[nodiscard]] bool Checked(TControlId id) const;
    void SetChecked(TControlId id, bool checked) const;
    [[nodiscard]] const TLinkLabel* LinkOf(HWND label) const;

    TConfigFormModel model_;
    TLinkOpener openLink_;
    HWND window_ = nullptr;
    std::map<TControlId, HWND> controls_;
    HWND hints_ = nullptr;
    std::optional<int> result_;

    HFONT formFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    HFONT creditFont_ = nullptr;
    HFONT creditLinkFont_ = nullptr;
    // The frame picture with the hatched box behind the title drawn on it: the window's
    // background, and the background of every label that lies on it.
    HBITMAP background_ = nullptr;
    HBRUSH backgroundBrush_ = nullptr;
    // The colour chooser's own row of colours the user made, kept while the dialog is open.
    std::array<COLORREF, 16> customColors_{};

    // The pages in the order of TConfigPage.
    std::array<HWND, 3> pages_{};
    // The page each tab shows, in the order of the tabs that are shown.
    std::vector<TConfigPage> tabPages_;

    bool dragActive_ = false;
    POINT dragStart_{};
};
