#include "shells/win32/dialog/ConfigForm.h"

#include "platform/TextEncoding.h"
#include "shells/win32/dialog/ColorBox.h"
#include "shells/win32/dialog/FramePicture.h"
#include "shells/win32/platform/BitmapDrawing.h"
#include "shells/win32/platform/WideText.h"
#include "shells/win32/platform/WindowClass.h"
#include "show/readers/JpegReader.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <system_error>

namespace {

using TControlId = TDistributeConfigForm::TControlId;

constexpr wchar_t kFormClass[] = L"ImagesaverConfigForm";
constexpr wchar_t kPageClass[] = L"ImagesaverConfigPage";
constexpr wchar_t kWindowCaption[] = L"Image Saver Setting";

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;
// Where the author's name sits, and where it moves when there is no web line under it: down to
// that line, still ending where the line ends.
constexpr POINT kAuthorPosition{272, 48};
constexpr POINT kWebsitePosition{140, 63};
constexpr SIZE kAuthorSize{144, 13};
constexpr SIZE kWebsiteSize{276, 13};
constexpr RECT kShape{30, 33, 30 + 396, 33 + 51};

constexpr const wchar_t* kFormFace = L"MS Sans Serif";
constexpr int kFormPixels = 11;
// The links and the builder's credit line are drawn in a scalable face: the form's face is a set
// of bitmaps in a few sizes only, and these lines need sizes of their own (below).
constexpr const wchar_t* kLinkFace = L"Arial";
constexpr const wchar_t* kTitleFace = L"Comic Sans MS";
constexpr int kTitlePixels = 19;
// Links are 12 pixels high where their 13-pixel line leaves room for it; a face that stands taller
// is made smaller until its descenders and underline fit.
constexpr int kLinkPixels = 12;
constexpr int kSmallestLinkPixels = 8;
// The room the author's and the web line leave at their right end for a last letter's overhang.
constexpr int kFixedLineInset = 2;
// The credit line is smaller, so that a blank stays between "- Powered by" and the address that
// follows it 65 pixels further on.
constexpr int kCreditPixels = 10;

// The colour list's room beside its longest name: a pixel of border each side and a blank after
// the name.
constexpr int kListMargin = 6;

// TColor 16725815: red 55, green 55, blue 255.
constexpr COLORREF kLinkColor = RGB(55, 55, 255);
constexpr COLORREF kCreditColor = RGB(128, 128, 128);
// The heading sits on the dark title strip of the frame.
constexpr COLORREF kCaptionColor = RGB(255, 255, 255);

[[nodiscard]] std::wstring DisplayText(const std::string& bytes)
{
    return platform::Widened(platform::ToDisplayText(bytes), CP_UTF8);
}

[[nodiscard]] std::wstring WideName(std::string_view name) { return platform::Widened(name, CP_UTF8); }

[[nodiscard]] std::wstring WideWindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

[[nodiscard]] std::string WindowText(HWND window) { return platform::Narrowed(WideWindowText(window), CP_UTF8); }

// The memo wants the system's line ends.
[[nodiscard]] std::wstring WithSystemLineEnds(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size() + text.size() / 16);
    for (const wchar_t c : text) {
        if (c == L'\n')
            result += L'\r';
        result += c;
    }
    return result;
}

[[noreturn]] void ThrowLastError(const char* what)
{
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

[[nodiscard]] HFONT MakeFont(const wchar_t* face, int pixels, bool underline)
{
    LOGFONTW description{};
    // A negative height asks for the characters' height, without the space above them.
    description.lfHeight = -pixels;
    description.lfWeight = FW_NORMAL;
    description.lfUnderline = underline ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    // Small scalable letters stay legible smoothed; the bitmap faces are drawn as they are.
    description.lfQuality = ANTIALIASED_QUALITY;
    std::wstring_view(face).copy(description.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = ::CreateFontIndirectW(&description);
    if (font == nullptr)
        ThrowLastError("cannot make the settings dialog's font");
    return font;
}

// The colour list's entries: the named colours, then "Custom".
[[nodiscard]] std::vector<std::string_view> ColorNames()
{
    std::vector<std::string_view> names;
    for (const TNamedColor& entry : kNamedColors)
        names.push_back(entry.Name);
    names.push_back(kCustomColorName);
    return names;
}

[[nodiscard]] TEXTMETRICW MetricsOf(HFONT font)
{
    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ before = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, before);
    ::ReleaseDC(nullptr, screen);
    return metrics;
}

// The largest underlined font of `face`, up to `pixels`, whose lines are no taller than `height`.
[[nodiscard]] HFONT UnderlinedFontThatFits(const wchar_t* face, int pixels, int height)
{
    for (;; --pixels) {
        const HFONT font = MakeFont(face, pixels, true);
        if (pixels == kSmallestLinkPixels || MetricsOf(font).tmHeight <= height)
            return font;
        ::DeleteObject(font);
    }
}

[[nodiscard]] HFONT FontOf(HWND control) { return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)); }

