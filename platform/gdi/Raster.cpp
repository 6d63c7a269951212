/*
 * Rasterises lines, polygons, rectangles and one-bit pictures into rows of 32-bit pixels. Fills
 * and blits first cut a shape to the clip's bounds, then hand each row to ClipRuns, which splits
 * it into visible runs; for fills SpanPaint colours these. Lines work out which of their steps
 * fall inside the bounds and test single pixels only when the clip is not a plain rectangle. The
 * surface's own size is not tested here, so the clip must lie inside it.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <utility>

namespace gdi::raster {

namespace {

// Qt's scan converter takes outlines whose coordinates and extents stay within this many
// pixels as they are; larger ones it cuts first, which moves their edges.
constexpr std::int64_t kConverterLimit = (1 << 23) - 1;
constexpr std::int64_t kOne = 1 << 16; // one pixel in 16.16 fixed point

// C++ gives the remainder the sign of the dividend: -3 % 8 is -3, which is raised to 5. Tiles
// therefore repeat evenly to the left of and above their origin.
int positiveModulo(std::int64_t v, int m)
{
    const int r = int(v % m);
    return r < 0 ? r + m : r;
}

// The on/off table of a pattern of alternating runs, over one whole cycle.
constexpr std::array<bool, kPatternCycle> patternTable(std::initializer_list<int> runs)
{
    std::array<bool, kPatternCycle> table{};
    int at = 0;
    bool on = true;
    // `on` carries over from one repetition to the next, so a repeating pattern needs an even
    // number of runs. The table joins up with its own start only if kPatternCycle is a multiple of
    // the pattern's length.
    while (at < kPatternCycle)
        for (int run : runs) {
            for (int i = 0; i < run && at < kPatternCycle; ++i) table[size_t(at++)] = on;
            on = !on;
        }
    return table;
}

// Solid is a table as well, so each style has a valid pointer, and its address tells
// DrawCosmeticLine that no lookup is needed.
constexpr auto kSolid = patternTable({kPatternCycle});
constexpr auto kDash = patternTable({18, 6});
constexpr auto kDot = patternTable({3, 3});
constexpr auto kDashDot = patternTable({9, 6, 3, 6});
constexpr auto kDashDotDot = patternTable({9, 3, 3, 3, 3, 3});

// Products of coordinate differences and steps reach 2^66 for arbitrary int points.
using Wide = __int128;

// Floor division for a positive divisor.
template <class T>
T floorDiv(T num, T den)
{
    // Plain division rounds towards zero; this rounds down for negative values too: -7 by 2 gives
    // -((7 + 1) / 2) = -4.
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

// One side of a polygon that is not horizontal, turned to point downwards and cut to the visible
// rows. FillPolygon moves `x` on by `slope` after each row.
struct Edge {
    std::int64_t x;     // 16.16, at the current row
    std::int64_t slope; // 16.16 per row
    int top;            // first and last row, inclusive
    int bottom;
    // +1 if the side was given downwards, -1 if upwards; this keeps the direction that turning the
    // edge loses.
    int winding;
};

} // namespace

void ClipRuns::assign(const QRegion &region)
{
    bounds_ = region.boundingRect();
    // A clip of one rectangle or none is described by its bounds alone and needs no list.
    single_ = region.rectCount() <= 1;
    owned_ = single_ ? nullptr : std::make_shared<const std::vector<QRect>>(region.begin(), region.end());
    rects_ = owned_.get();
}

// Gives the same clip limited to rows top to bottom, both inclusive. The result borrows the
// rectangle list without sharing its ownership, so the original must outlive it.
ClipRuns ClipRuns::rowsBetween(int top, int bottom) const
{
    ClipRuns rows;
    rows.single_ = single_;
    rows.rects_ = rects_;
    // An inverted rectangle is empty, as an empty clip's bounds already are.
    rows.bounds_ = QRect(QPoint(bounds_.left(), std::max(bounds_.top(), top)),
                         QPoint(bounds_.right(), std::min(bounds_.bottom(), bottom)));
    return rows;
}

std::vector<QRect>::const_iterator ClipRuns::firstInRow(int y) const
{
    // The rectangles come in bands of equal top and bottom, sorted from the top.
    return std::partition_point(rects_->begin(), rects_->end(),
                                [y](const QRect &r) { return r.bottom() < y; });
}

bool ClipRuns::containsInRuns(int x, int y) const
{
    // The search yields the first rectangle that ends at or below row y; the loop stops at one
    // that starts below it. Only clips with a list may come here, since rects_ is null for a
    // single rectangle.
    for (auto it = firstInRow(y); it != rects_->end() && it->top() <= y; ++it)
        if (x >= it->left() && x <= it->right()) return true;
    return false;
}

SpanPaint SpanPaint::solid(QRgb color)
{
    SpanPaint p;
    // tile_ stays empty, which is how paint recognises a solid colour.
    p.color_ = color | 0xFF000000;
    return p;
}

// `tile` must hold width * height pixels, row by row; `origin` is a device pixel where a tile's
// top left corner falls.
SpanPaint SpanPaint::tiled(std::vector<QRgb> tile, int width, int height, Point origin)
{
    SpanPaint p;
    p.tile_ = std::move(tile);
    p.width_ = width;
    p.height_ = height;
    p.origin_ = origin;
    return p;
}

void SpanPaint::paint(QRgb *row, int y, int x0, int x1) const
{
    if (tile_.empty()) {
        std::fill(row + x0, row + x1, color_);
        return;
    }
    // With origin y 5 and height 8, row 3 lies 2 above the origin and takes tile row 6. The
    // difference is formed in 64 bits so that distant origins cannot overflow.
    const QRgb *tileRow =
        tile_.data() + std::ptrdiff_t(positiveModulo(std::int64_t(y) - origin_.y, height_)) * width_;
    int tx = positiveModulo(std::int64_t(x0) - origin_.x, width_);
    for (int x = x0; x < x1; ++x) {
        const QRgb v = tileRow[tx];
        // Zero alpha marks a gap; any other pixel replaces the old one without blending.
        if (qAlpha(v)) row[x] = v;
        if (++tx == width_) tx = 0;
    }
}

// Any number outside 1 to 4 gives the solid table. The tables are static, so the pointer stays
// valid and can be compared by address.
const bool *CosmeticPattern(int penStyle)
{
    switch (penStyle) {
    case 1: return kDash.data();
    case 2: return kDot.data();
    case 3: return kDashDot.data();
    case 4: return kDashDotDot.data();
    default: return kSolid.data();
    }
}

namespace {

template <class T>
T ceilDiv(T num, T den)
{
    return -floorDiv<T>(-num, den);
}

// Stands for no limit: a line between int points has fewer than 2^32 steps, far below this value.
constexpr std::int64_t kAllSteps = std::numeric_limits<std::int64_t>::max() / 4;

template <class T>
std::int64_t clampedToSteps(T v)
{
    // Clamped in the wide type first, so narrowing a 128-bit quotient cannot lose its high bits.
    return std::int64_t(std::clamp<T>(v, -kAllSteps, kAllSteps));
}

// Lines within this many pixels keep every product below 2^62 in 64 bits.
constexpr std::int64_t kNarrow = std::int64_t(1) << 30;

// The steps k of a line whose minor coordinate minor0 + floor((2 k dMinor + steps) / (2 steps))
// lies in [low, high]; the coordinate is monotonic in k.
template <class T>
std::pair<std::int64_t, std::int64_t> stepsWithMinorIn(std::int64_t minor0, std::int64_t dMinor,
                                                       std::int64_t steps, std::int64_t low,
                                                       std::int64_t high)
{
    // The bounds come from solving the rounding formula for k. With minor0 = 0, dMinor = 2, steps
    // = 4 and both limits 1, the first step is ceil(4 / 4) = 1 and the last ceil(12 / 4) - 1 = 2;
    // steps 0 and 3 give 0 and 2.
    const T a = low - minor0;
    const T b = high - minor0;
    // A line parallel to the major axis is either inside for all steps or for none; the reversed
    // pair makes an empty range.
    if (dMinor == 0) return a <= 0 && 0 <= b ? std::pair{-kAllSteps, kAllSteps} : std::pair{kAllSteps, -kAllSteps};
    if (dMinor > 0)
        return {clampedToSteps<T>(ceilDiv<T>((2 * a - 1) * steps, 2 * T(dMinor))),
                clampedToSteps<T>(ceilDiv<T>((2 * b + 1) * steps, 2 * T(dMinor)) - 1)};
    // For a falling minor coordinate the limits change roles, and the divisor is negated because
    // floorDiv needs a positive one.
    const T d = -2 * T(dMinor);
    return {clampedToSteps<T>(floorDiv<T>(-(2 * b + 1) * steps, d) + 1),
            clampedToSteps<T>(floorDiv<T>((1 - 2 * a) * steps, d))};
}

} // namespace

namespace {

// The longer of the two distances, in 64 bits since int points can lie almost 2^32 apart.
std::int64_t stepsBetween(Point from, Point to)
{
    return std::max(std::abs(std::int64_t(to.x) - from.x), std::abs(std::int64_t(to.y) - from.y));
}

} // namespace

void DrawCosmeticPath(const Surface &surface, const ClipRuns &clip, std::span<const Point> points,
                      const LinePaint &paint, int &phase)
{
    // Each segment omits its end pixel and the next one starts on it, so joints are drawn once and
    // the dashes run through. The last point of the path stays undrawn.
    for (size_t i = 1; i < points.size(); ++i)
        DrawCosmeticLine(surface, clip, points[i - 1], points[i], paint, phase);
}

void DrawCosmeticLine(const Surface &surface, const ClipRuns &clip, Point from, Point to,
                      const LinePaint &paint, int &phase)
{
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const std::int64_t steps = stepsBetween(from, to);
    if (steps == 0) return;
    const std::int64_t startPhase = phase;
    // Advanced before any early return for clipping, so dashes do not shift when part of a path is
    // hidden.
    phase = int((startPhase + steps) % kPatternCycle);
    const QRect &b = clip.bounds();
    // A segment wholly to one side of the clip's bounds draws nothing.
    if (b.isEmpty() || std::max(from.y, to.y) < b.top() || std::min(from.y, to.y) > b.bottom() ||
        std::max(from.x, to.x) < b.left() || std::min(from.x, to.x) > b.right())
        return;

    // A diagonal counts as x-major; along the major axis each step moves exactly one pixel.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t dMajor = xMajor ? dx : dy;
    const std::int64_t dMinor = xMajor ? dy : dx;
    const std::int64_t major0 = xMajor ? from.x : from.y;
    const std::int64_t minor0 = xMajor ? from.y : from.x;
    const std::int64_t sign = dMajor > 0 ? 1 : -1;
    const std::int64_t lo = xMajor ? b.left() : b.top();
    const std::int64_t hi = xMajor ? b.right() : b.bottom(); // inclusive

    // Only the steps that land inside the clip's bounds on both axes are visited.
    const std::int64_t minorLow = xMajor ? b.top() : b.left(), minorHigh = xMajor ? b.bottom() : b.right();
    const bool narrow = steps < kNarrow && std::abs(minorLow - minor0) < kNarrow && std::abs(minorHigh - minor0) < kNarrow;
    const auto [minorFirst, minorLast] =
        narrow ? stepsWithMinorIn<std::int64_t>(minor0, dMinor, steps, minorLow, minorHigh)
               : stepsWithMinorIn<Wide>(minor0, dMinor, steps, minorLow, minorHigh);
    // Starting at -5 and moving right into a clip of 0 to 9, the major axis allows steps 5 to 14.
    // The minor limits narrow this further, and steps - 1 leaves out the end pixel.
    const std::int64_t kFirst =
        std::max({sign > 0 ? lo - major0 : major0 - hi, minorFirst, std::int64_t(0)});
    const std::int64_t kLast = std::min({sign > 0 ? hi - major0 : major0 - lo, minorLast, steps - 1});
    if (kFirst > kLast) return;

    // The minor offset is kept as a quotient and a remainder that each step moves by less
    // than one denominator; the pixel address follows it.
    const std::int64_t den = 2 * steps;
    const std::int64_t step = 2 * dMinor;
    std::int64_t q, rem;
    if (narrow) {
        const std::int64_t num = kFirst * step + steps;
        q = floorDiv(num, den);
        rem = num - q * den;
    } else {
        // The product may not fit 64 bits for distant points; quotient and remainder fit again.
        const Wide num = Wide(kFirst) * step + steps;
        q = std::int64_t(floorDiv<Wide>(num, den));
        rem = std::int64_t(num - Wide(q) * den);
    }
    const std::int64_t major = major0 + sign * kFirst;
    const std::int64_t minor = minor0 + q;
    int x = int(xMajor ? major : minor);
    int y = int(xMajor ? minor : major);
    QRgb *pixel = surface.row(y) + x;
    const std::ptrdiff_t majorStep = xMajor ? sign : sign * surface.stride;
    const std::ptrdiff_t minorStep = xMajor ? surface.stride : 1;
    const int majorStepX = xMajor ? int(sign) : 0, majorStepY = xMajor ? 0 : int(sign);
    int pos = int((startPhase + kFirst) % kPatternCycle);
    const bool solid = paint.pattern == kSolid.data();
    const bool unclipped = clip.isRectangle();
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const bool on = solid || paint.pattern[pos];
        // Gap pixels are written only when the paint asks for it, and the clip is not consulted
        // when the bounds already describe it fully.
        if ((on || paint.fillGaps) && (unclipped || clip.contains(x, y))) *pixel = on ? paint.on : paint.gap;
        if (++pos == kPatternCycle) pos = 0;
        pixel += majorStep;
        x += majorStepX;
        y += majorStepY;
        // The remainder stays within 0 to den - 1, and a step is never larger than den, so a
        // single correction is enough.
        rem += step;
        if (rem >= den) {
            rem -= den;
            pixel += minorStep;
            (xMajor ? y : x) += 1;
        } else if (rem < 0) {
            rem += den;
            pixel -= minorStep;
            (xMajor ? y : x) -= 1;
        }
    }
}

PointBounds BoundsOf(std::span<const Point> points)
{
    // The default value is returned because there is no first point to start from.
    if (points.empty()) return {};
    int left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point &p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right, bottom};
}

bool PolygonFits(const PointBounds &b)
{
    // The coordinates are tested before the extents, so the subtractions work only on small values
    // and cannot overflow.
    return b.left >= -kConverterLimit && b.right <= kConverterLimit && b.top >= -kConverterLimit &&
           b.bottom <= kConverterLimit && b.right - b.left <= kConverterLimit &&
           b.bottom - b.top <= kConverterLimit;
}

// Walks down the rows with a list of the edges crossing each one and paints between neighbouring
// crossings. False means the outline is too large and nothing was drawn, so the caller must fill
// it another way; empty or hidden outlines return true.
bool FillPolygon(const Surface &surface, const ClipRuns &clip, std::span<const Point> polygon,
                 FillRule rule, const SpanPaint &paint)
{
    const PointBounds bounds = BoundsOf(polygon);
    if (!PolygonFits(bounds)) return false;
    if (polygon.size() < 2) return true;
    const std::int64_t minY = bounds.top, maxY = bounds.bottom;

    const QRect &b = clip.bounds();
    if (b.isEmpty()) return true;
    // A row is sampled through its pixel centres: rows minY .. maxY - 1.
    const int firstRow = int(std::max<std::int64_t>(b.top(), minY));
    const int lastRow = int(std::min<std::int64_t>(b.bottom(), maxY - 1));
    if (firstRow > lastRow) return true;

    // Scratch lists kept per thread, so that a fill allocates nothing once warmed up.
    thread_local std::vector<Edge> edges;
    // Holds pointers into `edges`, so that vector must be complete and sorted before the first one
    // is stored.
    thread_local std::vector<Edge *> active;
    edges.clear();
    active.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i];
        Point c = polygon[(i + 1) % polygon.size()];
        // Horizontal sides cross no row centre and are not needed.
        if (a.y == c.y) continue;
        int winding = 1;
        if (a.y > c.y) {
            std::swap(a, c);
            winding = -1;
        }
        const int top = std::max(firstRow, a.y);
        // The lower end is excluded, so a corner where one side ends and the next begins is
        // counted for a single row only.
        const int bottom = std::min(lastRow, c.y - 1);
        if (top > bottom) continue;
        // The slope is truncated to 16.16 from the exact quotient, and the edge is sampled at
        // the centre of its first row, as Qt's converter does.
        const std::int64_t slope =
            c.x == a.x ? 0
                       : std::int64_t(double(std::int64_t(c.x) - a.x) /
                                      double(std::int64_t(c.y) - a.y) * double(kOne));
        // Half a pixel is added so that the later shift by 16 finds the first pixel centre. For an
        // edge from (0,0) to (4,2) the slope is 2.0, x starts at 0.5 + 1.0 = 1.5, and rows 0 and 1
        // begin at pixels 1 and 3.
        const std::int64_t x = kOne * a.x + kOne / 2 + slope * (top - a.y) + (slope >> 1);
        edges.push_back({x, slope, top, bottom, winding});
    }
    if (edges.empty()) return true;
    std::sort(edges.begin(), edges.end(), [](const Edge &l, const Edge &r) { return l.top < r.top; });

    // Winding fills wherever the count is not zero, Alternate only where it is odd.
    const int mask = rule == FillRule::Winding ? ~0 : 1;
    // Boundaries outside the clip only matter as lying left or right of it.
    const std::int64_t clipLeft = b.left();
    const std::int64_t clipRight = std::int64_t(b.right()) + 1;
    size_t next = 0;
    for (int y = edges.front().top; y <= lastRow; ++y) {
        while (next < edges.size() && edges[next].top == y) active.push_back(&edges[next++]);
        if (active.empty()) {
            if (next == edges.size()) break;
            // Jumps over rows without edges; the loop's increment then lands on the top of the
            // next edge.
            y = edges[next].top - 1;
            continue;
        }
        // The active edges stay nearly in order from row to row: an insertion sort by the
        // pixel each one starts.
        for (size_t i = 1; i < active.size(); ++i) {
            Edge *e = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1]->x > e->x; --j) active[j] = active[j - 1];
            active[j] = e;
        }
        QRgb *row = surface.row(y);
        int winding = 0;
        for (size_t i = 0; i + 1 < active.size(); ++i) {
            winding += active[i]->winding;
            if (!(winding & mask)) continue;
            // The shift rounds down for negative values too, and clamping in 64 bits brings far
            // crossings to the clip's sides before they are narrowed to int.
            const int from = int(std::clamp<std::int64_t>(active[i]->x >> 16, clipLeft, clipRight));
            const int to = int(std::clamp<std::int64_t>(active[i + 1]->x >> 16, clipLeft, clipRight));
            if (to > from)
                clip.forEachRun(y, from, to, [&](int x0, int x1) { paint.paint(row, y, x0, x1); });
        }
        // Edges that end in this row are dropped, and the others are already moved on to the next
        // row's centre.
        std::erase_if(active, [y](Edge *e) {
            e->x += e->slope;
            return e->bottom == y;
        });
    }
    return true;
}

void FillRect(const Surface &surface, const ClipRuns &clip, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, const SpanPaint &paint)
{
    const QRect &b = clip.bounds();
    if (b.isEmpty()) return;
    const int x0 = int(std::max<std::int64_t>(left, b.left()));
    // The clip's QRect names its last column, while `right` is exclusive, hence the + 1; rows are
    // treated alike.
    const int x1 = int(std::min<std::int64_t>(right, std::int64_t(b.right()) + 1));
    const int y0 = int(std::max<std::int64_t>(top, b.top()));
    const int y1 = int(std::min<std::int64_t>(bottom, std::int64_t(b.bottom()) + 1));
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y) {
        QRgb *row = surface.row(y);
        clip.forEachRun(y, x0, x1, [&](int from, int to) { paint.paint(row, y, from, to); });
    }
}

void BlitMono(const Surface &surface, const ClipRuns &clip, const Rect &d, const MonoImage &image,
              QRgb color)
{
    // This also keeps the scaling below from dividing by a zero width or height.
    if (d.isEmpty() || image.width() == 0 || image.height() == 0) return;
    const QRect &b = clip.bounds();
    const std::int64_t x0 = std::max<std::int64_t>(d.left, b.left());
    const std::int64_t x1 = std::min<std::int64_t>(d.right, std::int64_t(b.right()) + 1);
    const std::int64_t y0 = std::max<std::int64_t>(d.top, b.top());
    const std::int64_t y1 = std::min<std::int64_t>(d.bottom, std::int64_t(b.bottom()) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    const QRgb rgb = color | 0xFF000000;
    // At equal widths the column is a plain difference, which saves a division for each pixel.
    const bool unscaledAcross = d.width() == image.width();
    for (int y = int(y0); y < int(y1); ++y) {
        // Scaled from the unclipped top, so clipping does not shift the picture. An image 3 rows
        // high shown on 6 rows gives 5 * 3 / 6 = 2 for the last one.
        const std::uint8_t *bits = image.row(int((y - std::int64_t(d.top)) * image.height() / d.height()));
        QRgb *row = surface.row(y);
        clip.forEachRun(y, int(x0), int(x1), [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const int sx = unscaledAcross ? x - d.left
                                              : int((x - std::int64_t(d.left)) * image.width() / d.width());
                // Only set bits are painted; clear ones let the old pixels show through.
                if (bits[sx >> 3] & (0x80 >> (sx & 7))) row[x] = rgb;
            }
        });
    }
}

} // namespace gdi::raster
