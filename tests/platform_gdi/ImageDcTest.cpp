/*
 * Pins down, pixel by pixel, what the drawing calls of ImageDc leave in a QImage. A test fills a
 * small image with one colour, draws on it through a context and compares the result as rows of
 * letters or as single pixels. Pen, brush, clip, colours and position stay in the context from
 * call to call, so they have to be set before the drawing that needs them; where a test sets none,
 * it relies on the values a new context starts with. The image is read while the context is still
 * alive, which works because these contexts paint at once.
 */
#include "platform/gdi/ImageDc.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

using namespace gdi;

namespace {

// COLORREF keeps red in its low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of
// QRgb. Pixels read from a QImage therefore go through FromQRgb before they are compared.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00,
                   kBlue = 0xFF0000, kGrey = 0x7F7F7F;
// Colours not listed here print as '?'. InvertRectAndSetPixel counts on that for its one cyan
// pixel.
const std::map<COLORREF, char> kLegend = {
    {kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kGrey, '-'}};

std::string Grid(const QImage &image) { return PixelGrid(image, kLegend); }

} // namespace

TEST(ImageDc, RectangleExcludesRightAndBottomEdge)
{
    QImage image = FilledImage(8, 6, kWhite);
    ImageDc dc(image);
    dc.SelectBrush(Brush::solid(kRed));
    // Right 6 and bottom 5 are left out: the outline takes columns 1 to 5 and rows 1 to 4, and the
    // brush gets the 3 by 2 pixels inside. The outline comes from the starting pen, black and one
    // pixel wide.
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Grid(image), "........\n"
                           ".#####..\n"
                           ".#rrr#..\n"
                           ".#rrr#..\n"
                           ".#####..\n"
                           "........\n");
}

TEST(ImageDc, RectangleIsNormalisedAndThinBoxesAreLines)
{
    QImage image = FilledImage(6, 5, kWhite);
    ImageDc dc(image);
    // The corners are sorted first and the right and bottom edges dropped afterwards, which gives
    // columns 1 to 3 and rows 1 and 2. A box two rows high is all outline.
    dc.Rectangle(4, 3, 1, 1);  // corners swapped
    dc.Rectangle(5, 0, 6, 5);  // one pixel wide
    EXPECT_EQ(Grid(image), ".....#\n"
                           ".###.#\n"
                           ".###.#\n"
                           ".....#\n"
                           ".....#\n");
}

TEST(ImageDc, NullPenFillsOnePixelLess)
{
    QImage image = FilledImage(8, 6, kWhite);
    ImageDc dc(image);
    dc.SelectPen({PenStyle::Null, 1, kBlack});
    dc.SelectBrush(Brush::solid(kRed));
    // Same box as in the outlined test, but the fill ends at column 4 and row 3. Without a pen GDI
    // makes a rectangle one pixel narrower and shorter; it does not let the fill grow into the
    // place of the outline.
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Grid(image), "........\n"
                           ".rrrr...\n"
                           ".rrrr...\n"
                           ".rrrr...\n"
                           "........\n"
                           "........\n");
}

TEST(ImageDc, LineToLeavesOutTheEndPixelAndMovesThePosition)
{
    struct Case {
        Point from, to;
        std::string grid;
    };
    // The start is painted and the end is not, in either direction: 1 to 5 lights columns 1 to 4,
    // and 4 to 0 lights columns 4 down to 1, so the first two cases give the same picture. A line
    // to its own start lights nothing.
    const Case cases[] = {
        {{1, 1}, {5, 1}, "......\n.####.\n......\n......\n......\n"},
        {{4, 1}, {0, 1}, "......\n.####.\n......\n......\n......\n"},
        {{2, 0}, {2, 4}, "..#...\n..#...\n..#...\n..#...\n......\n"},
        {{0, 0}, {4, 4}, "#.....\n.#....\n..#...\n...#..\n......\n"},
        {{3, 3}, {3, 3}, "......\n......\n......\n......\n......\n"},
    };
    for (const Case &c : cases) {
        QImage image = FilledImage(6, 5, kWhite);
        ImageDc dc(image);
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(Grid(image), c.grid) << c.from.x << "," << c.from.y << " -> " << c.to.x;
        // The position reaches the end point although that pixel stays bare; the next LineTo
        // paints it as its own start.
        EXPECT_EQ(dc.state().position, c.to);
    }
}

