/*
 * Checks how a mark is painted, through two backends. Figures drawn on a white QImage come back as
 * a text picture, so exact pixels can be compared. Curves, pen widths and the order of selections
 * are compared as the text of calls made on a recording device. Both helpers pass the same origin,
 * zoom in percent and flag to DrawEx, so expectations can be worked out by hand.
 */
#include "MarkFixture.h"

#include "platform/gdi/ImageDc.h"
#include "platform/gdi/RecordingDc.h"
#include "tests/platform_gdi/PixelGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

using ::testing::ElementsAre;

namespace {

// COLORREF keeps red in the lowest byte, so kRed is 0x0000FF and kBlue 0xFF0000, the reverse of
// the usual RGB notation.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
const std::map<COLORREF, char> kLegend = {
    {kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};

// The mark drawn on a white image through the QImage backend, as a picture.
std::string drawn(const TMapMark &mark, int w, int h, std::int32_t x, std::int32_t y, double zoom,
                  int flag = 1)
{
    QImage image = FilledImage(w, h, kWhite);
    gdi::ImageDc dc(image);
    mark.DrawEx(dc, x, y, zoom, flag);
    return PixelGrid(image, kLegend);
}

// The drawing calls (selections left out) of the mark through the recording backend.
std::vector<std::string> recorded(const TMapMark &mark, std::int32_t x, std::int32_t y, double zoom,
                                  int flag = 1)
{
    gdi::RecordingDc dc;
    mark.DrawEx(dc, x, y, zoom, flag);
    // With no name given, texts() returns SelectPen and SelectBrush entries among the shapes, so
    // callers compare the whole sequence in order.
    return dc.texts();
}

} // namespace

TEST(MarkDraw, AxisAlignedRectanglesAreExactAndExcludeTheirRightAndBottomEdge)
{
    // The corners (1,1) and (6,5) colour columns 1 to 5 and rows 1 to 4. The one-pixel border lies
    // inside that box and leaves 3 x 2 pixels of fill.
    MarkFixture f({figure(ftRectangle, {1, 1}, {6, 5}, {}, {}, kBlack, kRed)});
    EXPECT_EQ(drawn(*f.mark, 8, 6, 0, 0, 100), "........\n"
                                                ".#####..\n"
                                                ".#rrr#..\n"
                                                ".#rrr#..\n"
                                                ".#####..\n"
                                                "........\n");
    // Offset (1, 0) and zoom 50: (1 + 1) * 0.5 = 1, (1 + 6) * 0.5 = 3.5 -> 3, and so on.
    MarkFixture g({figure(ftRectangle, {1, 2}, {9, 10}, {}, {}, kBlack, kGreen)});
    // Across, the edges are (1 + 1) * 0.5 = 1 and (1 + 9) * 0.5 = 5; down, 2 * 0.5 = 1 and 10 *
    // 0.5 = 5. Columns and rows 1 to 4 are painted.
    EXPECT_EQ(drawn(*g.mark, 7, 7, 1, 0, 50), ".......\n"
                                               ".####..\n"
                                               ".#gg#..\n"
                                               ".#gg#..\n"
                                               ".####..\n"
                                               ".......\n"
                                               ".......\n");
}

TEST(MarkDraw, NoBorderFillsOnePixelLessAndNoFillLeavesTheInside)
{
    // Without a pen the fill covers columns 1 to 4 and rows 1 to 3, one less each way than the
    // same rectangle with its border.
    MarkFixture noPen({figure(ftRectangle, {1, 1}, {6, 5}, {}, {}, kNoColor, kRed)});
    EXPECT_EQ(drawn(*noPen.mark, 8, 6, 0, 0, 100), "........\n"
                                                    ".rrrr...\n"
                                                    ".rrrr...\n"
                                                    ".rrrr...\n"
                                                    "........\n"
                                                    "........\n");
    MarkFixture hollow({figure(ftRectangle, {1, 1}, {6, 5}, {}, {}, kBlue, kNoColor)});
    EXPECT_EQ(drawn(*hollow.mark, 8, 6, 0, 0, 100), "........\n"
                                                     ".bbbbb..\n"
                                                     ".b...b..\n"
                                                     ".b...b..\n"
                                                     ".bbbbb..\n"
                                                     "........\n");
    MarkFixture nothing({figure(ftRectangle, {1, 1}, {6, 5}, {}, {}, kNoColor, kNoColor),
                         figure(ftTriangle, {0, 0}, {7, 0}, {0, 5}, {}, kNoColor, kNoColor),
                         figure(ftLine, {0, 3}, {7, 3}, {}, {}, kNoColor, kNoColor)});
    EXPECT_EQ(drawn(*nothing.mark, 8, 6, 0, 0, 100), "........\n........\n........\n"
                                                      "........\n........\n........\n");
}

TEST(MarkDraw, AFilledTriangleCoversItsInterior)
{
    // The slanted side lies on x + y = 18. Inside samples stay below it, such as (14,2) with 16,
    // and outside ones lie above it or beyond the corner, such as (18,2) with 20, so the result
    // does not depend on how edge pixels are rounded. The fourth point is not part of the shape.
    MarkFixture f({figure(ftTriangle, {1, 1}, {17, 1}, {1, 17}, {99, 99}, kNoColor, kGreen)});
    QImage image = FilledImage(20, 20, kWhite);
    gdi::ImageDc dc(image);
    f.mark->Draw(dc, 0, 0, 100);
    for (auto [x, y] : {std::pair{2, 2}, {10, 3}, {3, 10}, {7, 7}, {14, 2}})
        EXPECT_EQ(gdi::FromQRgb(image.pixel(x, y)), kGreen) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {12, 12}, {18, 18}, {18, 2}, {2, 18}})
        EXPECT_EQ(gdi::FromQRgb(image.pixel(x, y)), kWhite) << x << "," << y;
}

