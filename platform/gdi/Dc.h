// The device context every drawing routine paints through. It keeps the conventions of the
// platform the stored documents were drawn on: rectangles and ellipses exclude their right
// and bottom edge, LineTo leaves out its end pixel, cosmetic pens have fixed dash patterns
// whose gaps an OPAQUE background fills, hatch brushes are 8x8 patterns aligned to the
// brush origin in device space, the clip lies in device space under any world transform.
//
// Two backends: ImageDc (our own rasteriser and QPainter on a QImage, ImageDc.h) and
// RecordingDc (a log of calls for tests, RecordingDc.h). Both keep their state in DcBase, so
// state rules are shared.
//
// Text is Windows-1251 bytes, as the model keeps it; it becomes a QString only here.
//
// Where this context knowingly differs from the original platform:
// - Ellipses, arcs, wide pens and text are rasterised by Qt, and the edges of slanted
//   polygons follow Qt's aliased scan conversion, so their pixels may differ slightly;
//   cosmetic lines, axis-aligned rectangles and fills, hatches, pattern brushes, blits and
//   inversions are exact. A diagonal cosmetic line takes the rounded exact position at each
//   step, which may differ by one pixel at ties.
// - Dashed wide pens use Qt's dash patterns; the cosmetic patterns are 18-6 (dash), 3-3
//   (dot), 9-6-3-6 (dash-dot) and 9-3-3-3-3-3 (dash-dot-dot). The pattern restarts at MoveTo
//   and at each Polyline, Polygon and Rectangle, and carries on across LineTo calls.
// - StretchBlt and MonoBlit take the nearest source pixel (rounding down) when shrinking as
//   well as when enlarging; the platform's default stretch mode ANDs the pixels it drops.
//   Non-positive extents draw nothing instead of mirroring.
// - Blits, InvertRect and every clip call work in device pixels whatever the world
//   transform (IntersectClipRect included); the fill mode is always alternate.
// - Rectangles and ellipses exclude their right and bottom edge under any transform, and
//   hatch and pattern brushes stay aligned to the brush origin in device space.
// - Text rotates about the top-left of its cell; the orientation equals the escapement. A
//   positive height gives the largest pixel size whose ascent plus descent fits the cell, and
//   the extent reports the requested cell height. Faces map to installed stand-ins (FontFace.h).
#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/MonoImage.h"

#include <QImage>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

// Pen styles in the class library's numbering.
enum class PenStyle : std::uint8_t {
    Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6,
};

// A pen of width 0 or 1 is the cosmetic 1-pixel pen (dash patterns apply); a wider pen is
// geometric with round caps and joins, centred on the outline (InsideFrame: inside the box).
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 0;
    COLORREF color = 0;

    bool isNull() const { return style == PenStyle::Null; }
    bool isCosmetic() const { return width <= 1; }
    bool operator==(const Pen &) const = default;
};

// Hatch styles in the platform's numbering (not the class library's brush-style order).
enum class HatchStyle : std::uint8_t {
    Horizontal = 0, Vertical = 1, FDiagonal = 2, BDiagonal = 3, Cross = 4, DiagCross = 5,
};

enum class BrushKind : std::uint8_t { Solid, Hollow, Hatched, Pattern };

// Solid and hatched brushes use `color` (hatch lines in it, gaps in the background colour
// when OPAQUE, untouched when TRANSPARENT). A pattern brush paints clear bits of its 1-bit
// image in `color` and set bits in `color1`, tiled from the brush origin.
struct Brush {
    BrushKind kind = BrushKind::Solid;
    COLORREF color = 0xFFFFFF;
    HatchStyle hatch = HatchStyle::Horizontal;
    std::shared_ptr<const MonoImage> pattern;
    COLORREF color1 = 0;

    static Brush solid(COLORREF c) { return {BrushKind::Solid, c, {}, {}, 0}; }
    static Brush hollow() { return {BrushKind::Hollow, 0, {}, {}, 0}; }
    static Brush hatched(HatchStyle h, COLORREF c) { return {BrushKind::Hatched, c, h, {}, 0}; }
    static Brush fromPattern(MonoImage image, COLORREF clearColor, COLORREF setColor)
    {
        return {BrushKind::Pattern, clearColor, HatchStyle::Horizontal,
                std::make_shared<const MonoImage>(std::move(image)), setColor};
    }
    bool isHollow() const { return kind == BrushKind::Hollow; }
    bool operator==(const Brush &) const = default;
};

// A logical font. `height` > 0 is the cell height in pixels (internal leading included),
// < 0 the character height, 0 a default size. `escapement` is in tenths of a degree,
// counter-clockwise. The face is the stored (Windows) name; FontFace.h maps it.
struct Font {
    std::string face = "System";
    int height = 16;
    int weight = 700;
    int escapement = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const Font &) const = default;
};

enum class BkMode : std::uint8_t { Transparent = 1, Opaque = 2 };

// The world transform in the platform's XFORM layout: x' = x*eM11 + y*eM21 + eDx,
// y' = x*eM12 + y*eM22 + eDy.
struct XForm {
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;

    bool isIdentity() const { return *this == XForm{}; }
    PointF map(double x, double y) const
    {
        return {x * eM11 + y * eM21 + eDx, x * eM12 + y * eM22 + eDy};
    }
    bool operator==(const XForm &) const = default;
};

struct TextMetrics {
    int height = 0;  // the cell height
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
};

