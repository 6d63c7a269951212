#include "docmodel/DrawHelpers.h"

#include "docmodel/TMapMark.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Half away from zero in 64 bits, saturating; NaN gives 0.
std::int64_t roundHalfAway64(double v)
{
    if (std::isnan(v)) return 0;
    const double whole = std::trunc(v);
    const double fraction = v - whole;
    std::int64_t r = num::truncToI64(whole);
    if (fraction >= 0.5 && r < std::numeric_limits<std::int64_t>::max()) ++r;
    else if (fraction <= -0.5 && r > std::numeric_limits<std::int64_t>::min()) --r;
    return r;
}

gdi::Font captionFont(int height, int angle)
{
    gdi::Font f;
    f.face = "Times New Roman";
    f.height = height;
    f.weight = 700;
    f.escapement = angle;
    return f;
}

// Pens a mark may be drawn with are at most this wide (TMapMark::DrawEx caps them).
constexpr double kMaxMarkPen = 1000;

// How far the figures of a mark reach before and after its origin along x, in pixels at
// `scale` pixels per mark unit, with their pens, handles and the rounding of the origin.
struct Reach {
    double before;
    double after;
};

Reach markReach(const TMapMark &mark, double scale)
{
    double lo = 0, hi = 0, pen = 1;
    for (int i = 0; i < mark.get_FiguresCount(); ++i) {
        const TMapFigure &f = *mark.GetFigure(i);
        for (const FigurePoint &p : f.p) {
            lo = std::min(lo, double(p.x));
            hi = std::max(hi, double(p.x));
        }
        pen = std::max(pen, double(f.borderWidth) * scale);
    }
    const double margin = std::min(pen, kMaxMarkPen) / 2 + kHandleRadius + scale + 2;
    return {-lo * scale + margin, hi * scale + margin};
}

gdi::Point truncated(const gdi::PointF &p)
{
    return {num::clampToI32(num::truncToI64(p.x)), num::clampToI32(num::truncToI64(p.y))};
}

// The range of segment coordinates (u along the segment, v across it) that the surface
// covers under the transform.
struct LocalBox {
    double uMin = std::numeric_limits<double>::infinity();
    double uMax = -std::numeric_limits<double>::infinity();
    double vMin = std::numeric_limits<double>::infinity();
    double vMax = -std::numeric_limits<double>::infinity();
};

LocalBox surfaceInSegment(const gdi::XForm &t, gdi::Size surface)
{
    const double det = double(t.eM11) * t.eM22 - double(t.eM21) * t.eM12;
    LocalBox box;
    for (const double X : {0.0, double(surface.cx)})
        for (const double Y : {0.0, double(surface.cy)}) {
            const double x = X - t.eDx, y = Y - t.eDy;
            const double u = (t.eM22 * x - t.eM21 * y) / det;
            const double v = (-t.eM12 * x + t.eM11 * y) / det;
            box.uMin = std::min(box.uMin, u);
            box.uMax = std::max(box.uMax, u);
            box.vMin = std::min(box.vMin, v);
            box.vMax = std::max(box.vMax, v);
        }
    return box;
}

// Slack for the truncated band corners and the context's rounding of transformed points.
constexpr double kSlack = 2;

} // namespace

std::int32_t RoundHalfAway(double v) { return num::clampToI32(roundHalfAway64(v)); }

void DrawCaption(gdi::Dc &dc, int x, int y, int angle, COLORREF textColor, COLORREF bkColor,
                 int height, std::string_view text)
{
    if (!CaptionShows(height)) return;
    const COLORREF oldBk = dc.SetBkColor(bkColor);
    const COLORREF oldText = dc.SetTextColor(textColor);
    const gdi::Font oldFont = dc.SelectFont(captionFont(height, angle));
    dc.TextOut(x, y, text);
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);
}

void CaptionTextExtent(gdi::Dc &dc, int &width, int &height, int fontHeight,
                       std::string_view text)
{
    const gdi::Font oldFont = dc.SelectFont(captionFont(fontHeight, 0));
    const gdi::Size extent = dc.GetTextExtent(text);
    dc.SelectFont(oldFont);
    width = extent.cx;
    height = extent.cy;
}

