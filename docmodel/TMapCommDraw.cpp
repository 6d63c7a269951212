// Drawing comms into a device context for a view, and finding the comm or node under a
// map point. A map point (px, py) shows at (trunc(z * (px - ox) * 0.01), trunc(z * (py - oy)
// * 0.01)) for the view origin (ox, oy) and the zoom z in percent.
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"

#include "docmodel/DrawGeometry.h"
#include "docmodel/DrawHelpers.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "platform/gdi/Region.h"
#include "platform/text/Numeric.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// A fill mark is repeated along a line only when its extent is taller than this in pixels.
constexpr double kFillMarkMinHeight = 4.0;
constexpr int kSelectedNodeHalf = 3;
constexpr int kRoleNodeHalf = 5;
constexpr COLORREF kLinkedNodeColor = 0x00FF00;
constexpr COLORREF kLonelyNodeColor = 0xFF00FF;
constexpr COLORREF kSourceActiveColor = 0x0000FF;
constexpr COLORREF kSourcePassiveColor = 0x00005F;
constexpr COLORREF kUnboundActiveColor = 0x00FF00;
constexpr COLORREF kUnboundPassiveColor = 0x005F00;
// Half the width of a line's hit band when the line is narrower than 7.
constexpr int kMinHitHalfWidth = 3;
constexpr int kNodeHitDistance = 3;

// The view a comm is drawn for: origin in map points, size in pixels, zoom in percent.
struct CommView {
    std::int64_t ox;
    std::int64_t oy;
    std::int32_t width;
    std::int32_t height;
    double zoom;

    double scaled(std::int64_t length) const { return std::trunc(zoom * double(length) * 0.01); }
    int pixels(std::int64_t length) const { return ToPixel(scaled(length)); }
    gdi::PointF point(const TMapCommNode &n) const { return {scaled(n.x() - ox), scaled(n.y() - oy)}; }
};

const TMapMark *commMark(const TMapComm &comm, std::int32_t index)
{
    const TMapMarks *marks = comm.commMarks();
    return marks && index >= 0 ? marks->get_Items(index) : nullptr;
}

bool culled(const TMapComm &c, const CommView &v)
{
    return !c.bounds().meets(
        viewBox(std::int32_t(v.ox), std::int32_t(v.oy), v.width, v.height, v.zoom));
}

void drawLine(const TMapComm &c, gdi::Dc &dc, const CommView &v, std::span<const gdi::PointF> points)
{
    const TMapMark *fill = commMark(c, c.get_FillMarkIndex());
    std::int32_t markWidth = 0, markHeight = 0;
    if (fill) fill->GetExtent(markWidth, markHeight);
    if (fill && markHeight * v.zoom * 0.01 > kFillMarkMinHeight) {
        ForEachRunWithinPixelLimit(points, [&](std::span<const gdi::Point> piece) {
            DrawMarkAlongPolyline(dc, piece, *fill, v.zoom, kMarkScaled);
        });
        dc.SelectClipRect({0, 0, v.width, v.height});
        return;
    }
    const ScopedPenBrush pen(dc, {gdi::PenStyle::Solid, v.pixels(c.get_Width()), c.get_Color()},
                             dc.state().brush);
    ForEachRunWithinPixelLimit(points, [&](std::span<const gdi::Point> piece) { dc.Polyline(piece); });
}

void drawNodeMark(gdi::Dc &dc, gdi::Point p, int half, COLORREF fill)
{
    const gdi::Brush old = dc.SelectBrush(gdi::Brush::solid(fill));
    dc.Ellipse(p.x - half, p.y - half, p.x + half, p.y + half);
    dc.SelectBrush(old);
}

