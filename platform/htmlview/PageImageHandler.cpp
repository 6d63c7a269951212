#include "platform/htmlview/PageImageHandler.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextFormat>

namespace {

QImage pageImage(QTextDocument *doc, const QTextImageFormat &format)
{
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (data.userType() == QMetaType::QImage) return data.value<QImage>();
    if (data.userType() == QMetaType::QPixmap) return data.value<QPixmap>().toImage();
    if (data.userType() == QMetaType::QByteArray) return QImage::fromData(data.toByteArray());
    return {};
}

} // namespace

QSizeF PageImageHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    if (hasWidth && hasHeight) return {image.width(), image.height()};
    const QImage picture = pageImage(doc, image);
    if (picture.isNull()) return {hasWidth ? image.width() : 0, hasHeight ? image.height() : 0};
    const QSizeF own = QSizeF(picture.size()) / picture.devicePixelRatio();
    if (hasWidth) return {image.width(), image.width() * own.height() / own.width()};
    if (hasHeight) return {image.height() * own.width() / own.height(), image.height()};
    return own;
}

void PageImageHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                  const QTextFormat &format)
{
    const QImage picture = pageImage(doc, format.toImageFormat());
    if (!picture.isNull()) painter->drawImage(rect, picture);
}
