#include "docmodel/DrawHelpers.h"

#include "platform/gdi/ImageDc.h"
#include "platform/gdi/RecordingDc.h"
#include "tests/docmodel_marks/MarkFixture.h"
#include "tests/platform_gdi/PixelGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF;

// A mark whose size is 10 x 6: one rectangle from (0, 0) to (10, 6).
MarkFixture tenBySix(std::int32_t border = kBlack, std::int32_t fill = kNoColor)
{
    return MarkFixture({figure(ftRectangle, {0, 0}, {10, 6}, {}, {}, border, fill)});
}

// Where each drawn rectangle's top-left corner landed on the device, in drawing order.
std::vector<gdi::Point> markOrigins(const gdi::RecordingDc &dc)
{
    std::vector<gdi::Point> out;
    for (const gdi::DcCall &call : dc.calls()) {
        if (call.name != "Rectangle") continue;
        int l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(std::sscanf(call.args.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
        const gdi::PointF p = call.state.transform.map(l, t);
        out.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
    }
    return out;
}

std::vector<gdi::Point> drawAlong(gdi::RecordingDc &dc, std::vector<gdi::Point> points,
                                  const TMapMark &mark, double zoom, int mode)
{
    DrawMarkAlongPolyline(dc, points, mark, zoom, mode);
    return markOrigins(dc);
}

} // namespace

TEST(RoundHalfAway, RoundsHalvesAwayFromZeroAndSaturates)
{
    struct Case {
        double v;
        std::int32_t expected;
    };
    const Case cases[] = {
        {2.5, 3},    {-2.5, -3},  {2.49, 2},  {-0.4, 0},  {0.5, 1},  {-0.5, -1},
        {0, 0},      {7, 7},      {-7.5, -8}, {1e20, INT_MAX},       {-1e20, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {2147483646.7, INT_MAX},
    };
    for (const Case &c : cases) EXPECT_EQ(RoundHalfAway(c.v), c.expected) << c.v;
}

TEST(DrawCaption, DrawsInTheBoldCaptionFontAtTheAngleAndRestoresColoursAndFont)
{
    gdi::RecordingDc dc;
    dc.SetBkColor(0x111111);
    dc.SetTextColor(0x222222);
    gdi::Font callerFont;
    callerFont.face = "Arial";
    dc.SelectFont(callerFont);
    const gdi::DcState before = dc.state();
    dc.clear();

    DrawCaption(dc, 5, 6, 450, kRed, 0x00FF00, 5, "\xC0\xE1");
    const std::vector<gdi::DcCall> &calls = dc.calls();
    auto textOut = std::find_if(calls.begin(), calls.end(),
                                [](const gdi::DcCall &c) { return c.name == "TextOut"; });
    ASSERT_NE(textOut, calls.end());
    EXPECT_EQ(textOut->text(), "TextOut(5,6,\"\xC0\xE1\")");
    EXPECT_EQ(textOut->state.font.face, "Times New Roman");
    EXPECT_EQ(textOut->state.font.height, 5);
    EXPECT_EQ(textOut->state.font.weight, 700);
    EXPECT_EQ(textOut->state.font.escapement, 450);
    EXPECT_FALSE(textOut->state.font.italic || textOut->state.font.underline ||
                 textOut->state.font.strikeOut);
    EXPECT_EQ(textOut->state.textColor, kRed);
    EXPECT_EQ(textOut->state.bkColor, 0x00FF00u);
    EXPECT_EQ(dc.state(), before);

    dc.clear();
    DrawCaption(dc, 5, 6, 0, kRed, 0, 4, "text");
    EXPECT_THAT(dc.texts(), IsEmpty());
}

TEST(DrawCaption, PaintsTextOnlyAboveHeightFour)
{
    for (const int height : {4, 20}) {
        QImage image = FilledImage(60, 30, kWhite);
        gdi::ImageDc dc(image);
        dc.SetBkMode(gdi::BkMode::Transparent);
        DrawCaption(dc, 2, 2, 0, kBlack, kWhite, height, "WW");
        bool painted = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted |= dc.GetPixel(x, y) != kWhite;
        EXPECT_EQ(painted, height > 4) << height;
    }
}

TEST(CaptionTextExtent, MeasuresUnrotatedInTheCaptionFont)
{
    gdi::RecordingDc dc;
    gdi::Font callerFont;
    callerFont.escapement = 900;
    dc.SelectFont(callerFont);
    dc.clear();
    int width = 0, height = 0;
    CaptionTextExtent(dc, width, height, 20, "abcd");
    // The recording context makes each character half the cell height wide.
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    EXPECT_THAT(dc.texts("SelectFont"),
                ElementsAre("SelectFont(\"Times New Roman\",20,700,0,)", "SelectFont(\"System\",16,700,900,)"));

    QImage image = FilledImage(10, 10, kWhite);
    gdi::ImageDc screen(image);
    CaptionTextExtent(screen, width, height, 20, "abcd");
    EXPECT_GT(width, 0);
    EXPECT_EQ(height, 20);
}

TEST(DrawMarkAlongPolyline, RepeatsTheMarkAlongEachSegmentAndCarriesThePhaseRoundCorners)
{
    MarkFixture mark = tenBySix();
    gdi::RecordingDc dc;
    const std::vector<gdi::Point> origins =
        drawAlong(dc, {{0, 10}, {100, 10}, {100, 50}}, *mark.mark, 100, kMarkNatural);
    // Along x at 0, 10, ..., 90, three above the line (half the mark's height). The phase is
    // then -10, so the vertical segment starts one mark before its first point; turned by a
    // quarter, the mark's top-left lies right of the line.
    EXPECT_THAT(origins, ElementsAre(gdi::Point{0, 7}, gdi::Point{10, 7}, gdi::Point{20, 7},
                                     gdi::Point{30, 7}, gdi::Point{40, 7}, gdi::Point{50, 7},
                                     gdi::Point{60, 7}, gdi::Point{70, 7}, gdi::Point{80, 7},
                                     gdi::Point{90, 7}, gdi::Point{103, 0}, gdi::Point{103, 10},
                                     gdi::Point{103, 20}, gdi::Point{103, 30},
                                     gdi::Point{103, 40}));
    // Bands of height 6 + 2 reaching one pixel beyond both ends.
    EXPECT_THAT(dc.texts("SelectClipPolygon"),
                ElementsAre("SelectClipPolygon((-1,6),(101,6),(101,14),(-1,14))",
                            "SelectClipPolygon((104,9),(104,51),(96,51),(96,9))"));
    EXPECT_THAT(dc.texts("SetWorldTransform"),
                ElementsAre("SetWorldTransform(1,0,-0,1,0,0)", "SetWorldTransform(0,1,-1,0,110,-90)"));
    // Every mark is drawn under its segment's clip.
    for (const gdi::DcCall &call : dc.calls())
        if (call.name == "Rectangle") {
            EXPECT_EQ(call.state.clip.size(), 1u);
        }
}

TEST(DrawMarkAlongPolyline, ScalesTheMarkAndItsStepByTheZoom)
{
    MarkFixture mark = tenBySix();
    gdi::RecordingDc dc;
    // Zoom 200: a mark 20 x 12 every 20 pixels, its origin 6 above the line.
    EXPECT_THAT(drawAlong(dc, {{0, 10}, {100, 10}}, *mark.mark, 200, kMarkScaledThinHidden),
                ElementsAre(gdi::Point{0, 4}, gdi::Point{20, 4}, gdi::Point{40, 4},
                            gdi::Point{60, 4}, gdi::Point{80, 4}));
    EXPECT_THAT(dc.texts("SelectClipPolygon"),
                ElementsAre("SelectClipPolygon((-2,2),(102,2),(102,18),(-2,18))"));
}

TEST(DrawMarkAlongPolyline, ModeDecidesWhetherZeroWidthLinesShow)
{
    // A line of width 0 beside a rectangle, so that the mark is 10 wide.
    MarkFixture mark({figure(ftLine, {0, 3}, {10, 3}, {}, {}, kBlack, kNoColor, 0),
                      figure(ftRectangle, {0, 0}, {10, 6}, {}, {}, kBlack, kNoColor)});
    for (const int mode : {kMarkScaled, kMarkScaledThinHidden, kMarkNatural}) {
        gdi::RecordingDc dc;
        DrawMarkAlongPolyline(dc, std::vector<gdi::Point>{{0, 10}, {20, 10}}, *mark.mark, 100, mode);
        int visibleLines = 0;
        for (const gdi::DcCall &call : dc.calls())
            if (call.name == "LineTo" && !call.state.pen.isNull()) ++visibleLines;
        EXPECT_EQ(visibleLines, mode == kMarkScaledThinHidden ? 0 : 2) << mode;
    }
}

TEST(DrawMarkAlongPolyline, LeavesTheCallersTransformAndClipAsTheyWere)
{
    MarkFixture mark = tenBySix();
    gdi::RecordingDc dc;
    dc.SetWorldTransform({1, 0, 0, 1, 3, 4});
    dc.SelectClipRect({5, 5, 50, 50});
    const gdi::DcState before = dc.state();
    DrawMarkAlongPolyline(dc, std::vector<gdi::Point>{{0, 10}, {30, 40}, {60, 10}}, *mark.mark,
                          100, kMarkNatural);
    EXPECT_EQ(dc.state(), before);
    dc.clear();
    dc.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(dc.calls().back().state.transform, (gdi::XForm{1, 0, 0, 1, 3, 4}));
    EXPECT_EQ(dc.calls().back().state.clip, before.clip);
}

TEST(DrawMarkAlongPolyline, DrawsNothingForNoZoomNoSegmentOrZeroLengthSegments)
{
    MarkFixture mark = tenBySix();
    for (const double zoom : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        gdi::RecordingDc dc;
        DrawMarkAlongPolyline(dc, std::vector<gdi::Point>{{0, 10}, {100, 10}}, *mark.mark, zoom, 1);
        EXPECT_THAT(dc.texts(), IsEmpty()) << zoom;
    }
    gdi::RecordingDc dc;
    DrawMarkAlongPolyline(dc, std::vector<gdi::Point>{{5, 5}}, *mark.mark, 100, 1);
    EXPECT_THAT(dc.texts(), IsEmpty());
    EXPECT_THAT(drawAlong(dc, {{5, 5}, {5, 5}, {5, 5}}, *mark.mark, 100, 1), IsEmpty());

    // A zero-length segment keeps the phase.
    gdi::RecordingDc plain, doubled;
    EXPECT_EQ(drawAlong(doubled, {{0, 10}, {100, 10}, {100, 10}, {100, 50}}, *mark.mark, 100, 2),
              drawAlong(plain, {{0, 10}, {100, 10}, {100, 50}}, *mark.mark, 100, 2));
}

TEST(DrawMarkAlongPolyline, AMarkTooSmallToSeeStillStepsOnePixel)
{
    MarkFixture mark({figure(ftRectangle, {0, 0}, {1, 1}, {}, {}, kBlack, kNoColor)});
    gdi::RecordingDc dc;
    // At zoom 10 the mark is 0.1 pixels wide, which rounds to 0.
    const std::vector<gdi::Point> origins = drawAlong(dc, {{0, 0}, {20, 0}}, *mark.mark, 10, 1);
    ASSERT_EQ(origins.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(origins[size_t(i)].x, i);
}

TEST(DrawMarkAlongPolyline, WalksOnlyThePartOfASegmentOnTheSurface)
{
    MarkFixture mark({figure(ftRectangle, {0, 0}, {7, 4}, {}, {}, kBlack, kNoColor)});
    gdi::RecordingDc dc({100, 20});
    // 2^26 pixels long, ending at x = 50: millions of marks, of which a handful show.
    const std::vector<gdi::Point> origins =
        drawAlong(dc, {{50 - 67108864, 5}, {50, 5}, {50, 15}}, *mark.mark, 100, kMarkNatural);
    EXPECT_LT(origins.size(), 20u);
    // The marks start at -67108814, which is -3 modulo 7; those over the segment's visible
    // part are all there, three above the line.
    for (int x = 4; x < 50; x += 7) EXPECT_THAT(origins, Contains(gdi::Point{x, 3})) << x;
    // The last mark started at 46 and ended at 53: the next segment starts 4 before its
    // first point, the mark's top-left two right of the line.
    const auto turned = std::find_if(origins.begin(), origins.end(),
                                     [](const gdi::Point &p) { return p.x == 52; });
    ASSERT_NE(turned, origins.end());
    EXPECT_EQ(*turned, (gdi::Point{52, 1}));

    // A segment far below the surface draws nothing.
    gdi::RecordingDc below({100, 20});
    EXPECT_THAT(drawAlong(below, {{-1000000, 500}, {1000000, 500}}, *mark.mark, 100, 2), IsEmpty());
}

TEST(DrawMarkAlongPolyline, AFigureReachingFarFromItsMarkCostsWhatTheViewShows)
{
    // Damaged marks: a step of a few pixels, and a figure reaching a million pixels behind
    // (and ahead of) its origin, so that every copy along the segment would cross the view.
    // A mark's width is its figures' greatest x plus their least.
    for (const std::int32_t ahead : {1, 1000008}) {
        MarkFixture mark({figure(ftRectangle, {-1000000, 0}, {ahead, 1}, {}, {}, kBlack, kRed)});
        gdi::RecordingDc dc({64, 48});
        const std::vector<gdi::Point> origins =
            drawAlong(dc, {{-2000000, 20}, {2000000, 20}}, *mark.mark, 100, kMarkNatural);
        // Copies whose origin lies within a view's breadth of the view, not millions.
        EXPECT_GT(origins.size(), 8u) << ahead;
        EXPECT_LT(origins.size(), 64u + 3 * (64 + 48)) << ahead;
    }
}

TEST(DrawMarkAlongPolyline, CutsEachMarkToTheBandOfItsSegment)
{
    MarkFixture mark = tenBySix(kRed, kRed);
    QImage image = FilledImage(30, 16, kWhite);
    gdi::ImageDc dc(image);
    DrawMarkAlongPolyline(dc, std::vector<gdi::Point>{{0, 10}, {25, 10}}, *mark.mark, 100,
                          kMarkNatural);
    // Marks at 0, 10 and 20, rows 7..12; the band ends one pixel beyond the segment's end.
    const std::string row = std::string(26, 'r') + "....\n";
    const std::string blank = std::string(30, '.') + "\n";
    std::string expected;
    for (int y = 0; y < 16; ++y) expected += y >= 7 && y <= 12 ? row : blank;
    EXPECT_EQ(PixelGrid(image, {{kWhite, '.'}, {kRed, 'r'}}), expected);
    // Drawing afterwards is not cut.
    dc.FillRect({0, 0, 30, 1}, gdi::Brush::solid(kRed));
    EXPECT_EQ(dc.GetPixel(29, 0), kRed);
}
