// The pictures of the component palettes: one small glyph per designer control class, drawn
// by the program itself and found by the class name, which is the glyph's resource name;
// and the ActiveX palette's glyphs, taken from the classes' toolbox bitmaps.
#pragma once

#include <QPixmap>

#include <string>
#include <string_view>

namespace registry { class Registry; }

// The glyph named `resourceName` ("TQFLABEL" ... "TQFIMAGE", "TQFACTIVEX"; compared without
// regard to case); a null pixmap for a name that names no glyph.
QPixmap PaletteGlyph(std::string_view resourceName);

// The ActiveX palette's glyph of a class: the bitmap its toolbox bitmap value names
// (HKEY_CLASSES_ROOT "CLSID\{class id}\ToolboxBitmap32": a file, ",", a resource number),
// else the host's glyph "TQFACTIVEX".
QPixmap ActiveXGlyph(const registry::Registry &classes, const std::string &classId);

constexpr int kPaletteGlyphSize = 20;
