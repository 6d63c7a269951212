// Our own rasteriser against what it replaces: fills against QPainter drawing the same call
// (the device context with every fill left to QPainter), cosmetic lines against the plain
// step rule visited pixel by pixel. Every case must match to the pixel.
#include "platform/gdi/ImageDc.h"
#include "platform/gdi/Raster.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <random>
#include <sstream>

using namespace gdi;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// The smallest int, written as a sum because 2147483648 is no int literal and cannot simply be
// negated.
constexpr int kMin = -2147483647 - 1;
constexpr int kMax = 2147483647;

// A background with a different colour at every pixel, so that a gap left alone or a pixel
// painted twice shows.
QImage Background(int w = kWidth, int h = kHeight)
{
    // Four bytes a pixel, which the tests need when they hand the bits to the rasteriser as QRgb
    // values.
    QImage image(w, h, QImage::Format_RGB32);
    // At 64 by 48, x * 4 ends at 252 and y * 5 at 235. Neither wraps, so red alone tells the
    // column and green the row.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) & 0xFF));
    return image;
}

// Names the first differing pixel row by row, for images of the same size. It stands in failure
// messages only, which gtest builds when a check fails, so passing cases do not pay for the scan.
std::string FirstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                std::ostringstream out;
                out << "first difference at " << x << "," << y << ": " << std::hex << a.pixel(x, y)
                    << " against " << b.pixel(x, y);
                return out.str();
            }
    return "no difference";
}

using Drawing = std::function<void(Dc &)>;

// The same calls through our own fills and through QPainter's.
void ExpectOwnFillsMatchQPainter(const Drawing &draw, const std::string &what)
{
    // The drawing runs twice and must make the same calls both times; a random one therefore has
    // to seed its generator inside the callable. Both images start from the same background.
    QImage own = Background(), qt = Background();
    {
        // The block ends the life of the context before its image is compared.
        ImageDc dc(own, ImageDc::Fills::Own);
        draw(dc);
    }
    {
        ImageDc dc(qt, ImageDc::Fills::QPainter);
        draw(dc);
    }
    EXPECT_TRUE(own == qt) << what << ": " << FirstDifference(own, qt);
}

std::vector<Point> RandomPolygon(std::mt19937 &random, int count, int low, int high)
{
    std::uniform_int_distribution<int> coord(low, high);
    std::vector<Point> points;
    // Braces fix the order, x before y. The second draw is scaled by 48 / 64 to suit the lower
    // surface: a range of -10 to 74 gives y from -7 to 55.
    for (int i = 0; i < count; ++i) points.push_back({coord(random), coord(random) * kHeight / kWidth});
    return points;
}

Brush RandomBrush(std::mt19937 &random)
{
    switch (random() % 4) {
    case 0: return Brush::solid(random() & 0xFFFFFF);
    case 1: return Brush::hatched(HatchStyle(random() % 6), random() & 0xFFFFFF);
    case 2: {
        MonoImage pattern(int(1 + random() % 5), int(1 + random() % 4));
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, random() % 2);
        return Brush::fromPattern(pattern, random() & 0xFFFFFF, random() & 0xFFFFFF);
    }
    // A pattern without any pixels, which both ways of filling have to treat alike.
    default: return Brush::fromPattern(MonoImage(0, 0), random() & 0xFFFFFF, 0);
    }
}

// No clip, a rectangle partly off the surface, a polygon, or both.
void RandomClip(Dc &dc, std::mt19937 &random)
{
    // Kind 1 is a rectangle, 2 a polygon, 3 both. The right and bottom sides are drawn
    // independently of the left and top ones, so a rectangle can also come out with its sides
    // swapped.
    const unsigned kind = random() % 4;
    if (kind == 0) return;
    if (kind != 2) dc.SelectClipRect({int(random() % 40) - 8, int(random() % 30) - 8, int(random() % 80), int(random() % 60)});
    if (kind >= 2) {
        const std::vector<Point> clip = RandomPolygon(random, 3 + int(random() % 5), -10, kWidth + 10);
        if (kind == 2) dc.SelectClipPolygon(clip);
        else {
            // Selecting the polygon replaces whatever clip is there, so kind 3 ends as the polygon
            // cut to the box from 4,4 to 55,45. The calls before it take the context through
            // changes of a clip that is already set.
            dc.IntersectClipRect({0, 0, kWidth, kHeight});
            dc.SelectClipPolygon(clip);
            dc.IntersectClipRect({4, 4, kWidth - 9, kHeight - 3});
        }
    }
}

} // namespace

