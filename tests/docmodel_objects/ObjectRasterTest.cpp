// The two-colour raster of a map object: its bottom-up 1-bit layout, allocation and resizing,
// pixels, lines and flood fills.
#include "ObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using Pixels = std::vector<std::string>;

// Every test starts with a raster that has no bits, so it must call AllocRaster before drawing.
// The schema has to be declared before the raster, whose initialiser uses it. bits() returns a
// copy, which lets a test keep a snapshot while the raster changes.
class ObjectRaster : public ::testing::Test {
protected:
    ObjectSchema s;
    ComPtr<TMapObject> raster = makeObject(s, TMapObject::Raster);
    std::vector<std::uint8_t> bits() const { return {raster->rasterBits().begin(), raster->rasterBits().end()}; }
};

// A pixel's byte is (rows - 1 - y) x bytes per row + x / 8, and the leftmost pixel of a byte is
// its highest bit. With 8 bytes per row, (32,0) is byte 8 + 4 = 12, mask 0x80, and (9,1) is byte
// 1, mask 0x40.
TEST_F(ObjectRaster, ThirtyThreeColumnsTakeTwoWordsPerRowStoredBottomRowFirst)
{
    ASSERT_EQ(raster->AllocRaster(33, 2), 0);
    EXPECT_EQ(raster->wordsPerRow(), 2);
    EXPECT_EQ(raster->rows(), 2);
    EXPECT_EQ(bits(), std::vector<std::uint8_t>(16, 0));

    raster->SetPixel(32, 0, true); // top row: the second half of the buffer
    raster->SetPixel(0, 1, true);  // bottom row: the first byte
    raster->SetPixel(9, 1, true);
    EXPECT_EQ(bits(), (std::vector<std::uint8_t>{0x80, 0x40, 0, 0, 0, 0, 0, 0,  //
                                                 0, 0, 0, 0, 0x80, 0, 0, 0}));
    EXPECT_TRUE(raster->GetPixel(32, 0));
    EXPECT_FALSE(raster->GetPixel(32, 1));
    raster->SetPixel(9, 1, false);
    EXPECT_EQ(bits()[1], 0);
}

TEST_F(ObjectRaster, PixelsOutsideTheRowsWordsAreIgnored)
{
    ASSERT_EQ(raster->AllocRaster(33, 2), 0);
    // Columns 33..63 lie in the last word of a row and still count.
    raster->SetPixel(63, 0, true);
    EXPECT_TRUE(raster->GetPixel(63, 0));
    // The limit is the 64 columns of the two words, not the width of 33. The last pair has a valid
    // row, so only the column check can reject it. The comparison after the loop proves that no
    // ignored write landed elsewhere in the buffer.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {64, 0}, {0, 2}, {1 << 30, 1}}) {
        raster->SetPixel(x, y, true);
        EXPECT_FALSE(raster->GetPixel(x, y)) << x << "," << y;
    }
    std::vector<std::uint8_t> expected(16, 0);
    // Column 63 of the top row is the lowest bit of the last byte: 8 + 63 / 8 = 15, mask 0x01.
    expected[15] = 0x01;
    EXPECT_EQ(bits(), expected);
}

TEST_F(ObjectRaster, AllocationRefusesSizesBelowOneAndRastersNoChunkCanHold)
{
    // Starting from an allocated raster shows that a refusal also drops the old bits, unlike
    // ResizeRaster, which keeps them.
    ASSERT_EQ(raster->AllocRaster(8, 8), 0);
    // The last size is refused for its total: 0x7FFFFFFF columns need 0x04000000 words, or 2^28
    // bytes per row, and 300 such rows exceed 2^32 bytes.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -7}, {0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF, 300}}) {
        EXPECT_EQ(raster->AllocRaster(w, h), 1) << w << "x" << h;
        EXPECT_EQ(raster->width(), 0);
        EXPECT_EQ(raster->height(), 0);
        EXPECT_EQ(raster->wordsPerRow(), 0);
        EXPECT_EQ(raster->rows(), 0);
        EXPECT_TRUE(raster->rasterBits().empty());
    }
    // Another type has no raster.
    ComPtr<TMapObject> line = makeObject(s, TMapObject::Polyline);
    EXPECT_EQ(line->AllocRaster(8, 8), 1);
    line->SetPixel(0, 0, true);
    EXPECT_FALSE(line->GetPixel(0, 0));
}

