#include "mapctl/inspectors/LayerListItem.h"

#include "platform/gdi/Dc.h"

namespace {

constexpr COLORREF kRed = 0x0000FF;

void drawEye(gdi::Dc &dc, const gdi::Rect &r)
{
    dc.Rectangle(r.left + 3, r.top + 3, r.left + 18, r.bottom - 3);
    dc.MoveTo(r.left + 15, r.top + 5);
    dc.LineTo(r.left + 5, r.top + 10);
    dc.LineTo(r.left + 15, r.top + 15);
    dc.Ellipse(r.left + 11, r.top + 7, r.left + 15, r.top + 13);
}

void drawExclamation(gdi::Dc &dc, const gdi::Rect &r)
{
    dc.SelectBrush(gdi::Brush::solid(kRed));
    dc.Ellipse(r.left + 10, r.top + 2, r.left + 13, r.bottom - 7);
    dc.Ellipse(r.left + 10, r.bottom - 6, r.left + 13, r.bottom - 2);
}

} // namespace

void paintLayerItem(gdi::Dc &dc, const gdi::Rect &rect, std::string_view text, LayerMark mark,
                    COLORREF background, COLORREF textColor)
{
    const gdi::Brush brush = gdi::Brush::solid(background);
    dc.SelectBrush(brush);
    dc.FillRect(rect, brush);
    dc.SetBkMode(gdi::BkMode::Opaque);
    dc.SetBkColor(background);
    dc.SetTextColor(textColor);
    dc.TextOut(rect.left + 40, rect.top + 2, text);
    dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, kRed});
    if (mark == LayerMark::Eye) drawEye(dc, rect);
    if (mark == LayerMark::Exclamation) drawExclamation(dc, rect);
}