// Labels without a fixed size take the size of their text, in their own font.
void FitToText(HWND label)
{
    const HDC dc = ::GetDC(label);
    const HGDIOBJ before = ::SelectObject(dc, FontOf(label));
    const std::wstring text = WideWindowText(label);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, before);
    ::ReleaseDC(label, dc);
    ::SetWindowPos(label, nullptr, 0, 0, extent.cx, std::max(extent.cy, metrics.tmHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

[[nodiscard]] POINT PositionInParent(HWND control)
{
    RECT bounds;
    ::GetWindowRect(control, &bounds);
    POINT corner{bounds.left, bounds.top};
    ::ScreenToClient(::GetParent(control), &corner);
    return corner;
}

// The frame picture, or nothing when it cannot be read: the window then shows the buttons' face.
[[nodiscard]] gfx::Bitmap FrameBitmap()
{
    try {
        return ReadJpeg(DialogFramePicture());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TDistributeConfigForm::TDistributeConfigForm(TLinkOpener openLink) : openLink_(std::move(openLink))
{
    if (!openLink_) {
        openLink_ = [](const std::string& address) {
            // Only addresses the model let through come here: web pages and e-mail. The shell's
            // answer is not examined, as a link that opens nothing needs no message.
            ::ShellExecuteW(nullptr, L"open", DisplayText(address).c_str(), nullptr, nullptr, SW_SHOW);
        };
    }
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&classes);
    try {
        CreateFonts();
        CreateBackground();

        WNDCLASSEXW formClass{};
        formClass.lpfnWndProc = &platform::OwnedWindowProcedure<TDistributeConfigForm, &TDistributeConfigForm::window_,
                                                                &TDistributeConfigForm::HandleMessage>;
        formClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        formClass.lpszClassName = kFormClass;
        platform::RegisterWindowClass(formClass);
        WNDCLASSEXW pageClass{};
        pageClass.lpfnWndProc = &TDistributeConfigForm::ReceivePage;
        pageClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        pageClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        pageClass.lpszClassName = kPageClass;
        platform::RegisterWindowClass(pageClass);

        // A popup without border or title bar: the frame picture draws both.
        ::CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kFormClass, kWindowCaption,
                          WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0, kClientWidth, kClientHeight, nullptr,
                          nullptr, ::GetModuleHandleW(nullptr), this);
        if (window_ == nullptr)
            ThrowLastError("cannot create the settings dialog");
        CreateHeader();
        CreateHints();
        CreatePages();
        CreateButtons();
    } catch (...) {
        Release();
        throw;
    }
}

TDistributeConfigForm::~TDistributeConfigForm() { Release(); }

void TDistributeConfigForm::Release()
{
    if (window_ != nullptr)
        ::DestroyWindow(window_);
    for (HGDIOBJ object : std::initializer_list<HGDIOBJ>{formFont_, titleFont_, linkFont_, creditFont_, creditLinkFont_,
                                                         backgroundBrush_, background_}) {
        if (object != nullptr)
            ::DeleteObject(object);
    }
}

void TDistributeConfigForm::CreateFonts()
{
    formFont_ = MakeFont(kFormFace, kFormPixels, false);
    titleFont_ = MakeFont(kTitleFace, kTitlePixels, false);
    linkFont_ = UnderlinedFontThatFits(kLinkFace, kLinkPixels, kWebsiteSize.cy);
    creditFont_ = MakeFont(kLinkFace, kCreditPixels, false);
    creditLinkFont_ = MakeFont(kLinkFace, kCreditPixels, true);
}

void TDistributeConfigForm::CreateBackground()
{
    const HDC screen = ::GetDC(nullptr);
    background_ = ::CreateCompatibleBitmap(screen, kClientWidth, kClientHeight);
    const HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (background_ == nullptr || dc == nullptr) {
        if (dc != nullptr)
            ::DeleteDC(dc);
        ThrowLastError("cannot make the settings dialog's background");
    }
    const HGDIOBJ bitmapBefore = ::SelectObject(dc, background_);
    const RECT all{0, 0, kClientWidth, kClientHeight};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));

    const gfx::Bitmap frame = FrameBitmap();
    if (!frame.IsEmpty())
        platform::DrawBitmapPart(dc, {0, 0}, frame, frame.Bounds());

    // The box behind the title, the author and the web line: a black outline, white vertical
    // hatching over the frame's grey.
    const HBRUSH hatch = ::CreateHatchBrush(HS_VERTICAL, RGB(255, 255, 255));
    const HGDIOBJ brushBefore = ::SelectObject(dc, hatch);
    const HGDIOBJ penBefore = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::SetBkMode(dc, TRANSPARENT);
    ::Rectangle(dc, kShape.left, kShape.top, kShape.right, kShape.bottom);
    ::SelectObject(dc, penBefore);
    ::SelectObject(dc, brushBefore);
    ::DeleteObject(hatch);
    ::SelectObject(dc, bitmapBefore);
    ::DeleteDC(dc);

    backgroundBrush_ = ::CreatePatternBrush(background_);
    if (backgroundBrush_ == nullptr)
        ThrowLastError("cannot make the settings dialog's background");
}

