/*
 * Paints a combo box of colour entries, each entry a swatch followed by a name. MakeFlat
 * subclasses the box so that Receive paints the closed face through Paint. DrawItem serves the
 * owner's WM_DRAWITEM for the open list. Both routes go through DrawEntry, and they share NameRect
 * and FaceRect for their geometry. Each entry's item data is read back as its COLORREF.
 */
#include "shells/win32/dialog/ColorBox.h"

#include <commctrl.h>

#include <string>

namespace colorbox {

namespace {

constexpr int kBorder = 1;
constexpr int kButtonWidth = 10;
constexpr int kSwatchMargin = 2;
constexpr int kNameGap = 3;
constexpr UINT_PTR kSubclassId = 1;

[[nodiscard]] std::wstring ItemText(HWND combo, int index)
{
    // CB_ERR comes back for an index outside the list. That case gives an empty name.
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    // The buffer keeps one extra slot for the terminator that CB_GETLBTEXT writes. The resize then
    // trims it off.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void FillRectWith(HDC dc, const RECT& area, COLORREF color)
{
    // An opaque ExtTextOutW with no text fills the rectangle in the background colour without
    // creating a brush. The previous background colour is restored afterwards.
    const COLORREF before = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    ::SetBkColor(dc, before);
}

void FrameRectWith(HDC dc, const RECT& area, COLORREF color)
{
    const HBRUSH brush = ::CreateSolidBrush(color);
    ::FrameRect(dc, &area, brush);
    ::DeleteObject(brush);
}

// A swatch and a name; the name in the selection's colours when `selected`.
void DrawEntry(HDC dc, const RECT& area, COLORREF color, const std::wstring& name, bool selected, bool enabled)
{
    FillRectWith(dc, area, ::GetSysColor(COLOR_WINDOW));
    const RECT nameArea = NameRect(area);
    if (selected)
        FillRectWith(dc, nameArea, ::GetSysColor(COLOR_HIGHLIGHT));
    // The swatch is centred vertically. A 20-pixel entry puts its top 4 pixels down. Horizontally
    // it spans from left + 2 to left + 14.
    const int top = area.top + (area.bottom - area.top - kSwatchPixels) / 2;
    const RECT swatch{area.left + kSwatchMargin, top, area.left + kSwatchMargin + kSwatchPixels, top + kSwatchPixels};
    FillRectWith(dc, swatch, color);
    FrameRectWith(dc, swatch, RGB(0, 0, 0));

    const int mode = ::SetBkMode(dc, TRANSPARENT);
    // Disabled grey takes priority over the selection colours, so a disabled box never shows
    // highlighted text.
    const COLORREF textColor = !enabled ? ::GetSysColor(COLOR_GRAYTEXT)
                               : selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                                          : ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF before = ::SetTextColor(dc, textColor);
    RECT text = nameArea;
    // The text starts one pixel inside the name area. NameRect begins at left + 16, so the text
    // begins at left + 17.
    text.left += 1;
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, before);
    ::SetBkMode(dc, mode);
}

// A small triangle pointing down in the middle of `button`; grey when the box is disabled.
void DrawArrow(HDC dc, const RECT& button, bool enabled)
{
    constexpr int kHalfWidth = 3;
    const int middleX = (button.left + button.right) / 2;
    const int top = (button.top + button.bottom) / 2 - 1;
    for (int row = 0; row <= kHalfWidth; ++row) {
        // Row 0 spans 7 pixels, from middleX − 3 to middleX + 3, and each row below is 2 pixels
        // narrower. The rows give widths 7, 5, 3 and 1.
        const RECT line{middleX - kHalfWidth + row, top + row, middleX + kHalfWidth - row + 1, top + row + 1};
        FillRectWith(dc, line, enabled ? RGB(0, 0, 0) : kBorderColor);
    }
}

void Paint(HWND combo)
{
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(combo, &paint);
    RECT client;
    ::GetClientRect(combo, &client);
    const bool enabled = ::IsWindowEnabled(combo) != FALSE;
    FrameRectWith(dc, client, kBorderColor);

    // The button is kButtonWidth wide inside the 1-pixel border. In a 69-pixel box it covers x 58
    // to 67, and the grey separator sits at x 57.
    RECT button{client.right - kBorder - kButtonWidth, client.top + kBorder, client.right - kBorder,
                client.bottom - kBorder};
    FillRectWith(dc, button, ::GetSysColor(COLOR_BTNFACE));
    FillRectWith(dc, {button.left - 1, button.top, button.left, button.bottom}, kBorderColor);
    DrawArrow(dc, button, enabled);

    const int index = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const RECT face = FaceRect(combo);
    // The combo box's own font is selected here so the closed face matches the list entries. The
    // previous font is put back before EndPaint.
    const HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
    // CB_GETCURSEL returns a negative value when nothing is selected. The face is then left blank
    // in the window colour.
    if (index >= 0) {
        const auto color = static_cast<COLORREF>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
        // The name is highlighted while the closed box has the focus, as in a list.
        const bool focused = ::GetFocus() == combo && ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE;
        DrawEntry(dc, face, color, ItemText(combo, index), focused, enabled);
    } else {
        FillRectWith(dc, face, ::GetSysColor(COLOR_WINDOW));
    }
    ::SelectObject(dc, font);
    ::EndPaint(combo, &paint);
}

LRESULT CALLBACK Receive(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_PAINT:
        Paint(combo);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so skipping the erase avoids flicker.
        return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case CB_SETCURSEL: {
        // Focus, enabled state and selection all change what the face shows. After default
        // processing, the whole box is invalidated so Paint redraws it.
        const LRESULT result = ::DefSubclassProc(combo, message, wParam, lParam);
        ::InvalidateRect(combo, nullptr, FALSE);
        return result;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(combo, &Receive, kSubclassId);
        return ::DefSubclassProc(combo, message, wParam, lParam);
    default:
        return ::DefSubclassProc(combo, message, wParam, lParam);
    }
}

} // namespace

void MakeFlat(HWND combo) { ::SetWindowSubclass(combo, &Receive, kSubclassId, 0); }

void DrawItem(const DRAWITEMSTRUCT& item)
{
    // An itemID of −1 means there is no entry to draw, such as in an empty list, so nothing is
    // painted.
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const int index = static_cast<int>(item.itemID);
    DrawEntry(item.hDC, item.rcItem, static_cast<COLORREF>(item.itemData), ItemText(item.hwndItem, index),
              (item.itemState & ODS_SELECTED) != 0, (item.itemState & ODS_DISABLED) == 0);
}

RECT NameRect(const RECT& item)
{
    return {item.left + kSwatchMargin + kSwatchPixels + kNameGap - 1, item.top, item.right, item.bottom};
}

RECT FaceRect(HWND combo)
{
    RECT client;
    ::GetClientRect(combo, &client);
    // One pixel is the grey line left of the button.
    return {client.left + kBorder, client.top + kBorder, client.right - kBorder - kButtonWidth - 1,
            client.bottom - kBorder};
}

} // namespace colorbox
