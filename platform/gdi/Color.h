// Colours as the model stores them: COLORREF, 0x00BBGGRR. The top byte (palette flags
// on the original platform) is ignored when a colour is painted.
#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>

using COLORREF = std::uint32_t;

namespace gdi {

constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}
constexpr int RedOf(COLORREF c) { return int(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return int(c >> 8 & 0xFF); }
constexpr int BlueOf(COLORREF c) { return int(c >> 16 & 0xFF); }

// The one conversion from a model colour to the screen's.
inline QRgb ToQRgb(COLORREF c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
inline QColor ToQColor(COLORREF c) { return QColor(ToQRgb(c)); }
inline COLORREF FromQRgb(QRgb rgb) { return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

} // namespace gdi