void drawNodeMarks(const TMapComm &c, gdi::Dc &dc, std::span<const gdi::PointF> points)
{
    const ScopedPenBrush pen(dc, {gdi::PenStyle::Solid, 1, c.get_Color()}, dc.state().brush);
    if (c.selected()) {
        for (size_t i = c.isLine() ? 0 : 1; i < points.size(); ++i) {
            const COLORREF color = c.get_Node(std::int64_t(i))->get_LinksCount() > 0 ? kLinkedNodeColor
                                                                                       : kLonelyNodeColor;
            const ScopedPenBrush node(dc, {gdi::PenStyle::Solid, 1, color}, dc.state().brush);
            drawNodeMark(dc, ToDevicePoint(points[i]), kSelectedNodeHalf, color);
        }
        return;
    }
    if (!c.isLine()) return;
    for (size_t i = 0; i < points.size(); ++i) {
        const TMapCommNode &n = *c.get_Node(std::int64_t(i));
        const bool active = n.has(nfActive);
        // A source shows its state; a node meant to be bound that found no object shows
        // that it did not (a bound node's state shows on its map object). A node can be both.
        if (n.has(nfSource))
            drawNodeMark(dc, ToDevicePoint(points[i]), kRoleNodeHalf,
                         active ? kSourceActiveColor : kSourcePassiveColor);
        if (n.has(nfBound) && n.Binding().layer == -1)
            drawNodeMark(dc, ToDevicePoint(points[i]), kRoleNodeHalf,
                         active ? kUnboundActiveColor : kUnboundPassiveColor);
    }
}

// The line the caption stands against, in pixels, running left to right for a line; false
// when the caption's segment is not one of the line's.
bool captionAnchor(const TMapComm &c, const TMapCommCaption &style, const CommView &v,
                   std::span<const gdi::PointF> points, gdi::Point &start, gdi::Point &end)
{
    if (c.isLine()) {
        const size_t s = style.segment;
        if (s + 1 >= points.size()) return false;
        const gdi::Point a = ToDevicePoint(points[s]), b = ToDevicePoint(points[s + 1]);
        const bool aStarts = a.x < b.x;
        start = aStarts ? a : b;
        end = aStarts ? b : a;
        return true;
    }
    const gdi::Point p0 = ToDevicePoint(points[0]);
    const int w = v.pixels(c.width()), h = v.pixels(c.height());
    if (style.segment == 0) {
        start = {p0.x, p0.y + h / 2};
        end = {p0.x + w, p0.y + h / 2};
    } else {
        start = {p0.x + w / 2, p0.y};
        end = {p0.x + w / 2, p0.y + h};
    }
    return true;
}

void drawCaption(const TMapComm &c, const TMapCommCaption &style, gdi::Dc &dc, const CommView &v,
                 std::span<const gdi::PointF> points)
{
    if (!c.values()) return;
    std::string scratch;
    const std::string_view text = c.values()->ValueText(TMapComm::Caption, scratch);
    if (text.empty()) return;
    gdi::Point start, end;
    if (!captionAnchor(c, style, v, points, start, end)) return;
    const ScopedBkMode transparent(dc, gdi::BkMode::Transparent);

    const std::int64_t dx = std::int64_t(end.x) - start.x, dy = std::int64_t(end.y) - start.y;
    const std::int64_t length = num::truncToI64(std::sqrt(double(dx * dx + dy * dy)));
    const int height = ToPixel(v.scaled(style.size));
    double x = start.x, y = start.y;
    int angle = 0;
    // A segment of no length has no direction: the caption starts at its point, level.
    if (length > 0) {
        angle = -num::truncToI32(std::asin(double(dy) / double(length)) * 1800 / kPi);
        int textWidth = 0, textHeight = 0;
        CaptionTextExtent(dc, textWidth, textHeight, height, text);
        const int along = style.placement & 3;
        if (along == 0 || along == 2) {
            const std::int64_t room = length - textWidth;
            const std::int64_t f = along == 2 ? room : room / 2;
            x += double(dx * f / length);
            y += double(dy * f / length);
        }
        const std::int64_t w = c.isLine() ? c.get_Width() : c.height();
        switch (style.placement >> 2 & 3) {
        case 0:
        case 1: {
            const std::int64_t s = (style.placement >> 2 & 3) == 0 ? style.size / 2 + 2 : style.size + w / 2 + 2;
            const std::int64_t m = dy * s / length, g = dx * s / length;
            x = std::trunc(x + v.zoom * double(m) * 0.01);
            y = std::trunc(y - v.zoom * double(g) * 0.01);
            break;
        }
        case 2:
            x = std::trunc(x - v.zoom * double(dy * (w / 2) / length) * 0.01);
            y = std::trunc(y + v.zoom * double(dx * (w / 2) / length) * 0.01);
            break;
        default: break;
        }
    }
    DrawCaption(dc, ToPixel(x), ToPixel(y), angle, style.color, 0, height, text);
}

} // namespace