HWND TDistributeConfigForm::Create(TControlId id, HWND parent, const wchar_t* className, const std::wstring& text,
                                   DWORD style, const TBox& box, DWORD extendedStyle)
{
    const HWND control = ::CreateWindowExW(extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                           box.x, box.y, box.width, box.height, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           ::GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr)
        ThrowLastError("cannot create a control of the settings dialog");
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_), FALSE);
    controls_[id] = control;
    return control;
}

HWND TDistributeConfigForm::CreateLabel(TControlId id, HWND parent, const std::wstring& text, POINT at, HFONT font,
                                        DWORD style)
{
    const HWND label = Create(id, parent, WC_STATICW, text, SS_LEFT | SS_NOPREFIX | style, {at.x, at.y, 1, 1});
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    FitToText(label);
    return label;
}

void TDistributeConfigForm::CreateHeader()
{
    CreateLabel(TControlId::Textkelvane, window_, L"- Powered by", {33, 308}, creditFont_);
    const DWORD fixedLine = SS_OWNERDRAW | SS_NOTIFY;
    Create(TControlId::AuthorLabel, window_, WC_STATICW, L"", fixedLine,
           {kAuthorPosition.x, kAuthorPosition.y, kAuthorSize.cx, kAuthorSize.cy});
    Create(TControlId::WebsiteLabel, window_, WC_STATICW, L"", fixedLine,
           {kWebsitePosition.x, kWebsitePosition.y, kWebsiteSize.cx, kWebsiteSize.cy});
    CreateLabel(TControlId::TitleLabel, window_, L"", {40, 36}, titleFont_);
    // The links tell of their clicks.
    CreateLabel(TControlId::TextWebsite, window_, L"", {98, 308}, creditLinkFont_, SS_NOTIFY);
    CreateLabel(TControlId::CaptionLabel, window_, L"Kelvane Image Screensaver Properties", {44, 8}, formFont_);
}

