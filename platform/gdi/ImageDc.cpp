/*
 * Draws a device context's shapes, text and blits into a 32-bit QImage, choosing for each call
 * between the raster functions and QPainter. Strokes and fills meet in strokePath and fillPolygon;
 * both use the clip that clipChanged rebuilds as a region for QPainter and as runs for the
 * rasteriser. In the InBands mode raster work may be kept in bands_ instead of being drawn, so
 * whatever touches pixels directly has to flush first to keep the drawing order. Painter does this
 * as it is constructed, forEachVisibleRun before its first row, and GetPixel before it reads.
 */
#include "platform/gdi/ImageDc.h"

#include "platform/gdi/FontFace.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Region.h"
#include "platform/text/Cp1251.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace gdi {

namespace {

// Device coordinates are kept well inside int so that spans and differences never overflow.
constexpr int kDeviceLimit = 1 << 29;
// The same limit as a double, which holds it exactly, so mapped coordinates can be clamped before
// they are rounded to int.
constexpr double kCoordLimit = kDeviceLimit;

QTransform toQt(const XForm &t) { return QTransform(t.eM11, t.eM12, t.eM21, t.eM22, t.eDx, t.eDy); }

// The cosmetic dash patterns: alternating on and off runs in pixels.
std::span<const int> dashPattern(PenStyle style)
{
    // The tables are static because the returned span only points at them and is used after this
    // function has returned.
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    // A style without dashes gives an empty span, which qtPen takes as a continuous line.
    default: return {};
    }
}
// The 8x8 hatch patterns, one byte a row from the top, bit 7 the leftmost pixel.
const std::uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // Horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // Vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // FDiagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // BDiagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // Cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // DiagCross
};

// As an ARGB value this has zero alpha, the mark by which both SpanPaint::paint and QPainter leave
// the pixel below alone.
constexpr QRgb kTransparent = 0x00000000;

// The repeated picture of a hatched or pattern brush, rows from the top; a pixel with zero
// alpha is a gap that leaves what lies under it.
struct Tile {
    std::vector<QRgb> pixels;
    int width = 0;
    int height = 0;
};

// None for a solid or hollow brush, or a pattern without pixels (painted solid).
std::optional<Tile> brushTile(const Brush &b, const DcState &s)
{
    if (b.kind == BrushKind::Hatched) {
        const QRgb line = ToQRgb(b.color);
        // The background mode decides whether the gaps of a hatch are painted or left open; a
        // pattern brush below ignores it and paints both of its colours.
        const QRgb gap = s.bkMode == BkMode::Opaque ? ToQRgb(s.bkColor) : kTransparent;
        const auto &rows = kHatchRows[int(b.hatch) % 6];
        Tile tile{std::vector<QRgb>(64), 8, 8};
        // Bit 7 is column 0, so a row byte of 0x08 puts the line colour at x = 4 alone.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) tile.pixels[size_t(y * 8 + x)] = rows[y] & (0x80 >> x) ? line : gap;
        return tile;
    }
    // Missing and zero-sized patterns must stop here: a tile without pixels would leave SpanPaint
    // with a zero width or height to divide by.
    if (b.kind != BrushKind::Pattern || !b.pattern || b.pattern->width() == 0 || b.pattern->height() == 0)
        return std::nullopt;
    const MonoImage &image = *b.pattern;
    // All pixels start in the colour of the clear bits, and the loop then overwrites just the set
    // ones.
    Tile tile{std::vector<QRgb>(size_t(image.width()) * size_t(image.height()), ToQRgb(b.color)),
              image.width(), image.height()};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)) tile.pixels[size_t(y) * size_t(image.width()) + size_t(x)] = ToQRgb(b.color1);
    return tile;
}

