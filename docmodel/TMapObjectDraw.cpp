// Drawing a map object into a device context for a view, and hit testing it with a map
// point. Map lengths become pixels as trunc(zoom * length * 0.01), in 64-bit sums and
// doubles, since map coordinates reach about 2 * 10^9.
#include "docmodel/TMapObject.h"

#include "docmodel/DrawGeometry.h"
#include "docmodel/DrawHelpers.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TObjectParam.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Region.h"
#include "platform/text/Numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kFrameColor = 0xFF0000;  // blue
constexpr COLORREF kVertexColor = 0x0000FF; // red
constexpr int kVertexHandleRadius = 3;
constexpr std::int32_t kCaptionValue = 2;
// Half the width of a polyline's hit band when the line is narrower than twice this.
constexpr int kMinHitHalfWidth = 3;
// A library mark is drawn through its prototype, which may itself be a library mark; a
// library that names itself stops here.
constexpr int kMaxNesting = 8;
thread_local int nesting = 0;

int toInt(double v) { return num::clampToI32(num::truncToI64(v)); }

// The view an object is drawn for: origin in map points, size in pixels, zoom in percent.
struct View {
    std::int64_t ox;
    std::int64_t oy;
    std::int32_t width;
    std::int32_t height;
    double zoom;

    // trunc(zoom * length * 0.01): a map length (or a map coordinate less the origin) in pixels.
    double scaled(std::int64_t length) const { return std::trunc(zoom * double(length) * 0.01); }
    int pixels(std::int64_t length) const { return ToPixel(scaled(length)); }
    // Where an unscaled box of `size` starts when centred on the scaled centre of the box at
    // `offset`: trunc(zoom * (offset + size / 2) * 0.01 - size / 2).
    double centred(std::int64_t offset, std::int32_t size) const
    {
        return std::trunc(zoom * double(offset + size / 2) * 0.01 - size / 2);
    }
};

// An object as it is drawn: its geometry with the look it shows, its own or the one a library
// mark hands its prototype. Drawing reads both and changes neither.
struct Drawn {
    const TMapObject &object;
    TMapObject::Look look;

    MapBox bounds() const
    {
        return {object.x(), object.y(), std::int64_t(object.x()) + look.width,
                std::int64_t(object.y()) + look.height};
    }
};

// The top-left corner of a not-scaled object's box (its caption and mark are placed from it).
gdi::Point unscaledCorner(const Drawn &d, const View &v)
{
    return {ToPixel(v.centred(d.object.x() - v.ox, d.look.width)),
            ToPixel(v.centred(d.object.y() - v.oy, d.look.height))};
}

void drawFrame(gdi::Dc &dc, int left, int top, int right, int bottom)
{
    const ScopedPenBrush objects(dc, {gdi::PenStyle::Solid, 1, kFrameColor}, gdi::Brush::hollow());
    dc.Rectangle(left, top, right, bottom);
}

// The frame of a selected mark: round the unscaled box of a not-scaled object, otherwise
// round the scaled box.
void drawMarkFrame(const Drawn &d, gdi::Dc &dc, const View &v)
{
    if (d.look.notScaled) {
        const gdi::Point c = unscaledCorner(d, v);
        drawFrame(dc, c.x, c.y, ToPixel(double(c.x) + d.look.width), ToPixel(double(c.y) + d.look.height));
        return;
    }
    const MapBox box = d.bounds();
    drawFrame(dc, v.pixels(box.left - v.ox), v.pixels(box.top - v.oy), v.pixels(box.right - v.ox),
              v.pixels(box.bottom - v.oy));
}

// The raster of a type-0 object as a 1-bit image; none for another type or a raster whose
// bits do not fill its size.
std::optional<gdi::MonoImage> rasterImage(const TMapObject &o)
{
    if (o.type() != TMapObject::Raster || o.width() <= 0 || o.height() <= 0) return std::nullopt;
    return gdi::MonoImage::fromBits(o.rasterBits(), o.width(), o.height(), o.wordsPerRow() * 4, true);
}

void drawRaster(const Drawn &d, gdi::Dc &dc, const View &v)
{
    const TMapObject &o = d.object;
    const double left = v.scaled(o.x() - v.ox), top = v.scaled(o.y() - v.oy);
    if (std::optional<gdi::MonoImage> image = rasterImage(o)) {
        // The context paints only the visible part, so the rectangle keeps its true scale.
        dc.MonoBlit({toInt(left), toInt(top), toInt(left + v.scaled(o.width())),
                     toInt(top + v.scaled(o.height()))},
                    std::move(*image), d.look.color);
    }
    if (o.selected())
        drawFrame(dc, ToPixel(left), ToPixel(top), v.pixels(std::int64_t(o.x()) + o.width() - v.ox),
                  v.pixels(std::int64_t(o.y()) + o.height() - v.oy));
}