// The links show their address in a hint, which comes quickly.
void TDistributeConfigForm::CreateHints()
{
    hints_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    if (hints_ == nullptr)
        ThrowLastError("cannot create the settings dialog's hints");
    ::SendMessageW(hints_, TTM_SETDELAYTIME, TTDT_INITIAL, TConfigFormModel::kHintPauseMs);
    for (const TControlId id : {TControlId::AuthorLabel, TControlId::WebsiteLabel, TControlId::TextWebsite}) {
        TTTOOLINFOW tool = HintOf(id);
        ::SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

TTTOOLINFOW TDistributeConfigForm::HintOf(TControlId id) const
{
    TTTOOLINFOW tool{};
    // The size the common controls of every Windows version since XP take.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
    tool.lpszText = const_cast<wchar_t*>(L"");
    return tool;
}

void TDistributeConfigForm::CreatePages()
{
    constexpr TBox kPageControl{29, 95, 397, 201};
    const HWND tabs = Create(TControlId::PageControl1, window_, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP | WS_GROUP,
                             kPageControl);
    for (const wchar_t* name : {L"Options", L"Exit Conditions", L"Readme"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(name);
        ::SendMessageW(tabs, TCM_INSERTITEMW, TabCtrl_GetItemCount(tabs), reinterpret_cast<LPARAM>(&item));
    }
    RECT area{0, 0, kPageControl.width, kPageControl.height};
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    ::OffsetRect(&area, kPageControl.x, kPageControl.y);

    CreateOptionsPage(CreatePage(TConfigPage::cpOptions, TControlId::TabSheet1, area));
    CreateExitConditionsPage(CreatePage(TConfigPage::cpExitConditions, TControlId::TabSheet4, area));
    CreateReadmePage(CreatePage(TConfigPage::cpReadme, TControlId::TabSheet2, area));
    // The pages lie over the tab control's display area, so the tab control goes below them.
    ::SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND TDistributeConfigForm::CreatePage(TConfigPage shown, TControlId id, const RECT& area)
{
    const HWND page = Create(id, window_, kPageClass, L"", 0,
                             {area.left, area.top, area.right - area.left, area.bottom - area.top}, WS_EX_CONTROLPARENT);
    ::ShowWindow(page, SW_HIDE);
    pages_[static_cast<size_t>(shown)] = page;
    return page;
}

void TDistributeConfigForm::CreateOptionsPage(HWND page)
{
    const DWORD groupBox = BS_GROUPBOX | WS_GROUP;
    const DWORD firstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
    const DWORD radio = BS_AUTORADIOBUTTON;
    Create(TControlId::FlatGroupBox1, page, WC_BUTTONW, L"Image Size", groupBox, {212, 15, 167, 50});
    Create(TControlId::OriginalRadio, page, WC_BUTTONW, L"Original Size", firstRadio, {212 + 8, 15 + 24, 81, 17});
    Create(TControlId::StretchRadio, page, WC_BUTTONW, L"Stretch", radio, {212 + 92, 15 + 24, 65, 17});

    constexpr POINT kTransition{10, 15};
    Create(TControlId::FlatGroupBox5, page, WC_BUTTONW, L"Transition Setting", groupBox,
           {kTransition.x, kTransition.y, 191, 102});
    CreateLabel(TControlId::Label5, page, L"Background Color: ", {kTransition.x + 10, kTransition.y + 23}, formFont_);
    CreateLabel(TControlId::Label6, page, L"Image Interval (secs):", {kTransition.x + 10, kTransition.y + 50},
                formFont_);
    CreateLabel(TControlId::Label7, page, L"Effect Speed:", {kTransition.x + 10, kTransition.y + 75}, formFont_);
    CreateColorBox(page, {kTransition.x + 112, kTransition.y + 19, 69, 22});
    CreateSpinEdit(TControlId::IntervalEdit, TControlId::IntervalSpin, page, model_.IntervalEdit,
                   {kTransition.x + 124, kTransition.y + 46, 57, 20});
    CreateSpinEdit(TControlId::SpeedEdit, TControlId::SpeedSpin, page, model_.SpeedEdit,
                   {kTransition.x + 124, kTransition.y + 72, 57, 20});

    Create(TControlId::FlatGroupBox2, page, WC_BUTTONW, L"Image Sequence", groupBox, {212, 71, 167, 46});
    // The first button of the pair is narrowed to end where the second begins: overlapping, each
    // would paint its face over the other's round box.
    Create(TControlId::NormalizeRadio, page, WC_BUTTONW, L"Normalize", firstRadio, {212 + 8, 71 + 20, 92 - 8, 17});
    Create(TControlId::RandomizeRadio, page, WC_BUTTONW, L"Shuffle", radio, {212 + 92, 71 + 20, 65, 17});

    const DWORD checkBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
    Create(TControlId::PlayMusicCheck, page, WC_BUTTONW, L"Play background music", checkBox, {20, 126, 141, 17});
    Create(TControlId::CaptionCheck, page, WC_BUTTONW, L"Show Image Caption", checkBox, {20, 146, 141, 17});
}

void TDistributeConfigForm::CreateColorBox(HWND page, const TBox& box)
{
    const std::vector<std::string_view> names = ColorNames();
    const int itemHeight = ColorItemHeight();
    const HWND combo = Create(TControlId::BackcolorCb, page, WC_COMBOBOXW, L"",
                              CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP | WS_GROUP,
                              {box.x, box.y, box.width, box.height});
    ::SendMessageW(combo, CB_SETITEMHEIGHT, 0, itemHeight);
    // The closed box keeps its place's height, whatever the system adds around the entry: set
    // once, measured, and set again by the difference (what the system reads back for the entry's
    // height is not always what it was given).
    const auto closedHeight = [combo] {
        RECT bounds;
        ::GetWindowRect(combo, &bounds);
        return static_cast<int>(bounds.bottom - bounds.top);
    };
    ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
    ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight + box.height - closedHeight());
    // The list drops below the closed box, as tall as the rest of the window; its border takes a
    // pixel above and below.
    ::SetWindowPos(combo, nullptr, 0, 0, box.width, box.height + static_cast<int>(names.size()) * itemHeight + 2,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (size_t index = 0; index < names.size(); ++index) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideName(names[index]).c_str()));
        const TColor color = index < kNamedColors.size() ? kNamedColors[index].Color : model_.BackgroundColor;
        ::SendMessageW(combo, CB_SETITEMDATA, index, static_cast<LPARAM>(color));
    }

    // The open list is as wide as its longest name needs, whatever the width of the box.
    const HDC dc = ::GetDC(combo);
    const HGDIOBJ before = ::SelectObject(dc, formFont_);
    int widest = 0;
    for (const std::string_view name : names) {
        const std::wstring wide = WideName(name);
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        widest = std::max<int>(widest, extent.cx);
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(combo, dc);
    const int nameLeft = colorbox::NameRect({0, 0, 0, 0}).left;
    ::SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max(box.width, nameLeft + widest + kListMargin)),
                   0);
    colorbox::MakeFlat(combo);
}