TEST(ImageDc, PolylineDrawsEveryPointButTheLast)
{
    QImage image = FilledImage(5, 4, kWhite);
    ImageDc dc(image);
    const Point pts[] = {{0, 0}, {3, 0}, {3, 3}};
    // The first segment stops before the corner 3,0 and the second one paints it, so corners have
    // no holes and only the final point 3,3 stays bare.
    dc.Polyline(pts);
    EXPECT_EQ(Grid(image), "####.\n"
                           "...#.\n"
                           "...#.\n"
                           ".....\n");
}

TEST(ImageDc, CosmeticDashGapsTakeTheBackgroundOnlyWhenOpaque)
{
    for (BkMode mode : {BkMode::Opaque, BkMode::Transparent}) {
        QImage image = FilledImage(30, 1, kWhite);
        ImageDc dc(image);
        dc.SelectPen({PenStyle::Dash, 1, kBlack});
        // Set in both modes, so that the mode alone decides whether the gap turns green.
        dc.SetBkColor(kGreen);
        dc.SetBkMode(mode);
        dc.MoveTo(0, 0);
        dc.LineTo(30, 0);
        const std::string gap = mode == BkMode::Opaque ? "gggggg" : "......";
        // A dash is 18 pixels on and 6 off. The 30 pixels hold one whole period of 24 and the
        // first 6 pixels of the next dash.
        EXPECT_EQ(Grid(image), std::string(18, '#') + gap + "######\n");
    }
}

TEST(ImageDc, CosmeticPatternsAndTheirPhaseAcrossLineTo)
{
    struct Case {
        PenStyle style;
        std::string row;
    };
    // The rows are 24 pixels long, a whole number of periods for each style. DashDot, for example,
    // is 9 on, 6 off, 3 on, 6 off.
    const Case cases[] = {
        {PenStyle::Dot, "###...###...###...###...\n"},
        {PenStyle::DashDot, "#########......###......\n"},
        {PenStyle::DashDotDot, "#########...###...###...\n"},
    };
    for (const Case &c : cases) {
        QImage image = FilledImage(24, 1, kWhite);
        ImageDc dc(image);
        dc.SelectPen({c.style, 0, kBlack});
        dc.SetBkMode(BkMode::Transparent);
        dc.MoveTo(0, 0);
        dc.LineTo(10, 0);  // the pattern carries on into the next LineTo
        // This piece starts 10 pixels into the pattern. For DashDot that is the second pixel of
        // the first gap; starting the pattern afresh would light it.
        dc.LineTo(24, 0);
        EXPECT_EQ(Grid(image), c.row) << int(c.style);
    }
}

TEST(ImageDc, RectangleOutlineWithADashedPenInTheBackgroundColourIsSolid)
{
    // A frame drawn in white with white gaps is a white frame.
    QImage image = FilledImage(6, 4, kBlack);
    ImageDc dc(image);
    dc.SelectPen({PenStyle::Dash, 1, kWhite});
    dc.SetBkColor(kWhite);
    dc.SelectBrush(Brush::solid(kGrey));
    // The excluded right edge 5 leaves column 5 black, and the grey brush shows only in the 3 by 2
    // pixels within the outline.
    dc.Rectangle(0, 0, 5, 4);
    EXPECT_EQ(Grid(image), ".....#\n"
                           ".---.#\n"
                           ".---.#\n"
                           ".....#\n");
}

