/*
 * Records drawing operations into a batch, then replays it either on the calling thread or on
 * threads that each own a strip of rows. path, polygon, rect and blit copy their data into arrays
 * of the batch and pass a record of indexes to add, which notes the bands its rows meet. A batch
 * that has grown enough is queued by handOver, and runBand works through that queue at its own
 * pace. Changes to the queue and its counters are made under mutex_, while the batch being
 * recorded belongs to the caller, so one thread must do the giving. Call finish before reading the
 * image.
 */
#include "platform/gdi/RasterBands.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace gdi::raster {

namespace {

// A batch is handed to the bands once it holds this many operations or this much work (about
// a pixel a unit); a painting with less than one batch in all runs on the calling thread
// alone, as starting threads would cost more than it saves.
constexpr size_t kBatchOperations = 32768;
constexpr std::int64_t kBatchWork = std::int64_t(1) << 22;
// No view is larger than this many pixels across, which bounds the work estimates.
constexpr std::int64_t kViewLimit = 4096;

std::int64_t areaWork(std::int64_t width, std::int64_t height)
{
    // Clamping before multiplying keeps far-off coordinates from overflowing. The largest result,
    // 4096 * 4096 / 4 = 4194304, equals kBatchWork, so one fill of that size hands its batch over
    // at once.
    return std::min(std::abs(width), kViewLimit) * std::min(std::abs(height), kViewLimit) / 4;
}


// Bands are at least this many rows high, and no more than this many run at once.
constexpr int kMinBandRows = 64;
constexpr unsigned kMaxBands = 8;

} // namespace

BandedPainter::BandedPainter(std::function<Surface()> surface)
    : surface_(std::move(surface)), batch_(takeBatch())
{
}

// Batches already handed over are still run, as runBand returns only when none is left, so the
// surface must outlive this. Operations still in batch_ are discarded: finish must come first if
// they are to be drawn.
BandedPainter::~BandedPainter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    handedOver_.notify_all();
    // Joined before any batch is given back, because the bands read the batches until they end.
    for (std::jthread &band : bands_) band.join();
    giveBack(std::move(batch_));
    // Slots that handOver has already recycled are null here, which giveBack accepts.
    for (std::unique_ptr<Batch> &batch : batches_) giveBack(std::move(batch));
    for (std::unique_ptr<Batch> &batch : free_) giveBack(std::move(batch));
}

namespace {

// Batches that finished paintings left, cleared with their memory kept, so that the next
// painting does not fault in fresh pages.
constexpr size_t kSpareBatches = 8;
std::mutex spareMutex;

} // namespace

// The list is shared by every painter in the process, so callers hold spareMutex while they use
// it.
std::vector<std::unique_ptr<BandedPainter::Batch>> &BandedPainter::spares()
{
    static std::vector<std::unique_ptr<Batch>> batches;
    return batches;
}

std::unique_ptr<BandedPainter::Batch> BandedPainter::takeBatch()
{
    std::lock_guard lock(spareMutex);
    if (spares().empty()) return std::make_unique<Batch>();
    std::unique_ptr<Batch> batch = std::move(spares().back());
    spares().pop_back();
    return batch;
}

void BandedPainter::giveBack(std::unique_ptr<Batch> batch)
{
    if (!batch) return;
    batch->clear();
    std::lock_guard lock(spareMutex);
    if (spares().size() < kSpareBatches) spares().push_back(std::move(batch));
}

// The outer bandOps keeps its size, which may come from a painter with another number of bands;
// handOver and layOutBands resize it. The surface is left as it was, since it is set again before
// each run.
void BandedPainter::Batch::clear()
{
    work = 0;
    ops.clear();
    for (std::vector<std::uint32_t> &list : bandOps) list.clear();
    clips.clear();
    spanPaints.clear();
    linePaints.clear();
    points.clear();
    images.clear();
}

std::uint32_t BandedPainter::clipIndex(const std::shared_ptr<const ClipRuns> &clip)
{
    // Clips are compared by pointer and only with the last one, so a clip must not change once
    // given: the bands read it later.
    if (batch_->clips.empty() || batch_->clips.back() != clip) batch_->clips.push_back(clip);
    return std::uint32_t(batch_->clips.size() - 1);
}

std::uint32_t BandedPainter::spanPaintIndex(SpanPaint paint)
{
    if (batch_->spanPaints.empty() || !(batch_->spanPaints.back() == paint)) batch_->spanPaints.push_back(std::move(paint));
    return std::uint32_t(batch_->spanPaints.size() - 1);
}

