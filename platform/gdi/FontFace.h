// Fonts for the screen: the stored (Windows) face names map to installed faces with the same
// metrics, and a cell height becomes the pixel size whose ascent plus descent fits it.
#pragma once

#include "platform/gdi/Dc.h"

#include <QFont>
#include <QString>

#include <string_view>

namespace gdi {

// The installed face that stands in for a stored face name; other names pass unchanged.
QString InstalledFace(std::string_view storedFace);

// The Qt font for a logical font (escapement aside), and its cell height.
struct ScreenFont {
    QFont font;
    int cellHeight = 0;
    int ascent = 0;
    int descent = 0;
};
ScreenFont ScreenFontFor(const Font &font, int characterExtra);

} // namespace gdi
