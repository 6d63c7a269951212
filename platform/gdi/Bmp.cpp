/*
 * Turns a complete BMP file held in memory into a QImage, and a QImage back into file bytes.
 * Reading first checks the header and gathers geometry, masks and palette into one record, then
 * allocates the image, then lets either the run-length or the plain decoder fill it. Both decoders
 * lean on the limits set in the header step, so it must succeed before they run. Any failure
 * leaves a reason in the caller's string, if given, and yields a null image.
 */
#include "platform/gdi/Bmp.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace gdi {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

// Little-endian reads that fail past the end instead of reading it.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    size_t size() const { return data_.size(); }
    // Compares by subtraction because offset + count could wrap. With 100 bytes, offset 90 and
    // count 20 fail, since only 10 remain.
    bool has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    // The reads do no range check themselves, so a caller must cover the range with has() first.
    // The cast keeps bytes above 127 positive where char is signed.
    std::uint8_t u8(size_t at) const { return std::uint8_t(data_[at]); }
    std::uint16_t u16(size_t at) const { return std::uint16_t(u8(at) | u8(at + 1) << 8); }
    // The upper half is widened before the shift so that its top bit never lands in the sign of an
    // int.
    std::uint32_t u32(size_t at) const { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; }
    std::int32_t i32(size_t at) const { return std::int32_t(u32(at)); }

private:
    std::string_view data_;
};

// Sizes are 64-bit so that negating the lowest 32-bit height and multiplying by the stride cannot
// overflow.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;  // positive; `topDown` tells the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    // For 1, 4 and 8 bits it holds 2^bitCount entries, so each index the pixel data can form is
    // valid. It stays empty for deeper formats.
    std::vector<QRgb> palette;
    size_t pixels = 0;  // offset of the pixel data
};

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        // A zero mask would give a shift of 32, which is undefined for 32-bit values. Leaving max
        // at 0 makes value() return 0.
        if (m == 0) return;
        shift = std::countr_zero(m);
        // Mask 0x7C00 gives shift 10 and max 31.
        max = m >> shift;
    }
    int value(std::uint32_t pixel) const
    {
        // The product needs 64 bits for wide masks. With mask 0x7C00, pixel 0x4000 gives 16, and
        // 16 * 255 / 31 is 131.
        return max == 0 ? 0 : int(std::uint64_t((pixel & mask) >> shift) * 255 / max);
    }
};

bool fail(std::string *error, const char *why)
{
    if (error) *error = why;
    return false;
}