TEST(OwnRaster, FillsMatchQPainterOnTrickyPolygons)
{
    struct Case {
        const char *what;
        std::vector<Point> points;
    };
    const int L = (1 << 23) - 1; // the largest coordinate Qt's converter takes uncut
    // The last six cases go up to L and beyond. In "wider than the converter's limit" no
    // coordinate exceeds L, but the span does: 2 * 4194313 is 8388626, and L is 8388607. The
    // shapes without area, such as the point and the collinear one, must match too.
    const Case cases[] = {
        {"triangle", {{3, 2}, {40, 9}, {12, 40}}},
        {"self-intersecting star", {{32, 2}, {44, 44}, {4, 16}, {60, 16}, {20, 44}}},
        {"bow tie", {{5, 5}, {55, 40}, {55, 5}, {5, 40}}},
        {"frame with a hole through a bridge",
         {{2, 2}, {60, 2}, {60, 44}, {2, 44}, {2, 2}, {20, 12}, {20, 30}, {45, 30}, {45, 12}, {20, 12}}},
        {"square traced twice", {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}, {10, 30}}},
        {"rectangle", {{4, 6}, {50, 6}, {50, 30}, {4, 30}}},
        {"rectangle counter-clockwise", {{4, 6}, {4, 30}, {50, 30}, {50, 6}}},
        {"sliver", {{0, 0}, {63, 1}, {0, 2}}},
        {"steep sliver", {{10, 0}, {11, 47}, {12, 0}}},
        {"flat edges at half slopes", {{0, 0}, {63, 31}, {63, 47}, {1, 16}}},
        {"leaving every side", {{-30, 20}, {30, -25}, {100, 20}, {30, 90}}},
        {"covering the surface", {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}},
        {"wholly left", {{-50, 0}, {-1, 0}, {-20, 40}}},
        {"wholly below", {{0, 48}, {60, 48}, {30, 90}}},
        {"two points", {{3, 3}, {40, 30}}},
        {"collinear", {{0, 0}, {20, 20}, {40, 40}}},
        {"a point", {{5, 5}, {5, 5}, {5, 5}}},
        {"horizontal and vertical edges only", {{5, 5}, {20, 5}, {20, 20}, {40, 20}, {40, 40}, {5, 40}}},
        {"near the converter's limit", {{-L, -L}, {L / 2, 20}, {30, L / 2}}},
        {"at the converter's limit", {{0, -L / 2}, {L, 10}, {0, L / 2}}},
        {"past the converter's limit", {{-L - 5, 0}, {60, 20}, {0, 40}}},
        {"wider than the converter's limit", {{-L / 2 - 10, 0}, {L / 2 + 10, 20}, {0, 40}}},
        {"int extremes", {{kMin, kMin}, {kMax, 0}, {0, kMax}}},
        {"int extremes rectangle", {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}},
    };
    for (const Case &c : cases) {
        ExpectOwnFillsMatchQPainter(
            [&](Dc &dc) {
                // Without a pen, only the fill is compared.
                dc.SelectPen({PenStyle::Null, 0, 0});
                dc.SelectBrush(Brush::solid(0x0000FF));
                dc.Polygon(c.points);
            },
            c.what);
        // The second round keeps the starting pen, so the outline is drawn over the fill. The clip
        // starts at 7,5 and the brush origin is 3,-2, neither a multiple of the 8-pixel tile, so
        // spans begin in the middle of a tile and must still pick the right hatch column.
        ExpectOwnFillsMatchQPainter(
            [&](Dc &dc) {
                dc.SelectClipRect({7, 5, 50, 37});
                dc.SetBkMode(BkMode::Transparent);
                dc.SetBrushOrg({3, -2});
                dc.SelectBrush(Brush::hatched(HatchStyle::DiagCross, 0xFF0000));
                dc.Polygon(c.points);
            },
            std::string(c.what) + " hatched, clipped, with its outline");
    }
}