std::uint32_t BandedPainter::addPoints(std::span<const Point> points)
{
    const auto first = std::uint32_t(batch_->points.size());
    batch_->points.insert(batch_->points.end(), points.begin(), points.end());
    return first;
}

int BandedPainter::path(const std::shared_ptr<const ClipRuns> &clip, std::span<const Point> points,
                        const LinePaint &paint, int phase)
{
    if (points.size() < 2) return phase;
    if (batch_->linePaints.empty() || !(batch_->linePaints.back() == paint)) batch_->linePaints.push_back(paint);
    // One walk gives the rows, the work and the phase after the path.
    int top = points[0].y, bottom = top;
    std::int64_t work = 0, steps = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
        // The longer axis gives the number of pixels, as the end pixel is excluded. The work is
        // capped per segment but the steps are not, or the pattern would drift after a long line.
        const std::int64_t n = std::max(std::abs(std::int64_t(points[i].x) - points[i - 1].x),
                                        std::abs(std::int64_t(points[i].y) - points[i - 1].y));
        work += std::min(n, kViewLimit);
        steps = (steps + n) % kPatternCycle;
    }
    add(top, bottom, clipIndex(clip), std::uint32_t(batch_->linePaints.size() - 1),
        Path{addPoints(points), std::uint32_t(points.size()), phase}, work);
    // From phase 20, segments of 10 and 7 pixels give (20 + 17) % 24 = 13.
    return int((phase + steps) % kPatternCycle);
}

void BandedPainter::polygon(const std::shared_ptr<const ClipRuns> &clip, std::span<const Point> points,
                            const PointBounds &bounds, FillRule rule, SpanPaint paint)
{
    if (points.empty()) return;
    add(bounds.top, bounds.bottom, clipIndex(clip), spanPaintIndex(std::move(paint)),
        Polygon{addPoints(points), std::uint32_t(points.size()), rule},
        areaWork(bounds.right - bounds.left, bounds.bottom - bounds.top) + 8 * std::int64_t(points.size()));
}

void BandedPainter::rect(const std::shared_ptr<const ClipRuns> &clip, std::int64_t left, std::int64_t top,
                       std::int64_t right, std::int64_t bottom, SpanPaint paint)
{
    // The bottom is exclusive here and inclusive in add, so an empty rectangle such as 5 to 5
    // becomes rows 5..4 and is dropped there.
    add(top, bottom - 1, clipIndex(clip), spanPaintIndex(std::move(paint)),
        Box{left, top, right, bottom}, areaWork(right - left, bottom - top));
}

void BandedPainter::blit(const std::shared_ptr<const ClipRuns> &clip, const Rect &destination,
                       MonoImage image, QRgb color)
{
    batch_->images.push_back(std::move(image));
    add(destination.top, std::int64_t(destination.bottom) - 1, clipIndex(clip), 0,
        Blit{destination, std::uint32_t(batch_->images.size() - 1), color},
        4 * areaWork(destination.width(), destination.height()));
}

void BandedPainter::Batch::runRows(int top, int bottom, const std::vector<std::uint32_t> &which) const
{
    for (const std::uint32_t index : which) runRows(top, bottom, ops[index]);
}

void BandedPainter::Batch::runRows(int top, int bottom) const
{
    for (const Op &op : ops) runRows(top, bottom, op);
}

void BandedPainter::Batch::runRows(int top, int bottom, const Op &op) const
{
    if (op.bottom < top || op.top > bottom) return;
    // Cutting the clip to the band's rows is what keeps two bands from writing the same pixel.
    const ClipRuns clip = clips[op.clip]->rowsBetween(top, bottom);
    if (clip.bounds().isEmpty()) return;
    if (const Path *l = std::get_if<Path>(&op.what)) {
        // A copy, because drawing advances the phase and every band must start the path from the
        // same one.
        int phase = l->phase;
        DrawCosmeticPath(surface, clip, std::span(points).subspan(l->first, l->count),
                         linePaints[op.paint], phase);
    } else if (const Polygon *p = std::get_if<Polygon>(&op.what)) {
        FillPolygon(surface, clip, std::span(points).subspan(p->first, p->count), p->rule,
                    spanPaints[op.paint]);
    } else if (const Box *b = std::get_if<Box>(&op.what)) {
        FillRect(surface, clip, b->left, b->top, b->right, b->bottom, spanPaints[op.paint]);
    } else if (const Blit *m = std::get_if<Blit>(&op.what)) {
        BlitMono(surface, clip, m->destination, images[m->image], m->color);
    }
}