TEST(MarkDraw, ZeroWidthLinesAreHiddenOnlyWithTheFlag)
{
    // Border width 1 at zoom 50 scales to 0.
    MarkFixture f({figure(ftLine, {0, 4}, {12, 4}, {}, {}, kBlack, kNoColor, 1)});
    const std::string empty = "........\n........\n........\n........\n";
    EXPECT_EQ(drawn(*f.mark, 8, 4, 0, 0, 50, 1), empty);
    // Flag 0 keeps the line one pixel thick: x runs from 0 to 12 * 0.5 = 6 with the end pixel left
    // out, at y = 4 * 0.5 = 2.
    EXPECT_EQ(drawn(*f.mark, 8, 4, 0, 0, 50, 0), "........\n"
                                                  "........\n"
                                                  "######..\n"
                                                  "........\n");
    // Other figures keep a one-pixel border at width 0 whatever the flag.
    MarkFixture r({figure(ftRectangle, {0, 0}, {6, 6}, {}, {}, kBlack, kNoColor, 0)});
    EXPECT_EQ(drawn(*r.mark, 4, 4, 0, 0, 50, 1), "###.\n"
                                                  "#.#.\n"
                                                  "###.\n"
                                                  "....\n");
}

TEST(MarkDraw, TheSelectedFigureShowsHandleSquaresOnItsPoints)
{
    // A handle reaches 3 pixels each way from its point, without its right and bottom edge: (4,4)
    // gives columns 1 to 6 and (12,4) columns 9 to 14. The squares cover their own line, so of its
    // pixels 4 to 11 only 7 and 8 stay visible.
    MarkFixture f({figure(ftLine, {4, 4}, {12, 4}, {}, {}, kBlack, kNoColor),
                   figure(ftLine, {0, 9}, {14, 9}, {}, {}, kBlack, kNoColor)});
    f.mark->setSelectedFigure(0);
    EXPECT_EQ(drawn(*f.mark, 16, 10, 0, 0, 100), "................\n"
                                                  ".bbbbbb..bbbbbb.\n"
                                                  ".brrrrb..brrrrb.\n"
                                                  ".brrrrb..brrrrb.\n"
                                                  ".brrrrb##brrrrb.\n"
                                                  ".brrrrb..brrrrb.\n"
                                                  ".bbbbbb..bbbbbb.\n"
                                                  "................\n"
                                                  "................\n"
                                                  "##############..\n");
}

