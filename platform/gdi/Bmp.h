// BMP files: a reader for every form stored files may hold (core and info headers, 1, 4, 8,
// 16, 24 and 32 bits, RLE4, RLE8, bit fields) and a writer of one form (24 bits, bottom-up,
// rows padded to 4 bytes, with the file header). Both work on complete file images in memory.
#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace gdi {

// Larger pictures are refused, whatever their file claims.
constexpr int kMaxBitmapSide = 32767;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 26;
inline bool BitmapSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

// The picture in Format_RGB32, or a null image with `error` saying why.
QImage ReadBmp(std::string_view file, std::string *error = nullptr);
// A 24-bit bottom-up BMP file of the image; empty for an empty image.
std::string WriteBmp(const QImage &image);

} // namespace gdi
