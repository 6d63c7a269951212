/*
 * Tests the BMP reader and writer against file images assembled in memory. A BmpSpec goes through
 * MakeBmp to become bytes, ReadBmp turns these into a QImage, and PixelGrid renders the image as
 * letters to compare with the expected rows. Refusal tests damage one known good spec or its bytes
 * and want a null image with an error text. The writer is held to an exact byte sequence first,
 * then to a round trip through the reader.
 */
#include "platform/gdi/Bmp.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gdi;

namespace {

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of
// the usual RGB notation.
const std::map<COLORREF, char> kLegend = {{0x0000FF, 'r'}, {0x00FF00, 'g'}, {0xFF0000, 'b'},
                                          {0xFFFFFF, 'w'}, {0x000000, 'k'}, {0x00FFFF, 'y'}};

// Appends the low 16 bits, low byte first, as BMP fields are stored; higher bits are dropped.
void u16(std::string &s, std::uint32_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
// Negative numbers arrive converted to unsigned: a height of -2 becomes 0xFFFFFFFE and is written
// as FE FF FF FF.
void u32(std::string &s, std::uint32_t v)
{
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}

// A BMP file image built field by field, so each form the reader accepts has a fixture.
struct BmpSpec {
    // The case table below fills these fields by position, so their order matters: a field moved
    // or inserted here shifts the values in that table.
    std::uint32_t headerSize = 40;
    std::int32_t width = 3;
    // Positive heights store the bottom row first, negative ones the top row first.
    std::int32_t height = 2;
    int bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;  // written after a 40-byte header
    std::vector<COLORREF> palette;
    std::uint32_t colorsUsed = 0;
    std::string pixels;
};

// Sizes and offsets are computed from what the spec holds, but the other fields are written
// unchecked, so a spec can describe an impossible image.
std::string MakeBmp(const BmpSpec &spec)
{
    std::string info;
    u32(info, spec.headerSize);
    // The 12-byte core header has 16-bit dimensions and no compression, size or colour count, so
    // those spec fields and the masks are ignored for it.
    if (spec.headerSize == 12) {
        u16(info, std::uint32_t(spec.width));
        u16(info, std::uint32_t(spec.height));
        u16(info, 1);
        u16(info, std::uint32_t(spec.bpp));
    } else {
        u32(info, std::uint32_t(spec.width));
        u32(info, std::uint32_t(spec.height));
        u16(info, 1);
        u16(info, std::uint32_t(spec.bpp));
        u32(info, spec.compression);
        u32(info, std::uint32_t(spec.pixels.size()));
        u32(info, 0);
        u32(info, 0);
        u32(info, spec.colorsUsed);
        u32(info, 0);
        // After a 40-byte header the masks stand between header and palette. Four masks bring the
        // total to 56 bytes, which is how the case with headerSize 56 gets its full header.
        for (std::uint32_t m : spec.masks) u32(info, m);
    }
    for (COLORREF c : spec.palette) {
        info += char(BlueOf(c));
        info += char(GreenOf(c));
        info += char(RedOf(c));
        // Palette entries take four bytes, the last unused, except under a core header.
        if (spec.headerSize != 12) info += '\0';
    }
    std::string file = "BM";
    u32(file, std::uint32_t(14 + info.size() + spec.pixels.size()));
    u32(file, 0);
    // Pixels start after the 14-byte file header, the info header, masks and palette: 14 + 40 = 54
    // for the default spec.
    u32(file, std::uint32_t(14 + info.size()));
    return file + info + spec.pixels;
}

// Takes ints because a value such as 255 in a braced list of signed chars would not compile.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}

// Top row r g b, bottom row w k y; stored bottom-up.
const std::string kGrid = "rgb\nwky\n";
// Indices 0 to 5 are r g b w k y, so the bottom row of kGrid is 3, 4, 5 and the top row 0, 1, 2.
const std::vector<COLORREF> kPalette = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x00FFFF};

} // namespace

