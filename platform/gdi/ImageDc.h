// The device context over a QImage (Format_RGB32). Cosmetic pens, blits, inversions and,
// without a world transform, polygon and rectangle fills are rasterised by our own code
// (Raster.h) straight into the image, so axis-aligned geometry comes out exactly as the stored
// documents expect and fills as QPainter would draw them; transformed fills, curves, wide pens
// and text go through QPainter (aliased geometry, antialiased text).
#pragma once

#include "platform/gdi/Dc.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/RasterBands.h"

#include <QImage>
#include <QRegion>

class QPainter;

namespace gdi {

class ImageDc : public DcBase {
public:
    // Who fills polygons and rectangles: our own rasteriser where it applies, or QPainter
    // always (the reference our own fills are compared with).
    enum class Fills { Own, QPainter };
    // When our own rasteriser's work lands in the image: at once, or kept and run over bands
    // of the image in parallel before anything else draws or reads, and when the context
    // goes (so the image is complete only once the context is gone or image() was called).
    enum class Painting { Immediate, InBands };

    // Paints into `image`, which must outlive the context; converted to RGB32 when needed.
    explicit ImageDc(QImage &image, Fills fills = Fills::Own, Painting painting = Painting::Immediate);
    ~ImageDc() override;
    ImageDc(const ImageDc &) = delete;
    ImageDc &operator=(const ImageDc &) = delete;

    // The image with everything drawn so far.
    QImage &image();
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
    void MonoBlit(const Rect &destination, MonoImage image, COLORREF color) override;

protected:
    void clipChanged() override;

private:
    class Painter;

    // The image's rows, fetched for each call since the image may have been shared meanwhile.
    raster::Surface surface() const;
    // Runs the work kept for the bands.
    void flush() const;
    Point toDevice(double x, double y) const;
    // The part of a device rectangle that lies on the surface.
    QRect deviceRect(std::int64_t left, std::int64_t top, std::int64_t right,
                     std::int64_t bottom) const;
    void putPixel(int x, int y, QRgb rgb);
    // The pen along the logical points (closed: back to the first), end pixel excluded.
    void strokePath(std::span<const Point> points, bool closed, int &phase);
    void fillPolygon(std::span<const Point> logical, const Brush &brush);
    // Calls `row(y, x0, x1)` for each visible run of the device rectangle.
    template <class F>
    void forEachVisibleRun(const QRect &rect, F row);

    QImage &image_;
    Fills fills_;
    Painting painting_;
    QRegion clip_;
    // clip_ as runs for our own rasteriser, shared with the work kept for the bands
    std::shared_ptr<const raster::ClipRuns> clipRuns_;
    mutable raster::BandedPainter bands_;
    std::vector<Point> devicePath_; // scratch: the device points of the path being stroked
};

} // namespace gdi