// Wraps the picture from brushTile in a texture brush, so that QPainter and the raster fills share
// one source for hatches and patterns.
QBrush qtBrush(const Brush &b, const DcState &s)
{
    if (b.kind == BrushKind::Hollow) return QBrush(Qt::NoBrush);
    const std::optional<Tile> tile = brushTile(b, s);
    if (!tile) return QBrush(ToQColor(b.color));
    // The format needs an alpha channel, or the gaps of a transparent hatch would be painted
    // black.
    QImage tex(tile->width, tile->height, QImage::Format_ARGB32);
    for (int y = 0; y < tile->height; ++y)
        std::copy_n(tile->pixels.data() + size_t(y) * size_t(tile->width), tile->width,
                    reinterpret_cast<QRgb *>(tex.scanLine(y)));
    // Patterns stay aligned to the brush origin in device space whatever the transform.
    QBrush brush(tex);
    bool invertible = false;
    const QTransform inverse = toQt(s.transform).inverted(&invertible);
    QTransform t = QTransform::fromTranslate(s.brushOrg.x, s.brushOrg.y);
    // The left factor acts first: the tile is moved to the brush origin, then taken through the
    // inverse, which the painter's own world transform cancels when it draws. A singular transform
    // has no inverse, and the brush then keeps the plain shift.
    if (invertible) t = t * inverse;
    brush.setTransform(t);
    return brush;
}

// The pen as QPainter draws it, for curves and geometric pens.
QPen qtPen(const Pen &p)
{
    if (p.isNull()) return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.color));
    if (p.isCosmetic()) {
        // Qt measures dash lengths in pen widths, so a width of 1 makes the numbers from
        // dashPattern count pixels. The flat cap keeps each dash from growing into its gaps.
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        const std::span<const int> pattern = dashPattern(p.style);
        if (!pattern.empty()) pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
        return pen;
    }
    pen.setWidth(p.width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Indexed by the numeric value of the pen style, so the entries must stay in the order of that
    // enum; the remainder keeps the index inside the table.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                          Qt::SolidLine};
    pen.setStyle(styles[int(p.style) % 7]);
    return pen;
}

QPolygonF qtPolygon(std::span<const Point> pts)
{
    QPolygonF poly;
    for (const Point &p : pts) poly << QPointF(p.x, p.y);
    return poly;
}

// The rectangle to give QPainter so that an aliased ellipse covers the pixels of the box,
// right and bottom edges excluded (a fill alone ends one pixel short, as without a pen).
QRectF curveBox(const Rect &r, bool fillOnly, double inset)
{
    // With a pen the outline runs through pixel centres. A box from 0 to 10 without inset becomes
    // 0.5 to 9.5, the centres of its first and last pixels; a pen 3 wide with inset 1 gives 1.5 to
    // 8.5.
    const double shift = fillOnly ? 0 : 0.5;
    return QRectF(r.left + shift + inset, r.top + shift + inset, r.width() - 1 - 2 * inset,
                  r.height() - 1 - 2 * inset);
}

// Source index of destination index `i` when `length` destination pixels show `sourceLength`
// source pixels starting at `sourceStart` (nearest pixel, rounding down).
std::int64_t sourceIndex(std::int64_t i, std::int64_t length, std::int64_t sourceStart,
                         std::int64_t sourceLength)
{
    // Showing 2 source pixels from index 10 on 4 destination pixels gives 10, 10, 11, 11. The
    // division truncates, which is rounding down only while `i` is not negative, as the callers
    // ensure; `length` must not be zero.
    return sourceStart + i * sourceLength / length;
}

// A polygon of four corners from the top-left clockwise, as QPainter recognises a rectangle.
bool isAxisAlignedBox(std::span<const Point> p)
{
    // The test is strict about order and direction: the same rectangle listed from another corner
    // or anticlockwise fails it, as does one without area, and is filled as an ordinary polygon.
    return p.size() == 4 && p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y &&
           p[2].y == p[3].y && p[0].x < p[2].x && p[0].y < p[2].y;
}

// Turns a brush into what the raster fills take. A hollow brush would come out as solid here, so
// fillPolygon has to reject it beforehand.
raster::SpanPaint spanPaint(const Brush &b, const DcState &s)
{
    std::optional<Tile> tile = brushTile(b, s);
    if (!tile) return raster::SpanPaint::solid(ToQRgb(b.color));
    return raster::SpanPaint::tiled(std::move(tile->pixels), tile->width, tile->height, s.brushOrg);
}

} // namespace

