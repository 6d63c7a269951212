#include "docmodel/PaintTarget.h"

#include "platform/gdi/ImageDc.h"

ImagePaintTarget::ImagePaintTarget(int width, int height)
    : surface_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)
{
    surface_.fill(Qt::black);
}

void ImagePaintTarget::ShowPage(const QImage &image, int left, int top)
{
    gdi::ImageDc dc(surface_);
    dc.BitBlt(left, top, image.width(), image.height(), image, 0, 0);
    ++paints_;
}