TEST(ImageDc, HatchPatternsAreAlignedToTheBrushOriginAndLeaveGapsAlone)
{
    struct Case {
        HatchStyle hatch;
        Point origin;
        // Tells whether a hatch line runs through a pixel. A plain function pointer takes only
        // lambdas without captures, so a case with a shifted origin has the shift worked into its
        // formula.
        bool (*onLine)(int x, int y);
    };
    // The tile is 8 by 8, with the horizontal line in row 3 and the vertical one in column 4,
    // counted from the brush origin. Origin x 2 moves column 4 to 6; origin y 5 moves row 3 to 8,
    // which is row 0 of the next tile.
    const Case cases[] = {
        {HatchStyle::Horizontal, {0, 0}, [](int, int y) { return y % 8 == 3; }},
        {HatchStyle::Vertical, {0, 0}, [](int x, int) { return x % 8 == 4; }},
        {HatchStyle::FDiagonal, {0, 0}, [](int x, int y) { return x % 8 == y % 8; }},
        {HatchStyle::BDiagonal, {0, 0}, [](int x, int y) { return x % 8 == 7 - y % 8; }},
        {HatchStyle::Cross, {0, 0}, [](int x, int y) { return x % 8 == 4 || y % 8 == 3; }},
        {HatchStyle::DiagCross, {0, 0},
         [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }},
        {HatchStyle::Vertical, {2, 0}, [](int x, int) { return x % 8 == 6; }},
        {HatchStyle::Horizontal, {0, 5}, [](int, int y) { return y % 8 == 0; }},
    };
    for (const Case &c : cases) {
        QImage image = FilledImage(16, 16, kGrey);
        ImageDc dc(image);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetBrushOrg(c.origin);
        dc.FillRect({0, 0, 16, 16}, Brush::hatched(c.hatch, kBlue));
        // Four tiles are visited, so the repeat is checked along with the shape. ASSERT ends the
        // test at the first wrong pixel instead of reporting up to 256 of them.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(FromQRgb(image.pixel(x, y)), c.onLine(x, y) ? kBlue : kGrey)
                    << int(c.hatch) << " at " << x << "," << y;
    }
}

TEST(ImageDc, OpaqueHatchGapsTakeTheBackgroundColour)
{
    QImage image = FilledImage(8, 8, kGrey);
    ImageDc dc(image);
    // SetBkMode is not called: a new context is opaque, and so the gaps are painted.
    dc.SetBkColor(kGreen);
    dc.FillRect({0, 0, 8, 8}, Brush::hatched(HatchStyle::Horizontal, kBlue));
    EXPECT_EQ(FromQRgb(image.pixel(0, 3)), kBlue);
    EXPECT_EQ(FromQRgb(image.pixel(0, 0)), kGreen);
}

TEST(ImageDc, PatternBrushTilesFromTheOriginInItsTwoColours)
{
    MonoImage pattern(2, 2);
    pattern.setPixel(0, 0, true);
    pattern.setPixel(1, 1, true);
    QImage image = FilledImage(5, 3, kWhite);
    ImageDc dc(image);
    dc.SetBrushOrg({1, 0});
    // The first colour is for clear pattern pixels, the second for set ones. With origin 1, image
    // column 1 falls on pattern pixel 0,0, which is set and gives blue. Column 0 lies at -1 from
    // the origin and must wrap to pattern column 1, not to -1 as a bare % would give.
    dc.FillRect({0, 0, 5, 3}, Brush::fromPattern(pattern, kRed, kBlue));
    EXPECT_EQ(Grid(image), "rbrbr\n"
                           "brbrb\n"
                           "rbrbr\n");
}

TEST(ImageDc, MonoBlitPaintsSetPixelsOnlyAtZoom100And200)
{
    MonoImage mono(3, 2);
    mono.setPixel(0, 0, true);
    mono.setPixel(2, 0, true);
    mono.setPixel(1, 1, true);
    {
        QImage image = FilledImage(5, 4, kGrey);
        ImageDc dc(image);
        // The target is 3 by 2 like the mask, so pixels map one to one. Clear mask pixels keep the
        // grey even though the context is opaque.
        dc.MonoBlit({1, 1, 4, 3}, mono, kRed);
        EXPECT_EQ(Grid(image), "-----\n"
                               "-r-r-\n"
                               "--r--\n"
                               "-----\n");
    }
    {
        QImage image = FilledImage(8, 6, kGrey);
        ImageDc dc(image);
        // A target of 6 by 4 turns each mask pixel into a block of 2 by 2.
        dc.MonoBlit({1, 1, 7, 5}, mono, kRed);
        EXPECT_EQ(Grid(image), "--------\n"
                               "-rr--rr-\n"
                               "-rr--rr-\n"
                               "---rr---\n"
                               "---rr---\n"
                               "--------\n");
    }
}