// After each figure the device gets back the pen and brush it started with, here a solid black pen
// of width 0 and a solid white brush. That pair therefore closes all five groups of calls.
TEST(MarkDraw, PensBrushesAndCurvesThroughTheRecordingBackend)
{
    // For the ellipse, x = (2 + 2) * 1.5 = 6 and the width is 4 * 1.5 = 6. The zero-width line is
    // hidden by a null pen, not by dropping calls: MoveTo and LineTo still come, and the end y of
    // (1 - 2) * 1.5 = -1.5 becomes -1, as truncation goes toward zero. The sector becomes an Arc,
    // which does not fill, so its brush is selected without showing.
    MarkFixture f({
        figure(ftEllipse, {2, 4}, {10, 12}, {}, {}, 0x123456, kNoColor, 4),
        figure(ftSector, {-2, 0}, {6, 8}, {10, 4}, {2, -6}, 0x654321, 0x00AA00, 1),
        figure(ftQuadrilateral, {0, 0}, {3, 0}, {3, 3}, {0, 3}, kNoColor, kRed, 2),
        figure(ftLine, {0, 0}, {1, 1}, {}, {}, kBlack, kNoColor, 0),
        figure(42, {0, 0}, {1, 1}, {}, {}, kBlack, kRed, 1),
    });
    // Offset (2, -2), zoom 150: device = trunc(1.5 * (origin + p)); widths trunc(1.5 * w).
    EXPECT_THAT(recorded(*f.mark, 2, -2, 150),
                ElementsAre("SelectPen(Solid,6,0x123456)", "SelectBrush(Hollow)",
                            "Ellipse(6,3,18,15)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)",
                            "SelectPen(Solid,1,0x654321)", "SelectBrush(Solid,0x00AA00)",
                            "Arc(0,-3,12,9,18,3,6,-12)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)",
                            "SelectPen(Null,0,0x000000)", "SelectBrush(Solid,0x0000FF)",
                            "Polygon((3,-3),(7,-3),(7,1),(3,1))",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)",
                            "SelectPen(Null,0,0x000000)", "SelectBrush(Hollow)",
                            "MoveTo(3,-3)", "LineTo(4,-1)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)",
                            // An unknown type draws nothing but still selects its objects.
                            "SelectPen(Solid,1,0x000000)", "SelectBrush(Solid,0x0000FF)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)"));
}

TEST(MarkDraw, HandlesArePlacedFromTheExactPositionAndTheCallersObjectsComeBack)
{
    MarkFixture f({figure(ftSector, {1, 1}, {3, 3}, {5, 5}, {-1, 0}, kBlack, kNoColor, 1)});
    f.mark->setSelectedFigure(0);
    gdi::RecordingDc dc;
    // The dotted pen matches nothing the mark selects itself, so finding it in the device
    // afterwards proves that it was put back.
    const gdi::Pen callerPen{gdi::PenStyle::Dot, 1, 0x010203};
    dc.SelectPen(callerPen);
    dc.SelectBrush(gdi::Brush::hollow());
    // Only the log is emptied; the selected pen and brush stay in the device as the state to be
    // restored.
    dc.clear();
    f.mark->DrawEx(dc, 0, 0, 150, 1);
    // Point 1 lies at 1.5: its square is trunc(-1.5) .. trunc(4.5), not 1 - 3 .. 1 + 3;
    // point (-1, 0) at (-1.5, 0): trunc(-4.5) = -4 .. trunc(1.5) = 1.
    EXPECT_THAT(dc.texts("Rectangle"), ElementsAre("Rectangle(-1,-1,4,4)", "Rectangle(1,1,7,7)",
                                                   "Rectangle(4,4,10,10)", "Rectangle(-4,-3,1,3)"));
    // One selection is for the figure, one for the handles and one restores: the caller's pen
    // comes back after the handles, not between them and the figure.
    EXPECT_THAT(dc.texts("SelectPen"), ElementsAre("SelectPen(Solid,1,0x000000)",
                                                   "SelectPen(Solid,1,0xFF0000)",
                                                   "SelectPen(Dot,1,0x010203)"));
    EXPECT_THAT(dc.texts("SelectBrush"), ElementsAre("SelectBrush(Hollow)", "SelectBrush(Solid,0x0000FF)",
                                                     "SelectBrush(Hollow)"));
    EXPECT_EQ(dc.state().pen, callerPen);
}

TEST(MarkDraw, ExtremeCoordinatesAndWidthsStayDefined)
{
    // Results beyond 32 bits are clamped, so (INT_MAX + INT_MAX) * 10000 becomes INT_MAX. The sum
    // must be taken wide: wrapped, it would be -2 and end at -20000. The second point really sums
    // to -1, hence -10000. The pen width is capped at 1000, and the negative width becomes 0.
    MarkFixture f({figure(ftLine, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {}, {}, kBlack, kNoColor, INT_MAX),
                   figure(ftRectangle, {0, 0}, {2, 2}, {}, {}, kBlack, kNoColor, -5)});
    EXPECT_THAT(recorded(*f.mark, INT_MAX, INT_MIN, 1e6),
                ElementsAre("SelectPen(Solid,1000,0x000000)", "SelectBrush(Hollow)",
                            "MoveTo(2147483647,-2147483648)", "LineTo(-10000,-10000)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Hollow)",
                            "Rectangle(2147483647,-2147483648,2147483647,-2147483648)",
                            "SelectPen(Solid,0,0x000000)", "SelectBrush(Solid,0xFFFFFF)"));
    EXPECT_EQ(f.mark->GetFigure(0)->borderWidth, INT_MAX) << "the stored width is kept";
    QImage image = FilledImage(4, 4, kWhite);
    gdi::ImageDc dc(image);
    f.mark->DrawEx(dc, 0, 0, 100, 0); // a wide pen over a huge line must finish
}
