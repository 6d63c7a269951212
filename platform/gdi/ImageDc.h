// The device context over a QImage (Format_RGB32). Cosmetic pens, blits and inversions are
// rasterised here pixel by pixel, so axis-aligned geometry comes out exactly as the stored
// documents expect; fills, curves, wide pens and text go through QPainter (aliased geometry,
// antialiased text).
#pragma once

#include "platform/gdi/Dc.h"

#include <QImage>
#include <QRegion>

class QPainter;

namespace gdi {

class ImageDc : public DcBase {
public:
    // Paints into `image`, which must outlive the context; converted to RGB32 when needed.
    explicit ImageDc(QImage &image);

    QImage &image() { return image_; }
    Size size() const override { return {image_.width(), image_.height()}; }

    void LineTo(int x, int y) override;
    void Polyline(std::span<const Point> points) override;
    void Polygon(std::span<const Point> points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void FillRect(const Rect &rect, const Brush &brush) override;
    void InvertRect(const Rect &rect) override;
    void TextOut(int x, int y, std::string_view text) override;
    Size GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    void SetPixel(int x, int y, COLORREF color) override;
    COLORREF GetPixel(int x, int y) const override;
    void BitBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                int ySrc) override;
    void StretchBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                    int ySrc, int widthSrc, int heightSrc) override;
    void MonoBlit(const Rect &destination, const MonoImage &image, COLORREF color) override;

protected:
    void clipChanged() override;

private:
    class Painter;

    Point toDevice(double x, double y) const;
    // The part of a device rectangle that lies on the surface.
    QRect deviceRect(std::int64_t left, std::int64_t top, std::int64_t right,
                     std::int64_t bottom) const;
    bool visible(int x, int y) const;
    void putPixel(int x, int y, QRgb rgb);
    // A cosmetic segment between device points, end pixel excluded; advances the pen phase.
    void cosmeticSegment(Point from, Point to, int &phase);
    // The pen along the logical points (closed: back to the first), end pixel excluded.
    void strokePath(std::span<const Point> points, bool closed, int &phase);
    void fillPolygon(std::span<const PointF> logical, const Brush &brush);
    // Calls `row(y, x0, x1)` for each visible run of the device rectangle.
    template <class F>
    void forEachVisibleRun(const QRect &rect, F row);

    QImage &image_;
    QRegion clip_;
};

} // namespace gdi