QRect ImageDc::deviceRect(std::int64_t left, std::int64_t top, std::int64_t right,
                          std::int64_t bottom) const
{
    // The edges come in as 64 bits so that sums such as x + width in StretchBlt cannot wrap; once
    // cut to the image they fit an int again.
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(right, image_.width());
    const std::int64_t b = std::min<std::int64_t>(bottom, image_.height());
    if (r <= l || b <= t) return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// A painter set up with the context's clip (device space) and world transform, on the image
// with the work kept for the bands done. An empty surface cannot be painted on, so its painter
// draws into a scratch pixel instead.
class ImageDc::Painter : public QPainter {
public:
    // The call to flushed() runs before the QPainter base begins on the image, so kept band work
    // lands underneath what this painter draws.
    explicit Painter(ImageDc &dc) : QPainter(flushed(dc))
    {
        setRenderHint(QPainter::Antialiasing, false);
        // The clip is set before the world transform because QPainter reads a clip region in the
        // logical coordinates in force at the call, and clip_ is in device pixels.
        if (!dc.state().clip.empty()) setClipRegion(dc.clip_);
        setWorldTransform(toQt(dc.state().transform));
        // In opaque mode QPainter fills the gaps of dashed lines with the background colour too.
        if (dc.state().bkMode == BkMode::Opaque) {
            setBackgroundMode(Qt::OpaqueMode);
            setBackground(ToQColor(dc.state().bkColor));
        }
    }

private:
    // Static, since it supplies the argument of the base constructor, when no Painter object
    // exists yet.
    static QImage *flushed(ImageDc &dc)
    {
        dc.flush();
        return dc.image_.isNull() ? scratch() : &dc.image_;
    }
    static QImage *scratch()
    {
        // QPainter cannot begin on a null image; one pixel gives it a valid target whose content
        // is not read here.
        static QImage pixel(1, 1, QImage::Format_RGB32);
        return &pixel;
    }
};

// The bands receive a callback instead of a surface, so the address of the rows is looked up when
// it is needed; the image's buffer can move between calls.
ImageDc::ImageDc(QImage &image, Fills fills, Painting painting)
    : image_(image), fills_(fills), painting_(painting), bands_([this] { return surface(); })
{
    // The conversion replaces the caller's own image. The rasteriser writes QRgb values straight
    // into the rows and relies on 32 bits per pixel.
    if (image_.format() != QImage::Format_RGB32) image_ = image_.convertToFormat(QImage::Format_RGB32);
    // This creates clipRuns_, which is null until then and which the drawing methods dereference
    // without a test.
    clipChanged();
}

// Work still kept for the bands has to reach the image before bands_ is destroyed, while the
// referenced image is still alive.
ImageDc::~ImageDc() { flush(); }

QImage &ImageDc::image()
{
    flush();
    return image_;
}

// Const so that GetPixel can call it; bands_ is mutable for this reason.
void ImageDc::flush() const
{
    if (!bands_.idle()) bands_.finish();
}

// Intersects all clip shapes of the current state, starting from the whole surface. With no shapes
// the clip is the full image, and with any it can only shrink. No flush is needed, as kept work
// holds the runs it was queued with.
void ImageDc::clipChanged()
{
    const int w = image_.width();
    const int h = image_.height();
    // Starting from the image's rectangle keeps every later clip inside the image; the raster
    // functions test against the clip alone before they write.
    clip_ = QRegion(0, 0, w, h);
    for (const ClipShape &shape : state().clip) {
        if (shape.isRect) {
            // A rectangle wholly off the surface empties the clip, so that nothing is drawn,
            // instead of being skipped as if it set no limit.
            const QRect r = deviceRect(shape.rect.left, shape.rect.top, shape.rect.right,
                                       shape.rect.bottom);
            clip_ &= r.isEmpty() ? QRegion() : QRegion(r);
            continue;
        }
        // Row by row, only over the rows the polygon spans that are on the surface, so that a
        // small polygon costs a few rows and a huge one only the visible rows.
        int top = h, bottom = 0;
        // With h = 100, points at y = -20, 30 and 250 give rows 0 to 99. A polygon wholly below
        // ends with top and bottom both 100, one wholly above with both 0, and the row loop then
        // does not run.
        for (const Point &p : shape.polygon) {
            top = std::min(top, std::max(p.y, 0));
            bottom = std::max(bottom, std::min(p.y, h));
        }
        std::vector<QRect> rects;
        for (int y = top; y < bottom; ++y)
            for (const Run &run : PolygonRowRuns(shape.polygon, y)) {
                const int x0 = std::max(run.x0, 0);
                const int x1 = std::min(run.x1, w);
                if (x1 > x0) rects.emplace_back(x0, y, x1 - x0, 1);
            }
        QRegion poly;
        // setRects takes the list as it stands, so the rectangles must be sorted by row and,
        // within a row, run from left to right without overlap. The loop provides the row order
        // and relies on PolygonRowRuns for the rest.
        poly.setRects(rects.data(), int(rects.size()));
        clip_ &= poly;
    }
    // A new object is built instead of changing the old one, because work kept for the bands may
    // still share the previous runs.
    auto runs = std::make_shared<raster::ClipRuns>();
    runs->assign(clip_);
    clipRuns_ = std::move(runs);
}

raster::Surface ImageDc::surface() const
{
    if (image_.isNull()) return {};
    // The non-const bits() detaches the image if its pixels are shared, so an address fetched
    // earlier may be stale. The stride is given in pixels, hence the division by 4.
    return {reinterpret_cast<QRgb *>(image_.bits()), image_.bytesPerLine() / 4, image_.width(),
            image_.height()};
}

Point ImageDc::toDevice(double x, double y) const
{
    const PointF p = state().transform.map(x, y);
    // Clamping comes before lround, whose result is unspecified for values it cannot represent.
    // NaN would pass through the clamp and is therefore turned into 0 first. Halves round away
    // from zero: 2.5 gives 3 and -2.5 gives -3.
    auto round = [](double v) {
        return std::isnan(v) ? 0 : int(std::lround(std::clamp(v, -kCoordLimit, kCoordLimit)));
    };
    return {round(p.x), round(p.y)};
}

void ImageDc::putPixel(int x, int y, QRgb rgb)
{
    // Since the clip lies inside the image, this test also keeps the direct write below within the
    // rows.
    if (!clipRuns_->contains(x, y)) return;
    if (painting_ == Painting::InBands) bands_.rect(clipRuns_, x, y, std::int64_t(x) + 1, std::int64_t(y) + 1, raster::SpanPaint::solid(rgb));
    else surface().row(y)[x] = rgb | 0xFF000000;
}

// Shared by the operations that work on pixels directly, InvertRect and StretchBlt. They have no
// band version, so everything kept must be finished before the first row is touched.
template <class F>
void ImageDc::forEachVisibleRun(const QRect &rect, F row)
{
    flush();
    const QRect r = rect.intersected(clipRuns_->bounds());
    // QRect's bottom() and right() are the last pixel inside, hence `<=` for the rows and + 1 for
    // the exclusive end of the columns. An empty intersection has its bottom above its top and
    // runs no row.
    for (int y = r.top(); y <= r.bottom(); ++y)
        clipRuns_->forEachRun(y, r.left(), r.right() + 1, [&](int x0, int x1) { row(y, x0, x1); });
}

// `phase` is the position in the dash pattern, read at the first pixel and left where the next
// line should continue. Only cosmetic pens use it; geometric ones go to QPainter and leave it
// unchanged.
void ImageDc::strokePath(std::span<const Point> points, bool closed, int &phase)
{
    const Pen &pen = state().pen;
    if (pen.isNull() || points.size() < 2) return;
    if (pen.isCosmetic()) {
        // Fetched just for immediate painting; the bands obtain the surface through their own
        // callback.
        const raster::Surface target = painting_ == Painting::Immediate ? surface() : raster::Surface{};
        const raster::LinePaint paint{ToQRgb(pen.color), state().bkMode == BkMode::Opaque,
                                      ToQRgb(state().bkColor), raster::CosmeticPattern(int(pen.style))};
        // The member vector is cleared but keeps its storage, which saves an allocation for each
        // stroke.
        devicePath_.clear();
        if (state().transform.isIdentity()) {
            // Logical points are device points, kept within the device range.
            for (const Point &p : points)
                devicePath_.push_back({std::clamp(p.x, -kDeviceLimit, kDeviceLimit), std::clamp(p.y, -kDeviceLimit, kDeviceLimit)});
        } else {
            for (const Point &p : points) devicePath_.push_back(toDevice(p.x, p.y));
        }
        // Repeating the first point adds the closing segment. Each segment leaves out its end
        // pixel, so the starting corner is still drawn only once.
        if (closed) devicePath_.push_back(devicePath_.front());
        if (painting_ == Painting::Immediate) {
            raster::DrawCosmeticPath(target, *clipRuns_, devicePath_, paint, phase);
        } else {
            // The new phase comes back from the call itself, so the caller can go on at the right
            // dash although the pixels may be drawn later.
            phase = bands_.path(clipRuns_, devicePath_, paint, phase);
        }
        return;
    }
    Painter p(*this);
    p.setPen(qtPen(pen));
    p.setBrush(Qt::NoBrush);
    const QPolygonF poly = qtPolygon(points);
    if (closed) p.drawPolygon(poly);
    else p.drawPolyline(poly);
}

// Tries the cheapest route first: a box, then a polygon by the rasteriser, kept for the bands or
// drawn at once, and finally QPainter. The last takes transformed outlines, those too large for
// FillPolygon, and everything when fills_ asks for QPainter.
void ImageDc::fillPolygon(std::span<const Point> logical, const Brush &brush)
{
    if (brush.isHollow()) return;
    // Without a transform logical points are device pixels, which our own fills take.
    if (fills_ == Fills::Own && state().transform.isIdentity()) {
        // The paint is moved away only on branches that return at once, so it is still intact for
        // the direct fills further down.
        raster::SpanPaint paint = spanPaint(brush, state());
        const bool box = isAxisAlignedBox(logical);
        if (painting_ == Painting::InBands && box) {
            bands_.rect(clipRuns_, logical[0].x, logical[0].y, logical[2].x, logical[2].y, std::move(paint));
            return;
        }
        if (painting_ == Painting::InBands) {
            // The size is checked before queuing, because a kept polygon could no longer fall back
            // to QPainter. One that does not fit is also refused by FillPolygon below, by the same
            // test, so nothing is drawn directly ahead of kept work.
            const raster::PointBounds bounds = raster::BoundsOf(logical);
            if (raster::PolygonFits(bounds)) {
                bands_.polygon(clipRuns_, logical, bounds, raster::FillRule::Alternate, std::move(paint));
                return;
            }
        }
        if (box) {
            raster::FillRect(surface(), *clipRuns_, logical[0].x, logical[0].y, logical[2].x,
                             logical[2].y, paint);
            return;
        }
        // False means that the outline is too large and nothing was drawn, so control goes on to
        // QPainter.
        if (raster::FillPolygon(surface(), *clipRuns_, logical, raster::FillRule::Alternate, paint))
            return;
    }
    Painter p(*this);
    p.setPen(Qt::NoPen);
    p.setBrush(qtBrush(brush, state()));
    // Odd-even matches the Alternate rule of the raster route, so self-crossing polygons keep the
    // same holes either way.
    p.drawPolygon(qtPolygon(logical), Qt::OddEvenFill);
}

void ImageDc::LineTo(int x, int y)
{
    const Point from = state().position;
    const Point pts[] = {from, {x, y}};
    // The phase lives in the context's state, so dashes run on across successive calls. The end
    // pixel is left out here and becomes the first pixel of the next line.
    strokePath(pts, false, mutableState().penPhase);
    // The position moves even when a null pen draws nothing.
    mutableState().position = {x, y};
}

void ImageDc::Polyline(std::span<const Point> points)
{
    // Each polyline starts its dashes afresh and leaves the phase of LineTo alone.
    int phase = 0;
    strokePath(points, false, phase);
}

void ImageDc::Polygon(std::span<const Point> points)
{
    if (points.size() < 2) return;
    // The fill goes first so that the outline lies on top of its edge pixels.
    fillPolygon(points, state().brush);
    int phase = 0;
    strokePath(points, true, phase);
}

void ImageDc::Rectangle(int left, int top, int right, int bottom)
{
    // Corners may come in any order; everything below relies on left < right and top < bottom.
    const Rect r = Rect{left, top, right, bottom}.normalized();
    if (r.isEmpty()) return;
    const Pen &pen = state().pen;
    // Without a pen the fill ends one pixel short of the right and bottom edges.
    const int shrink = pen.isNull() ? 1 : 0;
    // For a box from 0 to 10 a null pen gives corners at 0 and 9, so pixels 0 to 8 are filled.
    // With a pen the corners are 0 and 10, and the fill reaches pixel 9, under the outline.
    const Point box[] = {{r.left, r.top},
                         {r.right - shrink, r.top},
                         {r.right - shrink, r.bottom - shrink},
                         {r.left, r.bottom - shrink}};
    fillPolygon(box, state().brush);
    if (pen.isNull()) return;
    if (pen.isCosmetic()) {
        // The corners are the last pixels inside the box, not its exclusive edges.
        const Point outline[] = {{r.left, r.top}, {r.right - 1, r.top},
                                 {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        int phase = 0;
        strokePath(outline, true, phase);
        // A box one pixel wide or high is a line the closed walk covers except its far end.
        if (r.width() == 1 || r.height() == 1) {
            // In a box of one pixel all four corners coincide, strokePath takes no step, and this
            // pixel is the whole outline. It has the pen colour whatever the dash pattern.
            const Point end = toDevice(r.right - 1, r.bottom - 1);
            putPixel(end.x, end.y, ToQRgb(pen.color));
        }
        return;
    }
    // An inside frame pulls the centre line in by half the pen. For a box from 0 to 20 and a pen 5
    // wide the inset is 2, the line runs at 2 and 17, and the stroke covers pixels 0 to 19.
    const double inset = pen.style == PenStyle::InsideFrame ? (pen.width - 1) / 2.0 : 0;
    Painter p(*this);
    p.setPen(qtPen(pen));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r.left + inset, r.top + inset, r.width() - 1 - 2 * inset,
                      r.height() - 1 - 2 * inset));
}

void ImageDc::Ellipse(int left, int top, int right, int bottom)
{
    const Rect r = Rect{left, top, right, bottom}.normalized();
    if (r.isEmpty()) return;
    const Pen &pen = state().pen;
    // Cosmetic pens are left out because they are one pixel wide whatever their stored width.
    const double inset =
        pen.style == PenStyle::InsideFrame && !pen.isCosmetic() ? (pen.width - 1) / 2.0 : 0;
    Painter p(*this);
    p.setPen(qtPen(pen));
    p.setBrush(qtBrush(state().brush, state()));
    p.drawEllipse(curveBox(r, pen.isNull(), inset));
}

void ImageDc::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                  int yEnd)
{
    const Rect r = Rect{left, top, right, bottom}.normalized();
    if (r.isEmpty() || state().pen.isNull()) return;
    // Converted to double before the addition, since the sum of two int edges could overflow.
    const double cx = (double(r.left) + r.right) / 2;
    const double cy = (double(r.top) + r.bottom) / 2;
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    // The rays are geometric; Qt's angles are those of the circle the ellipse is squeezed from.
    auto angle = [&](int x, int y) {
        // Qt counts angles anticlockwise with y upwards, hence the minus. Dividing by the radii
        // undoes the squeeze: in a box of 20 by 10 the point (10, 0) gives atan2(1, 0), or 90
        // degrees.
        return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180 / std::numbers::pi;
    };
    const double start = angle(xStart, yStart);
    // The arc runs anticlockwise from start to end: from 90 to 0 degrees the difference is -90,
    // which becomes 270. Equal rays give a full turn, since zero is raised to 360 too.
    double span = angle(xEnd, yEnd) - start;
    while (span <= 0) span += 360;
    Painter p(*this);
    p.setPen(qtPen(state().pen));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree.
    p.drawArc(curveBox(r, false, 0), qRound(start * 16),
              qRound(span * 16));
}

