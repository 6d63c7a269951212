// How one row of the layer editor's lists is drawn: the layer's name at (left + 40,
// top + 2) and, in front of it, a red eye for a visible layer or a red exclamation mark for
// a hidden comm layer.
#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

#include <string_view>

namespace gdi {
class Dc;
}

enum class LayerMark { None, Eye, Exclamation };

// Fills `rect` with `background` and draws the row; `text` is Windows-1251.
void paintLayerItem(gdi::Dc &dc, const gdi::Rect &rect, std::string_view text, LayerMark mark,
                    COLORREF background, COLORREF textColor);
