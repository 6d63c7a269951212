/*
 * Answers geometry questions about one vector figure and stores it as a fixed record. The figure's
 * type decides how many of its four points matter, and hit tests on lines and handles come down to
 * the same small square round a point. Reading and writing walk one shared field list, so the two
 * cannot disagree on order.
 */
#include "docmodel/TMapFigure.h"

#include "platform/gdi/Region.h"
#include "platform/text/Numeric.h"

#include <algorithm>
#include <array>
#include <utility>

int HandlePointCount(const TMapFigure &figure)
{
    switch (figure.type) {
    case ftQuadrilateral:
    case ftSector: return 4;
    case ftTriangle: return 3;
    default: return 2;
    }
}

int BoundsPointCount(const TMapFigure &figure)
{
    return figure.type == ftQuadrilateral || figure.type == ftTriangle ? 4 : 2;
}

bool InHandleSquare(const FigurePoint &p, std::int64_t x, std::int64_t y)
{
    // The sums are made in 64 bits, so a point near the int32 limits does not wrap. With p.x = 10,
    // x from 7 to 12 hits and 13 does not.
    return x >= std::int64_t(p.x) - kHandleRadius && x < std::int64_t(p.x) + kHandleRadius &&
           y >= std::int64_t(p.y) - kHandleRadius && y < std::int64_t(p.y) + kHandleRadius;
}

namespace {

gdi::Rect boxOf(const TMapFigure &f) { return {f.p[0].x, f.p[0].y, f.p[1].x, f.p[1].y}; }

bool polygonContains(const TMapFigure &f, int count, std::int32_t x, std::int32_t y)
{
    // All four points are copied, but `count` cuts the span, so a triangle's p3 has no effect on
    // the hit.
    const gdi::Point points[4] = {{f.p[0].x, f.p[0].y}, {f.p[1].x, f.p[1].y},
                                  {f.p[2].x, f.p[2].y}, {f.p[3].x, f.p[3].y}};
    return gdi::PolygonContains(std::span<const gdi::Point>(points, size_t(count)), x, y);
}

} // namespace

bool FigureContains(const TMapFigure &figure, std::int32_t x, std::int32_t y)
{
    switch (figure.type) {
    case ftLine: return InHandleSquare(figure.p[0], x, y) || InHandleSquare(figure.p[1], x, y);
    case ftRectangle: return gdi::Region::fromRect(boxOf(figure)).contains(x, y);
    case ftEllipse:
    case ftSector: return gdi::Region::fromEllipse(boxOf(figure)).contains(x, y);
    case ftQuadrilateral: return polygonContains(figure, 4, x, y);
    case ftTriangle: return polygonContains(figure, 3, x, y);
    default: return false;
    }
}

bool HandleContains(const TMapFigure &figure, std::int32_t x, std::int32_t y)
{
    const int count = HandlePointCount(figure);
    for (int i = 0; i < count; ++i)
        if (InHandleSquare(figure.p[i], x, y)) return true;
    return false;
}

void RotateFigure(TMapFigure &figure, std::int32_t width)
{
    for (FigurePoint &p : figure.p)
        p = {p.y, num::low32(std::int64_t(width) - p.x)};
    // The turn moves corners: in width 100, (10,20)-(30,40) becomes (20,90)-(40,70), and the swap
    // of y restores (20,70)-(40,90).
    if (figure.type == ftRectangle || figure.type == ftEllipse) {
        FigurePoint &a = figure.p[0];
        FigurePoint &b = figure.p[1];
        if (a.x > b.x) std::swap(a.x, b.x);
        if (a.y > b.y) std::swap(a.y, b.y);
    }
}

namespace {

// The record's fields in file order; const or not as the figure is.
template <class Figure>
auto fieldsOf(Figure &f)
{
    // This order is the file format; moving an entry makes stored figures unreadable.
    return std::array{&f.type,    &f.p[0].x,      &f.p[0].y,     &f.p[1].x,
                      &f.p[1].y,  &f.p[2].x,      &f.p[2].y,     &f.p[3].x,
                      &f.p[3].y,  &f.borderColor, &f.fillColor,  &f.borderWidth};
}

} // namespace

void WriteFigure(ByteWriter &writer, const TMapFigure &figure)
{
    for (const std::int32_t *v : fieldsOf(figure)) writer.writeInt32(*v);
}

bool ReadFigure(ByteReader &reader, TMapFigure &figure)
{
    // Reading into a local leaves the caller's figure untouched when the record is cut short.
    TMapFigure read;
    for (std::int32_t *v : fieldsOf(read))
        if (!reader.readInt32(*v)) return false;
    figure = read;
    return true;
}