TEST(Bmp, ReadsEveryPixelForm)
{
    struct Case {
        const char *name;
        BmpSpec spec;
        std::string grid;
    };
    BmpSpec core24;
    core24.headerSize = 12;
    // Rows are padded to a multiple of four bytes: three pixels take 9 bytes and 3 zeros. Each
    // pixel is blue, green, red, so 0, 255, 255 is yellow.
    core24.pixels = Bytes({255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0,
                           0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
    BmpSpec core8;  // a core header always has the full palette, three bytes an entry
    core8.headerSize = 12;
    core8.bpp = 8;
    core8.palette = kPalette;
    // Adds black entries 6 to 255, since a core header has no field to announce a shorter palette.
    core8.palette.resize(256);
    core8.pixels = Bytes({3, 4, 5, 0, 0, 1, 2, 0});
    // Packed pixels start at the high bits: 0x40 begins with 0, 1, 0, giving "rwr" in the 1-bit
    // case. In RLE8, the pair 1, 3 is one pixel of colour 3, then 0, 3 opens a literal 4, 5, 5
    // padded to an even length; its last pixel falls beyond the row of three and is dropped. After
    // 0, 0 ends the row, 0, 2, 1, 0 moves one pixel right and 2, 2 paints two blue ones. An RLE4
    // run alternates two colours: 3, 0x34 gives 3, 4, 3, or "wkw".
    std::vector<Case> cases = {
        {"1 bit", {40, 3, 2, 1, 0, {}, {0x0000FF, 0xFFFFFF}, 0,
                   Bytes({0x40, 0, 0, 0, 0xA0, 0, 0, 0})}, "wrw\nrwr\n"},
        {"4 bits", {40, 3, 2, 4, 0, {}, kPalette, 6, Bytes({0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0})}, kGrid},
        {"8 bits", {40, 3, 2, 8, 0, {}, kPalette, 6, Bytes({3, 4, 5, 0, 0, 1, 2, 0})}, kGrid},
        {"16 bits 5-5-5", {40, 3, 2, 16, 0, {}, {}, 0,
                           Bytes({0xFF, 0x7F, 0, 0, 0xE0, 0x7F, 0, 0, 0, 0x7C, 0xE0, 0x03, 0x1F, 0, 0, 0})},
         kGrid},
        {"16 bits 5-6-5 fields", {40, 3, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, 0,
                                  Bytes({0xFF, 0xFF, 0, 0, 0xE0, 0xFF, 0, 0, 0, 0xF8, 0xE0, 0x07, 0x1F, 0, 0, 0})},
         "rgb\nwky\n"},
        {"24 bits", {40, 3, 2, 24, 0, {}, {}, 0,
                     Bytes({255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0,
                            0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0})}, kGrid},
        {"24 bits top-down", {40, 3, -2, 24, 0, {}, {}, 0,
                              Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,
                                     255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0})}, kGrid},
        {"32 bits", {40, 3, 2, 32, 0, {}, {}, 0,
                     Bytes({255, 255, 255, 9, 0, 0, 0, 9, 0, 255, 255, 9,
                            0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9})}, kGrid},
        {"32 bits with fields in a larger header", {56, 3, 2, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0}, {}, 0,
                     Bytes({255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 0, 0,
                            255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0})}, kGrid},
        {"core header 24 bits", core24, kGrid},
        {"core header 8 bits", core8, kGrid},
        // RLE8: bottom row as a run and a literal, then a delta skipping the top row's start.
        {"RLE8", {40, 3, 2, 8, 1, {}, kPalette, 6,
                  Bytes({1, 3, 0, 3, 4, 5, 5, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1})}, "cbb\nwky\n"},
        {"RLE4", {40, 3, 2, 4, 2, {}, kPalette, 6,
                  Bytes({3, 0x34, 0, 0, 0, 3, 0x01, 0x20, 0, 1})}, "rgb\nwkw\n"},
    };
    // 'c' marks palette colour 0 left by skipped pixels in the RLE8 case.
    for (Case &c : cases) {
        // A copy for each case keeps the RLE8 letter from reaching the others, where the same
        // colour must read as 'r'.
        std::map<COLORREF, char> legend = kLegend;
        if (std::string(c.name) == "RLE8") legend[0x0000FF] = 'c';
        std::string error;
        const QImage image = ReadBmp(MakeBmp(c.spec), &error);
        ASSERT_FALSE(image.isNull()) << c.name << ": " << error;
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(PixelGrid(image, legend), c.grid) << c.name;
    }
}

