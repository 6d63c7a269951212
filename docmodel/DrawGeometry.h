// Geometry and context guards shared by map object, comm and page drawing: the pixel limit
// device coordinates are kept within, polylines cut to it, the hit band along a segment,
// and scoped selections of a pen and brush or a background mode.
#pragma once

#include "platform/gdi/Dc.h"
#include "platform/gdi/Geometry.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Device coordinates beyond this never show on a view; lines are cut to it before they
// reach the context, so that a far vertex keeps its edges' directions.
constexpr double kPixelLimit = 1 << 24;

// Truncated toward zero and clamped to the pixel limit; NaN gives 0.
int ToPixel(double v);
bool WithinPixelLimit(const gdi::PointF &p);
gdi::Point ToDevicePoint(const gdi::PointF &p);
// The polyline as the runs of it that lie within the pixel limit.
std::vector<std::vector<gdi::Point>> PolylineWithinPixelLimit(std::span<const gdi::PointF> points);

// The hit band of half width c along the segment from a to b (map points): corners at the
// ends plus and minus (c * dy / L, -c * dx / L) in single precision, truncated; round a
// segment of no length, the square of half side c.
std::array<gdi::Point, 4> SegmentHitBand(gdi::Point a, gdi::Point b, int c);

// A vector borrowed from the thread's spare for one call: drawing object after object then
// allocates only while the spare grows. A nested borrower gets a fresh one.
template <class T>
class ScratchVector {
public:
    ScratchVector() : items_(std::move(spare())) { items_.clear(); }
    ~ScratchVector() { spare() = std::move(items_); }
    ScratchVector(const ScratchVector &) = delete;
    ScratchVector &operator=(const ScratchVector &) = delete;

    std::vector<T> &operator*() { return items_; }
    std::vector<T> *operator->() { return &items_; }

private:
    static std::vector<T> &spare()
    {
        thread_local std::vector<T> items;
        return items;
    }
    std::vector<T> items_;
};

// Calls `draw` with each run of the polyline that lies within the pixel limit, as device
// points; a polyline wholly within it, the common case, costs no allocation.
template <class Draw>
void ForEachRunWithinPixelLimit(std::span<const gdi::PointF> points, Draw draw)
{
    ScratchVector<gdi::Point> device;
    for (const gdi::PointF &p : points) {
        if (!WithinPixelLimit(p)) {
            for (const std::vector<gdi::Point> &piece : PolylineWithinPixelLimit(points)) draw(piece);
            return;
        }
        device->push_back(ToDevicePoint(p));
    }
    draw(*device);
}

// Selects a pen and a brush for its lifetime.
class ScopedPenBrush {
public:
    ScopedPenBrush(gdi::Dc &dc, const gdi::Pen &pen, const gdi::Brush &brush)
        : dc_(dc), pen_(dc.SelectPen(pen)), brush_(dc.SelectBrush(brush))
    {
    }
    ~ScopedPenBrush()
    {
        dc_.SelectPen(pen_);
        dc_.SelectBrush(brush_);
    }
    ScopedPenBrush(const ScopedPenBrush &) = delete;
    ScopedPenBrush &operator=(const ScopedPenBrush &) = delete;

private:
    gdi::Dc &dc_;
    gdi::Pen pen_;
    gdi::Brush brush_;
};

// Sets a background mode for its lifetime.
class ScopedBkMode {
public:
    ScopedBkMode(gdi::Dc &dc, gdi::BkMode mode) : dc_(dc), old_(dc.SetBkMode(mode)) {}
    ~ScopedBkMode() { dc_.SetBkMode(old_); }
    ScopedBkMode(const ScopedBkMode &) = delete;
    ScopedBkMode &operator=(const ScopedBkMode &) = delete;

private:
    gdi::Dc &dc_;
    gdi::BkMode old_;
};