TEST(OwnRaster, FillsMatchQPainterOnRandomPolygonsBrushesAndClips)
{
    std::mt19937 random(27);
    for (int i = 0; i < 600; ++i) {
        // One seed per case, drawn outside the callable: both runs build the same scene, and a
        // case does not depend on how many numbers the one before it used up.
        const unsigned seed = unsigned(random());
        ExpectOwnFillsMatchQPainter(
            [seed](Dc &dc) {
                std::mt19937 r(seed);
                RandomClip(dc, r);
                dc.SetBkMode(r() % 2 ? BkMode::Opaque : BkMode::Transparent);
                dc.SetBkColor(r() & 0xFFFFFF);
                const std::int64_t originRange = r() % 4 == 0 ? 2000000000 : 20;
                // For the large range 2 * 2000000000 + 1 is 4000000001, too much for an int but
                // within what one 32-bit draw can reach. The remainder is moved down by the range
                // in 64 bits, and the result, -2000000000 to 2000000000, fits an int again.
                auto origin = [&] { return int(std::int64_t(r() % std::uint64_t(2 * originRange + 1)) - originRange); };
                const int ox = origin();
                dc.SetBrushOrg({ox, origin()});
                dc.SelectBrush(RandomBrush(r));
                if (r() % 2) dc.SelectPen({PenStyle::Null, 0, 0});
                // With 5000 the coordinates go far beyond the 64 columns, so long edges cross the
                // surface or miss it altogether; with 20 most of the shape stays near it.
                const int spread = r() % 3 == 0 ? 5000 : 20;
                // There are at least three points, so the rectangle cases below can use the first
                // two as corners.
                const std::vector<Point> points = RandomPolygon(r, 3 + int(r() % 10), -spread, kWidth + spread);
                switch (r() % 3) {
                case 0: dc.Polygon(points); break;
                case 1: dc.Rectangle(points[0].x, points[0].y, points[1].x, points[1].y); break;
                // The corners come in any order and are sorted for FillRect. Rectangle above gets
                // them as they are, since it sorts them itself.
                default: dc.FillRect(Rect{points[0].x, points[0].y, points[1].x, points[1].y}.normalized(), RandomBrush(r));
                }
            },
            "random case " + std::to_string(i));
    }
}

TEST(OwnRaster, RectanglesAndBoxFillsMatchQPainterAtTheEdges)
{
    // Among these are the last pixel alone, strips one pixel wide or high, boxes whose width
    // exceeds an int, and at the end a box of zero width.
    const Rect boxes[] = {{0, 0, 64, 48}, {-5, -5, 3, 3}, {63, 47, 64, 48}, {10, 10, 11, 30},
                          {10, 10, 30, 11}, {-100000, 5, 100000, 6}, {kMin, kMin, kMax, kMax},
                          {kMin, 10, 20, kMax}, {20, 20, 20, 40}};
    for (const Rect &r : boxes)
        for (bool withPen : {true, false}) {
            const std::string what = std::to_string(r.left) + "," + std::to_string(r.top) + " - " +
                                     std::to_string(r.right) + "," + std::to_string(r.bottom);
            ExpectOwnFillsMatchQPainter(
                [&](Dc &dc) {
                    if (!withPen) dc.SelectPen({PenStyle::Null, 0, 0});
                    dc.SelectBrush(Brush::hatched(HatchStyle::Cross, 0x00FF00));
                    dc.Rectangle(r.left, r.top, r.right, r.bottom);
                    dc.FillRect(r, Brush::solid(0x123456));
                },
                what);
        }
}