// ---- Cutting geometry to the pixel limit ------------------------------------------------

// The polygon cut to the square of the pixel limit (Sutherland-Hodgman), which keeps the
// alternate-rule inside of every point within it.
std::vector<gdi::Point> polygonWithinLimit(std::vector<gdi::PointF> polygon)
{
    if (!std::all_of(polygon.begin(), polygon.end(), WithinPixelLimit)) {
        for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
            const bool alongX = edge < 2;
            const double sign = edge % 2 == 0 ? 1 : -1;
            auto coord = [&](const gdi::PointF &p) { return sign * (alongX ? p.x : p.y); };
            auto inside = [&](const gdi::PointF &p) { return coord(p) <= kPixelLimit; };
            auto crossing = [&](const gdi::PointF &p, const gdi::PointF &q) {
                const double t = (kPixelLimit - coord(p)) / (coord(q) - coord(p));
                return gdi::PointF{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
            };
            std::vector<gdi::PointF> out;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const gdi::PointF &prev = polygon[(i + polygon.size() - 1) % polygon.size()];
                const gdi::PointF &cur = polygon[i];
                if (inside(cur) != inside(prev)) out.push_back(crossing(prev, cur));
                if (inside(cur)) out.push_back(cur);
            }
            polygon = std::move(out);
        }
    }
    std::vector<gdi::Point> out;
    out.reserve(polygon.size());
    for (const gdi::PointF &p : polygon) out.push_back(ToDevicePoint(p));
    return out;
}

// A brush origin shifted by whole pattern periods into the pixel range, which keeps the
// pattern where it was.
int brushOrigin(double v, int period)
{
    const std::int64_t t = num::truncToI64(v);
    if (std::abs(double(t)) <= kPixelLimit || period <= 0) return ToPixel(v);
    return int(t % period);
}

// ---- Polylines and polygons -------------------------------------------------------------

// The mark a polyline is drawn with: mark 0 of a multi-state library object, when it shows
// (taller than 2 pixels at the zoom, or drawn at its own size).
const TMapMark *lineMark(const TMapObject *proto, double zoom)
{
    if (!proto || proto->type() != TMapObject::MultiState || !proto->stateMarks()) return nullptr;
    const TMapMark *mark = proto->stateMarks()->get_Items(0);
    if (!mark) return nullptr;
    std::int32_t width = 0, height = 0;
    mark->GetExtent(width, height);
    return height * zoom * 0.01 > 2.0 || proto->notScaled ? mark : nullptr;
}

gdi::Brush polygonBrush(const TMapObject &o, const TMapObject *proto, COLORREF color)
{
    if (o.selected()) return gdi::Brush::hatched(gdi::HatchStyle::DiagCross, color);
    if (proto)
        if (std::optional<gdi::MonoImage> pattern = rasterImage(*proto))
            return gdi::Brush::fromPattern(std::move(*pattern), color, o.colorA());
    return gdi::Brush::solid(color);
}

