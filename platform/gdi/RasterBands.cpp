#include "platform/gdi/RasterBands.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace gdi::raster {

namespace {

// A batch is handed to the bands once it holds this many operations or this much work (about
// a pixel a unit); a painting with less than one batch in all runs on the calling thread
// alone, as starting threads would cost more than it saves.
constexpr size_t kBatchOperations = 8192;
constexpr std::int64_t kBatchWork = 1 << 20;
// No view is larger than this many pixels across, which bounds the work estimates.
constexpr std::int64_t kViewLimit = 4096;

std::int64_t areaWork(std::int64_t width, std::int64_t height)
{
    return std::min(std::abs(width), kViewLimit) * std::min(std::abs(height), kViewLimit) / 4;
}

std::int64_t pathWork(std::span<const Point> points)
{
    std::int64_t work = 0;
    for (size_t i = 1; i < points.size(); ++i)
        work += std::min(std::max(std::abs(std::int64_t(points[i].x) - points[i - 1].x),
                                  std::abs(std::int64_t(points[i].y) - points[i - 1].y)),
                         kViewLimit);
    return work;
}
// Bands are at least this many rows high, and no more than this many run at once.
constexpr int kMinBandRows = 64;
constexpr unsigned kMaxBands = 8;

} // namespace

BandedPainter::BandedPainter(std::function<Surface()> surface)
    : surface_(std::move(surface)), batch_(std::make_unique<Batch>())
{
}

BandedPainter::~BandedPainter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void BandedPainter::Batch::clear()
{
    work = 0;
    ops.clear();
    clips.clear();
    spanPaints.clear();
    linePaints.clear();
    points.clear();
    images.clear();
}

std::uint32_t BandedPainter::clipIndex(std::shared_ptr<const ClipRuns> clip)
{
    if (batch_->clips.empty() || batch_->clips.back() != clip) batch_->clips.push_back(std::move(clip));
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

namespace {

std::pair<int, int> rowsOf(std::span<const Point> points)
{
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const Point &a, const Point &b) { return a.y < b.y; });
    return {low->y, high->y};
}

} // namespace

void BandedPainter::path(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points,
                       const LinePaint &paint, int phase)
{
    if (points.size() < 2) return;
    if (batch_->linePaints.empty() || !(batch_->linePaints.back() == paint)) batch_->linePaints.push_back(paint);
    const auto [top, bottom] = rowsOf(points);
    add(top, bottom, clipIndex(std::move(clip)), std::uint32_t(batch_->linePaints.size() - 1),
        Path{addPoints(points), std::uint32_t(points.size()), phase}, pathWork(points));
}

void BandedPainter::polygon(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points,
                          FillRule rule, SpanPaint paint)
{
    if (points.empty()) return;
    const auto [top, bottom] = rowsOf(points);
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](const Point &a, const Point &b) { return a.x < b.x; });
    add(top, bottom, clipIndex(std::move(clip)), spanPaintIndex(std::move(paint)),
        Polygon{addPoints(points), std::uint32_t(points.size()), rule},
        areaWork(std::int64_t(right->x) - left->x, std::int64_t(bottom) - top) + 8 * std::int64_t(points.size()));
}

void BandedPainter::rect(std::shared_ptr<const ClipRuns> clip, std::int64_t left, std::int64_t top,
                       std::int64_t right, std::int64_t bottom, SpanPaint paint)
{
    add(top, bottom - 1, clipIndex(std::move(clip)), spanPaintIndex(std::move(paint)),
        Box{left, top, right, bottom}, areaWork(right - left, bottom - top));
}

void BandedPainter::blit(std::shared_ptr<const ClipRuns> clip, const Rect &destination,
                       MonoImage image, QRgb color)
{
    batch_->images.push_back(std::move(image));
    add(destination.top, std::int64_t(destination.bottom) - 1, clipIndex(std::move(clip)), 0,
        Blit{destination, std::uint32_t(batch_->images.size() - 1), color},
        4 * areaWork(destination.width(), destination.height()));
}

void BandedPainter::Batch::runRows(int top, int bottom) const
{
    for (const Op &op : ops) {
        if (op.bottom < top || op.top > bottom) continue;
        const ClipRuns clip = clips[op.clip]->rowsBetween(top, bottom);
        if (clip.bounds().isEmpty()) continue;
        if (const Path *l = std::get_if<Path>(&op.what)) {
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
}

void BandedPainter::add(std::int64_t top, std::int64_t bottom, std::uint32_t clip, std::uint32_t paint,
                        std::variant<Path, Polygon, Box, Blit> what, std::int64_t work)
{
    constexpr std::int64_t kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    batch_->ops.push_back({int(std::clamp(top, kLow, kHigh)), int(std::clamp(bottom, kLow, kHigh)), clip, paint, what});
    batch_->work += work + 16;
    if (batch_->ops.size() >= kBatchOperations || batch_->work >= kBatchWork) handOver();
}

void BandedPainter::handOver()
{
    batch_->surface = surface_();
    if (bands_.empty()) {
        const int height = batch_->surface.height;
        const unsigned count = std::clamp(std::min(std::thread::hardware_concurrency(), kMaxBands), 1u,
                                          unsigned(std::max(height / kMinBandRows, 1)));
        bandsDone_.assign(count, 0);
        for (unsigned i = 0; i < count; ++i)
            bands_.emplace_back([this, i, top = int(std::int64_t(height) * i / count),
                                 bottom = int(std::int64_t(height) * (i + 1) / count) - 1] { runBand(i, top, bottom); });
    }
    std::unique_ptr<Batch> next;
    {
        std::lock_guard lock(mutex_);
        // A batch every band has run is cleared and given out again.
        if (handed_ < batches_.size()) next = std::move(batches_[handed_]);
        batches_.resize(std::max(batches_.size(), handed_ + 1));
        batches_[handed_++] = std::move(batch_);
    }
    changed_.notify_all();
    batch_ = next ? std::move(next) : std::make_unique<Batch>();
    batch_->clear();
}

void BandedPainter::runBand(size_t band, int top, int bottom)
{
    for (;;) {
        const Batch *batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || bandsDone_[band] < handed_; });
            if (bandsDone_[band] >= handed_) return;
            batch = batches_[bandsDone_[band]].get();
        }
        batch->runRows(top, bottom);
        {
            std::lock_guard lock(mutex_);
            ++bandsDone_[band];
        }
        changed_.notify_all();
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
    changed_.wait(lock, [&] {
        return std::all_of(bandsDone_.begin(), bandsDone_.end(), [&](size_t done) { return done == handed_; });
    });
    handed_ = 0;
    std::fill(bandsDone_.begin(), bandsDone_.end(), 0);
}

} // namespace gdi::raster
