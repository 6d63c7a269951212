// Bitmap resources of glyph strips, and the toolbox bitmap values that name them.
#include "platform/gdi/Bmp.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BitmapResources.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QRgb kCells[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// A strip of three 4 x 4 bitmaps: red, green, blue.
QString writeStrip(const QTemporaryDir &dir, const QString &name)
{
    QImage strip(12, 4, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) strip.setPixel(i * 4 + x, y, kCells[i]);
    const std::string bytes = gdi::WriteBmp(strip);
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

} // namespace

TEST(BitmapResources, ANumberPicksItsSquareOfTheStrip)
{
    QTemporaryDir dir;
    const QString strip = writeStrip(dir, QString::fromUtf8("глифы.bmp"));
    for (int n = 1; n <= 3; ++n) {
        const QImage bitmap = vcl::LoadBitmapResource(strip, n);
        ASSERT_EQ(bitmap.size(), QSize(4, 4)) << n;
        EXPECT_EQ(bitmap.pixel(0, 0), kCells[n - 1]) << n;
        EXPECT_EQ(bitmap.pixel(3, 3), kCells[n - 1]) << n;
    }
    for (int n : {0, -1, 4}) EXPECT_TRUE(vcl::LoadBitmapResource(strip, n).isNull()) << n;
    EXPECT_TRUE(vcl::LoadBitmapResource(dir.filePath("missing.bmp"), 1).isNull());
}

TEST(BitmapResources, ToolboxValuesNameAFileAndANumber)
{
    QTemporaryDir dir;
    const std::string strip = cp1251::fromQString(writeStrip(dir, QString::fromUtf8("глифы.bmp")));
    const std::string notBmp = cp1251::fromQString(dir.filePath("text.bmp"));
    QFile text(dir.filePath("text.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    struct Case {
        std::string value;
        int cell; // -1: no bitmap
    };
    const Case cases[] = {
        {strip + ",2", 1},  {strip + ", 3", 2}, {strip + ",1", 0}, {strip, -1},       {strip + ",", -1},
        {strip + ",x", -1}, {strip + ",2x", -1}, {strip + ",9", -1}, {",2", -1},      {"", -1},
        {notBmp + ",1", -1},
    };
    for (const Case &c : cases) {
        const QImage bitmap = vcl::LoadToolboxBitmap(c.value);
        if (c.cell < 0) {
            EXPECT_TRUE(bitmap.isNull()) << c.value;
        } else {
            ASSERT_FALSE(bitmap.isNull()) << c.value;
            EXPECT_EQ(bitmap.pixel(1, 1), kCells[c.cell]) << c.value;
        }
    }
}
