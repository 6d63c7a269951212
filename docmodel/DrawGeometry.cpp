#include "docmodel/DrawGeometry.h"

#include "platform/text/Numeric.h"

#include <algorithm>
#include <cmath>

int ToPixel(double v) { return num::clampToI32(num::truncToI64(std::clamp(v, -kPixelLimit, kPixelLimit))); }

bool WithinPixelLimit(const gdi::PointF &p) { return std::abs(p.x) <= kPixelLimit && std::abs(p.y) <= kPixelLimit; }

gdi::Point ToDevicePoint(const gdi::PointF &p) { return {ToPixel(p.x), ToPixel(p.y)}; }

namespace {

// Cuts the segment to the square of the pixel limit (Liang-Barsky); false when none of it
// lies inside.
bool cutSegment(gdi::PointF &a, gdi::PointF &b)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The part where p * t <= q.
    auto keep = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        return t0 <= t1;
    };
    if (!keep(-dx, a.x + kPixelLimit) || !keep(dx, kPixelLimit - a.x) ||
        !keep(-dy, a.y + kPixelLimit) || !keep(dy, kPixelLimit - a.y))
        return false;
    const gdi::PointF from = a;
    if (t1 < 1) b = {from.x + t1 * dx, from.y + t1 * dy};
    if (t0 > 0) a = {from.x + t0 * dx, from.y + t0 * dy};
    return true;
}

gdi::Point clampedPoint(double x, double y)
{
    return {num::clampToI32(num::truncToI64(x)), num::clampToI32(num::truncToI64(y))};
}

} // namespace

std::vector<std::vector<gdi::Point>> PolylineWithinPixelLimit(std::span<const gdi::PointF> points)
{
    std::vector<std::vector<gdi::Point>> pieces;
    if (std::all_of(points.begin(), points.end(), WithinPixelLimit)) {
        pieces.emplace_back();
        pieces.back().reserve(points.size());
        for (const gdi::PointF &p : points) pieces.back().push_back(ToDevicePoint(p));
        return pieces;
    }
    bool open = false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        gdi::PointF a = points[i], b = points[i + 1];
        const bool startInside = WithinPixelLimit(a);
        if (!cutSegment(a, b)) {
            open = false;
            continue;
        }
        if (!open || !startInside) pieces.push_back({ToDevicePoint(a)});
        pieces.back().push_back(ToDevicePoint(b));
        open = WithinPixelLimit(points[i + 1]);
    }
    return pieces;
}

std::array<gdi::Point, 4> SegmentHitBand(gdi::Point a, gdi::Point b, int c)
{
    const float dx = float(std::int64_t(b.x) - a.x), dy = float(std::int64_t(b.y) - a.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (length == 0)
        return {clampedPoint(x0 - c, y0 - c), clampedPoint(x0 + c, y0 - c),
                clampedPoint(x0 + c, y0 + c), clampedPoint(x0 - c, y0 + c)};
    const float e = float(c) * dy / length, f = float(c) * dx / length;
    return {clampedPoint(x0 + e, y0 - f), clampedPoint(x0 - e, y0 + f),
            clampedPoint(x1 - e, y1 + f), clampedPoint(x1 + e, y1 - f)};
}