TEST_F(ObjectRaster, ResizeCopiesWholeWordsAnchoredAtTheTopLeft)
{
    ASSERT_EQ(raster->AllocRaster(40, 3), 0);
    // Columns 5 and 25 share a row's first word and column 35 lies in the second. Shrinking to 20
    // columns keeps one word, so 35 is lost, while 25 survives although it is outside the new
    // width. The pixel in row 2 goes with its row.
    for (int x : {5, 25, 35}) raster->SetPixel(x, 0, true);
    raster->SetPixel(1, 2, true);

    raster->ResizeRaster(20, 2);
    EXPECT_EQ(raster->width(), 20);
    EXPECT_EQ(raster->wordsPerRow(), 1);
    EXPECT_EQ(raster->rows(), 2);
    // The top row stays on top: now the second word of the buffer; bit 25 is still there.
    EXPECT_EQ(bits(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0x04, 0, 0, 0x40}));
    EXPECT_TRUE(raster->GetPixel(25, 0));

    raster->ResizeRaster(40, 4);
    // Widening again brings column 25 back into view, while column 35 stays clear because its word
    // was discarded. The added row appears at the bottom, so old rows have to move within the
    // bottom-up buffer.
    EXPECT_EQ(picture(*raster, 40), (Pixels{".....#...................#..............",
                                            "........................................",
                                            "........................................",
                                            "........................................"}));

    // A refused size leaves the raster as it was.
    const auto before = bits();
    raster->ResizeRaster(0, 4);
    EXPECT_EQ(bits(), before);
    EXPECT_EQ(raster->width(), 40);
    EXPECT_EQ(raster->rows(), 4);
}