void drawShape(const Drawn &d, gdi::Dc &dc, const View &v)
{
    const TMapObject &o = d.object;
    const std::span<const TMapObject::Vertex> vertices = o.vertices();
    auto scaled = [&](const TMapObject::Vertex &p) {
        return gdi::PointF{v.scaled(p.x - v.ox), v.scaled(p.y - v.oy)};
    };
    // The device points; far vertices need the scaled points cut to the pixel limit instead.
    ScratchVector<gdi::Point> device;
    bool withinLimit = true;
    for (const TMapObject::Vertex &p : vertices) {
        const gdi::PointF q = scaled(p);
        withinLimit = withinLimit && WithinPixelLimit(q);
        device->push_back(ToDevicePoint(q));
    }
    auto scaledPoints = [&] {
        std::vector<gdi::PointF> points;
        points.reserve(vertices.size());
        for (const TMapObject::Vertex &p : vertices) points.push_back(scaled(p));
        return points;
    };

    const COLORREF color = d.look.color;
    const TMapObject *proto = o.markIndex() == -1 ? nullptr : o.prototype();
    const int penWidth = ToPixel(v.scaled(o.LineWidth()));
    const bool polygon = o.LineWidth() == 0;
    // A polyline is drawn with the pen only and keeps the caller's brush.
    const gdi::Brush brush = polygon ? polygonBrush(o, proto, color) : dc.state().brush;
    const ScopedPenBrush objects(dc, {gdi::PenStyle::Solid, penWidth, color}, brush);
    const ScopedBkMode transparent(dc, gdi::BkMode::Transparent);

    if (polygon) {
        gdi::Point oldOrigin = dc.state().brushOrg;
        const bool patterned = brush.kind == gdi::BrushKind::Pattern;
        if (patterned) {
            const gdi::PointF first = scaled(vertices[0]);
            oldOrigin = dc.SetBrushOrg({brushOrigin(first.x, brush.pattern->width()),
                                        brushOrigin(first.y, brush.pattern->height())});
        }
        if (withinLimit) dc.Polygon(*device);
        else dc.Polygon(polygonWithinLimit(scaledPoints()));
        if (patterned) dc.SetBrushOrg(oldOrigin);
    } else {
        const TMapMark *mark = lineMark(proto, v.zoom);
        const int mode = proto && proto->notScaled ? kMarkNatural : kMarkScaledThinHidden;
        auto drawPiece = [&](std::span<const gdi::Point> piece) {
            if (mark) DrawMarkAlongPolyline(dc, piece, *mark, v.zoom, mode);
            else dc.Polyline(piece);
        };
        if (withinLimit) drawPiece(*device);
        else
            for (const std::vector<gdi::Point> &piece : PolylineWithinPixelLimit(scaledPoints())) drawPiece(piece);
    }

    if (o.selected()) {
        const ScopedPenBrush handles(dc, {gdi::PenStyle::Solid, 1, kVertexColor},
                                    gdi::Brush::solid(kVertexColor));
        for (const gdi::Point &p : *device)
            dc.Ellipse(p.x - kVertexHandleRadius, p.y - kVertexHandleRadius, p.x + kVertexHandleRadius,
                       p.y + kVertexHandleRadius);
    }
}

// ---- Marks ------------------------------------------------------------------------------

int drawObject(const Drawn &d, gdi::Dc &dc, const View &v);

// Draws the prototype with the look it takes in this object's colour and scaling.
void drawLibraryMark(const Drawn &d, gdi::Dc &dc, const View &v)
{
    const TMapObject &o = d.object;
    const TMapObject *proto = o.markIndex() == -1 ? nullptr : o.prototype();
    if (!proto || nesting >= kMaxNesting) return;
    const Drawn shown{*proto, proto->lookIn(d.look.color, d.look.notScaled)};
    ++nesting;
    if (!d.look.notScaled) {
        drawObject(shown, dc, {v.ox - o.x(), v.oy - o.y(), v.width, v.height, v.zoom});
    } else {
        // At its own size, with this object's box centred on its scaled centre.
        const double sx = v.centred(o.x(), d.look.width), sy = v.centred(o.y(), d.look.height);
        drawObject(shown, dc,
                   {num::truncToI64(v.zoom * double(v.ox) * 0.01 - sx),
                    num::truncToI64(v.zoom * double(v.oy) * 0.01 - sy), v.width, v.height, 100});
    }
    --nesting;
    if (o.selected()) drawMarkFrame(d, dc, v);
}

// The state picture of a multi-state object in the given state, or null.
const TMapMark *stateMark(const TMapObject &o, std::int32_t state)
{
    const TMapMarks *marks = o.stateMarks();
    return marks && state >= 0 && state < marks->get_Count() ? marks->get_Items(state) : nullptr;
}

void drawStateMark(const Drawn &d, gdi::Dc &dc, const View &v)
{
    const TMapObject &o = d.object;
    const TMapMark *mark = stateMark(o, d.look.state);
    if (!mark) return;
    if (d.look.notScaled) {
        const gdi::Point c = unscaledCorner(d, v);
        mark->Draw(dc, c.x, c.y, 100);
    } else {
        mark->Draw(dc, num::clampToI32(o.x() - v.ox), num::clampToI32(o.y() - v.oy), v.zoom);
    }
    if (o.selected()) drawMarkFrame(d, dc, v);
}

