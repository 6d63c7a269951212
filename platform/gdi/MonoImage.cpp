/*
 * Stores one-bit pictures and reaches single pixels through byteIndex, the one place that knows
 * whether rows run from the top or the bottom.
 */
#include "platform/gdi/MonoImage.h"

#include <algorithm>

namespace gdi {

MonoImage::MonoImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(dibStride(width_)),
      bits_(std::size_t(stride_) * std::size_t(height_), 0)
{
}

std::optional<MonoImage> MonoImage::fromBits(std::span<const std::uint8_t> bits, int width,
                                             int height, int stride, bool bottomUp)
{
    // Widened to 64 bits because stride * 8 can overflow an int.
    if (width < 0 || height < 0 || stride < 0 || std::int64_t(stride) * 8 < width) return {};
    const std::uint64_t needed = std::uint64_t(stride) * std::uint64_t(height);
    if (needed > bits.size()) return {};
    MonoImage image;
    image.width_ = width;
    image.height_ = height;
    image.stride_ = stride;
    image.bottomUp_ = bottomUp;
    // Bytes beyond the last row are dropped, so bits_ holds exactly stride * height bytes.
    image.bits_.assign(bits.begin(), bits.begin() + std::ptrdiff_t(needed));
    return image;
}

std::size_t MonoImage::byteIndex(int x, int y) const
{
    // With height 10 stored bottom-up, row 0 is found at stored row 9. Nothing is checked here;
    // pixel and setPixel test the range first.
    const int row = bottomUp_ ? height_ - 1 - y : y;
    return std::size_t(row) * std::size_t(stride_) + std::size_t(x / 8);
}

bool MonoImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return bits_[byteIndex(x, y)] & (0x80 >> (x % 8));
}

void MonoImage::setPixel(int x, int y, bool set)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t &b = bits_[byteIndex(x, y)];
    const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
    b = set ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
}

} // namespace gdi
