// The geometry of the map editor's drawing tools, on plain points: snapping to nearby
// vertices, the caption angle along a first segment, the right-angle tool's corner and the
// split of a polygon along a line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class TMapObject;
class TMapObjects;

namespace drawgeom {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point &) const = default;
};

// The vertex of a polyline of `layer` within 1 of (x, y) on both axes, the last in list
// order; the point itself when none is that close. The last vertex of `drawing`, the shape
// being drawn whose rubber vertex follows the mouse, is left out.
Point AttractNode(const TMapObjects &layer, std::int32_t x, std::int32_t y, const TMapObject *drawing);

// The caption angle, in tenths of a degree, of a segment from `first` to `to`; none when
// the two coincide.
std::optional<std::int32_t> CaptionAngle(Point first, Point to);

// `c` projected onto the perpendicular to p1-p2 through p2; none when p1 and p2 coincide.
std::optional<Point> PerpendicularFoot(Point p1, Point p2, Point c);

struct SplitParts {
    std::vector<Point> a;
    std::vector<Point> b;
};

// Cuts the closed outline along the line through `t` and `u` (which must differ): the
// vertices on either side, and where the outline crosses the line, the crossing in both.
SplitParts Split(const std::vector<Point> &outline, Point t, Point u);

} // namespace drawgeom