void drawCaption(const Drawn &d, gdi::Dc &dc, const View &v)
{
    const TMapObject &o = d.object;
    if (!o.values()) return;
    int x, y, height;
    if (d.look.notScaled) {
        const gdi::Point c = unscaledCorner(d, v);
        x = ToPixel(double(c.x) + o.captionDx);
        y = ToPixel(double(c.y) + o.captionDy);
        height = o.captionSize;
    } else {
        x = v.pixels(o.x() - v.ox + o.captionDx);
        y = v.pixels(o.y() - v.oy + o.captionDy);
        height = toInt(v.scaled(o.captionSize));
    }
    if (!CaptionShows(height)) return;
    std::string scratch;
    const std::string_view text = o.values()->ValueText(kCaptionValue, scratch);
    if (text.empty()) return;
    const ScopedBkMode transparent(dc, gdi::BkMode::Transparent);
    DrawCaption(dc, x, y, o.captionAngle, o.get_CaptionColor(), 0, height, text);
}

// Whether the object lies outside the view or is under 2 pixels in both directions.
bool culled(const Drawn &d, const View &v)
{
    const MapBox view = viewBox(std::int32_t(v.ox), std::int32_t(v.oy), v.width, v.height, v.zoom);
    return !d.bounds().meets(view) ||
           (d.look.width * v.zoom * 0.01 < 2.0 && d.look.height * v.zoom * 0.01 < 2.0);
}

int drawObject(const Drawn &d, gdi::Dc &dc, const View &v)
{
    if (!(v.zoom > 0) || !std::isfinite(v.zoom) || culled(d, v)) return 0;
    switch (d.object.type()) {
    case TMapObject::Raster: drawRaster(d, dc, v); break;
    case TMapObject::Polyline:
        if (d.object.vertices().size() < 2) return 0;
        drawShape(d, dc, v);
        break;
    case TMapObject::LibraryMark: drawLibraryMark(d, dc, v); break;
    case TMapObject::MultiState: drawStateMark(d, dc, v); break;
    default: break;
    }
    drawCaption(d, dc, v);
    return 1;
}

// ---- Hit tests --------------------------------------------------------------------------

bool insideBox(const TMapObject &o, std::int64_t px, std::int64_t py)
{
    return o.x() <= px && px <= std::int64_t(o.x()) + o.width() && o.y() <= py &&
           py <= std::int64_t(o.y()) + o.height();
}

// Whether the point lies outside the segment's own bounding box (its edges count as inside).
bool outsideSegmentBox(const TMapObject::Vertex &a, const TMapObject::Vertex &b, std::int32_t px,
                       std::int32_t py)
{
    return (a.x < px && b.x < px) || (a.x > px && b.x > px) || (a.y < py && b.y < py) ||
           (a.y > py && b.y > py);
}

// A polygon by the alternate rule; a polyline by the union of its segments' bands, each
// later segment taken only when the point lies within its own box.
bool HitTestShape(const TMapObject &o, std::int32_t px, std::int32_t py)
{
    if (!insideBox(o, px, py)) return false;
    const std::span<const TMapObject::Vertex> vertices = o.vertices();
    if (o.LineWidth() == 0 && vertices.size() >= 3) {
        std::vector<gdi::Point> polygon;
        polygon.reserve(vertices.size());
        for (const TMapObject::Vertex &p : vertices) polygon.push_back({p.x, p.y});
        return gdi::PolygonContains(polygon, px, py);
    }
    if (vertices.size() < 2) return false;
    const int c = std::max(kMinHitHalfWidth, o.LineWidth() / 2);
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
        if (i > 0 && outsideSegmentBox(vertices[i], vertices[i + 1], px, py)) continue;
        if (gdi::PolygonContains(SegmentHitBand({vertices[i].x, vertices[i].y}, {vertices[i + 1].x, vertices[i + 1].y}, c), px, py)) return true;
    }
    return false;
}

} // namespace

int TMapObject::Draw(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t viewWidth,
                     std::int32_t viewHeight, double zoom) const
{
    return drawObject({*this, look()}, dc, {ox, oy, viewWidth, viewHeight, zoom});
}

bool TMapObject::HitTest(std::int32_t px, std::int32_t py) const
{
    switch (type_) {
    case Raster:
    case LibraryMark: return insideBox(*this, px, py);
    case Polyline: return HitTestShape(*this, px, py);
    case MultiState: {
        const TMapMark *mark = stateMark(*this, state_);
        return insideBox(*this, px, py) && mark && mark->FigureAt(px - x_, py - y_) >= 0;
    }
    default: return false;
    }
}