TEST(ImageDc, MonoBlitReadsBottomUpRowsAndIgnoresEmptyTargets)
{
    // A bottom-up 1-bit DIB: the first stored row is the bottom one.
    const std::uint8_t bits[] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    // Rows are 4 bytes apart and the highest bit is the leftmost pixel. 0x80 sets x 0 in the
    // bottom row, 0x40 sets x 1 in the top row.
    auto mono = MonoImage::fromBits(bits, 2, 2, 4, true);
    ASSERT_TRUE(mono);
    QImage image = FilledImage(2, 2, kGrey);
    ImageDc dc(image);
    // A target of zero width draws nothing; the call after it shows that the context still works.
    dc.MonoBlit({0, 0, 0, 2}, *mono, kRed);
    dc.MonoBlit({0, 0, 2, 2}, *mono, kRed);
    EXPECT_EQ(Grid(image), "-r\n"
                           "r-\n");
    // Three rows of 4 bytes take 12 bytes and the array has 8. In the next check 40 pixels take 5
    // bytes a row, more than the stride of 4. Both give an empty result.
    EXPECT_FALSE(MonoImage::fromBits(bits, 2, 3, 4, true)) << "fewer bytes than rows";
    EXPECT_FALSE(MonoImage::fromBits(bits, 40, 1, 4, true)) << "stride too small";
}

TEST(ImageDc, StretchBltByNearestPixelLeavesOutsideSourceAlone)
{
    QImage source = FilledImage(2, 2, kRed);
    source.setPixel(1, 0, ToQRgb(kBlue));
    source.setPixel(0, 1, ToQRgb(kGreen));
    {
        QImage image = FilledImage(6, 4, kGrey);
        ImageDc dc(image);
        // Doubling repeats each source pixel in a 2 by 2 block, with no mixing of colours at the
        // borders.
        dc.StretchBlt(0, 0, 4, 4, source, 0, 0, 2, 2);
        EXPECT_EQ(Grid(image), "rrbb--\nrrbb--\nggrr--\nggrr--\n");
    }
    {
        // Source rectangle starting one pixel left of the image and running past its right.
        QImage image = FilledImage(4, 2, kGrey);
        ImageDc dc(image);
        // The scale is 1, so target column n reads source column n - 1. Columns 0 and 3 would read
        // -1 and 2, outside the source, and keep their grey.
        dc.StretchBlt(0, 0, 4, 2, source, -1, 0, 4, 2);
        EXPECT_EQ(Grid(image), "-rb-\n-gr-\n");
    }
    {
        // Wholly outside, or zero extents: nothing changes.
        QImage image = FilledImage(4, 2, kGrey);
        ImageDc dc(image);
        dc.StretchBlt(0, 0, 4, 2, source, 5, 5, 2, 2);
        dc.StretchBlt(0, 0, 0, 2, source, 0, 0, 2, 2);
        // Source row 2 is the first one below a source two rows high.
        dc.BitBlt(0, 0, 4, 2, source, 0, 2);
        EXPECT_EQ(Grid(image), "----\n----\n");
    }
    {
        // Shrinking keeps every other pixel.
        QImage wide = FilledImage(4, 1, kRed);
        wide.setPixel(1, 0, ToQRgb(kBlue));
        wide.setPixel(3, 0, ToQRgb(kBlue));
        QImage image = FilledImage(2, 1, kGrey);
        ImageDc dc(image);
        // Target column n reads source column 2n, here 0 and 2, both red. Averaging neighbours
        // would bring in blue.
        dc.StretchBlt(0, 0, 2, 1, wide, 0, 0, 4, 1);
        EXPECT_EQ(Grid(image), "rr\n");
    }
}

