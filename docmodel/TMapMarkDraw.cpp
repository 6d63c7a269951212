// Drawing a vector mark through the device context.
#include "docmodel/TMapMark.h"

#include "platform/gdi/Dc.h"
#include "platform/text/Numeric.h"

#include <algorithm>

namespace {

// Wider pens only slow the stroker down: no mark is drawn with a border this wide.
constexpr std::int64_t kMaxPenWidth = 1000;

constexpr COLORREF kHandlePenColor = 0xFF0000;   // blue
constexpr COLORREF kHandleBrushColor = 0x0000FF; // red

// Mark units to device pixels: z * (origin + p) * 0.01, computed in doubles from a 64-bit
// sum so that no coordinate a script gives can overflow.
class MarkToDevice {
public:
    MarkToDevice(std::int32_t x, std::int32_t y, double zoom) : x_(x), y_(y), zoom_(zoom) {}

    gdi::PointF real(const FigurePoint &p) const
    {
        return {zoom_ * double(std::int64_t(x_) + p.x) * 0.01,
                zoom_ * double(std::int64_t(y_) + p.y) * 0.01};
    }
    gdi::Point map(const FigurePoint &p) const
    {
        const gdi::PointF r = real(p);
        return {toInt(r.x), toInt(r.y)};
    }
    static int toInt(double v) { return num::clampToI32(num::truncToI64(v)); }

private:
    std::int32_t x_;
    std::int32_t y_;
    double zoom_;
};

gdi::Pen figurePen(const TMapFigure &figure, double zoom, int flag)
{
    const std::int64_t width = num::truncToI64(figure.borderWidth * zoom * 0.01);
    const bool hidden = figure.borderColor == kNoColor ||
                        (figure.type == ftLine && width <= 0 && flag == 1);
    if (hidden) return {gdi::PenStyle::Null, 0, 0};
    return {gdi::PenStyle::Solid, int(std::clamp<std::int64_t>(width, 0, kMaxPenWidth)),
            COLORREF(figure.borderColor)};
}

gdi::Brush figureBrush(const TMapFigure &figure)
{
    return figure.fillColor == kNoColor ? gdi::Brush::hollow()
                                        : gdi::Brush::solid(COLORREF(figure.fillColor));
}

void drawShape(gdi::Dc &dc, const TMapFigure &figure, const MarkToDevice &toDevice)
{
    gdi::Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = toDevice.map(figure.p[i]);
    switch (figure.type) {
    case ftLine:
        dc.MoveTo(p[0].x, p[0].y);
        dc.LineTo(p[1].x, p[1].y);
        break;
    case ftRectangle: dc.Rectangle(p[0].x, p[0].y, p[1].x, p[1].y); break;
    case ftEllipse: dc.Ellipse(p[0].x, p[0].y, p[1].x, p[1].y); break;
    case ftQuadrilateral: dc.Polygon(std::span<const gdi::Point>(p, 4)); break;
    case ftTriangle: dc.Polygon(std::span<const gdi::Point>(p, 3)); break;
    case ftSector: dc.Arc(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); break;
    default: break;
    }
}

// The 6 x 6 squares on the figure's defining points, placed from the exact device position.
void drawHandles(gdi::Dc &dc, const TMapFigure &figure, const MarkToDevice &toDevice)
{
    dc.SelectPen({gdi::PenStyle::Solid, 1, kHandlePenColor});
    dc.SelectBrush(gdi::Brush::solid(kHandleBrushColor));
    const int count = HandlePointCount(figure);
    for (int i = 0; i < count; ++i) {
        const gdi::PointF s = toDevice.real(figure.p[i]);
        dc.Rectangle(MarkToDevice::toInt(s.x - kHandleRadius), MarkToDevice::toInt(s.y - kHandleRadius),
                     MarkToDevice::toInt(s.x + kHandleRadius), MarkToDevice::toInt(s.y + kHandleRadius));
    }
}

} // namespace

void TMapMark::Draw(gdi::Dc &dc, std::int32_t x, std::int32_t y, double zoom) const
{
    DrawEx(dc, x, y, zoom, 1);
}

void TMapMark::DrawEx(gdi::Dc &dc, std::int32_t x, std::int32_t y, double zoom, int flag) const
{
    const MarkToDevice toDevice(x, y, zoom);
    for (size_t i = 0; i < figures_.size(); ++i) {
        const TMapFigure &figure = *figures_[i];
        // Each figure's pen and brush are given up again once it is drawn.
        const gdi::Pen oldPen = dc.SelectPen(figurePen(figure, zoom, flag));
        const gdi::Brush oldBrush = dc.SelectBrush(figureBrush(figure));
        drawShape(dc, figure, toDevice);
        if (int(i) == selected_) drawHandles(dc, figure, toDevice);
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
    }
}
