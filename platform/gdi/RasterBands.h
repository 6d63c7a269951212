// Our own rasteriser's operations kept in order and run over horizontal bands of the image,
// the bands in parallel with each other and with the caller, who goes on giving operations.
// Each pixel lies in one band, and each band runs the operations in the order they were
// given, so the pixels are those of running every operation at once.
#pragma once

#include "platform/gdi/Raster.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace gdi::raster {

class BandedPainter {
public:
    // `surface` gives the image's rows when work is handed to the bands.
    explicit BandedPainter(std::function<Surface()> surface);
    ~BandedPainter();
    BandedPainter(const BandedPainter &) = delete;
    BandedPainter &operator=(const BandedPainter &) = delete;

    // A cosmetic path through the points, its pattern starting at `phase`; returns where the
    // pattern stands after it.
    int path(const std::shared_ptr<const ClipRuns> &clip, std::span<const Point> points,
             const LinePaint &paint, int phase);
    // The polygon, of the given bounds, must fit (PolygonFits).
    void polygon(const std::shared_ptr<const ClipRuns> &clip, std::span<const Point> points,
                 const PointBounds &bounds, FillRule rule, SpanPaint paint);
    void rect(const std::shared_ptr<const ClipRuns> &clip, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, SpanPaint paint);
    void blit(const std::shared_ptr<const ClipRuns> &clip, const Rect &destination, MonoImage image,
              QRgb color);

    // Nothing given is waiting to be run.
    bool idle() const { return handed_ == 0 && batch_->ops.empty(); }
    // Runs everything given and waits until it is in the image.
    void finish();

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
        std::uint32_t paint; // into linePaints for a path, spanPaints otherwise
        std::variant<Path, Polygon, Box, Blit> what;
    };
    // Operations given one after another, run by every band once handed over.
    struct Batch {
        Surface surface;
        std::int64_t work = 0;
        std::vector<Op> ops;
        std::vector<std::shared_ptr<const ClipRuns>> clips;
        std::vector<SpanPaint> spanPaints;
        std::vector<LinePaint> linePaints;
        std::vector<Point> points;
        std::deque<MonoImage> images;
        std::vector<std::vector<std::uint32_t>> bandOps; // per band: the operations it meets

        void clear();
        // The operations, or those listed, on the rows top..bottom.
        void runRows(int top, int bottom) const;
        void runRows(int top, int bottom, const std::vector<std::uint32_t> &which) const;
        void runRows(int top, int bottom, const Op &op) const;
    };

    static std::vector<std::unique_ptr<Batch>> &spares();
    static std::unique_ptr<Batch> takeBatch();
    static void giveBack(std::unique_ptr<Batch> batch);
    std::uint32_t clipIndex(const std::shared_ptr<const ClipRuns> &clip);
    std::uint32_t spanPaintIndex(SpanPaint paint);
    std::uint32_t addPoints(std::span<const Point> points);
    // `work` estimates the operation's cost, about a pixel a unit.
    void add(std::int64_t top, std::int64_t bottom, std::uint32_t clip, std::uint32_t paint,
             std::variant<Path, Polygon, Box, Blit> what, std::int64_t work);
    // Divides the surface's rows into bands, once it is first drawn on.
    void layOutBands();
    // Gives the current batch to the bands, starting them the first time.
    void handOver();
    void runBand(size_t band, int top, int bottom);

    std::function<Surface()> surface_;
    std::unique_ptr<Batch> batch_;

    std::mutex mutex_;
    std::condition_variable handedOver_; // a batch for the bands, or the end
    std::condition_variable done_;       // a band has run a batch
    std::vector<std::unique_ptr<Batch>> batches_; // handed over, in order
    size_t handed_ = 0;                            // batches handed over since the last finish
    size_t recycled_ = 0;                          // batches_ run by every band and taken back
    std::vector<std::unique_ptr<Batch>> free_;     // cleared batches to record into
    std::vector<size_t> bandsDone_;                // per band: batches run
    bool stopping_ = false;
    std::vector<int> bandTops_; // the first row of each band, then the surface's height
    std::vector<std::jthread> bands_;
};

} // namespace gdi::raster