TEST(ImageDc, ClipRectanglePolygonSaveAndRestore)
{
    QImage image = FilledImage(6, 4, kWhite);
    ImageDc dc(image);
    const int level = dc.SaveDC();
    dc.SelectClipRect({1, 1, 3, 3});
    dc.FillRect({0, 0, 6, 4}, Brush::solid(kRed));
    dc.SaveDC();
    dc.SelectClipNone();
    // A negative argument counts back from the latest save, so this undoes only the second SaveDC.
    dc.RestoreDC(-1);  // the rectangle clip is back
    dc.FillRect({0, 0, 6, 4}, Brush::solid(kBlue));
    EXPECT_EQ(Grid(image), "......\n.bb...\n.bb...\n......\n");
    // A positive argument names a level returned by SaveDC. This one was taken before any clip was
    // set, hence the empty clip below.
    ASSERT_TRUE(dc.RestoreDC(level));
    EXPECT_TRUE(dc.state().clip.empty());
    EXPECT_FALSE(dc.RestoreDC(1)) << "the level was consumed";

    QImage tri = FilledImage(6, 4, kWhite);
    ImageDc dc2(tri);
    const Point poly[] = {{0, 0}, {4, 0}, {0, 4}};
    dc2.SelectClipPolygon(poly);
    // This narrows the triangle instead of replacing it. Column 0 goes, which leaves columns 1 and
    // 2 in row 0 and column 1 in row 1.
    dc2.IntersectClipRect({1, 0, 6, 4});
    dc2.FillRect({0, 0, 6, 4}, Brush::solid(kRed));
    dc2.SetPixel(5, 3, kRed);  // outside the clip
    EXPECT_EQ(Grid(tri), ".rr...\n.r....\n......\n......\n");
}

TEST(ImageDc, PolygonClipCoversExactlyTheRowsItSpans)
{
    // Rows from the polygon's top up to, not including, its bottom; none beyond the surface.
    QImage image = FilledImage(7, 5, kWhite);
    ImageDc dc(image);
    const Point square[] = {{2, 1}, {5, 1}, {5, 3}, {2, 3}};
    dc.SelectClipPolygon(square);
    dc.FillRect({0, 0, 7, 5}, Brush::solid(kRed));
    EXPECT_EQ(Grid(image), ".......\n..rrr..\n..rrr..\n.......\n.......\n");
    const Point tall[] = {{1, -100}, {3, -100}, {3, 100}, {1, 100}};
    // Selecting a polygon replaces the previous clip: blue reaches column 1 and all five rows,
    // which the square did not allow.
    dc.SelectClipPolygon(tall);
    dc.FillRect({0, 0, 7, 5}, Brush::solid(kBlue));
    EXPECT_EQ(Grid(image), ".bb....\n.bbrr..\n.bbrr..\n.bb....\n.bb....\n");
}

TEST(ImageDc, ClipStaysInDeviceSpaceUnderTheWorldTransform)
{
    QImage image = FilledImage(8, 3, kWhite);
    ImageDc dc(image);
    // A pure shift by 4 to the right and 1 down.
    dc.SetWorldTransform({1, 0, 0, 1, 4, 1});
    // If the clip were shifted too, it would start at x 4 and let the whole rectangle through,
    // columns 6 and 7 included.
    dc.SelectClipRect({0, 0, 6, 3});
    dc.SelectPen({PenStyle::Null, 0, 0});
    dc.SelectBrush(Brush::solid(kRed));
    dc.Rectangle(0, 0, 5, 2);  // lands at x 4..7, y 1; clipped at x 6
    EXPECT_EQ(Grid(image), "........\n....rr..\n........\n");
    // Logical 0,0 is device 4,1, inside the red; logical 0,-1 is device 4,0, just above it.
    EXPECT_EQ(dc.GetPixel(0, 0), kRed) << "GetPixel is in logical coordinates";
    EXPECT_EQ(dc.GetPixel(0, -1), kWhite);
    dc.ResetWorldTransform();
    // With the transform gone, x 8 is one past the last column, and reading there gives
    // CLR_INVALID.
    EXPECT_EQ(dc.GetPixel(8, 0), CLR_INVALID);
}

