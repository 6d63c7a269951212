// Page painting: the page content (background, picture, map layers, comm layers, selection
// frame) for any device context, and the window paint that adds the document's paint
// callback, the grid with its labels and the compass on an off-screen image.
#include "docmodel/TMapPage.h"

#include "docmodel/DrawGeometry.h"
#include "docmodel/PaintTarget.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TObjectParam.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/ImageDc.h"
#include "platform/text/Numeric.h"

#include <algorithm>
#include <array>

namespace {

constexpr COLORREF kFrameColor = 0xCFCFCF;
constexpr int kHandleHalf = 3;
constexpr COLORREF kGridColor = 0x000000;
constexpr int kLabelInset = 3;
constexpr COLORREF kCompassNorthColor = 0x0000FF; // red: the bottom edge lies south of the equator line
constexpr COLORREF kCompassSouthColor = 0xFF0000; // blue
constexpr int kCompassInset = 52;
constexpr int kPrefetchAhead = 8;

// Asks for every cache line of the item.
template <class T>
void prefetchWhole(const T *item)
{
    constexpr size_t kLine = 64;
    const char *bytes = reinterpret_cast<const char *>(item);
    for (size_t at = 0; at < sizeof(T); at += kLine) __builtin_prefetch(bytes + at);
}

// The compass: a star with its cross and the letters N, S, W and O round it, as polylines
// of pixel points from the figure's top-left.
constexpr gdi::Point kCompass[] = {
    {23, 8}, {20, 20}, {8, 23}, {20, 26}, {23, 38}, {26, 26}, {38, 23}, {26, 20}, {23, 8},
    {23, 38}, {23, 23}, {8, 23}, {38, 23},                                     // star and cross
    {21, 5}, {21, 0}, {25, 5}, {25, -1},                                        // N
    {26, 42}, {25, 41}, {23, 41}, {22, 42}, {22, 43}, {23, 44}, {25, 44}, {26, 45},
    {26, 46}, {25, 47}, {23, 47}, {22, 45},                                     // S
    {0, 21}, {2, 27}, {3, 23}, {4, 27}, {6, 20},                                // W
    {42, 20}, {42, 25}, {43, 26}, {45, 26}, {46, 25}, {46, 20}, {45, 19}, {42, 19}, // O
};
struct Stroke {
    int first;
    int count;
};
constexpr Stroke kCompassStrokes[] = {{0, 13}, {13, 4}, {17, 12}, {29, 5}, {34, 8}};

// Frame corners and grid lines are axis-parallel, so clamping them to the pixel limit keeps
// their shape.
int clampPixel(std::int64_t v)
{
    constexpr std::int64_t limit = std::int64_t(kPixelLimit);
    return int(std::clamp(v, -limit, limit));
}

// (v - origin) * zoom / 100, multiplied before divided, truncated toward zero.
int toPixel(std::int64_t v, std::int64_t origin, std::int32_t zoom)
{
    return clampPixel(num::mulDiv(v - origin, zoom, 100));
}

} // namespace

void TMapPage::DrawContent(gdi::Dc &dc, std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t h)
{
    const gdi::Brush background = gdi::Brush::solid(bgColor_);
    dc.FillRect({0, 0, w, h}, background);

    const TBMP &picture = *background_;
    if (picture.Visible && !picture.bitmap().isNull() && zoom_ != 0) {
        const std::int64_t scale = picture.Scale;
        dc.StretchBlt(0, 0, w, h, picture.bitmap(),
                      num::clampToI32(num::mulDiv(scale, std::int64_t(ox) - picture.X, 100)),
                      num::clampToI32(num::mulDiv(scale, std::int64_t(oy) - picture.Y, 100)),
                      num::clampToI32(num::mulDiv(w, scale, zoom_)),
                      num::clampToI32(num::mulDiv(h, scale, zoom_)));
    }

    const MapBox view = viewBox(ox, oy, w, h, zoom_);
    for (TMapObjects *layer : layers_) {
        if (!layer->Visible()) continue;
        layer->ClearDrawn();
        const std::vector<TMapObject *> inView = layer->ObjectsMeeting(view);
        for (size_t i = 0; i < inView.size(); ++i) {
            // Asking for objects and their values ahead of time keeps the loads of drawing
            // from waiting on memory one after the other.
            if (i + kPrefetchAhead < inView.size()) prefetchWhole(inView[i + kPrefetchAhead]);
            if (i + kPrefetchAhead / 2 < inView.size())
                if (const TObjectParam *values = inView[i + kPrefetchAhead / 2]->values()) prefetchWhole(values);
            if (inView[i]->Draw(dc, ox, oy, w, h, zoom_)) layer->AddDrawn(inView[i]);
        }
    }
    commLevels_->Draw(dc, ox, oy, w, h, zoom_);

    const MapRect &f = SelectionFrame;
    if (f.left != f.right && f.top != f.bottom) {
        const ScopedPenBrush objects(dc, {gdi::PenStyle::Dash, 1, kFrameColor}, background);
        const ScopedBkMode transparent(dc, gdi::BkMode::Transparent);
        const gdi::Point corners[] = {
            {toPixel(f.left, ox, zoom_), toPixel(f.top, oy, zoom_)},
            {toPixel(f.right, ox, zoom_), toPixel(f.top, oy, zoom_)},
            {toPixel(f.right, ox, zoom_), toPixel(f.bottom, oy, zoom_)},
            {toPixel(f.left, ox, zoom_), toPixel(f.bottom, oy, zoom_)},
        };
        dc.MoveTo(corners[0].x, corners[0].y);
        for (int i = 1; i <= 4; ++i) dc.LineTo(corners[i % 4].x, corners[i % 4].y);
        if (!FrameArmed)
            for (const gdi::Point &c : corners)
                dc.Rectangle(c.x - kHandleHalf, c.y - kHandleHalf, c.x + kHandleHalf, c.y + kHandleHalf);
    }
}