TEST_F(ObjectRaster, RasterLinesStepAlongTheLongerAxis)
{
    // The shorter axis is rounded down: from (0,0) to (6,3), x = 1 gives 0.5 and stays in row 0,
    // and x = 3 gives 1.5 and stays in row 1. The second case swaps the ends and must set the same
    // pixels. In the far cases the ends differ by 4,000,000,000, which does not fit a 32-bit int.
    struct Case {
        int x0, y0, x1, y1;
        Pixels expected;
    } cases[] = {
        {0, 0, 6, 3, {"##......", "..##....", "....##..", "......#.", "........"}},
        {6, 3, 0, 0, {"##......", "..##....", "....##..", "......#.", "........"}},
        {1, 0, 3, 4, {".#......", ".#......", "..#.....", "..#.....", "...#...."}},
        {0, 4, 4, 0, {"....#...", "...#....", "..#.....", ".#......", "#......."}},
        // Equal ends set the one pixel.
        {3, 2, 3, 2, {"........", "........", "...#....", "........", "........"}},
        // Far ends outside the raster: only the steps inside are taken.
        {-2000000000, 1, 2000000000, 1, {"........", "########", "........", "........", "........"}},
        {2, -2000000000, 2, 2000000000, {"..#.....", "..#.....", "..#.....", "..#.....", "..#....."}},
    };
    for (const Case &c : cases) {
        ComPtr<TMapObject> r = makeObject(s, TMapObject::Raster);
        ASSERT_EQ(r->AllocRaster(8, 5), 0);
        r->RasterLine(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(picture(*r, 8), c.expected) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST_F(ObjectRaster, RasterRectangleDrawsTheFourSides)
{
    ASSERT_EQ(raster->AllocRaster(6, 4), 0);
    // The corners come in reverse order and both belong to the rectangle, so columns 1 to 4 and
    // rows 0 to 3 are outlined and the inside stays clear.
    raster->RasterRectangle(4, 3, 1, 0);
    EXPECT_EQ(picture(*raster, 6), (Pixels{".####.", ".#..#.", ".#..#.", ".####."}));
}

TEST_F(ObjectRaster, FloodFillSetsTheConnectedClearArea)
{
    // The fill works on the four neighbours of a pixel and does not set the start pixel itself.
    // That pixel is set only when a filled neighbour reaches it again, so a single walled-in pixel
    // stays clear. For the same reason a start at (-1,0) works: its right neighbour (0,0) is
    // inside and carries the fill on.
    struct Case {
        const char *what;
        Pixels start;
        int x, y;
        Pixels expected;
    } cases[] = {
        {"inside a ring", {"#####.", "#...#.", "#...#.", "#####."}, 2, 1,
         {"#####.", "#####.", "#####.", "#####."}},
        {"the start pixel is set when the fill comes back to it", {"......", "......"}, 0, 0,
         {"######", "######"}},
        {"a clear pixel walled in on four sides changes nothing", {".#....", "#.#...", ".#...."}, 1, 1,
         {".#....", "#.#...", ".#...."}},
        {"diagonals do not connect", {"..#...", ".#....", "#....."}, 0, 0,
         {"###...", "##....", "#....."}},
        {"a start left of the raster fills from its right neighbour", {"..#...", "..#..."}, -1, 0,
         {"###...", "###..."}},
        {"a start far outside reaches nothing", {"......"}, 100, 100, {"......"}},
    };
    for (const Case &c : cases) {
        ComPtr<TMapObject> r = makeObject(s, TMapObject::Raster);
        ASSERT_EQ(r->AllocRaster(int(c.start[0].size()), int(c.start.size())), 0);
        draw(*r, c.start);
        r->FloodFill(c.x, c.y);
        EXPECT_EQ(picture(*r, int(c.start[0].size())), c.expected) << c.what;
    }
}

TEST_F(ObjectRaster, FloodFillStaysInsideTheWidthThoughTheWordIsWider)
{
    ASSERT_EQ(raster->AllocRaster(33, 3), 0);
    raster->FloodFill(0, 0);
    const auto b = bits();
    // Pixels can be set up to column 63, but the fill must stop after column 32. Each row is thus
    // four full bytes and one bit, and as all rows are equal their stored order does not matter
    // here.
    for (int row = 0; row < 3; ++row) {
        const std::vector<std::uint8_t> word(b.begin() + row * 8, b.begin() + row * 8 + 8);
        EXPECT_EQ(word, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0})) << row;
    }
}

TEST_F(ObjectRaster, ClippedFillLeavesPixelsWhoseMapPointIsCovered)
{
    ASSERT_EQ(raster->AllocRaster(5, 2), 0);
    raster->SetPosition(100, 50);
    std::vector<std::pair<int, int>> asked;
    // The callback answers whether a map point is covered. A pixel's map point is the raster's
    // position plus its column and row, so (102,50) is pixel (2,0). That pixel stays clear, and
    // the fill reaches the rest of the top row through the row below.
    raster->FloodFillClipped(0, 0, [&](std::int32_t x, std::int32_t y) {
        asked.emplace_back(x, y);
        return x == 102 && y == 50;
    });
    EXPECT_EQ(picture(*raster, 5), (Pixels{"##.##", "#####"}));
    // Asked in map points, one per pixel.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{104, 51}), asked.end());
    // No point left of or above the raster is asked about, so the callback need not handle such
    // positions.
    EXPECT_EQ(std::find_if(asked.begin(), asked.end(), [](auto p) { return p.first < 100 || p.second < 50; }),
              asked.end());
}

TEST_F(ObjectRaster, ClearAndContent)
{
    EXPECT_FALSE(raster->HasContent());
    ASSERT_EQ(raster->AllocRaster(40, 2), 0);
    EXPECT_FALSE(raster->HasContent());
    raster->SetPixel(39, 1, true);
    EXPECT_TRUE(raster->HasContent());
    // Clearing zeroes the bits but keeps the allocation, so the raster can be drawn on again
    // without another AllocRaster.
    raster->Clear();
    EXPECT_FALSE(raster->HasContent());
    EXPECT_EQ(raster->wordsPerRow(), 2);
}