TEST(ImageDc, EllipseStaysInsideItsBoxAndFillsItsCentre)
{
    for (bool withPen : {true, false}) {
        QImage image = FilledImage(16, 12, kWhite);
        ImageDc dc(image);
        if (!withPen) {
            dc.SelectPen({PenStyle::Null, 0, 0});
        }
        dc.SelectBrush(Brush::solid(kRed));
        dc.Ellipse(2, 1, 14, 11);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // Right 14 and bottom 11 are excluded, as for Rectangle.
                const bool inBox = x >= 2 && x < 14 && y >= 1 && y < 11;
                if (!inBox) {
                    ASSERT_EQ(FromQRgb(image.pixel(x, y)), kWhite) << x << "," << y;
                }
            }
        // The corner pixels belong to the box but lie outside the curve.
        for (Point corner : {Point{2, 1}, Point{13, 1}, Point{2, 10}, Point{13, 10}})
            EXPECT_EQ(FromQRgb(image.pixel(corner.x, corner.y)), kWhite);
        EXPECT_EQ(FromQRgb(image.pixel(8, 6)), kRed);
        if (withPen) {
            // The outline touches the outermost pixels of the box on its four sides: columns 2 and
            // 13, rows 1 and 10.
            EXPECT_EQ(FromQRgb(image.pixel(2, 6)), kBlack);
            EXPECT_EQ(FromQRgb(image.pixel(13, 6)), kBlack);
            EXPECT_EQ(FromQRgb(image.pixel(8, 1)), kBlack);
            EXPECT_EQ(FromQRgb(image.pixel(8, 10)), kBlack);
        }
    }
}

TEST(ImageDc, ArcRunsCounterClockwiseBetweenItsRays)
{
    auto draw = [](Point start, Point end) {
        QImage image = FilledImage(21, 21, kWhite);
        ImageDc dc(image);
        // The last four numbers only give directions from the centre, so points far outside the
        // box will do.
        dc.Arc(0, 0, 21, 21, start.x, start.y, end.x, end.y);
        return image;
    };
    // From the ray to the right to the ray upwards: the top-right quarter only.
    const QImage quarter = draw({30, 10}, {10, -30});
    int inside = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (FromQRgb(quarter.pixel(x, y)) == kBlack) {
                ++inside;
                // The centre is at 10,10; one pixel of slack is left on both sides for the ends of
                // the arc.
                EXPECT_TRUE(x >= 9 && y <= 11) << x << "," << y;
            }
    // An arc that drew nothing would pass the loop above.
    EXPECT_GT(inside, 10);
    // Equal rays: the whole ellipse, touching all four sides.
    const QImage full = draw({30, 10}, {30, 10});
    EXPECT_EQ(FromQRgb(full.pixel(0, 10)), kBlack);
    EXPECT_EQ(FromQRgb(full.pixel(20, 10)), kBlack);
    EXPECT_EQ(FromQRgb(full.pixel(10, 0)), kBlack);
    EXPECT_EQ(FromQRgb(full.pixel(10, 20)), kBlack);
    EXPECT_EQ(FromQRgb(full.pixel(10, 10)), kWhite) << "outline only";
}

TEST(ImageDc, PolygonFillsByTheAlternateRule)
{
    // A square traced twice around is one winding, the inner square of a figure-eight is not
    // filled: use a frame polygon with a bridge.
    QImage image = FilledImage(7, 7, kWhite);
    ImageDc dc(image);
    dc.SelectPen({PenStyle::Null, 0, 0});
    dc.SelectBrush(Brush::solid(kRed));
    // The bridge from 0,0 to 2,2 is walked out and, by the closing edge, back again, so it leaves
    // no seam. A ray from the hole crosses the inner and the outer edge, an even number, and the
    // hole stays bare.
    const Point frame[] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}, {0, 0},
                           {2, 2}, {2, 5}, {5, 5}, {5, 2}, {2, 2}};
    dc.Polygon(frame);
    EXPECT_EQ(Grid(image), "rrrrrrr\n"
                           "rrrrrrr\n"
                           "rr...rr\n"
                           "rr...rr\n"
                           "rr...rr\n"
                           "rrrrrrr\n"
                           "rrrrrrr\n");
}

TEST(ImageDc, InvertRectAndSetPixel)
{
    QImage image = FilledImage(4, 2, kWhite);
    ImageDc dc(image);
    dc.SetPixel(0, 0, kRed);
    dc.InvertRect({0, 0, 2, 2});
    // Pixel 1,1 is inverted a second time and is white again, while its three neighbours have been
    // inverted once.
    dc.InvertRect({1, 1, 2, 2});
    EXPECT_EQ(FromQRgb(image.pixel(0, 0)), 0xFFFF00u);
    EXPECT_EQ(Grid(image), "?#..\n#...\n");
}