namespace {

// The grid lines of one axis: every step from the origin through the view's far edge, the
// major lines (every tenth) solid through the opaque black background, the others dotted;
// below zoom 100 only the major lines. `line` draws a line at a pixel offset, `label` its
// text for the map coordinate.
template <class Line, class Label>
void drawGridAxis(gdi::Dc &dc, std::int64_t origin, std::int64_t viewLength, std::int64_t step,
                  std::int32_t zoom, Line line, Label label)
{
    for (std::int64_t d = origin; d < origin + viewLength + step; d += step) {
        const std::int64_t p = step * (d / step) - origin;
        const std::int64_t q = 10 * step * (d / (10 * step)) - origin;
        dc.SetBkMode(p == q ? gdi::BkMode::Opaque : gdi::BkMode::Transparent);
        if (zoom < 100 && p != q) continue;
        const int pixel = clampPixel(num::mulDiv(p, zoom, 100));
        line(pixel);
        label(pixel, p + origin);
    }
}

} // namespace

void TMapPage::PaintOn(gdi::Dc &dc)
{
    const std::int32_t w = window_.width, h = window_.height;
    const std::int32_t ox = viewOrigin_.x, oy = viewOrigin_.y;
    DrawContent(dc, ox, oy, w, h);

    if (TMapDocument *document = this->document(); document && document->OnPaint)
        document->OnPaint(dc, *this, {ox, oy, num::clampToI32(std::int64_t(ox) + w),
                                      num::clampToI32(std::int64_t(oy) + h)});

    if (GridStep > 0) {
        const ScopedPenBrush pen(dc, {gdi::PenStyle::Dot, 1, kGridColor}, dc.state().brush);
        dc.SetBkColor(kGridColor);
        const bool labels = (GridLabels & 0xFF) != 0;
        const std::uint32_t kind = GridLabels >> 8 & 0xFF;
        auto drawLabel = [&](int x, int y, const std::string &text) {
            if (!labels) return;
            const gdi::BkMode old = dc.SetBkMode(gdi::BkMode::Transparent);
            dc.TextOut(x, y, text);
            dc.SetBkMode(old);
        };
        drawGridAxis(
            dc, ox, viewSize_.x, GridStep, zoom_,
            [&](int x) {
                dc.MoveTo(x, 0);
                dc.LineTo(x, h);
            },
            [&](int x, std::int64_t mapX) {
                const std::int32_t v = num::clampToI32(mapX);
                drawLabel(x + kLabelInset, kLabelInset,
                          kind == 1 ? LongitudeText(v, oy) : kind == 0 ? LinearToKmText(v) : std::string());
            });
        drawGridAxis(
            dc, oy, viewSize_.y, GridStep, zoom_,
            [&](int y) {
                dc.MoveTo(0, y);
                dc.LineTo(w, y);
            },
            [&](int y, std::int64_t mapY) {
                const std::int32_t v = num::clampToI32(mapY);
                drawLabel(kLabelInset, y + kLabelInset,
                          kind == 1 ? LatitudeText(v) : kind == 0 ? LinearToKmText(v) : std::string());
            });
    }

    const float bottomLatitude =
        LinearToGeoCoord(0, num::clampToI32(std::int64_t(oy) + viewSize_.y), 1.0, 1.0).lat;
    const COLORREF compassColor = bottomLatitude >= 0.0f ? kCompassNorthColor : kCompassSouthColor;
    const ScopedPenBrush pen(dc, {gdi::PenStyle::Solid, 1, compassColor}, dc.state().brush);
    std::array<gdi::Point, std::size(kCompass)> points;
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {kCompass[i].x + w - kCompassInset, kCompass[i].y + h - kCompassInset};
    for (const Stroke &s : kCompassStrokes)
        dc.Polyline(std::span<const gdi::Point>(points).subspan(size_t(s.first), size_t(s.count)));
}

QImage TMapPage::PaintImage()
{
    if (window_.width <= 0 || window_.height <= 0 || !gdi::BitmapSizeAllowed(window_.width, window_.height))
        return {};
    QImage image(window_.width, window_.height, QImage::Format_RGB32);
    {
        // The image is complete once its context is gone.
        gdi::ImageDc dc(image, gdi::ImageDc::Fills::Own, gdi::ImageDc::Painting::InBands);
        PaintOn(dc);
    }
    return image;
}

void TMapPage::Paint()
{
    if (!window_.target) return;
    const QImage image = PaintImage();
    if (!image.isNull()) window_.target->ShowPage(image, window_.left, window_.top);
}