// An entry of the colour list: a line of the form's text or a swatch, with a pixel above and below.
int TDistributeConfigForm::ColorItemHeight() const
{
    return std::max<int>(MetricsOf(formFont_).tmHeight, colorbox::kSwatchPixels) + 2;
}

void TDistributeConfigForm::CreateSpinEdit(TControlId editId, TControlId spinId, HWND page, const TSpinEditValue& value,
                                           const TBox& box)
{
    const HWND edit = Create(editId, page, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, box, WS_EX_CLIENTEDGE);
    // The arrows take their room from the edit's right end and keep its number in step with them.
    const HWND spin = Create(spinId, page, UPDOWN_CLASSW, L"",
                             UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, {0, 0, 0, 0});
    ::SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    ::SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(value.MinValue()), static_cast<LPARAM>(value.MaxValue()));
    ShowSpinValue(editId, value);
}

void TDistributeConfigForm::CreateExitConditionsPage(HWND page)
{
    constexpr POINT kExit{18, 11};
    Create(TControlId::FlatGroupBox6, page, WC_BUTTONW, L"Saver Exit Conditions", BS_GROUPBOX | WS_GROUP,
           {kExit.x, kExit.y, 255, 96});
    const DWORD checkBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
    Create(TControlId::MouseMoveCheck, page, WC_BUTTONW, L"Mouse Move Event", checkBox,
           {kExit.x + 20, kExit.y + 21, 181, 17});
    Create(TControlId::MousePressCheck, page, WC_BUTTONW, L"Mouse Button Press", checkBox,
           {kExit.x + 20, kExit.y + 45, 173, 17});
    Create(TControlId::KeyboardCheck, page, WC_BUTTONW, L"Keyboard Button Press", checkBox,
           {kExit.x + 20, kExit.y + 69, 173, 17});
    // A button shows "&&" as one ampersand.
    Create(TControlId::ShowCursorCheck, page, WC_BUTTONW, L"Show mouse cursor && Ignore mouse events", checkBox,
           {30, 115, 257, 17});
    Create(TControlId::EscKeyCheck, page, WC_BUTTONW, L"Exit only when press ESC key ", checkBox, {30, 136, 257, 17});
}

void TDistributeConfigForm::CreateReadmePage(HWND page)
{
    RECT area;
    ::GetClientRect(page, &area);
    Create(TControlId::Memo1, page, WC_EDITW, L"",
           ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
           {0, 0, area.right, area.bottom});
}

void TDistributeConfigForm::CreateButtons()
{
    Create(TControlId::BtnOK, window_, WC_BUTTONW, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
           {265, 305, 73, 25});
    Create(TControlId::Button1, window_, WC_BUTTONW, L"&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
           {349, 305, 73, 25});
}

HWND TDistributeConfigForm::Control(TControlId id) const
{
    const auto control = controls_.find(id);
    return control == controls_.end() ? nullptr : control->second;
}

