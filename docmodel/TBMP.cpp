#include "docmodel/TBMP.h"

#include "platform/gdi/Bmp.h"
#include "platform/text/Cp1251.h"

#include <QFile>
#include <QPainter>

namespace {

// A BMP file holds at most the largest picture at 32 bits a pixel, plus its headers.
constexpr qint64 kMaxBmpFileBytes = gdi::kMaxBitmapPixels * 4 + 65536;

} // namespace

TBMP::TBMP() = default;
TBMP::~TBMP() = default;

bool TBMP::set_Width(std::int32_t width) { return resize(width, height_); }
bool TBMP::set_Height(std::int32_t height) { return resize(width_, height); }

bool TBMP::resize(std::int32_t width, std::int32_t height)
{
    if (!gdi::BitmapSizeAllowed(width, height)) return false;
    if (width == width_ && height == height_) return true;
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!bitmap_.isNull()) {
            QPainter painter(&resized);
            painter.drawImage(0, 0, bitmap_);
        }
    }
    replace(std::move(resized));
    width_ = width;
    height_ = height;
    return true;
}

void TBMP::replace(QImage image)
{
    canvas_.reset();
    bitmap_ = std::move(image);
}

gdi::Dc &TBMP::get_CanvasHandle()
{
    if (!canvas_) canvas_ = std::make_unique<gdi::ImageDc>(bitmap_);
    return *canvas_;
}

bool TBMP::LoadFromFile(const QString &fileName, std::string *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = cp1251::fromQString(file.errorString());
        return false;
    }
    if (file.size() > kMaxBmpFileBytes) {
        if (error) *error = "the file is too large for a picture";
        return false;
    }
    const QByteArray bytes = file.readAll();
    QImage image = gdi::ReadBmp(std::string_view(bytes.constData(), size_t(bytes.size())), error);
    if (image.isNull()) return false;
    return Assign(std::move(image));
}

bool TBMP::Assign(QImage image)
{
    if (!gdi::BitmapSizeAllowed(image.width(), image.height())) return false;
    width_ = image.width();
    height_ = image.height();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    replace(std::move(image));
    return true;
}
