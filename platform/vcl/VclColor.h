// The class library's colours: a TColor is a COLORREF (0x00BBGGRR) or a system colour
// 0x800000nn whose low byte is a system-colour index, resolved from the application palette
// (falling back to the classic defaults for indexes the palette has no role for).
#pragma once

#include "platform/gdi/Color.h"
#include "platform/vcl/TFont.h"

#include <QColor>

namespace vcl {

constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clWindow = TColor(0x80000005);
constexpr TColor clBtnText = TColor(0x80000012);
constexpr TColor clHighlight = TColor(0x8000000D);
constexpr TColor clHighlightText = TColor(0x8000000E);

bool IsSystemColor(TColor color);
// The COLORREF a colour paints with; black for an unknown system-colour index.
COLORREF ColorToRGB(TColor color);
QColor ToQColor(TColor color);

} // namespace vcl
