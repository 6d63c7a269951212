// One figure of a vector mark: the 48-byte record that is the same in memory and in the
// document file, and the geometry every user of marks shares (bounds, hit regions, handle
// points, the quarter turn).
#pragma once

#include "docmodel/Chunk.h"

#include <cstdint>

enum FigureType : std::int32_t {
    ftLine = 1,          // p0 to p1
    ftRectangle = 2,     // corners p0 (left, top) and p1 (right, bottom)
    ftEllipse = 3,       // bounded by the rectangle p0, p1
    ftQuadrilateral = 4, // p0, p1, p2, p3
    ftTriangle = 5,      // p0, p1, p2
    ftSector = 6,        // the arc of the ellipse p0, p1 from the ray through p2 to that through p3
};

struct FigurePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const FigurePoint &) const = default;
};

// Colours are COLORREF values, -1 meaning no border or no fill; the width is in mark units.
struct TMapFigure {
    std::int32_t type = 0;
    FigurePoint p[4];
    std::int32_t borderColor = 0;
    std::int32_t fillColor = 0;
    std::int32_t borderWidth = 0;

    bool operator==(const TMapFigure &) const = default;
};
static_assert(sizeof(TMapFigure) == 48, "the figure record is stored as it is laid out");

constexpr std::int32_t kNoColor = -1;
constexpr std::int64_t kFigureRecordSize = 48;
// Half the side of a handle square, in mark units for hit tests and pixels for drawing.
constexpr int kHandleRadius = 3;

// How many points a figure's handles sit on: p0 and p1 always, p2 for quadrilaterals,
// triangles and sectors, p3 for quadrilaterals and sectors.
int HandlePointCount(const TMapFigure &figure);
// How many points count for the mark's bounds: all four for quadrilaterals and triangles
// (the triangle's unused p3 included, as stored marks were measured), else p0 and p1.
int BoundsPointCount(const TMapFigure &figure);

// True when (x, y) lies in the handle square round `p`: x in [p.x - 3, p.x + 3), likewise y.
bool InHandleSquare(const FigurePoint &p, std::int64_t x, std::int64_t y);
// The figure's own region in mark units (left and top edges in, right and bottom out): the
// handle squares of a line's ends, the rectangle, the ellipse (also for sectors), the
// quadrilateral or triangle by the alternate rule. Other types contain nothing.
bool FigureContains(const TMapFigure &figure, std::int32_t x, std::int32_t y);
// True when (x, y) lies in the handle square of one of the figure's handle points.
bool HandleContains(const TMapFigure &figure, std::int32_t x, std::int32_t y);

// The quarter turn inside a box of width `width`: every point (x, y) becomes (y, width - x);
// rectangles and ellipses then get p0 as their top-left and p1 as their bottom-right corner.
void RotateFigure(TMapFigure &figure, std::int32_t width);

// The 48 bytes: twelve little-endian int32 in field order.
void WriteFigure(ByteWriter &writer, const TMapFigure &figure);
bool ReadFigure(ByteReader &reader, TMapFigure &figure);
