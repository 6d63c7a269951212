// Our own rasteriser's operations kept in order and run later over horizontal bands of the
// image, the bands in parallel. Each pixel lies in one band and sees the operations that
// touch it in the order they were given, so the pixels are those of running them at once.
#pragma once

#include "platform/gdi/Raster.h"

#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace gdi::raster {

class BandedQueue {
public:
    // A cosmetic path through the points, its pattern starting at `phase`.
    void path(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points,
              const LinePaint &paint, int phase);
    // The polygon must fit (PolygonFits).
    void polygon(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points, FillRule rule,
                 SpanPaint paint);
    void rect(std::shared_ptr<const ClipRuns> clip, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, SpanPaint paint);
    void blit(std::shared_ptr<const ClipRuns> clip, const Rect &destination, MonoImage image,
              QRgb color);

    bool empty() const { return ops_.empty(); }
    // Runs every operation on the surface and forgets them.
    void run(const Surface &surface);

private:
    struct Path {
        std::uint32_t first, count;
        int phase;
    };
    struct Polygon {
        std::uint32_t first, count;
        FillRule rule;
    };
    struct Box {
        std::int64_t left, top, right, bottom;
    };
    struct Blit {
        Rect destination;
        std::uint32_t image;
        QRgb color;
    };
    // Clips and paints are kept once for a run of operations that share them.
    struct Op {
        int top, bottom; // the rows the operation may touch, inclusive
        std::uint32_t clip;
        std::uint32_t paint; // into linePaints_ for a path, spanPaints_ otherwise
        std::variant<Path, Polygon, Box, Blit> what;
    };

    std::uint32_t clipIndex(std::shared_ptr<const ClipRuns> clip);
    std::uint32_t spanPaintIndex(SpanPaint paint);
    std::uint32_t addPoints(std::span<const Point> points);
    void add(std::int64_t top, std::int64_t bottom, std::uint32_t clip, std::uint32_t paint,
             std::variant<Path, Polygon, Box, Blit> what);
    void runRows(const Surface &surface, int top, int bottom) const;

    std::vector<Op> ops_;
    std::vector<std::shared_ptr<const ClipRuns>> clips_;
    std::vector<SpanPaint> spanPaints_;
    std::vector<LinePaint> linePaints_;
    std::vector<Point> points_;
    std::deque<MonoImage> images_;
};

} // namespace gdi::raster