void DrawMarkAlongPolyline(gdi::Dc &dc, std::span<const gdi::Point> points, const TMapMark &mark,
                           double zoom, int mode)
{
    if (points.size() < 2 || !(zoom > 0) || !std::isfinite(zoom)) return;
    const bool natural = mode == kMarkNatural;
    const double scale = natural ? 1.0 : zoom * 0.01;
    const int flag = mode == kMarkScaledThinHidden ? 1 : 0;

    std::int32_t markWidth = 0, markHeight = 0;
    mark.GetSize(markWidth, markHeight);
    auto pixels = [&](double v) { return std::int64_t(num::clampToI32(roundHalfAway64(v))); };
    // A step of at least one pixel, so that a mark too small to see still ends the walk.
    const std::int64_t W = std::max<std::int64_t>(natural ? markWidth : pixels(markWidth * scale), 1);
    const std::int64_t H = natural ? markHeight : pixels(markHeight * scale);
    const std::int64_t a = num::clampToI32(num::truncToI64(zoom * 0.01));
    const std::int64_t b = num::clampToI32(num::truncToI64(2 * zoom * 0.01));
    const std::int64_t half = (H + b) / 2;
    const Reach reach = markReach(mark, scale);

    const int level = dc.SaveDC();
    std::int64_t phase = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const std::int64_t x0 = points[i].x, y0 = points[i].y;
        const float dx = float(points[i + 1].x - x0);
        const float dy = float(points[i + 1].y - y0);
        const float L = std::sqrt(dx * dx + dy * dy);
        if (L == 0) continue;
        const float c = dx / L, s = dy / L;
        const double cx = c, sx = s, px = double(x0), py = double(y0);
        const gdi::XForm t{c, s, -s, c, float(px - cx * px + sx * py), float(py - sx * px - cx * py)};
        dc.SetWorldTransform(t);

        // The band along the segment, as device points; every mark of the segment is cut to it.
        const double bandLeft = double(x0 - a), bandRight = double(x0 + a) + L;
        const double bandTop = double(y0 - half), bandBottom = double(y0 + half);
        const std::array<gdi::Point, 4> band = {
            truncated(t.map(bandLeft, bandTop)), truncated(t.map(bandRight, bandTop)),
            truncated(t.map(bandRight, bandBottom)), truncated(t.map(bandLeft, bandBottom))};
        dc.SelectClipPolygon(band);

        // The marks sit at S = first + k * W for k = 0 .. count - 1.
        const std::int64_t first = x0 + phase;
        const std::int64_t end = x0 + roundHalfAway64(L);
        const std::int64_t count = first < end ? (end - first + W - 1) / W : 0;
        phase = std::abs(end - (first + count * W)) - W;

        // Only the marks that can reach the visible part of the band are drawn.
        const LocalBox view = surfaceInSegment(t, dc.size());
        if (bandBottom < view.vMin - kSlack || bandTop > view.vMax + kSlack) continue;
        const double uLo = std::max(view.uMin, bandLeft) - kSlack;
        const double uHi = std::min(view.uMax, bandRight) + kSlack;
        // Copies whose origin lies farther from the view than the view is across reach into it
        // only with a figure larger than the whole view, and nearer copies of that figure
        // already cross it; leaving them out keeps the cost to what the view shows, however far
        // a damaged mark's figures reach.
        const double span = (view.uMax - view.uMin) + (view.vMax - view.vMin);
        const double before = std::min(reach.before, span), after = std::min(reach.after, span);
        const std::int64_t kFrom = std::max<std::int64_t>(
            0, num::truncToI64(std::ceil((uLo - after - double(first)) / double(W))));
        const std::int64_t kTo = std::min<std::int64_t>(
            count - 1, num::truncToI64(std::floor((uHi + before - double(first)) / double(W))));

        const std::int64_t top = y0 - H / 2;
        for (std::int64_t k = kFrom; k <= kTo; ++k) {
            const std::int64_t S = first + k * W;
            if (natural)
                mark.DrawEx(dc, RoundHalfAway(double(S)), RoundHalfAway(double(top)), 100, 0);
            else
                mark.DrawEx(dc, RoundHalfAway(double(S) * 100 / zoom),
                            RoundHalfAway(double(top) * 100 / zoom), zoom, flag);
        }
    }
    dc.RestoreDC(level);
}
