#include "docmodel/PaintTarget.h"

#include <QRect>

#include <algorithm>
#include <cstring>

ImagePaintTarget::ImagePaintTarget(int width, int height)
    : surface_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)
{
    surface_.fill(Qt::black);
}

void ImagePaintTarget::ShowPage(const QImage &image, int left, int top)
{
    ++paints_;
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const QRect onSurface = QRect(left, top, source.width(), source.height()).intersected(surface_.rect());
    if (onSurface.isEmpty()) return;
    const size_t rowBytes = size_t(onSurface.width()) * sizeof(QRgb);
    for (int y = onSurface.top(); y <= onSurface.bottom(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y - top)) + (onSurface.left() - left);
        auto *to = reinterpret_cast<QRgb *>(surface_.scanLine(y)) + onSurface.left();
        std::memcpy(to, from, rowBytes);
    }
}
