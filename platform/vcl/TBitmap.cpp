#include "platform/vcl/TBitmap.h"

#include "platform/gdi/Bmp.h"
#include "platform/gdi/ImageDc.h"
#include "platform/files/AtomicFileWriter.h"

#include <QFile>
#include <QPainter>

bool TBitmap::SetSize(int width, int height)
{
    if (!gdi::BitmapSizeAllowed(width, height)) return false;
    if (width == width_ && height == height_) return true;
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        if (resized.isNull()) return false;
        resized.fill(Qt::white);
        if (!image_.isNull()) {
            QPainter p(&resized);
            p.drawImage(0, 0, image_);
        }
    }
    image_ = resized;
    width_ = width;
    height_ = height;
    modified();
    return true;
}

bool TBitmap::Assign(const QImage &image)
{
    if (!gdi::BitmapSizeAllowed(image.width(), image.height())) return false;
    image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    width_ = image_.width();
    height_ = image_.height();
    modified();
    return true;
}

bool TBitmap::LoadFromStream(std::string_view bytes)
{
    QImage loaded;
    if (!bytes.empty()) {
        loaded = gdi::ReadBmp(bytes);
        if (loaded.isNull()) return false;
    }
    image_ = loaded;
    width_ = loaded.width();
    height_ = loaded.height();
    loadedBytes_ = std::string(bytes);
    emit changed();
    return true;
}

std::string TBitmap::SaveToStream() const
{
    if (!loadedBytes_.empty()) return loadedBytes_;
    return isEmpty() ? std::string() : gdi::WriteBmp(image_);
}

bool TBitmap::LoadFromFile(const QString &path)
{
    QFile file(path);
    // A file larger than any allowed picture could be is not read at all.
    constexpr qint64 kMaxFileSize = gdi::kMaxBitmapPixels * 4 + (1 << 20);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return false;
    const QByteArray bytes = file.readAll();
    return LoadFromStream(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool TBitmap::SaveToFile(const QString &path) const
{
    const std::string bytes = SaveToStream();
    return files::writeFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

COLORREF TBitmap::Pixel(int x, int y) const
{
    if (image_.isNull() || x < 0 || y < 0 || x >= width_ || y >= height_) return gdi::CLR_INVALID;
    return gdi::FromQRgb(image_.pixel(x, y));
}

void TBitmap::SetPixel(int x, int y, COLORREF color)
{
    Draw([&](gdi::Dc &dc) { dc.SetPixel(x, y, color); });
}

void TBitmap::Line(int x1, int y1, int x2, int y2)
{
    Draw([&](gdi::Dc &dc) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    });
}

void TBitmap::Rectangle(int x1, int y1, int x2, int y2)
{
    Draw([&](gdi::Dc &dc) { dc.Rectangle(x1, y1, x2, y2); });
}

void TBitmap::Ellipse(int x1, int y1, int x2, int y2)
{
    Draw([&](gdi::Dc &dc) { dc.Ellipse(x1, y1, x2, y2); });
}

void TBitmap::Draw(const std::function<void(gdi::Dc &)> &paint)
{
    if (image_.isNull()) return;
    gdi::ImageDc dc(image_);
    dc.SelectPen({gdi::PenStyle(int(penStyle_)), 1, penColor_});
    switch (brushStyle_) {
    case TBrushStyle::bsSolid:
        dc.SelectBrush(gdi::Brush::solid(brushColor_));
        dc.SetBkColor(brushColor_);
        dc.SetBkMode(gdi::BkMode::Opaque);
        break;
    case TBrushStyle::bsClear:
        dc.SelectBrush(gdi::Brush::hollow());
        dc.SetBkMode(gdi::BkMode::Transparent);
        break;
    default:
        dc.SelectBrush(gdi::Brush::hatched(gdi::HatchStyle(int(brushStyle_) - 2), brushColor_));
        dc.SetBkMode(gdi::BkMode::Transparent);
        break;
    }
    paint(dc);
    modified();
}

void TBitmap::modified()
{
    loadedBytes_.clear();
    emit changed();
}
