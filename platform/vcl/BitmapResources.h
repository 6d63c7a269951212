// Bitmap resources of a module file, as a class's toolbox bitmap names them in the registry
// ("file,N"). On this platform a module keeps its bitmaps in a glyph strip: a BMP file of
// square bitmaps side by side, as high as each is wide, bitmap N (from 1) being the N-th
// square from the left. The file is only read, as data: nothing of it runs.
#pragma once

#include <QImage>
#include <QString>

#include <string_view>

namespace vcl {

// Bitmap `number` of the glyph strip `file`; a null image when the file does not load as a
// BMP or has no such bitmap.
QImage LoadBitmapResource(const QString &file, int number);
// The bitmap a toolbox bitmap value names: a file name (Windows-1251), ",", a resource
// number. A null image for a value of any other form, or a bitmap that does not load.
QImage LoadToolboxBitmap(std::string_view value);

} // namespace vcl