bool readHeader(const Bytes &in, Header &h, std::string *error)
{
    // The 4 extra bytes are the header size field, so the reads at offsets 10 and 14 below are in
    // range.
    if (!in.has(0, kFileHeaderSize + 4) || in.u8(0) != 'B' || in.u8(1) != 'M')
        return fail(error, "not a BMP file");
    const std::uint32_t offBits = in.u32(10);
    const std::uint32_t headerSize = in.u32(kFileHeaderSize);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && headerSize < kInfoHeaderSize) return fail(error, "unknown header");
    // From here on the fixed fields need no more checks: a core header has its 12 bytes and the
    // others at least 40.
    if (!in.has(kFileHeaderSize, headerSize)) return fail(error, "header past the end");
    const size_t at = kFileHeaderSize;
    int planes;
    std::uint32_t colorsUsed = 0;
    if (core) {
        h.width = in.u16(at + 4);
        h.height = in.u16(at + 6);
        planes = in.u16(at + 8);
        h.bitCount = in.u16(at + 10);
    } else {
        h.width = in.i32(at + 4);
        const std::int64_t height = in.i32(at + 8);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        planes = in.u16(at + 12);
        h.bitCount = in.u16(at + 14);
        h.compression = in.u32(at + 16);
        colorsUsed = in.u32(at + 32);
    }
    if (planes != 1) return fail(error, "bad plane count");
    // BitmapSizeAllowed accepts zero, so zero sizes are refused separately. Past this point width
    // and height fit an int.
    if (h.width <= 0 || h.height <= 0 || !BitmapSizeAllowed(h.width, h.height))
        return fail(error, "bad or too large dimensions");

    const int bpp = h.bitCount;
    const std::uint32_t c = h.compression;
    const bool ok = (c == kRgb && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) ||
                    (c == kRle8 && bpp == 8) || (c == kRle4 && bpp == 4) ||
                    ((c == kBitFields || c == kAlphaBitFields) && (bpp == 16 || bpp == 32));
    // A core header has no compression field, so it arrives here as kRgb and may only have 1, 4, 8
    // or 24 bits.
    if (!ok || (core && bpp == 16) || (core && bpp == 32)) return fail(error, "unsupported pixel format");
    // readRle places rows from the bottom up and ignores topDown.
    if (h.topDown && (c == kRle8 || c == kRle4)) return fail(error, "top-down RLE");

    size_t next = at + headerSize;
    if (c == kBitFields || c == kAlphaBitFields) {
        // An info header of 40 bytes is followed by the masks; larger headers hold them.
        const size_t masksAt = headerSize == kInfoHeaderSize ? next : at + 40;
        if (!in.has(masksAt, 12)) return fail(error, "masks past the end");
        h.masks = {in.u32(masksAt), in.u32(masksAt + 4), in.u32(masksAt + 8)};
        // Only masks that follow the header move the start of what comes next. The fourth mask of
        // kAlphaBitFields is stepped over, not read.
        if (headerSize == kInfoHeaderSize) next += c == kAlphaBitFields ? 16 : 12;
    } else if (bpp == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bpp == 32) {
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }

    if (bpp <= 8) {
        const std::uint32_t full = 1u << bpp;
        // Zero or too large a count means a full table. At 4 bits, 0 and 20 both give 16, while 5
        // reads 5 entries and leaves the other 11 black.
        const std::uint32_t count = core || colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        const size_t entry = core ? 3 : 4;
        if (!in.has(next, std::uint64_t(count) * entry)) return fail(error, "palette past the end");
        h.palette.assign(full, qRgb(0, 0, 0));
        for (std::uint32_t i = 0; i < count; ++i) {
            const size_t e = next + i * entry;
            // Entries are stored blue, green, red; a fourth byte, if present, is ignored.
            h.palette[i] = qRgb(in.u8(e + 2), in.u8(e + 1), in.u8(e));
        }
        next += size_t(count) * entry;
    }
    // The offset in the file header wins. When it is zero, the pixels are taken to follow the
    // masks and palette directly.
    h.pixels = offBits != 0 ? offBits : next;
    if (h.pixels > in.size()) return fail(error, "pixel data past the end");
    return true;
}

QRgb bitFieldPixel(const std::array<Channel, 3> &ch, std::uint32_t v)
{
    return qRgb(ch[0].value(v), ch[1].value(v), ch[2].value(v));
}

bool readUncompressed(const Bytes &in, const Header &h, QImage &image, std::string *error)
{
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes, and (120 + 31) / 32 * 4 gives
    // 16.
    const std::int64_t stride = (h.width * h.bitCount + 31) / 32 * 4;
    // This one check covers all rows, including the padding of the last, so the loops below read
    // without further checks.
    if (!in.has(h.pixels, std::uint64_t(stride) * std::uint64_t(h.height)))
        return fail(error, "pixel data cut short");
    const std::array<Channel, 3> ch = {Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2])};
    for (std::int64_t row = 0; row < h.height; ++row) {
        const size_t src = h.pixels + size_t(row * stride);
        // Without topDown the first stored row is the lowest: with height 3, row 0 goes to y 2.
        const int y = int(h.topDown ? row : h.height - 1 - row);
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < int(h.width); ++x) {
            switch (h.bitCount) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: out[x] = h.palette[in.u8(src + x / 8) >> (7 - x % 8) & 1]; break;
            // Even x takes the high four bits, odd x the low four.
            case 4: out[x] = h.palette[in.u8(src + x / 2) >> (x % 2 ? 0 : 4) & 0xF]; break;
            case 8: out[x] = h.palette[in.u8(src + x)]; break;
            case 16: out[x] = bitFieldPixel(ch, in.u16(src + size_t(x) * 2)); break;
            case 24: {
                const size_t p = src + size_t(x) * 3;
                out[x] = qRgb(in.u8(p + 2), in.u8(p + 1), in.u8(p));
                break;
            }
            case 32: out[x] = bitFieldPixel(ch, in.u32(src + size_t(x) * 4)); break;
            }
        }
    }
    return true;
}

