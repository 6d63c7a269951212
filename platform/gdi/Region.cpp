#include "platform/gdi/Region.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Where the polygon's edges cross the horizontal line through the row's pixel centres,
// sorted. The line never meets a vertex (vertices are integers), so each edge counts once.
std::vector<double> crossings(std::span<const Point> poly, int y)
{
    std::vector<double> xs;
    const double yc = y + 0.5;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Point a = poly[i];
        const Point b = poly[(i + 1) % n];
        if ((a.y < yc) == (b.y < yc)) continue;
        xs.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The first pixel whose centre is at or right of `x`, kept in int range.
int firstPixelFrom(double x)
{
    return int(std::clamp(std::ceil(x - 0.5), -2147483648.0, 2147483647.0));
}

} // namespace

std::vector<Run> PolygonRowRuns(std::span<const Point> polygon, int y)
{
    std::vector<Run> runs;
    if (polygon.size() < 3) return runs;
    const std::vector<double> xs = crossings(polygon, y);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int x0 = firstPixelFrom(xs[i]);
        const int x1 = firstPixelFrom(xs[i + 1]);
        if (x1 > x0) runs.push_back({x0, x1});
    }
    return runs;
}

bool PolygonContains(std::span<const Point> polygon, int x, int y)
{
    for (const Run &r : PolygonRowRuns(polygon, y))
        if (x >= r.x0 && x < r.x1) return true;
    return false;
}

Region Region::fromRect(const Rect &rect)
{
    Region r;
    const Rect box = rect.normalized();
    if (!box.isEmpty()) r.shapes_.push_back({Kind::Rect, box, {}});
    return r;
}

Region Region::fromEllipse(const Rect &rect)
{
    Region r;
    const Rect box = rect.normalized();
    if (!box.isEmpty()) r.shapes_.push_back({Kind::Ellipse, box, {}});
    return r;
}

Region Region::fromPolygon(std::span<const Point> points)
{
    Region r;
    if (points.size() >= 3) r.shapes_.push_back({Kind::Polygon, {}, {points.begin(), points.end()}});
    return r;
}

Region &Region::unite(const Region &other)
{
    shapes_.insert(shapes_.end(), other.shapes_.begin(), other.shapes_.end());
    return *this;
}

bool Region::contains(int x, int y) const
{
    for (const Shape &s : shapes_) {
        switch (s.kind) {
        case Kind::Rect:
            if (s.box.contains(x, y)) return true;
            break;
        case Kind::Ellipse: {
            const double rx = (double(s.box.right) - s.box.left) / 2;
            const double ry = (double(s.box.bottom) - s.box.top) / 2;
            const double dx = (x + 0.5 - (double(s.box.left) + rx)) / rx;
            const double dy = (y + 0.5 - (double(s.box.top) + ry)) / ry;
            if (dx * dx + dy * dy <= 1.0) return true;
            break;
        }
        case Kind::Polygon:
            if (PolygonContains(s.points, x, y)) return true;
            break;
        }
    }
    return false;
}

} // namespace gdi