// Fill rules beyond the device context's alternate one: the rasteriser on its own against
// QPainter's own rules, on random self-intersecting polygons.
TEST(OwnRaster, AlternateAndWindingRulesMatchQPainter)
{
    std::mt19937 random(2105);
    for (int i = 0; i < 300; ++i) {
        const std::vector<Point> points = RandomPolygon(random, 3 + int(random() % 12), -15, kWidth + 15);
        for (raster::FillRule rule : {raster::FillRule::Alternate, raster::FillRule::Winding}) {
            QImage own = Background(), qt = Background();
            raster::ClipRuns clip;
            // The clip is the whole surface, so that only the fill rule is tested.
            clip.assign(QRegion(0, 0, kWidth, kHeight));
            // The stride counts pixels, hence the division by the 4 bytes of an RGB32 pixel. The
            // surface holds a bare pointer into own, which must stay alive and keep its buffer
            // while the surface is in use.
            const raster::Surface surface{reinterpret_cast<QRgb *>(own.bits()), own.bytesPerLine() / 4,
                                          kWidth, kHeight};
            // ASSERT, because comparing the images makes sense only if the fill reports success.
            ASSERT_TRUE(raster::FillPolygon(surface, clip, points, rule, raster::SpanPaint::solid(qRgb(9, 99, 199))));
            QPainter p(&qt);
            // QPainter would otherwise draw an outline, which FillPolygon is not asked for.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(9, 99, 199));
            QPolygonF polygon;
            for (const Point &pt : points) polygon << QPointF(pt.x, pt.y);
            p.drawPolygon(polygon, rule == raster::FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
            // Painting is finished before the image is read.
            p.end();
            EXPECT_TRUE(own == qt) << "polygon " << i << (rule == raster::FillRule::Winding ? " winding" : " alternate")
                                   << ": " << FirstDifference(own, qt);
        }
    }
}

namespace {

// The step rule visited pixel by pixel over the steps inside the surface: at step k along
// the major axis the minor coordinate is minor0 + floor((2 k dMinor + steps) / (2 steps)).
void ReferenceLine(QImage &image, const QRegion &clip, Point from, Point to, PenStyle style,
                   bool fillGaps, int &phase)
{
    // Lengths of alternating lit and unlit runs, lit first. Each list adds up to 24 or, for Dot,
    // to 6, which divides 24, so one phase modulo 24 serves every style.
    static const std::map<PenStyle, std::vector<int>> runs = {
        {PenStyle::Solid, {24}}, {PenStyle::Dash, {18, 6}}, {PenStyle::Dot, {3, 3}},
        {PenStyle::DashDot, {9, 6, 3, 6}}, {PenStyle::DashDotDot, {9, 3, 3, 3, 3, 3}}};
    auto on = [&](int pos) {
        // Takes run after run off the position until it falls inside one; an even index is lit. In
        // DashDot, position 10 leaves 1 after the first 9, which lies in run 1, a gap.
        for (size_t i = 0;; i = (i + 1) % runs.at(style).size()) {
            if (pos < runs.at(style)[i]) return i % 2 == 0;
            pos -= runs.at(style)[i];
        }
    };
    // Between int extremes the difference is 4294967295, so it is taken in 64 bits.
    const std::int64_t dx = std::int64_t(to.x) - from.x, dy = std::int64_t(to.y) - from.y;
    // On an exact diagonal x is the major axis.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t steps = std::max(std::abs(dx), std::abs(dy));
    // A line of no length paints nothing and leaves the phase as it was.
    if (steps == 0) return;
    const std::int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    const std::int64_t major0 = xMajor ? from.x : from.y, minor0 = xMajor ? from.y : from.x;
    const std::int64_t sign = dMajor > 0 ? 1 : -1;
    const std::int64_t limit = xMajor ? image.width() : image.height();
    // The loop goes over surface coordinates, not over steps, so a line of four billion steps
    // costs at most 64 rounds.
    for (std::int64_t m = 0; m < limit; ++m) {
        // Turns the coordinate into its step number. On a line from 63 to 0, coordinate 60 gives
        // (60 - 63) * -1, step 3.
        const std::int64_t k = (m - major0) * sign;
        // Step number steps is the end point, which is not painted.
        if (k < 0 || k >= steps) continue;
        // 2 * k * dMinor can come near 2 to the power 65, beyond 64 bits.
        const __int128 num = __int128(2) * k * dMinor + steps, den = 2 * steps;
        // C++ division cuts towards zero, and the rule needs the floor. With k 3, dMinor -3 and 4
        // steps, num is -14 and den 8; the second branch gives -(21 / 8), which is -2, where plain
        // division would give -1.
        const std::int64_t q = std::int64_t(num >= 0 ? num / den : -((-num + den - 1) / den));
        const std::int64_t minor = minor0 + q;
        const std::int64_t x = xMajor ? m : minor, y = xMajor ? minor : m;
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || !clip.contains(QPoint(int(x), int(y))))
            continue;
        // k counts from the start of the line, including steps off the surface or outside the
        // clip, so clipping never shifts the pattern.
        const bool lit = on(int((phase + k) % 24));
        if (lit || fillGaps) image.setPixel(int(x), int(y), lit ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
    }
    // The full length counts, however much of the line was visible.
    phase = int((phase + steps) % 24);
}

} // namespace

TEST(OwnRaster, CosmeticLinesMatchTheStepRule)
{
    // A path is a chain of segments that share one running phase. The fixed ones run both ways
    // along each axis, along exact diagonals, over a single step or none, and between int
    // extremes.
    std::vector<std::vector<Point>> paths = {
        {{0, 5}, {63, 5}}, {{63, 6}, {0, 6}}, {{7, 0}, {7, 47}}, {{8, 47}, {8, 0}},
        {{0, 0}, {47, 47}}, {{47, 47}, {0, 0}}, {{63, 0}, {16, 47}}, {{0, 47}, {63, 0}},
        {{0, 0}, {63, 1}}, {{0, 0}, {1, 47}}, {{3, 3}, {3, 3}}, {{5, 9}, {6, 9}},
        {{-40, -10}, {100, 60}}, {{-5, 20}, {200, 21}}, {{30, -100}, {31, 300}},
        {{kMin, 10}, {kMax, 12}}, {{10, kMin}, {12, kMax}}, {{kMin, kMin}, {kMax, kMax}},
        {{kMax, kMin}, {kMin, kMax}}, {{-1000000, 24}, {1000000, 24}},
        // Dash phase across segments: many short pieces in every direction.
        {{2, 2}, {9, 2}, {9, 9}, {2, 9}, {2, 3}, {20, 30}, {21, 30}, {21, 31}, {60, 4}, {5, 44}},
    };
    std::mt19937 random(115);
    for (int i = 0; i < 200; ++i) paths.push_back(RandomPolygon(random, 2 + int(random() % 6), -40, kWidth + 40));

    // The last region is empty: no pixel may change there, yet the phase must still move on.
    const QRegion clips[] = {QRegion(0, 0, kWidth, kHeight), QRegion(5, 4, 40, 30),
                             QRegion(QPolygon({QPoint(0, 0), QPoint(60, 10), QPoint(10, 45)})),
                             QRegion(3, 3, 10, 10) + QRegion(30, 20, 20, 20), QRegion()};
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot, PenStyle::DashDotDot};
    for (size_t p = 0; p < paths.size(); ++p)
        for (const QRegion &clipRegion : clips)
            for (PenStyle style : styles)
                for (bool fillGaps : {false, true}) {
                    QImage own = Background(), reference = Background();
                    raster::ClipRuns clip;
                    clip.assign(clipRegion);
                    const raster::Surface surface{reinterpret_cast<QRgb *>(own.bits()), own.bytesPerLine() / 4,
                                                  kWidth, kHeight};
                    // Lit pixels and gaps have the same two colours that ReferenceLine writes, so
                    // these have to be changed together.
                    const raster::LinePaint paint{qRgb(200, 0, 0), fillGaps, qRgb(0, 0, 200),
                                                  raster::CosmeticPattern(int(style))};
                    int phase = 0, referencePhase = 0;
                    for (size_t i = 1; i < paths[p].size(); ++i) {
                        raster::DrawCosmeticLine(surface, clip, paths[p][i - 1], paths[p][i], paint, phase);
                        ReferenceLine(reference, clipRegion, paths[p][i - 1], paths[p][i], style, fillGaps,
                                      referencePhase);
                    }
                    // The phase is checked as well as the pixels, because a wrong one would not
                    // show when the end of the path is clipped away.
                    ASSERT_EQ(phase, referencePhase);
                    ASSERT_TRUE(own == reference) << "path " << p << " style " << int(style) << " clip "
                                                  << clipRegion.boundingRect().x() << ": "
                                                  << FirstDifference(own, reference);
                }
}

