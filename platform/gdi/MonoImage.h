// A 1-bit raster as device-independent bitmaps store it: rows of `stride` bytes, the
// leftmost pixel in bit 7 of a row's first byte, optionally bottom-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gdi {

class MonoImage {
public:
    MonoImage() = default;
    // A clear top-down image with the smallest 4-byte aligned stride.
    MonoImage(int width, int height);

    // The image over a copy of `bits`; none when the sizes are negative, the stride is too
    // small for the width, or the bytes are fewer than stride * height.
    static std::optional<MonoImage> fromBits(std::span<const std::uint8_t> bits, int width,
                                             int height, int stride, bool bottomUp);
    // Row length of a 1-bit DIB: whole 32-bit words.
    static int dibStride(int width) { return (width + 31) / 32 * 4; }

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool bottomUp() const { return bottomUp_; }
    const std::vector<std::uint8_t> &bits() const { return bits_; }

    // Row y counts from the top whatever the storage order; false outside the image.
    bool pixel(int x, int y) const;
    // The bytes of row y, counted from the top; y must lie inside the image.
    const std::uint8_t *row(int y) const { return bits_.data() + byteIndex(0, y); }
    void setPixel(int x, int y, bool set);

    bool operator==(const MonoImage &) const = default;

private:
    std::size_t byteIndex(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    bool bottomUp_ = false;
    std::vector<std::uint8_t> bits_;
};

} // namespace gdi