// One part of the clip, in device pixels: a rectangle or a polygon under the alternate
// rule. The clip is the intersection of its parts; no parts means no clip.
struct ClipShape {
    bool isRect = true;
    Rect rect;
    std::vector<Point> polygon;

    bool operator==(const ClipShape &) const = default;
};

// Everything a device context remembers between calls; SaveDC pushes a copy.
struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    BkMode bkMode = BkMode::Opaque;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;
    Point brushOrg;
    int textCharacterExtra = 0;
    XForm transform;
    std::vector<ClipShape> clip;
    Point position;     // the current position of MoveTo/LineTo, logical
    int penPhase = 0;   // where the dash pattern of the next LineTo starts

    bool operator==(const DcState &) const = default;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class Dc {
public:
    virtual ~Dc() = default;

    // The drawing surface in device pixels.
    virtual Size size() const = 0;

    // Objects and modes. Each setter returns the previous value, as selecting an object does.
    virtual Pen SelectPen(const Pen &pen) = 0;
    virtual Brush SelectBrush(const Brush &brush) = 0;
    virtual Font SelectFont(const Font &font) = 0;
    virtual BkMode SetBkMode(BkMode mode) = 0;
    virtual COLORREF SetBkColor(COLORREF color) = 0;
    virtual COLORREF SetTextColor(COLORREF color) = 0;
    virtual Point SetBrushOrg(Point origin) = 0;
    virtual int SetTextCharacterExtra(int extra) = 0;
    virtual const DcState &state() const = 0;

    // Saves the whole state (objects, modes, transform, clip); returns the new depth.
    virtual int SaveDC() = 0;
    // Restores the state saved at `level` (negative: relative to the top, -1 the last one)
    // and drops the levels above it; false when there is no such level.
    virtual bool RestoreDC(int level) = 0;

    virtual void SetWorldTransform(const XForm &transform) = 0;
    void ResetWorldTransform() { SetWorldTransform(XForm{}); }

    // The clip, always in device pixels, unaffected by the world transform.
    virtual void SelectClipRect(const Rect &rect) = 0;
    virtual void SelectClipPolygon(std::span<const Point> points) = 0;
    virtual void IntersectClipRect(const Rect &rect) = 0;
    virtual void SelectClipNone() = 0;

    // Lines with the pen; the end point of each segment is not drawn. MoveTo returns the
    // previous position.
    virtual Point MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(std::span<const Point> points) = 0;
    // Closed figures: outlined with the pen, filled with the brush.
    virtual void Polygon(std::span<const Point> points) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // Counter-clockwise from the ray through (xStart, yStart) to the ray through (xEnd, yEnd),
    // both from the centre of the box; equal rays give the whole ellipse. Outline only.
    virtual void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                     int yEnd) = 0;
    // Fills left..right-1, top..bottom-1 with the brush, no outline.
    virtual void FillRect(const Rect &rect, const Brush &brush) = 0;
    // Inverts every pixel of the rectangle (device pixels).
    virtual void InvertRect(const Rect &rect) = 0;

    // Text with the font at (x, y), the top-left of the character cell, rotated by the font's
    // escapement around that point. OPAQUE fills the cell with the background colour.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // Unrotated width (with the character extra) and cell height of the text.
    virtual Size GetTextExtent(std::string_view text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;

    virtual void SetPixel(int x, int y, COLORREF color) = 0;
    // CLR_INVALID outside the surface.
    virtual COLORREF GetPixel(int x, int y) const = 0;

    // Copies from an image; device coordinates, inside the clip. Pixels whose source lies
    // outside the image are left alone.
    virtual void BitBlt(int x, int y, int width, int height, const QImage &source, int xSrc,
                        int ySrc) = 0;
    // Scales the source rectangle onto the destination by the nearest pixel. Non-positive
    // extents draw nothing.
    virtual void StretchBlt(int x, int y, int width, int height, const QImage &source,
                            int xSrc, int ySrc, int widthSrc, int heightSrc) = 0;
    // Scales the whole 1-bit image onto the destination rectangle: set pixels are painted in
    // `color`, clear pixels leave the destination untouched. A context that paints later
    // keeps the image, so a caller done with it moves it in.
    virtual void MonoBlit(const Rect &destination, MonoImage image, COLORREF color) = 0;
};

// The state handling both backends share: selects, modes, save and restore, transform, clip.
class DcBase : public Dc {
public:
    Pen SelectPen(const Pen &pen) override;
    Brush SelectBrush(const Brush &brush) override;
    Font SelectFont(const Font &font) override;
    BkMode SetBkMode(BkMode mode) override;
    COLORREF SetBkColor(COLORREF color) override;
    COLORREF SetTextColor(COLORREF color) override;
    Point SetBrushOrg(Point origin) override;
    int SetTextCharacterExtra(int extra) override;
    const DcState &state() const override { return state_; }

    int SaveDC() override;
    bool RestoreDC(int level) override;

    void SetWorldTransform(const XForm &transform) override;
    void SelectClipRect(const Rect &rect) override;
    void SelectClipPolygon(std::span<const Point> points) override;
    void IntersectClipRect(const Rect &rect) override;
    void SelectClipNone() override;

    Point MoveTo(int x, int y) override;

protected:
    DcState &mutableState() { return state_; }
    // Called after anything that changes the clip, including a restore.
    virtual void clipChanged() {}

private:
    DcState state_;
    std::vector<DcState> saved_;
};

} // namespace gdi