// Work kept for the bands and run over them in parallel ends in the pixels of drawing each
// call at once, also across clip changes, reads and calls that QPainter draws in between.
TEST(OwnRaster, BandsPaintWhatImmediateDrawingPaints)
{
    constexpr int w = 160, h = 600; // several bands of at least 64 rows
    auto draw = [](Dc &dc) {
        // The generator starts from the same seed in both runs, so both contexts get the same
        // calls.
        std::mt19937 r(2112);
        std::vector<COLORREF> read;
        for (int i = 0; i < 26000; ++i) {
            // The clip changes every 1500 calls, a rectangle and a polygon in turn. Work kept from
            // before a change has to be painted with the clip it was given under.
            if (i % 1500 == 0) {
                dc.SelectClipNone();
                if (i % 3000 == 0) dc.SelectClipRect({5, 7, w - 9, h - 30});
                else dc.SelectClipPolygon(std::vector<Point>{{0, 0}, {w, 40}, {w / 2, h}});
            }
            // Starting points lie up to 30 pixels outside the surface, so part of the work is
            // clipped by its edges.
            std::uniform_int_distribution<int> x(-30, w + 30), y(-30, h + 30), step(-40, 40);
            const int x0 = x(r), y0 = y(r);
            const COLORREF color = r() & 0xFFFFFF;
            switch (r() % 8) {
            case 0:
            case 1: {
                dc.SelectPen({PenStyle(r() % 5), 0, color});
                dc.SetBkMode(r() % 2 ? BkMode::Opaque : BkMode::Transparent);
                std::vector<Point> path{{x0, y0}};
                for (int k = 0; k < 6; ++k) path.push_back({path.back().x + step(r), path.back().y + step(r)});
                dc.Polyline(path);
                break;
            }
            case 2: {
                dc.SelectPen({PenStyle::Solid, 0, color ^ 0xFFFFFF});
                dc.SelectBrush(r() % 3 ? Brush::solid(color) : Brush::hatched(HatchStyle(r() % 6), color));
                // Now and then one across most of the surface, so that batches fill by their work.
                const int spread = i % 7 == 0 ? 10 : 1;
                std::vector<Point> polygon{{x0, y0}};
                for (int k = 0; k < 7; ++k) polygon.push_back({x0 + spread * step(r), y0 + spread * step(r)});
                dc.Polygon(polygon);
                break;
            }
            // Uses the pen and brush that earlier calls happened to leave selected. Kept work must
            // therefore go by the state at the time of its call, not by the state when it is
            // painted.
            case 3: dc.Rectangle(x0, y0, x0 + step(r), y0 + step(r)); break;
            case 4: dc.FillRect(Rect{x0, y0, x0 + step(r), y0 + step(r)}.normalized(), Brush::solid(color)); break;
            case 5: {
                MonoImage mono(8, 8);
                for (int k = 0; k < 8; ++k) mono.setPixel(k, int(r() % 8), true);
                // The target is 8 or 16 wide and always 8 high, so the mask is copied as it is or
                // stretched sideways only.
                dc.MonoBlit({x0, y0, x0 + 8 * (1 + int(r() % 2)), y0 + 8}, mono, color);
                break;
            }
            case 6:
                dc.MoveTo(x0, y0);
                dc.LineTo(x0 + step(r), y0 + step(r));
                // This is the pixel the line starts from, so two calls carried out in the wrong
                // order leave the wrong colour.
                dc.SetPixel(x0, y0, color);
                break;
            default:
                // Now and then, after enough work for the bands: calls that need it done.
                if (i % 10000 > 9990) {
                    // Reached only when i is 9991 to 9999 or 19991 to 19999 and the draw above
                    // gives 7. The read must see all that was drawn before it, and the ellipse and
                    // the inversion must land on top of that work.
                    dc.Ellipse(x0, y0, x0 + 12, y0 + 9);
                    read.push_back(dc.GetPixel(x0, y0));
                    dc.InvertRect({x0, y0, x0 + 10, y0 + 10});
                }
            }
        }
        // The colours read along the way are returned too, since later drawing can cover a pixel
        // that was wrong when it was read.
        return read;
    };
    QImage banded = Background(w, h), immediate = Background(w, h);
    std::vector<COLORREF> bandedReads, immediateReads;
    {
        // The image is read only after this block, when the context is gone; until then it may
        // lack work still kept for the bands.
        ImageDc dc(banded, ImageDc::Fills::Own, ImageDc::Painting::InBands);
        bandedReads = draw(dc);
    }
    {
        ImageDc dc(immediate);
        immediateReads = draw(dc);
    }
    EXPECT_EQ(bandedReads, immediateReads);
    EXPECT_TRUE(banded == immediate) << FirstDifference(banded, immediate);
}

TEST(OwnRaster, BandedContextShowsItsWorkThroughImage)
{
    QImage image = Background();
    ImageDc dc(image, ImageDc::Fills::Own, ImageDc::Painting::InBands);
    dc.FillRect({0, 0, 4, 4}, Brush::solid(0x0000FF));
    // The pixel is read through the context and not from the local image, so that the kept fill is
    // carried out first.
    EXPECT_EQ(FromQRgb(dc.image().pixel(1, 1)), 0x0000FFu);
}