int TDistributeConfigForm::ShowModal()
{
    FormShow();
    RECT desktop;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    ::SetWindowPos(window_, nullptr, (desktop.left + desktop.right - kClientWidth) / 2,
                   (desktop.top + desktop.bottom - kClientHeight) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    if (const HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE))
        ::SetFocus(first);

    result_.reset();
    while (!result_) {
        MSG message;
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is asked to end: the dialog ends as Cancel, and the request goes on to
            // the loop around this one.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            End(IDCANCEL);
        } else if (got == -1) {
            End(IDCANCEL);
        } else if (!::IsDialogMessageW(window_, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return *result_;
}

void TDistributeConfigForm::Cancel() { End(IDCANCEL); }

void TDistributeConfigForm::End(int result)
{
    if (result_)
        return;
    result_ = result;
    ::ShowWindow(window_, SW_HIDE);
    // Wakes the loop if this came from outside its messages.
    ::PostMessageW(window_, WM_NULL, 0, 0);
}

void TDistributeConfigForm::FormShow()
{
    model_.FormShow();

    const HWND title = Control(TControlId::TitleLabel);
    ::SetWindowTextW(title, DisplayText(model_.TitleCaption).c_str());
    FitToText(title);
    ShowLinkLabel(TControlId::AuthorLabel, model_.AuthorLabel, linkFont_);
    ShowLinkLabel(TControlId::WebsiteLabel, model_.WebsiteLabel, linkFont_);
    ShowLinkLabel(TControlId::TextWebsite, model_.TextWebsite, creditLinkFont_);
    FitToText(Control(TControlId::TextWebsite));
    const POINT author = model_.AuthorOnWebsiteLine ? POINT{kAuthorPosition.x, kWebsitePosition.y} : kAuthorPosition;
    ::SetWindowPos(Control(TControlId::AuthorLabel), nullptr, author.x, author.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty web line goes, so that it does not paint its background over the author's name
    // when that takes its place.
    ::ShowWindow(Control(TControlId::WebsiteLabel), model_.WebsiteLabel.Caption.empty() ? SW_HIDE : SW_SHOWNA);
    for (const TControlId id : {TControlId::TextWebsite, TControlId::Textkelvane})
        ::ShowWindow(Control(id), model_.KelvaneTextVisible ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(Control(TControlId::CaptionLabel), model_.CaptionLabelVisible ? SW_SHOWNA : SW_HIDE);

    SetChecked(TControlId::StretchRadio, model_.StretchRadio);
    SetChecked(TControlId::OriginalRadio, !model_.StretchRadio);
    SetChecked(TControlId::RandomizeRadio, model_.RandomizeRadio);
    SetChecked(TControlId::NormalizeRadio, !model_.RandomizeRadio);
    ShowBackgroundColor(model_.BackgroundColor);
    ShowSpinValue(TControlId::IntervalEdit, model_.IntervalEdit);
    ShowSpinValue(TControlId::SpeedEdit, model_.SpeedEdit);
    const std::pair<TControlId, const TCheckBox*> boxes[] = {
        {TControlId::PlayMusicCheck, &model_.PlayMusicCheck},   {TControlId::CaptionCheck, &model_.CaptionCheck},
        {TControlId::MouseMoveCheck, &model_.MouseMoveCheck},   {TControlId::MousePressCheck, &model_.MousePressCheck},
        {TControlId::KeyboardCheck, &model_.KeyboardCheck},     {TControlId::ShowCursorCheck, &model_.ShowCursorCheck},
        {TControlId::EscKeyCheck, &model_.EscKeyCheck},
    };
    for (const auto& [id, state] : boxes) {
        SetChecked(id, state->Checked);
        ::ShowWindow(Control(id), state->Visible ? SW_SHOWNA : SW_HIDE);
    }
    ShowCursorCheckClick();

    ::SetWindowTextW(Control(TControlId::Memo1), WithSystemLineEnds(DisplayText(model_.Readme)).c_str());
    ShowPageTabs();
}

void TDistributeConfigForm::ShowLinkLabel(TControlId id, const TLinkLabel& link, HFONT linkFont)
{
    const HWND label = Control(id);
    ::SetWindowTextW(label, DisplayText(link.Caption).c_str());
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(link.IsLink ? linkFont : formFont_), FALSE);
    ::InvalidateRect(label, nullptr, TRUE);
    TTTOOLINFOW tool = HintOf(id);
    const std::wstring hint = DisplayText(link.Hint);
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());
    ::SendMessageW(hints_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TDistributeConfigForm::ShowPageTabs()
{
    const HWND tabs = Control(TControlId::PageControl1);
    TabCtrl_DeleteAllItems(tabs);
    tabPages_.clear();
    const std::tuple<TConfigPage, bool, const wchar_t*> pages[] = {
        {TConfigPage::cpOptions, model_.OptionsTabVisible, L"Options"},
        {TConfigPage::cpExitConditions, model_.ExitConditionsTabVisible, L"Exit Conditions"},
        {TConfigPage::cpReadme, model_.ReadmeTabVisible, L"Readme"},
    };
    for (const auto& [page, visible, name] : pages) {
        if (!visible)
            continue;
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(name);
        ::SendMessageW(tabs, TCM_INSERTITEMW, tabPages_.size(), reinterpret_cast<LPARAM>(&item));
        tabPages_.push_back(page);
    }
    const auto active = std::find(tabPages_.begin(), tabPages_.end(), model_.ActivePage);
    TabCtrl_SetCurSel(tabs, active == tabPages_.end() ? -1 : static_cast<int>(active - tabPages_.begin()));
    ShowPage(model_.ActivePage);
}

void TDistributeConfigForm::ShowPage(TConfigPage shown)
{
    for (size_t page = 0; page < pages_.size(); ++page)
        ::ShowWindow(pages_[page], page == static_cast<size_t>(shown) ? SW_SHOWNA : SW_HIDE);
}

void TDistributeConfigForm::ShowBackgroundColor(TColor color)
{
    const HWND combo = Control(TControlId::BackcolorCb);
    const size_t index = ColorIndexOf(color);
    if (index == kCustomColorIndex)
        ::SendMessageW(combo, CB_SETITEMDATA, kCustomColorIndex, static_cast<LPARAM>(color));
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
    model_.BackgroundColor = color;
}

void TDistributeConfigForm::ChooseBackgroundColor()
{
    const auto index = static_cast<size_t>(::SendMessageW(Control(TControlId::BackcolorCb), CB_GETCURSEL, 0, 0));
    if (index < kNamedColors.size()) {
        model_.BackgroundColor = kNamedColors[index].Color;
        return;
    }
    CHOOSECOLORW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = window_;
    chooser.rgbResult = model_.BackgroundColor;
    chooser.lpCustColors = customColors_.data();
    chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancelling the chooser keeps the colour the box showed before.
    ShowBackgroundColor(::ChooseColorW(&chooser) ? chooser.rgbResult : model_.BackgroundColor);
}

void TDistributeConfigForm::ShowSpinValue(TControlId edit, const TSpinEditValue& value)
{
    ::SetWindowTextW(Control(edit), std::to_wstring(value.Value()).c_str());
}

// A spin edit keeps its value within its range once the focus leaves it.
void TDistributeConfigForm::KeepSpinValueInRange(TControlId edit)
{
    TSpinEditValue& value = edit == TControlId::IntervalEdit ? model_.IntervalEdit : model_.SpeedEdit;
    value.SetText(WindowText(Control(edit)));
    ShowSpinValue(edit, value);
}

void TDistributeConfigForm::ShowCursorCheckClick()
{
    model_.ShowCursorCheck.Checked = Checked(TControlId::ShowCursorCheck);
    model_.EscKeyCheck.Checked = Checked(TControlId::EscKeyCheck);
    model_.ShowCursorCheckClick();
    ::EnableWindow(Control(TControlId::MouseMoveCheck), model_.MouseMoveCheck.Enabled);
    ::EnableWindow(Control(TControlId::MousePressCheck), model_.MousePressCheck.Enabled);
    ::EnableWindow(Control(TControlId::KeyboardCheck), model_.KeyboardCheck.Enabled);
}

void TDistributeConfigForm::ReadControls()
{
    model_.StretchRadio = Checked(TControlId::StretchRadio);
    model_.RandomizeRadio = Checked(TControlId::RandomizeRadio);
    model_.IntervalEdit.SetText(WindowText(Control(TControlId::IntervalEdit)));
    model_.SpeedEdit.SetText(WindowText(Control(TControlId::SpeedEdit)));
    model_.PlayMusicCheck.Checked = Checked(TControlId::PlayMusicCheck);
    model_.CaptionCheck.Checked = Checked(TControlId::CaptionCheck);
    model_.MouseMoveCheck.Checked = Checked(TControlId::MouseMoveCheck);
    model_.MousePressCheck.Checked = Checked(TControlId::MousePressCheck);
    model_.KeyboardCheck.Checked = Checked(TControlId::KeyboardCheck);
    model_.ShowCursorCheck.Checked = Checked(TControlId::ShowCursorCheck);
    model_.EscKeyCheck.Checked = Checked(TControlId::EscKeyCheck);
}

void TDistributeConfigForm::_BtnOKClick()
{
    ReadControls();
    if (const std::optional<std::string> problem = model_._BtnOKClick())
        ::MessageBoxW(window_, DisplayText(*problem).c_str(), kWindowCaption, MB_OK | MB_ICONWARNING);
    // The window closes whether or not the file could be written, as the user asked to leave.
    End(IDOK);
}

void TDistributeConfigForm::_TextWebsiteClick(HWND label)
{
    if (const TLinkLabel* link = LinkOf(label)) {
        if (const std::optional<std::string> address = TConfigFormModel::_TextWebsiteClick(*link))
            openLink_(*address);
    }
}

bool TDistributeConfigForm::Checked(TControlId id) const
{
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TDistributeConfigForm::SetChecked(TControlId id, bool checked) const
{
    ::SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

const TLinkLabel* TDistributeConfigForm::LinkOf(HWND label) const
{
    if (label == Control(TControlId::AuthorLabel))
        return &model_.AuthorLabel;
    if (label == Control(TControlId::WebsiteLabel))
        return &model_.WebsiteLabel;
    if (label == Control(TControlId::TextWebsite))
        return &model_.TextWebsite;
    return nullptr;
}

// A page hands what its controls tell it on to the form, and leaves the rest to the system.
LRESULT CALLBACK TDistributeConfigForm::ReceivePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return ::SendMessageW(::GetParent(page), message, wParam, lParam);
    case WM_CLOSE:
        // A multi-line edit asks its parent to close on Esc; the page is not a window to close.
        return 0;
    default:
        return ::DefWindowProcW(page, message, wParam, lParam);
    }
}

LRESULT TDistributeConfigForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        ::GetClientRect(window_, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, backgroundBrush_);
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(static_cast<TControlId>(LOWORD(wParam)), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        if (const auto* notice = reinterpret_cast<const NMHDR*>(lParam); notice->code == TCN_SELCHANGE) {
            const int tab = TabCtrl_GetCurSel(notice->hwndFrom);
            if (tab >= 0 && static_cast<size_t>(tab) < tabPages_.size())
                ShowPage(tabPages_[static_cast<size_t>(tab)]);
        }
        return 0;
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item->itemHeight = static_cast<UINT>(ColorItemHeight());
        return TRUE;
    }
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item->CtlType == ODT_COMBOBOX)
            colorbox::DrawItem(*item);
        else
            DrawFixedLine(*item);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        if (const std::optional<LRESULT> brush =
                OnLabelColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return *brush;
        break;
    case WM_SETCURSOR:
        if (const TLinkLabel* link = LinkOf(reinterpret_cast<HWND>(wParam)); link != nullptr && link->IsLink) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Drag(message, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        dragActive_ = false;
        return 0;
    case WM_CLOSE:
        // Alt+F4 and the system's other close requests leave as Cancel does.
        End(IDCANCEL);
        return 0;
    case WM_QUERYENDSESSION:
        // The session ends: the dialog ends at once, writing nothing, and lets the session go on.
        End(IDCANCEL);
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE)
            End(IDCANCEL);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void TDistributeConfigForm::OnCommand(TControlId id, int code)
{
    switch (id) {
    case TControlId::BtnOK:
        if (code == BN_CLICKED)
            _BtnOKClick();
        break;
    case TControlId::Button1:
        if (code == BN_CLICKED)
            End(IDCANCEL);
        break;
    case TControlId::MouseMoveCheck:
    case TControlId::MousePressCheck:
    case TControlId::KeyboardCheck:
    case TControlId::ShowCursorCheck:
    case TControlId::EscKeyCheck:
        if (code == BN_CLICKED)
            ShowCursorCheckClick();
        break;
    case TControlId::BackcolorCb:
        if (code == CBN_SELCHANGE)
            ChooseBackgroundColor();
        break;
    case TControlId::IntervalEdit:
    case TControlId::SpeedEdit:
        if (code == EN_KILLFOCUS)
            KeepSpinValueInRange(id);
        break;
    case TControlId::AuthorLabel:
    case TControlId::WebsiteLabel:
    case TControlId::TextWebsite:
        if (code == STN_CLICKED)
            _TextWebsiteClick(Control(id));
        break;
    default:
        // Esc comes as IDCANCEL and is left alone (see the class comment).
        break;
    }
}

COLORREF TDistributeConfigForm::LabelColor(HWND label) const
{
    if (label == Control(TControlId::Textkelvane) || label == Control(TControlId::TextWebsite))
        return kCreditColor;
    if (label == Control(TControlId::CaptionLabel))
        return kCaptionColor;
    if (const TLinkLabel* link = LinkOf(label); link != nullptr && link->IsLink)
        return kLinkColor;
    return RGB(0, 0, 0);
}

// The frame's picture as a brush for `label`'s device context, which starts at the label's own
// corner.
HBRUSH TDistributeConfigForm::BackgroundBrushFor(HDC dc, HWND label) const
{
    const POINT corner = PositionInParent(label);
    ::SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
    return backgroundBrush_;
}

// The labels on the frame are drawn on the frame's picture, in their own colours; those on the
// pages keep the system's.
std::optional<LRESULT> TDistributeConfigForm::OnLabelColor(HDC dc, HWND label) const
{
    if (::GetParent(label) != window_)
        return std::nullopt;
    ::SetTextColor(dc, LabelColor(label));
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(BackgroundBrushFor(dc, label));
}

// The author's and the web line end where their box ends. They are drawn here, a little inside
// the box: a last letter such as "y" reaches past its advance, and the system's right-aligned
// label cut it off. A line too long for its box ends in an ellipsis.
void TDistributeConfigForm::DrawFixedLine(const DRAWITEMSTRUCT& item) const
{
    ::FillRect(item.hDC, &item.rcItem, BackgroundBrushFor(item.hDC, item.hwndItem));
    const std::wstring text = WideWindowText(item.hwndItem);
    const HGDIOBJ font = ::SelectObject(item.hDC, FontOf(item.hwndItem));
    ::SetTextColor(item.hDC, LabelColor(item.hwndItem));
    ::SetBkMode(item.hDC, TRANSPARENT);
    RECT area = item.rcItem;
    area.right -= kFixedLineInset;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area,
                DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(item.hDC, font);
}

// Any mouse button drags the borderless window by the bare parts of its frame.
void TDistributeConfigForm::Drag(UINT message, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        dragActive_ = true;
        dragStart_ = at;
        ::SetCapture(window_);
        break;
    case WM_MOUSEMOVE:
        if (dragActive_) {
            RECT bounds;
            ::GetWindowRect(window_, &bounds);
            ::SetWindowPos(window_, nullptr, bounds.left + at.x - dragStart_.x, bounds.top + at.y - dragStart_.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    default:
        if (dragActive_) {
            dragActive_ = false;
            ::ReleaseCapture();
        }
        break;
    }
}
