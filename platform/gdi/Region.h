// Regions for hit tests, as pure arithmetic on pixel centres: pixel (x, y) belongs to a shape
// when its centre (x + 0.5, y + 0.5) lies inside, so left and top edges are included and
// right and bottom edges excluded, as the stored documents' hit tests expect.
#pragma once

#include "platform/gdi/Geometry.h"

#include <span>
#include <vector>

namespace gdi {

// The horizontal runs [x0, x1) of pixels in row `y` whose centres lie inside the polygon by
// the alternate (even-odd) rule.
struct Run {
    int x0;
    int x1;
};
std::vector<Run> PolygonRowRuns(std::span<const Point> polygon, int y);
// The same membership test for one pixel.
bool PolygonContains(std::span<const Point> polygon, int x, int y);

class Region {
public:
    Region() = default;
    static Region fromRect(const Rect &rect);
    // The ellipse inscribed in the rectangle (right and bottom outside).
    static Region fromEllipse(const Rect &rect);
    static Region fromPolygon(std::span<const Point> points);

    // This region becomes the union of both.
    Region &unite(const Region &other);
    bool contains(int x, int y) const;
    bool isEmpty() const { return shapes_.empty(); }

private:
    enum class Kind { Rect, Ellipse, Polygon };
    struct Shape {
        Kind kind;
        Rect box;
        std::vector<Point> points;
    };
    std::vector<Shape> shapes_;
};

} // namespace gdi
