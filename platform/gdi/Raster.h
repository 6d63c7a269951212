// Our own rasteriser for the device context over an RGB32 image: cosmetic 1-pixel lines with
// the fixed dash patterns, and aliased polygon and rectangle fills with a solid colour or a
// tiled pattern, written straight into the image's rows and clipped to the visible runs.
//
// Fills reproduce the pixels of Qt's aliased scan converter (the one QPainter uses without
// antialiasing): edges in 16.16 fixed point, the slope truncated to it, sampled half a pixel
// down and right of each pixel's corner. The device context keeps QPainter for what these
// do not cover (transformed figures, curves, wide pens, text).
#pragma once

#include "platform/gdi/Geometry.h"
#include "platform/gdi/MonoImage.h"

#include <QRegion>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gdi::raster {

// The rows of an RGB32 image; `stride` counts pixels.
struct Surface {
    QRgb *bits = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    QRgb *row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

// Where painting may land: the banded rectangles of a region, with a quick answer for the
// common single rectangle.
class ClipRuns {
public:
    void assign(const QRegion &region);
    // The same clip with only the rows top..bottom (inclusive) left visible; it shares this
    // one's rectangles and is valid while this one lives.
    ClipRuns rowsBetween(int top, int bottom) const;

    // Inclusive bounds, as QRect keeps them; empty when nothing is visible.
    const QRect &bounds() const { return bounds_; }
    // The clip is its bounds alone.
    bool isRectangle() const { return single_; }
    bool contains(int x, int y) const
    {
        if (x < bounds_.left() || x > bounds_.right() || y < bounds_.top() || y > bounds_.bottom())
            return false;
        return single_ || containsInRuns(x, y);
    }
    // Calls `f(from, to)` for each visible part [from, to) of [x0, x1) in row y.
    template <class F>
    void forEachRun(int y, int x0, int x1, F f) const
    {
        if (y < bounds_.top() || y > bounds_.bottom()) return;
        if (single_) {
            x0 = std::max(x0, bounds_.left());
            x1 = std::min(x1, bounds_.right() + 1);
            if (x1 > x0) f(x0, x1);
            return;
        }
        for (auto it = firstInRow(y); it != rects_->end() && it->top() <= y; ++it) {
            const int from = std::max(x0, it->left());
            const int to = std::min(x1, it->right() + 1);
            if (to > from) f(from, to);
        }
    }

private:
    std::vector<QRect>::const_iterator firstInRow(int y) const;
    bool containsInRuns(int x, int y) const;

    QRect bounds_;
    bool single_ = true;
    std::shared_ptr<const std::vector<QRect>> owned_;
    const std::vector<QRect> *rects_ = nullptr;
};

// What a fill puts into a run: one colour, or a tile repeated from an origin in which pixels
// with zero alpha leave the surface as it was.
class SpanPaint {
public:
    static SpanPaint solid(QRgb color);
    static SpanPaint tiled(std::vector<QRgb> tile, int width, int height, Point origin);

    void paint(QRgb *row, int y, int x0, int x1) const;
    bool operator==(const SpanPaint &) const = default;

private:
    QRgb color_ = 0;
    std::vector<QRgb> tile_;
    int width_ = 0;
    int height_ = 0;
    Point origin_;
};

// A cosmetic pen: its colour, the colour of its gaps (when they are painted) and the
// on/off pattern over one cycle of kPatternCycle pixels.
constexpr int kPatternCycle = 24;
struct LinePaint {
    QRgb on = 0;
    bool fillGaps = false;
    QRgb gap = 0;
    const bool *pattern = nullptr; // kPatternCycle entries

    bool operator==(const LinePaint &) const = default;
};
// The pattern of a cosmetic pen style in the class library's numbering (0 solid ... 4
// dash-dot-dot); styles without dashes are solid.
const bool *CosmeticPattern(int penStyle);

// The segment from `from` to `to`, end pixel excluded: at each step along the major axis the
// minor coordinate is the rounded exact one. `phase` is where the pattern starts and is
// advanced by the segment's length.
void DrawCosmeticLine(const Surface &surface, const ClipRuns &clip, Point from, Point to,
                      const LinePaint &paint, int &phase);
// The segments between consecutive points, the pattern carrying on from one to the next.
void DrawCosmeticPath(const Surface &surface, const ClipRuns &clip, std::span<const Point> points,
                      const LinePaint &paint, int &phase);

enum class FillRule { Alternate, Winding };

// Fills the closed polygon. False, drawing nothing, when its coordinates lie outside the
// range Qt's converter takes without cutting the outline first (then QPainter must draw it).
bool FillPolygon(const Surface &surface, const ClipRuns &clip, std::span<const Point> polygon,
                 FillRule rule, const SpanPaint &paint);
// The smallest box holding the points, inclusive; empty points give the box of (0, 0).
struct PointBounds {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};
PointBounds BoundsOf(std::span<const Point> points);
// Whether FillPolygon takes a polygon of these bounds (its coordinates lie within the range
// Qt's converter takes uncut).
bool PolygonFits(const PointBounds &bounds);
// Fills the pixels left..right-1, top..bottom-1.
void FillRect(const Surface &surface, const ClipRuns &clip, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, const SpanPaint &paint);
// Scales the whole 1-bit image onto `destination` by the nearest pixel (rounding down) and
// paints its set pixels in `color`.
void BlitMono(const Surface &surface, const ClipRuns &clip, const Rect &destination,
              const MonoImage &image, QRgb color);

} // namespace gdi::raster
