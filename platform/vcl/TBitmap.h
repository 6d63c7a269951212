// The class library's bitmap: a picture with a canvas whose pen and brush live on the bitmap
// (every view of the same bitmap draws with them), loaded from and saved to BMP files. A
// bitmap that was loaded and not changed since saves the very bytes it was loaded from.
#pragma once

#include "platform/gdi/Dc.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

// Brush and pen styles in the class library's numbering.
enum class TBrushStyle : int {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross,
};
enum class TPenStyle : int {
    psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame,
};

class TBitmap : public QObject {
    Q_OBJECT
public:
    explicit TBitmap(QObject *parent = nullptr) : QObject(parent) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Keep the pixels at the top left and fill new ones white. A negative or too large size
    // is refused (false, nothing changes).
    bool SetWidth(int width) { return SetSize(width, height_); }
    bool SetHeight(int height) { return SetSize(width_, height); }
    bool SetSize(int width, int height);
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    // The pixels (null while the bitmap is empty).
    const QImage &image() const { return image_; }
    // Size and pixels become the image's (alpha dropped); false when it is too large.
    bool Assign(const QImage &image);

    // A complete BMP file image. Empty bytes give an empty bitmap; bytes that do not decode
    // leave the bitmap as it was and return false.
    bool LoadFromStream(std::string_view bytes);
    // The BMP file image: the loaded bytes while unmodified, otherwise 24 bits; nothing for
    // an empty bitmap.
    std::string SaveToStream() const;
    bool LoadFromFile(const QString &path);
    bool SaveToFile(const QString &path) const;

    COLORREF PenColor() const { return penColor_; }
    void SetPenColor(COLORREF color) { penColor_ = color; }
    TPenStyle PenStyle() const { return penStyle_; }
    void SetPenStyle(TPenStyle style) { penStyle_ = style; }
    COLORREF BrushColor() const { return brushColor_; }
    void SetBrushColor(COLORREF color) { brushColor_ = color; }
    TBrushStyle BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(TBrushStyle style) { brushStyle_ = style; }

    // CLR_INVALID outside the bitmap.
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    void Line(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Draws on the canvas with the bitmap's pen and brush: a solid brush makes the background
    // OPAQUE in the brush colour, any other brush TRANSPARENT, as the class library's canvas
    // does. Nothing happens while the bitmap is empty.
    void Draw(const std::function<void(gdi::Dc &)> &paint);

signals:
    // The pixels or the size changed.
    void changed();

private:
    void modified();

    int width_ = 0;
    int height_ = 0;
    QImage image_;
    std::string loadedBytes_;  // what LoadFromStream read, until the first change
    COLORREF penColor_ = 0;
    TPenStyle penStyle_ = TPenStyle::psSolid;
    COLORREF brushColor_ = 0xFFFFFF;
    TBrushStyle brushStyle_ = TBrushStyle::bsSolid;
};
