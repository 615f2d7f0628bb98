#pragma once

#include <windows.h>

// The colour drop-down: a combo box whose entries are a swatch and a colour's name, drawn flat,
// with a narrow button. The system's own face leaves too little of the 69-pixel box for names
// like "Maroon" beside the swatch, so the closed box is drawn here; the open list is drawn by
// its owner through DrawColorItem. Each entry's item data holds its COLORREF.
namespace colorbox {

inline constexpr int kSwatchPixels = 12;
// The 1-pixel border of the flat controls, grey 143.
inline constexpr COLORREF kBorderColor = RGB(143, 143, 143);

// Draws the closed box itself from now on.
void MakeFlat(HWND combo);

// Draws one entry of the open list, or of the closed box.
void DrawItem(const DRAWITEMSTRUCT& item);

// Where an entry drawn in `item` puts its name: right of its swatch.
[[nodiscard]] RECT NameRect(const RECT& item);

// The part of the closed box's client area that shows the chosen entry: inside the border, left
// of the button.
[[nodiscard]] RECT FaceRect(HWND combo);

} // namespace colorbox
