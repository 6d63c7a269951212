// The pictures of the component palettes: one small glyph per designer control class, drawn
// by the program itself and found by the class name, which is the glyph's resource name.
#pragma once

#include <QPixmap>

#include <string_view>

// The glyph named `resourceName` ("TQFLABEL" ... "TQFIMAGE", "TQFACTIVEX"; compared without
// regard to case); a null pixmap for a name that names no glyph.
QPixmap PaletteGlyph(std::string_view resourceName);

constexpr int kPaletteGlyphSize = 20;