void ImageDc::FillRect(const Rect &rect, const Brush &brush)
{
    if (rect.isEmpty()) return;
    // The right and bottom edges are exclusive and no pen is involved, so there is no shrinking as
    // in Rectangle.
    const Point box[] = {{rect.left, rect.top},
                         {rect.right, rect.top},
                         {rect.right, rect.bottom},
                         {rect.left, rect.bottom}};
    fillPolygon(box, brush);
}

void ImageDc::InvertRect(const Rect &rect)
{
    const Rect r = rect.normalized();
    const raster::Surface target = surface();
    // The rectangle is taken as device pixels; the world transform is not applied.
    forEachVisibleRun(deviceRect(r.left, r.top, r.right, r.bottom), [&](int y, int x0, int x1) {
        // Flipping the colour bits twice restores them, so a second call over the same area undoes
        // the first. The alpha byte is kept at 0xFF.
        QRgb *line = target.row(y);
        for (int x = x0; x < x1; ++x) line[x] = (line[x] ^ 0x00FFFFFF) | 0xFF000000;
    });
}

void ImageDc::TextOut(int x, int y, std::string_view text)
{
    if (text.empty()) return;
    const ScreenFont sf = ScreenFontFor(state().font, state().textCharacterExtra);
    const QString s = cp1251::toQString(text);
    Painter p(*this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The constructor of Painter may have set opaque mode. It is switched off because the
    // background is filled here as one rectangle of the full cell height.
    p.setBackgroundMode(Qt::TransparentMode);
    // Moving first and rotating second makes the text turn about (x, y); the background rectangle
    // turns with it.
    p.translate(x, y);
    // Negated as a real: the escapement may be any 32-bit value.
    if (state().font.escapement != 0) p.rotate(-(state().font.escapement / 10.0));
    if (state().bkMode == BkMode::Opaque)
        p.fillRect(QRectF(0, 0, QFontMetrics(sf.font).horizontalAdvance(s), sf.cellHeight),
                   ToQColor(state().bkColor));
    p.setFont(sf.font);
    p.setPen(ToQColor(state().textColor));
    // drawText places the baseline, so going down by the ascent puts the top left corner of the
    // cell at (x, y).
    p.drawText(QPointF(0, sf.ascent), s);
}

Size ImageDc::GetTextExtent(std::string_view text)
{
    // Uses the same font lookup and text conversion as the opaque background in TextOut, so the
    // measured size equals the rectangle filled there.
    const ScreenFont sf = ScreenFontFor(state().font, state().textCharacterExtra);
    return {QFontMetrics(sf.font).horizontalAdvance(cp1251::toQString(text)), sf.cellHeight};
}

TextMetrics ImageDc::GetTextMetrics()
{
    const ScreenFont sf = ScreenFontFor(state().font, state().textCharacterExtra);
    // The third value is what remains of the cell below the baseline, so ascent and descent add up
    // to the cell height.
    return {sf.cellHeight, sf.ascent, sf.cellHeight - sf.ascent,
            QFontMetrics(sf.font).averageCharWidth()};
}

void ImageDc::SetPixel(int x, int y, COLORREF color)
{
    const Point d = toDevice(x, y);
    putPixel(d.x, d.y, ToQRgb(color));
}

COLORREF ImageDc::GetPixel(int x, int y) const
{
    flush();
    const Point d = toDevice(x, y);
    // Only the image's own edges count: pixels outside the clip can still be read.
    if (d.x < 0 || d.y < 0 || d.x >= image_.width() || d.y >= image_.height()) return CLR_INVALID;
    return FromQRgb(image_.pixel(d.x, d.y));
}

void ImageDc::BitBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                     int ySrc)
{
    // With equal sizes sourceIndex reduces to sourceStart + i, so the stretch copies pixel for
    // pixel.
    StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height);
}