TEST(Bmp, RefusesDamagedAndOversizedFiles)
{
    BmpSpec good;
    // Two rows of 3 pixels at 12 padded bytes each. The unchanged spec must load first, or the
    // refusals below would prove nothing about their changes.
    good.pixels = std::string(24, '\0');
    ASSERT_FALSE(ReadBmp(MakeBmp(good)).isNull());

    struct Case {
        const char *name;
        std::string file;
    };
    // Works on a copy, so changes don't add up from case to case.
    auto with = [&](auto change) {
        BmpSpec s = good;
        change(s);
        return MakeBmp(s);
    };
    std::string badMagic = MakeBmp(good);
    badMagic[0] = 'X';
    std::string hugeHeader = MakeBmp(good);
    // Bytes 14 to 17 hold the info header's size, which now reads 0xFFFFFFFF; adding an offset to
    // it in 32 bits would wrap around.
    hugeHeader[14] = hugeHeader[15] = hugeHeader[16] = hugeHeader[17] = char(0xFF);
    const Case cases[] = {
        {"empty", ""},
        {"magic", badMagic},
        {"header size", hugeHeader},
        {"file header only", MakeBmp(good).substr(0, 20)},
        {"pixels cut short", MakeBmp(good).substr(0, MakeBmp(good).size() - 1)},
        {"zero width", with([](BmpSpec &s) { s.width = 0; })},
        {"negative width", with([](BmpSpec &s) { s.width = -3; })},
        {"too wide", with([](BmpSpec &s) { s.width = 40000; })},
        {"too many pixels", with([](BmpSpec &s) { s.width = 30000; s.height = 30000; })},
        {"2 bits", with([](BmpSpec &s) { s.bpp = 2; })},
        {"JPEG inside", with([](BmpSpec &s) { s.compression = 4; })},
        {"RLE8 with 24 bits", with([](BmpSpec &s) { s.compression = 1; })},
        {"palette past the end", with([](BmpSpec &s) { s.bpp = 8; s.colorsUsed = 200; s.pixels = ""; })},
        {"top-down RLE", with([](BmpSpec &s) {
             s.bpp = 8; s.compression = 1; s.height = -2; s.palette = kPalette; s.pixels = Bytes({0, 1});
         })},
        {"RLE without an end", with([](BmpSpec &s) {
             s.bpp = 8; s.compression = 1; s.palette = kPalette; s.pixels = Bytes({2, 1, 0, 5});
         })},
        {"RLE literal past the end", with([](BmpSpec &s) {
             s.bpp = 8; s.compression = 1; s.palette = kPalette; s.pixels = Bytes({0, 9, 1});
         })},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_TRUE(ReadBmp(c.file, &error).isNull()) << c.name;
        // Only the presence of a message is required, so its wording may change freely.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Bmp, WritesTwentyFourBitBottomUpWithPaddedRows)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(0, 1, qRgb(7, 8, 9));
    image.setPixel(1, 1, qRgb(10, 11, 12));
    const std::string file = WriteBmp(image);
    std::string expected = "BM";
    // 54 bytes of headers, then two rows of 8: two pixels make 6 bytes, padded with 2 zeros.
    u32(expected, 54 + 16);
    u32(expected, 0);
    u32(expected, 54);
    u32(expected, 40);
    u32(expected, 2);
    u32(expected, 2);
    u16(expected, 1);
    u16(expected, 24);
    u32(expected, 0);
    u32(expected, 16);
    u32(expected, 0);
    u32(expected, 0);
    u32(expected, 0);
    u32(expected, 0);
    // The bottom row comes first and blue leads each pixel, so qRgb(7, 8, 9) opens the data as 9,
    // 8, 7.
    expected += Bytes({9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0});
    EXPECT_EQ(file, expected);
    // A null image gives an empty string, not a file with headers alone.
    EXPECT_EQ(WriteBmp(QImage()), "");
}

TEST(Bmp, RoundTripsThroughTheWriter)
{
    // These widths make rows of 3, 6, 9, 12 and 15 bytes, which need 1, 2, 3, 0 and 1 bytes of
    // padding, so every possible amount occurs.
    for (int width : {1, 2, 3, 4, 5}) {
        QImage image(width, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 40, y * 70, (x + y) * 20));
        const QImage back = ReadBmp(WriteBmp(image));
        EXPECT_EQ(back, image) << width;
    }
}
