#include "platform/gdi/RasterBands.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace gdi::raster {

namespace {

// Below this many operations a queue runs on the calling thread alone: starting threads
// would cost more than it saves.
constexpr size_t kOperationsForBands = 4096;
// Bands are at least this many rows high, and no more than this many run at once.
constexpr int kMinBandRows = 64;
constexpr unsigned kMaxBands = 8;

} // namespace

std::uint32_t BandedQueue::clipIndex(std::shared_ptr<const ClipRuns> clip)
{
    if (clips_.empty() || clips_.back() != clip) clips_.push_back(std::move(clip));
    return std::uint32_t(clips_.size() - 1);
}

std::uint32_t BandedQueue::spanPaintIndex(SpanPaint paint)
{
    if (spanPaints_.empty() || !(spanPaints_.back() == paint)) spanPaints_.push_back(std::move(paint));
    return std::uint32_t(spanPaints_.size() - 1);
}

void BandedQueue::add(std::int64_t top, std::int64_t bottom, std::uint32_t clip, std::uint32_t paint,
                      std::variant<Path, Polygon, Box, Blit> what)
{
    constexpr std::int64_t kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    ops_.push_back({int(std::clamp(top, kLow, kHigh)), int(std::clamp(bottom, kLow, kHigh)), clip, paint, what});
}

std::uint32_t BandedQueue::addPoints(std::span<const Point> points)
{
    const auto first = std::uint32_t(points_.size());
    points_.insert(points_.end(), points.begin(), points.end());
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

void BandedQueue::path(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points,
                       const LinePaint &paint, int phase)
{
    if (points.size() < 2) return;
    if (linePaints_.empty() || !(linePaints_.back() == paint)) linePaints_.push_back(paint);
    const auto [top, bottom] = rowsOf(points);
    add(top, bottom, clipIndex(std::move(clip)), std::uint32_t(linePaints_.size() - 1),
        Path{addPoints(points), std::uint32_t(points.size()), phase});
}

void BandedQueue::polygon(std::shared_ptr<const ClipRuns> clip, std::span<const Point> points,
                          FillRule rule, SpanPaint paint)
{
    if (points.empty()) return;
    const auto [top, bottom] = rowsOf(points);
    add(top, bottom, clipIndex(std::move(clip)), spanPaintIndex(std::move(paint)),
        Polygon{addPoints(points), std::uint32_t(points.size()), rule});
}

void BandedQueue::rect(std::shared_ptr<const ClipRuns> clip, std::int64_t left, std::int64_t top,
                       std::int64_t right, std::int64_t bottom, SpanPaint paint)
{
    add(top, bottom - 1, clipIndex(std::move(clip)), spanPaintIndex(std::move(paint)),
        Box{left, top, right, bottom});
}

void BandedQueue::blit(std::shared_ptr<const ClipRuns> clip, const Rect &destination,
                       MonoImage image, QRgb color)
{
    images_.push_back(std::move(image));
    add(destination.top, std::int64_t(destination.bottom) - 1, clipIndex(std::move(clip)), 0,
        Blit{destination, std::uint32_t(images_.size() - 1), color});
}

void BandedQueue::runRows(const Surface &surface, int top, int bottom) const
{
    for (const Op &op : ops_) {
        if (op.bottom < top || op.top > bottom) continue;
        const ClipRuns clip = clips_[op.clip]->rowsBetween(top, bottom);
        if (clip.bounds().isEmpty()) continue;
        if (const Path *l = std::get_if<Path>(&op.what)) {
            int phase = l->phase;
            DrawCosmeticPath(surface, clip, std::span(points_).subspan(l->first, l->count),
                             linePaints_[op.paint], phase);
        } else if (const Polygon *p = std::get_if<Polygon>(&op.what)) {
            FillPolygon(surface, clip, std::span(points_).subspan(p->first, p->count), p->rule,
                        spanPaints_[op.paint]);
        } else if (const Box *b = std::get_if<Box>(&op.what)) {
            FillRect(surface, clip, b->left, b->top, b->right, b->bottom, spanPaints_[op.paint]);
        } else if (const Blit *m = std::get_if<Blit>(&op.what)) {
            BlitMono(surface, clip, m->destination, images_[m->image], m->color);
        }
    }
}

void BandedQueue::run(const Surface &surface)
{
    if (ops_.empty()) return;
    unsigned bands = 1;
    if (ops_.size() >= kOperationsForBands)
        bands = std::clamp(std::min(std::thread::hardware_concurrency(), kMaxBands), 1u,
                           unsigned(std::max(surface.height / kMinBandRows, 1)));
    auto bandTop = [&](unsigned i) { return int(std::int64_t(surface.height) * i / bands); };
    std::vector<std::jthread> others;
    for (unsigned i = 1; i < bands; ++i)
        others.emplace_back([this, &surface, top = bandTop(i), bottom = bandTop(i + 1) - 1] {
            runRows(surface, top, bottom);
        });
    runRows(surface, 0, bandTop(1) - 1);
    others.clear(); // joins
    ops_.clear();
    clips_.clear();
    spanPaints_.clear();
    linePaints_.clear();
    points_.clear();
    images_.clear();
}

} // namespace gdi::raster