// Run-length data: pixels the runs skip keep palette colour 0. Every step consumes input,
// and writes outside the picture are dropped.
bool readRle(const Bytes &in, const Header &h, QImage &image, std::string *error)
{
    const bool four = h.compression == kRle4;
    image.fill(h.palette[0]);
    std::int64_t x = 0, row = 0;
    // x advances even when the pixel is dropped, so an overlong run stays beyond the right edge
    // until an end of line or a new row resets it.
    auto put = [&](int index) {
        if (x < h.width && row < h.height)
            reinterpret_cast<QRgb *>(image.scanLine(int(h.height - 1 - row)))[x] = h.palette[size_t(index)];
        ++x;
    };
    size_t p = h.pixels;
    // Reaching the full height ends the picture even without an end marker.
    while (row < h.height) {
        if (!in.has(p, 2)) return fail(error, "run-length data cut short");
        const int count = in.u8(p);
        const int value = in.u8(p + 1);
        p += 2;
        if (count > 0) {
            // In RLE4 the two halves of the byte alternate: count 5 with value 0x12 gives 1, 2, 1,
            // 2, 1.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            if (!in.has(p, 2)) return fail(error, "run-length data cut short");
            x += in.u8(p);
            row += in.u8(p + 1);
            p += 2;
        } else {  // a run of literal pixels, padded to a 16-bit boundary
            // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the step after the loop skips one
            // more to reach 4.
            const size_t bytes = four ? size_t(value + 1) / 2 : size_t(value);
            if (!in.has(p, bytes)) return fail(error, "run-length data cut short");
            for (int i = 0; i < value; ++i) {
                const int b = in.u8(p + (four ? size_t(i / 2) : size_t(i)));
                put(four ? (i % 2 ? b & 0xF : b >> 4) : b);
            }
            // The padding byte may lie past the end; the has() at the top of the loop then reports
            // it if more data is needed.
            p += bytes + (bytes % 2);
        }
    }
    return true;
}

void putU16(std::string &out, std::uint32_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void putU32(std::string &out, std::uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

} // namespace

QImage ReadBmp(std::string_view file, std::string *error)
{
    const Bytes in(file);
    Header h;
    if (!readHeader(in, h, error)) return {};
    QImage image(int(h.width), int(h.height), QImage::Format_RGB32);
    // Qt gives a null image when it cannot allocate the pixels.
    if (image.isNull()) {
        fail(error, "out of memory");
        return {};
    }
    const bool ok = h.compression == kRle8 || h.compression == kRle4 ? readRle(in, h, image, error)
                                                                      : readUncompressed(in, h, image, error);
    // A picture that failed midway is dropped whole, never returned half decoded.
    return ok ? image : QImage();
}

std::string WriteBmp(const QImage &source)
{
    if (source.isNull() || source.width() == 0 || source.height() == 0) return {};
    // The rows are read as QRgb below, so other formats are converted to 32 bits first. Alpha is
    // not written.
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t w = std::uint32_t(image.width());
    const std::uint32_t h = std::uint32_t(image.height());
    // Five pixels give (15 + 3) / 4 * 4 = 16 bytes per row.
    const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = stride * h;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
    std::string out;
    out.reserve(offset + dataSize);
    out += "BM";
    putU32(out, offset + dataSize);
    putU32(out, 0);
    putU32(out, offset);
    putU32(out, kInfoHeaderSize);
    putU32(out, w);
    // A positive height marks the rows as bottom-up, which the loop below must match.
    putU32(out, h);
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, kRgb);
    putU32(out, dataSize);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    for (std::uint32_t row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(int(h - 1 - row)));
        for (std::uint32_t x = 0; x < w; ++x) {
            out += char(qBlue(line[x]));
            out += char(qGreen(line[x]));
            out += char(qRed(line[x]));
        }
        // Adds 0 to 3 zero bytes, so each row is exactly stride long, as dataSize assumes.
        out.append(stride - w * 3, '\0');
    }
    return out;
}

} // namespace gdi