TEST(ImageDc, TextIsDrawnFromTheTopLeftOfItsCell)
{
    QImage image = FilledImage(80, 30, kWhite);
    ImageDc dc(image);
    dc.SelectFont({"Arial", 20, 400, 0});
    dc.SetTextColor(kBlue);
    dc.SetBkColor(kGreen);
    const std::string text = "\xC0\xE1";  // cp1251 "Аб"
    const Size extent = dc.GetTextExtent(text);
    EXPECT_EQ(extent.cy, 20);
    EXPECT_GT(extent.cx, 10);
    dc.TextOut(5, 4, text);
    // The opaque cell is exactly the extent; glyph pixels lie inside it.
    EXPECT_EQ(FromQRgb(image.pixel(5, 4)), kGreen);
    EXPECT_EQ(FromQRgb(image.pixel(5 + extent.cx - 1, 4 + extent.cy - 1)), kGreen);
    EXPECT_EQ(FromQRgb(image.pixel(4, 4)), kWhite);
    EXPECT_EQ(FromQRgb(image.pixel(5, 4 + extent.cy)), kWhite);
    int bluish = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF c = FromQRgb(image.pixel(x, y));
            // Glyph edges may be blended with the green behind them, so the test takes strongly
            // blue pixels, not only pure blue ones.
            if (BlueOf(c) > 200 && RedOf(c) < 100) {
                ++bluish;
                EXPECT_TRUE(x >= 5 && x < 5 + extent.cx && y >= 4 && y < 4 + extent.cy);
            }
        }
    EXPECT_GT(bluish, 10);
}

TEST(ImageDc, TextTakesAnyEscapement)
{
    QImage image = FilledImage(40, 40, kWhite);
    ImageDc dc(image);
    // Escapement is in tenths of a degree: -900 is a quarter turn and 3600 a full one. The int
    // extremes must get through any negation or reduction of the angle.
    for (int escapement : {-2147483647 - 1, 2147483647, -900, 3600}) {
        dc.SelectFont({"Arial", 12, 400, escapement});
        dc.TextOut(20, 20, "Ab");
        EXPECT_GT(dc.GetTextExtent("Ab").cx, 0) << escapement;
    }
}

TEST(ImageDc, HugeCoordinatesFinishQuickly)
{
    QImage image = FilledImage(10, 10, kWhite);
    ImageDc dc(image);
    dc.MoveTo(-2000000000, 5);
    dc.LineTo(2000000000, 5);
    // Right minus left is 4294967295 here, which does not fit an int.
    dc.Rectangle(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647);
    // The target starts at the smallest int and ends at x -1, so no column of it reaches the
    // surface.
    dc.StretchBlt(-2147483647 - 1, 0, 2147483647, 10, image, 0, 0, 2147483647, 10);
    const Point poly[] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    dc.SelectClipPolygon(poly);
    dc.InvertRect({-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647});
    // The pixel was still white before the inversion: the rectangle filled it with the starting
    // brush and its outline lies far away. The clip polygon contains it, so it is inverted once,
    // to 0.
    EXPECT_EQ(FromQRgb(image.pixel(0, 0)), 0xFFFFFFu ^ 0xFFFFFFu);
}

TEST(ImageDc, AnEmptySurfaceTakesEveryCallAndDrawsNothing)
{
    QImage empty;
    // A null image has no pixels, so every coordinate is off the surface and the calls have
    // nothing to write to.
    ImageDc dc(empty);
    EXPECT_EQ(dc.size(), (Size{0, 0}));
    dc.SelectPen({PenStyle::Solid, 5, kBlack});
    dc.Rectangle(0, 0, 4, 4);
    dc.Ellipse(0, 0, 4, 4);
    dc.Arc(0, 0, 4, 4, 0, 0, 4, 4);
    dc.TextOut(0, 0, "abc");
    dc.FillRect({0, 0, 4, 4}, Brush::hatched(HatchStyle::Cross, kRed));
    dc.SetPixel(0, 0, kRed);
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_TRUE(empty.isNull());
}