void ImageDc::StretchBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                         int ySrc, int widthSrc, int heightSrc)
{
    // Negative sizes draw nothing; they do not mirror the picture.
    if (width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0 || source.isNull()) return;
    // Both accepted formats hold 32-bit pixels, and any alpha is ignored below. The copy must
    // precede surface(): if `source` is this context's image, the extra reference makes bits()
    // detach, and the loop reads pixels it has not overwritten.
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const raster::Surface target = surface();
    forEachVisibleRun(deviceRect(x, y, std::int64_t(x) + width, std::int64_t(y) + height), [&](int dy, int x0, int x1) {
        // Indices count from the unclipped corner, so clipping does not shift the picture. With x
        // = -4, width 10 and widthSrc 5, column 0 has index 4 and shows source column 2.
        const std::int64_t sy = sourceIndex(dy - std::int64_t(y), height, ySrc, heightSrc);
        // Parts of the request that lie outside the source leave the destination as it was.
        if (sy < 0 || sy >= src.height()) return;
        const QRgb *from = reinterpret_cast<const QRgb *>(src.constScanLine(int(sy)));
        QRgb *to = target.row(dy);
        for (int dx = x0; dx < x1; ++dx) {
            const std::int64_t sx = sourceIndex(dx - std::int64_t(x), width, xSrc, widthSrc);
            if (sx >= 0 && sx < src.width()) to[dx] = from[sx] | 0xFF000000;
        }
    });
}

// The image is taken by value so that it can be moved into the kept work and outlive the caller's.
// Set bits are painted in `color`; clear bits change nothing.
void ImageDc::MonoBlit(const Rect &d, MonoImage image, COLORREF color)
{
    if (d.isEmpty() || image.width() == 0 || image.height() == 0) return;
    if (painting_ == Painting::InBands) bands_.blit(clipRuns_, d, std::move(image), ToQRgb(color));
    else raster::BlitMono(surface(), *clipRuns_, d, image, ToQRgb(color));
}

} // namespace gdi