void BandedPainter::add(std::int64_t top, std::int64_t bottom, std::uint32_t clip, std::uint32_t paint,
                        std::variant<Path, Polygon, Box, Blit> what, std::int64_t work)
{
    if (bandTops_.empty()) layOutBands();
    // Only the rows on the surface count; an operation wholly above or below it is dropped.
    top = std::max<std::int64_t>(top, 0);
    bottom = std::min<std::int64_t>(bottom, bandTops_.back() - 1);
    if (top > bottom) return;
    // Indexes only grow, so each band's list stays in the order the operations were given.
    const auto index = std::uint32_t(batch_->ops.size());
    batch_->ops.push_back({int(top), int(bottom), clip, paint, what});
    // The bands are few: a walk finds those the rows meet.
    for (size_t band = 0; band + 1 < bandTops_.size(); ++band)
        if (top < bandTops_[band + 1] && bottom >= bandTops_[band]) batch_->bandOps[band].push_back(index);
    // The flat 16 charges for handling an operation however small it is. Tiny ones reach the count
    // limit first: 32768 * 16 is 524288, well below kBatchWork.
    batch_->work += work + 16;
    if (batch_->ops.size() >= kBatchOperations || batch_->work >= kBatchWork) handOver();
}

void BandedPainter::layOutBands()
{
    const int height = surface_().height;
    // A height of 1000 on eight or more cores gives 8 bands of 125 rows, and a height of 100 gives
    // one. An unknown core count, reported as 0, also gives one.
    const unsigned count = std::clamp(std::min(std::thread::hardware_concurrency(), kMaxBands), 1u,
                                      unsigned(std::max(height / kMinBandRows, 1)));
    for (unsigned i = 0; i <= count; ++i) bandTops_.push_back(int(std::int64_t(height) * i / count));
    batch_->bandOps.resize(count);
}

void BandedPainter::handOver()
{
    batch_->surface = surface_();
    if (bands_.empty()) {
        // Needs no lock, as no band is running yet; it must precede the threads, which read their
        // counters at once.
        bandsDone_.assign(bandTops_.size() - 1, 0);
        for (size_t i = 0; i + 1 < bandTops_.size(); ++i)
            bands_.emplace_back([this, i, top = bandTops_[i], bottom = bandTops_[i + 1] - 1] { runBand(i, top, bottom); });
    }
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch_));
        ++handed_;
        // The batches every band has run are cleared and given out again.
        const size_t done = *std::min_element(bandsDone_.begin(), bandsDone_.end());
        // The emptied slots stay in batches_, so the counters still work as indexes into it. With
        // bands at 3, 5 and 4 batches done, slots 0 to 2 are taken back.
        for (; recycled_ < done; ++recycled_) free_.push_back(std::move(batches_[recycled_]));
    }
    handedOver_.notify_all();
    if (free_.empty()) {
        batch_ = takeBatch();
    } else {
        batch_ = std::move(free_.back());
        free_.pop_back();
        batch_->clear();
    }
    batch_->bandOps.resize(bandTops_.size() - 1);
}

void BandedPainter::runBand(size_t band, int top, int bottom)
{
    for (;;) {
        const Batch *batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            handedOver_.wait(lock, [&] { return stopping_ || bandsDone_[band] < handed_; });
            // Reached with nothing left to run only when stopping, so queued batches are finished
            // first.
            if (bandsDone_[band] >= handed_) return;
            // Fetched under the lock because batches_ may reallocate; the batch itself does not
            // move and is not recycled until this band has counted it.
            batch = batches_[bandsDone_[band]].get();
        }
        batch->runRows(top, bottom, batch->bandOps[band]);
        {
            std::lock_guard lock(mutex_);
            ++bandsDone_[band];
        }
        done_.notify_one();
    }
}

void BandedPainter::finish()
{
    if (handed_ == 0) {
        // Less than one batch: not worth the bands.
        batch_->surface = surface_();
        batch_->runRows(0, batch_->surface.height - 1);
        batch_->clear();
        return;
    }
    if (!batch_->ops.empty()) handOver();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] {
        return std::all_of(bandsDone_.begin(), bandsDone_.end(), [&](size_t done) { return done == handed_; });
    });
    // Every band is now waiting, so the queue and all counters can restart from zero together,
    // under the lock, with the threads kept for the next painting.
    for (; recycled_ < handed_; ++recycled_) free_.push_back(std::move(batches_[recycled_]));
    batches_.clear();
    handed_ = 0;
    recycled_ = 0;
    std::fill(bandsDone_.begin(), bandsDone_.end(), 0);
}

} // namespace gdi::raster
