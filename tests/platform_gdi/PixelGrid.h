// Small images as text, so pixel-exact expectations read as pictures: each pixel becomes the
// letter its colour is given in the legend, '?' when none.
#pragma once

#include "platform/gdi/Color.h"

#include <QImage>

#include <map>
#include <string>

inline std::string PixelGrid(const QImage &image, const std::map<COLORREF, char> &legend)
{
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            auto it = legend.find(gdi::FromQRgb(image.pixel(x, y)));
            out += it == legend.end() ? '?' : it->second;
        }
        out += '\n';
    }
    return out;
}

inline QImage FilledImage(int w, int h, COLORREF color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(gdi::ToQColor(color));
    return image;
}
