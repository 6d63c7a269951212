#include "mapctl/DrawingGeometry.h"

#include "docmodel/DrawHelpers.h"
#include "docmodel/TMapObjects.h"

#include <cmath>
#include <numbers>

namespace drawgeom {

Point AttractNode(const TMapObjects &layer, std::int32_t x, std::int32_t y, const TMapObject *drawing)
{
    Point result{x, y};
    for (int i = 0; i < layer.get_Count(); ++i) {
        const TMapObject *o = layer.get_MapObject(i);
        if (o->type() != TMapObject::Polyline) continue;
        const auto tops = o->vertices();
        const std::size_t count = o == drawing && !tops.empty() ? tops.size() - 1 : tops.size();
        for (std::size_t v = 0; v < count; ++v)
            if (std::llabs(std::int64_t(tops[v].x) - x) < 2 && std::llabs(std::int64_t(tops[v].y) - y) < 2)
                result = {tops[v].x, tops[v].y};
    }
    return result;
}

std::optional<std::int32_t> CaptionAngle(Point first, Point to)
{
    const double dx = double(to.x) - first.x;
    const double dy = double(to.y) - first.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) return std::nullopt;
    return std::int32_t(std::trunc(-std::asin(dy / d) * 180 / std::numbers::pi)) * 10;
}

std::optional<Point> PerpendicularFoot(Point p1, Point p2, Point c)
{
    const double sx = double(p2.x) - p1.x;
    const double sy = double(p2.y) - p1.y;
    const double length = std::sqrt(sx * sx + sy * sy);
    if (length == 0) return std::nullopt;
    const double nx = -sy / length;
    const double ny = sx / length;
    const double along = (double(c.x) - p2.x) * nx + (double(c.y) - p2.y) * ny;
    return Point{RoundHalfAway(p2.x + along * nx), RoundHalfAway(p2.y + along * ny)};
}

namespace {

// The cutting line as y = k x + c, or x = c for a vertical one; a point's side value is
// compared with c.
struct CutLine {
    bool vertical = false;
    double k = 0;
    double c = 0;

    double side(Point p) const { return vertical ? p.x : p.y - p.x * k; }

    // Where the segment a-b meets the line; none when the two are parallel.
    std::optional<Point> crossing(Point a, Point b) const
    {
        if (a.x == b.x) {
            if (vertical) return std::nullopt;
            return Point{a.x, RoundHalfAway(k * a.x + c)};
        }
        const double m = (double(b.y) - a.y) / (double(b.x) - a.x);
        const double intercept = a.y - a.x * m;
        if (vertical) return Point{std::int32_t(c), RoundHalfAway(c * m + intercept)};
        if (m == k) return std::nullopt;
        const std::int32_t x = RoundHalfAway((c - intercept) / (m - k));
        return Point{x, RoundHalfAway(x * m + intercept)};
    }
};

} // namespace

SplitParts Split(const std::vector<Point> &outline, Point t, Point u)
{
    CutLine line;
    if (t.x == u.x) {
        line.vertical = true;
        line.c = t.x;
    } else {
        line.k = (double(t.y) - u.y) / (double(t.x) - u.x);
        line.c = t.y - t.x * line.k;
    }
    SplitParts parts;
    const auto crossing = [&](Point a, Point b) {
        const double sa = line.side(a);
        const double sb = line.side(b);
        if (!((sa >= line.c && sb <= line.c) || (sa <= line.c && sb >= line.c))) return;
        if (const auto p = line.crossing(a, b)) {
            parts.a.push_back(*p);
            parts.b.push_back(*p);
        }
    };
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (i > 0) crossing(outline[i - 1], outline[i]);
        (line.side(outline[i]) >= line.c ? parts.b : parts.a).push_back(outline[i]);
    }
    if (!outline.empty()) crossing(outline.back(), outline.front());
    return parts;
}

} // namespace drawgeom
