#include "platform/vcl/TBitmap.h"

#include "platform/gdi/Bmp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TBitmap, GrowingKeepsTheTopLeftAndFillsWhite)
{
    TBitmap b;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(b.SetWidth(3));
    EXPECT_TRUE(b.image().isNull()) << "3 x 0 has no pixels";
    EXPECT_TRUE(b.SetHeight(2));
    b.SetPixel(2, 1, 0x0000FF);
    EXPECT_TRUE(b.SetSize(5, 4));
    EXPECT_EQ(b.Pixel(2, 1), 0x0000FFu);
    EXPECT_EQ(b.Pixel(4, 3), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(5, 0), gdi::CLR_INVALID);
    for (auto [w, h] : {std::pair{-1, 4}, {5, -1}, {40000, 1}, {20000, 20000}}) {
        EXPECT_FALSE(b.SetSize(w, h));
        EXPECT_EQ(b.Width(), 5);
        EXPECT_EQ(b.Height(), 4);
    }
}

TEST(TBitmap, StreamsKeepLoadedBytesUntilChanged)
{
    TBitmap b;
    EXPECT_EQ(b.SaveToStream(), "") << "an empty bitmap saves nothing";
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(Qt::blue);
    std::string bytes = gdi::WriteBmp(image);
    bytes[6] = 'K';  // a reserved byte our writer would never set
    ASSERT_TRUE(b.LoadFromStream(bytes));
    EXPECT_EQ(b.SaveToStream(), bytes);
    EXPECT_FALSE(b.LoadFromStream("garbage"));
    EXPECT_EQ(b.Width(), 2) << "a failed load keeps the picture";
    EXPECT_EQ(b.SaveToStream(), bytes);
    b.Line(0, 0, 1, 0);
    EXPECT_NE(b.SaveToStream(), bytes);
    EXPECT_TRUE(b.LoadFromStream(""));
    EXPECT_TRUE(b.isEmpty());
}

TEST(TBitmap, SolidBrushFillsDashGapsHatchedBrushLeavesThem)
{
    TBitmap b;
    b.SetSize(30, 10);
    b.SetPenStyle(TPenStyle::psDash);
    b.SetBrushColor(0x00FF00);
    b.Rectangle(0, 0, 30, 10);
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    EXPECT_EQ(b.Pixel(20, 0), 0x00FF00u) << "a gap of the dash takes the brush colour";

    TBitmap h;
    h.SetSize(30, 10);
    h.SetPenStyle(TPenStyle::psDash);
    h.SetBrushStyle(TBrushStyle::bsHorizontal);
    h.SetBrushColor(0xFF0000);
    h.Rectangle(0, 0, 30, 10);
    EXPECT_EQ(h.Pixel(20, 0), 0xFFFFFFu) << "gaps stay untouched";
    EXPECT_EQ(h.Pixel(10, 3), 0xFF0000u) << "the hatch line";
    EXPECT_EQ(h.Pixel(10, 4), 0xFFFFFFu);
}

TEST(TBitmap, ChangesAreSignalledAndFilesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap b;
    int changes = 0;
    QObject::connect(&b, &TBitmap::changed, [&] { ++changes; });
    b.SetSize(2, 2);
    b.Ellipse(0, 0, 2, 2);
    EXPECT_EQ(changes, 2);
    b.SetPixel(1, 1, 0x123456);
    const QString path = dir.filePath("x.bmp");
    ASSERT_TRUE(b.SaveToFile(path));
    TBitmap c;
    ASSERT_TRUE(c.LoadFromFile(path));
    EXPECT_EQ(c.Pixel(1, 1), 0x123456u);
    EXPECT_FALSE(c.LoadFromFile(dir.filePath("missing.bmp")));
    EXPECT_FALSE(b.SaveToFile(dir.filePath("no/such/dir.bmp")));
}
