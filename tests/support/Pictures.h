// Small pictures for tests that show images: a one-colour PNG, and whether a widget shows
// a pixel of a colour.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QWidget>

inline QByteArray PngOf(QColor colour, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool ShowsColour(QWidget &widget, QColor colour)
{
    const QImage shot = widget.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == colour) return true;
    return false;
}