void TMapComm::Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
                    std::int32_t viewHeight, double zoom) const
{
    const CommView v{ox, oy, viewWidth, viewHeight, zoom};
    if (!(zoom > 0) || !std::isfinite(zoom) || culled(*this, v)) return;
    if (nodes_.size() < (isLine() ? 2 : 1)) return;
    ScratchVector<gdi::PointF> points;
    for (const TMapCommNode *n : nodes_) points->push_back(v.point(*n));

    if (isLine()) {
        drawLine(*this, dc, v, *points);
    } else if (const TMapMark *mark = commMark(*this, markIndex_)) {
        mark->DrawEx(dc, num::clampToI32(std::int64_t(nodes_.at(0)->x()) - ox),
                     num::clampToI32(std::int64_t(nodes_.at(0)->y()) - oy), zoom, 0);
    }
    drawNodeMarks(*this, dc, *points);
    drawCaption(*this, caption_, dc, v, *points);
}

int TMapComm::NodeAt(std::int32_t x, std::int32_t y) const
{
    if (!selected_) return -1;
    for (int i = 0; i < nodes_.size(); ++i) {
        const TMapCommNode *n = nodes_.at(i);
        if (std::abs(std::int64_t(n->x()) - x) < kNodeHitDistance && std::abs(std::int64_t(n->y()) - y) < kNodeHitDistance)
            return i;
    }
    return -1;
}

bool TMapComm::HitTest(std::int32_t x, std::int32_t y) const
{
    if (x < x_ || x > std::int64_t(x_) + width_ || y < y_ || y > std::int64_t(y_) + height_) return false;
    if (!isLine()) {
        const TMapMark *mark = commMark(*this, markIndex_);
        const TMapCommNode *n0 = nodes_.at(0);
        return mark && n0 &&
               mark->FigureAt(num::clampToI32(std::int64_t(x) - n0->x()), num::clampToI32(std::int64_t(y) - n0->y())) >= 0;
    }
    const int c = lineWidth_ < 7 ? kMinHitHalfWidth : lineWidth_ / 2;
    for (int k = 0; k + 1 < nodes_.size(); ++k) {
        const TMapCommNode *a = nodes_.at(k), *b = nodes_.at(k + 1);
        if (gdi::PolygonContains(SegmentHitBand({a->x(), a->y()}, {b->x(), b->y()}, c), x, y)) return true;
    }
    return false;
}

TMapComm *TMapComms::CommWithNodeAt(std::int32_t x, std::int32_t y) const
{
    if (!Visible) return nullptr;
    constexpr std::int64_t reach = kNodeHitDistance - 1;
    for (TMapComm *comm : CommsMeeting({x - reach, y - reach, x + reach, y + reach}))
        if (comm->NodeAt(x, y) >= 0) return comm;
    return nullptr;
}

TMapComm *TMapComms::CommAt(std::int32_t x, std::int32_t y) const
{
    if (!Visible) return nullptr;
    for (TMapComm *comm : CommsMeeting({x, y, x, y}))
        if (comm->HitTest(x, y)) return comm;
    return nullptr;
}

std::vector<TMapComm *> TMapComms::CommsMeeting(const MapBox &box) const
{
    return grid_.meeting(box, comms_);
}

// A comm without nodes has the empty box at the origin (TMapComm::UpdateBounds), so the grid
// keeps it there with the few comms that lie on that point.
std::vector<TMapComm *> TMapComms::CommsWithoutNodes() const
{
    std::vector<TMapComm *> empty = CommsMeeting({});
    std::erase_if(empty, [](const TMapComm *comm) { return comm->get_NodesCount() > 0; });
    return empty;
}

void TMapCommLevels::Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
                          std::int32_t viewHeight, double zoom) const
{
    const MapBox view = viewBox(ox, oy, viewWidth, viewHeight, zoom);
    for (const TMapComms *layer : layers_) {
        if (!layer->Visible || layer->Hidden) continue;
        for (const TMapComm *comm : layer->CommsMeeting(view)) comm->Draw(dc, ox, oy, viewWidth, viewHeight, zoom);
    }
}

TMapComms *TMapCommLevels::CurrentLayerNodeHit(std::int32_t x, std::int32_t y) const
{
    TMapComms *layer = get_CurrentLayer();
    return layer && layer->CommWithNodeAt(x, y) ? layer : nullptr;
}

TMapComms *TMapCommLevels::CurrentLayerLineHit(std::int32_t x, std::int32_t y) const
{
    TMapComms *layer = get_CurrentLayer();
    return layer && layer->CommAt(x, y) ? layer : nullptr;
}
