/*
 * Checks the bounded access to a caller's raw bytes and the conversion of colour numbers. A field
 * is found by its byte offset: a text takes 256 bytes, an integer 4, and a picture two size words
 * followed by 4 bytes a pixel. What does not fit gives an empty optional or false, and the tests
 * then look at the raw bytes to see what a write touched.
 */
#include "platform/kivdialogs/DataBlock.h"
#include "platform/kivdialogs/TColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using kivdialogs::DataBlock;

TEST(DataBlock, FieldsMustLieWhollyInsideTheBlock)
{
    std::vector<std::uint8_t> bytes(520, 0xAA);
    DataBlock block(bytes.data(), 520);
    // A text at 264 ends at 264 + 256 = 520 and just fits. For INT32_MAX the same sum taken in 32
    // bits would overflow.
    EXPECT_TRUE(block.text(264).has_value());
    EXPECT_FALSE(block.text(265).has_value());
    EXPECT_FALSE(block.text(-1).has_value());
    EXPECT_FALSE(block.text(INT32_MAX).has_value());
    EXPECT_TRUE(block.integer(516).has_value());
    EXPECT_FALSE(block.integer(517).has_value());
    EXPECT_FALSE(block.setInteger(517, 1));
    EXPECT_FALSE(block.setText(265, "x"));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(520, 0xAA));

    for (DataBlock empty : {DataBlock(), DataBlock(nullptr, 100), DataBlock(bytes.data(), -5)}) {
        EXPECT_FALSE(empty.integer(0).has_value());
        EXPECT_FALSE(empty.setInteger(0, 1));
    }
}

TEST(DataBlock, TextsAreBoundedByTheirField)
{
    std::vector<std::uint8_t> bytes(512, 'x');
    DataBlock block(bytes.data(), 512);
    // No terminating 0 in the field: 255 bytes, never the next field.
    EXPECT_EQ(block.text(0), std::string(255, 'x'));
    block.setText(0, std::string(300, 'y'));
    EXPECT_EQ(block.text(0), std::string(255, 'y'));
    EXPECT_EQ(bytes[255], 0);
    EXPECT_EQ(bytes[256], 'x');
    // The copy stops at the embedded 0: bytes 256 to 258 become a, b and 0.
    block.setText(256, std::string("ab\0cd", 5));
    EXPECT_EQ(block.text(256), "ab");
    EXPECT_EQ(bytes[259], 'x') << "bytes after the 0 are left alone";
}

TEST(DataBlock, PicturesAreCheckedAgainstTheBytesLeft)
{
    // A 2 x 1 picture: red, then blue, as COLORREF.
    std::vector<std::int32_t> words = {7, 2, 1, 0x000000FF, 0x00FF0000};
    DataBlock block(words.data(), std::int32_t(words.size() * 4));
    const std::optional<QImage> image = block.image(4);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(2, 1));
    EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixel(1, 0), qRgb(0, 0, 255));

    struct Case { std::int32_t w, h; };
    // Two pixels, 8 bytes, follow the sizes, so 3 x 1 needs 4 bytes too many. -1 x -2 has the
    // product 2, which would fit, and 65536 x 65536 x 4 is 0 in 32 bits: the sign and the overflow
    // need checks of their own.
    for (const Case c : {Case{3, 1}, Case{-1, -2}, Case{0, 5}, Case{65536, 65536},
                         Case{INT32_MAX, INT32_MAX}, Case{1, INT32_MIN}}) {
        words[1] = c.w;
        words[2] = c.h;
        EXPECT_FALSE(block.image(4).has_value()) << c.w << " x " << c.h;
    }
    // At 12 the two size words end exactly at byte 20, which leaves nothing for pixels.
    EXPECT_FALSE(block.image(12).has_value()) << "sizes past the end";
}

TEST(TColor, ColorRefsAndSystemColours)
{
    EXPECT_EQ(kivdialogs::colorFromTColor(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(kivdialogs::colorFromTColor(16711680), QColor(0, 0, 255));
    EXPECT_EQ(kivdialogs::colorFromTColor(0x000080FF), QColor(255, 128, 0));
    const QPalette palette = QGuiApplication::palette();
    // A high byte of 0xFF or 0x80 marks a system colour, with its index in the low byte.
    EXPECT_EQ(kivdialogs::colorFromTColor(std::int32_t(0xFF00000Fu)), palette.color(QPalette::Button));
    EXPECT_EQ(kivdialogs::colorFromTColor(std::int32_t(0x8000000Fu)), palette.color(QPalette::Button));
    EXPECT_EQ(kivdialogs::colorFromTColor(std::int32_t(0x80000008u)),
              palette.color(QPalette::WindowText));
    EXPECT_FALSE(kivdialogs::colorFromTColor(std::int32_t(0x800000FFu)).isValid());
}
