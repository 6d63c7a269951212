/*
 * Draws map objects and checks the outcome in two ways. Where painted pixels matter, the object is
 * drawn on an in-memory image, which is compared with a character picture or probed pixel by
 * pixel. Where pens, brushes, fonts, clips or rounding matter, record() draws into a recording
 * context and firstCall() picks out a call together with the device state at that moment. Drawing
 * must leave nothing changed, so several tests also look at the last recorded state or at the
 * library prototype afterwards.
 */
#include "ObjectDrawFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

std::string rows(std::initializer_list<const char *> lines)
{
    std::string out;
    for (const char *l : lines) out += std::string(l) + "\n";
    return out;
}

// The calls an object makes when drawn into a recording context, and what Draw answered.
struct Recorded {
    int result;
    std::vector<gdi::DcCall> calls;
    std::vector<std::string> texts;
};

// The view size serves both as the size of the context and as the width and height given to Draw,
// so the two cannot disagree.
Recorded record(const TMapObject &o, int ox, int oy, double zoom, gdi::Size view = {200, 200})
{
    gdi::RecordingDc dc(view);
    const int result = o.Draw(dc, ox, oy, view.cx, view.cy, zoom);
    return {result, dc.calls(), dc.texts()};
}

// The pointer leads into r.calls, so it is good only while r lives. It is null when the object
// made no such call; tests that go on to read it assert on that first.
const gdi::DcCall *firstCall(const Recorded &r, std::string_view name)
{
    for (const gdi::DcCall &c : r.calls)
        if (c.name == name) return &c;
    return nullptr;
}
// Rejects a temporary at compile time: firstCall(record(...), "Polygon") would return a pointer
// into a list destroyed at the end of the statement. Results therefore need a named variable
// first.
const gdi::DcCall *firstCall(Recorded &&, std::string_view) = delete;

} // namespace

TEST(ObjectDraw, RasterPaintsSetPixelsInItsColourAndLeavesTheBackgroundUnderClearOnes)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = raster(s, 12, 11, {"#.#", ".##"});
    o->set_Color(kRed);
    // Origin (10, 10): the raster starts at pixel (2, 1).
    EXPECT_EQ(drawnPicture(*o, 6, 4, 10, 10, 100, kGreen), rows({"gggggg",
                                                                 "ggrgrg",
                                                                 "gggrrg",
                                                                 "gggggg"}));
    // Zoom 200: every pixel twice as wide and high, from pixel (4, 2).
    EXPECT_EQ(drawnPicture(*o, 11, 7, 10, 10, 200, kGreen), rows({"ggggggggggg",
                                                                  "ggggggggggg",
                                                                  "ggggrrggrrg",
                                                                  "ggggrrggrrg",
                                                                  "ggggggrrrrg",
                                                                  "ggggggrrrrg",
                                                                  "ggggggggggg"}));
}

// All pixels of the raster are clear, so whatever shows comes from the frame. It lies on the
// raster's outermost pixels, not around them.
TEST(ObjectDraw, SelectedRasterGetsABlueFrame)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = raster(s, 1, 1, {"...", "..."});
    o->setSelected(true);
    EXPECT_EQ(drawnPicture(*o, 6, 5, 0, 0, 100), rows({"......",
                                                        ".bbb..",
                                                        ".bbb..",
                                                        "......",
                                                        "......"}));
}

TEST(ObjectDraw, SolidPolygonFillsItsAxisAlignedBoxInItsColour)
{
    ObjectSchema s;
    // Line width 0 turns the vertex list into a closed, filled polygon. Its far edges are painted
    // too: x from 3 to 8 less the origin's 1 gives columns 2 to 7, six of them, and y from 2 to 5
    // gives four rows.
    ComPtr<TMapObject> o = polyline(s, {{3, 2}, {8, 2}, {8, 5}, {3, 5}}, 0);
    o->set_Color(kRed);
    EXPECT_EQ(drawnPicture(*o, 10, 7, 1, 0, 100), rows({"..........",
                                                         "..........",
                                                         "..rrrrrr..",
                                                         "..rrrrrr..",
                                                         "..rrrrrr..",
                                                         "..rrrrrr..",
                                                         ".........."}));
}

// The pattern's top-left pixel falls on the first vertex, so starting the outline elsewhere shifts
// the fill. Pixel (5, 5) is 3 away from (2, 2), odd, hence red; from (3, 3) it is 2 away, even,
// hence blue.
TEST(ObjectDraw, PatternFillIsAnchoredAtTheFirstVertex)
{
    Library lib;
    TMapObject *pattern = lib.add(TMapObject::Raster);
    pattern->AllocRaster(2, 2);
    draw(*pattern, {"#.", ".."});
    struct Case {
        gdi::Point first;
        std::vector<std::pair<int, int>> vertices;
    };
    // The same square inside, listed from a first vertex one pixel further right and down.
    const Case cases[] = {
        {{2, 2}, {{2, 2}, {13, 2}, {13, 13}, {2, 13}}},
        {{3, 3}, {{3, 3}, {13, 3}, {13, 13}, {2, 13}, {2, 2}, {3, 2}}},
    };
    for (const Case &c : cases) {
        ComPtr<TMapObject> o = polyline(lib, c.vertices, 0, lib.ref());
        o->set_Color(kRed);
        // Set pattern pixels take this colour and clear ones the colour given by set_Color; both
        // belong to the polygon, not to the pattern object.
        o->setColorA(kBlue);
        o->set_MarkIndex(0);
        QImage image = FilledImage(16, 16, kWhite);
        gdi::ImageDc dc(image);
        ASSERT_EQ(o->Draw(dc, 0, 0, 16, 16, 100), 1);
        // Only pixels well inside are compared, where both outlines cover everything and the
        // treatment of the polygon's border has no say.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x) {
                const bool set = (x - c.first.x) % 2 == 0 && (y - c.first.y) % 2 == 0;
                EXPECT_EQ(dc.GetPixel(x, y), set ? kBlue : kRed) << x << "," << y;
            }
    }
}

TEST(ObjectDraw, CullsOutsideTheViewAndBelowTwoPixels)
{
    ObjectSchema s;
    struct Case {
        int x, width, ox;
        double zoom;
        int expected;
    };
    // View 200 pixels wide: at zoom 50 that is W = 400 map points.
    const Case cases[] = {
        {0, 3, 0, 50, 0},    // 1.5 x 1.5 pixels
        {0, 4, 0, 50, 1},    // 2 pixels wide
        {400, 8, 0, 50, 1},  // left edge exactly W right of the origin
        {401, 8, 0, 50, 0},  // one point further
        {-8, 8, 0, 100, 1},  // right edge on the origin
        {-9, 8, 0, 100, 0},  // one point left of it
        {2000000000, 8, -2000000000, 100, 0}, // 4 * 10^9 points right: no 32-bit wrap
        {-2000000000, 8, 2000000000, 100, 0},
        {10, 8, 0, 0, 0},    // no zoom
        {10, 8, 0, -100, 0},
    };
    for (const Case &c : cases) {
        std::vector<std::string> picture(size_t(c.width), std::string(size_t(c.width), '#'));
        ComPtr<TMapObject> o = raster(s, c.x, 0, picture);
        const Recorded r = record(*o, c.ox, 0, c.zoom);
        EXPECT_EQ(r.result, c.expected) << c.x << " " << c.width << " " << c.zoom;
        EXPECT_EQ(r.texts.empty(), c.expected == 0) << c.x << " " << c.width << " " << c.zoom;
    }
}

TEST(ObjectDraw, PolylineOfOneVertexIsNotDrawnEvenWithACaption)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = polyline(s, {{10, 10}});
    // Value 2 is the caption. With a text to show, the object would have something to draw, so the
    // empty call list proves that the single vertex stops the caption as well.
    o->values()->SetValue(2, "Name");
    // Its box has no size, so only a culling rule that lets it through matters.
    const Recorded r = record(*o, 0, 0, 100);
    EXPECT_EQ(r.result, 0);
    EXPECT_THAT(r.texts, IsEmpty());
}

TEST(ObjectDraw, PolylineGoesThroughPixelPointsWithAScaledPen)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = polyline(s, {{10, 20}, {30, 20}, {30, 41}}, 3);
    o->set_Color(kGreen);
    const Recorded r = record(*o, 5, 10, 150);
    EXPECT_EQ(r.result, 1);
    const gdi::DcCall *line = firstCall(r, "Polyline");
    ASSERT_NE(line, nullptr);
    // Coordinates are shifted by the origin, scaled and then cut to whole pixels: (10 - 5) * 1.5 =
    // 7.5 gives 7, (30 - 5) * 1.5 = 37.5 gives 37, (41 - 10) * 1.5 = 46.5 gives 46. The pen width
    // is cut as well, 3 * 1.5 = 4.5 giving 4.
    EXPECT_EQ(line->text(), "Polyline((7,15),(37,15),(37,46))");
    EXPECT_EQ(line->state.pen, (gdi::Pen{gdi::PenStyle::Solid, 4, kGreen}));
    EXPECT_EQ(line->state.bkMode, gdi::BkMode::Transparent);
    // Pen, brush and background mode are given back.
    EXPECT_EQ(r.calls.back().state.pen, gdi::DcState{}.pen);
    EXPECT_EQ(r.calls.back().state.bkMode, gdi::DcState{}.bkMode);
}

TEST(ObjectDraw, FarVerticesKeepTheirLinesDirection)
{
    ObjectSchema s;
    // The ends lie far beyond the range of the context, so the line must be cut. Clamping x and y
    // separately would turn it into the diagonal y = x; the white pixel at (40, 40) rules that
    // out, and the black one at (40, 20) confirms the slope.
    ComPtr<TMapObject> o = polyline(s, {{-1000000000, -500000000}, {1000000000, 500000000}}, 1);
    o->set_Color(kBlack);
    QImage image = FilledImage(60, 60, kWhite);
    gdi::ImageDc dc(image);
    ASSERT_EQ(o->Draw(dc, 0, 0, 60, 60, 100), 1);
    // The line y = x / 2 through the origin.
    EXPECT_EQ(dc.GetPixel(40, 20), kBlack);
    EXPECT_EQ(dc.GetPixel(40, 40), kWhite);

    // Cut pieces stay inside the range the context takes.
    const Recorded r = record(*o, 0, 0, 100);
    const gdi::DcCall *line = firstCall(r, "Polyline");
    ASSERT_NE(line, nullptr);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Four numbers read means that the call has at least two points. The cut at x = 16777216,
    // which is 2^24, puts y at half of that, 8388608; the tolerance of 1 leaves room for rounding.
    ASSERT_EQ(std::sscanf(line->args.c_str(), "(%d,%d),(%d,%d)", &x0, &y0, &x1, &y1), 4);
    EXPECT_NEAR(x0, -16777216, 1);
    EXPECT_NEAR(y0, -8388608, 1);
    EXPECT_NEAR(x1, 16777216, 1);
    EXPECT_NEAR(y1, 8388608, 1);

    ComPtr<TMapObject> polygon = polyline(s, {{-1000000000, 0}, {1000000000, 0}, {0, 1000000000}}, 0);
    polygon->set_Color(kBlack);
    QImage filled = FilledImage(60, 60, kWhite);
    gdi::ImageDc fillDc(filled);
    ASSERT_EQ(polygon->Draw(fillDc, -30, -30, 60, 60, 100), 1);
    // Below the x axis (y < 30 on the image) nothing; above it everything.
    EXPECT_EQ(fillDc.GetPixel(30, 10), kWhite);
    EXPECT_EQ(fillDc.GetPixel(5, 50), kBlack);
    EXPECT_EQ(fillDc.GetPixel(55, 50), kBlack);
}

TEST(ObjectDraw, SelectedPolylineGetsRedHandlesAtItsVertices)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = polyline(s, {{5, 5}, {25, 5}, {25, 20}}, 1);
    o->set_Color(kGreen);
    o->setSelected(true);
    QImage image = FilledImage(30, 30, kWhite);
    gdi::ImageDc dc(image);
    o->Draw(dc, 0, 0, 30, 30, 100);
    for (const auto &[x, y] : {std::pair{5, 5}, std::pair{25, 5}, std::pair{25, 20}})
        EXPECT_EQ(dc.GetPixel(x, y), kRed) << x << "," << y;
    EXPECT_EQ(dc.GetPixel(15, 5), kGreen);

    const Recorded r = record(*o, 0, 0, 100);
    std::vector<std::string> ellipses;
    for (const gdi::DcCall &c : r.calls)
        if (c.name == "Ellipse") {
            ellipses.push_back(c.text());
            EXPECT_EQ(c.state.brush, gdi::Brush::solid(kRed));
            EXPECT_EQ(c.state.pen.color, kRed);
        }
    // A handle reaches 3 pixels each way from its vertex: (25, 20) gives 22, 17, 28, 23. The
    // handles come in the order of the vertices.
    EXPECT_THAT(ellipses, ElementsAre("Ellipse(2,2,8,8)", "Ellipse(22,2,28,8)", "Ellipse(22,17,28,23)"));
}

TEST(ObjectDraw, SelectedPolygonIsHatchedInsteadOfFilled)
{
    Library lib;
    lib.add(TMapObject::Raster)->AllocRaster(8, 8);
    // Index -1 names no pattern and index 0 the raster in the library. Either way the selection
    // decides the brush, so neither the solid colour nor the pattern may show up.
    for (const std::int32_t index : {-1, 0}) {
        ComPtr<TMapObject> o = polyline(lib, {{0, 0}, {20, 0}, {20, 20}}, 0, lib.ref());
        o->set_Color(kGreen);
        o->set_MarkIndex(index);
        o->setSelected(true);
        const Recorded polygonCalls = record(*o, 0, 0, 100);
        const gdi::DcCall *polygon = firstCall(polygonCalls, "Polygon");
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->state.brush, gdi::Brush::hatched(gdi::HatchStyle::DiagCross, kGreen));
        // With an opaque background mode GDI would fill the gaps between the hatch lines and hide
        // the map under the selected polygon.
        EXPECT_EQ(polygon->state.bkMode, gdi::BkMode::Transparent);
    }
}

TEST(ObjectDraw, PolygonWithoutARasterPatternIsSolid)
{
    Library lib;
    lib.add(TMapObject::Polyline);
    // Index 0 names a polyline, index 5 nothing: both fill solid.
    for (const std::int32_t index : {0, 5}) {
        ComPtr<TMapObject> o = polyline(lib, {{0, 0}, {20, 0}, {20, 20}}, 0, lib.ref());
        o->set_Color(kGreen);
        o->set_MarkIndex(index);
        const Recorded polygonCalls = record(*o, 0, 0, 100);
        const gdi::DcCall *polygon = firstCall(polygonCalls, "Polygon");
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->state.brush, gdi::Brush::solid(kGreen)) << index;
    }
}

// A styled line is drawn inside a clip band along the segment, so a SelectClipPolygon call marks
// the styled form and a Polyline call the plain one. A case expects one of them and forbids the
// other.
TEST(ObjectDraw, LineStyleMarkIsRepeatedWhenItShows)
{
    Library lib;
    TMapObject *style = lib.add(TMapObject::MultiState);
    addState(style->stateMarks(), 10, 6); // extent 6 points high
    style->set_Color(0);
    struct Case {
        double zoom;
        bool styleNotScaled;
        const char *clip; // the first segment's band, or none for a plain line
    };
    // The band is as high as the style plus the line width in pixels. At zoom 100 that is 6 + 2 =
    // 8, from -4 to 4, and it runs half the width, 1, past both ends of the 40 points. At zoom 30
    // the width of 2 comes to 0.6 pixels and counts as 0, which leaves -3 to 3 over 40 * 0.3 = 12
    // pixels.
    const Case cases[] = {
        {100, false, "SelectClipPolygon((-1,-4),(41,-4),(41,4),(-1,4))"},
        {30, false, nullptr}, // 6 * 0.3 = 1.8 pixels: a plain line
        // At its own size whatever the zoom: height 6 + 0 across the band.
        {30, true, "SelectClipPolygon((0,-3),(12,-3),(12,3),(0,3))"},
    };
    for (const Case &c : cases) {
        style->notScaled = c.styleNotScaled;
        ComPtr<TMapObject> o = polyline(lib, {{0, 0}, {40, 0}}, 2, lib.ref());
        o->set_MarkIndex(0);
        const Recorded r = record(*o, 0, 0, c.zoom);
        if (c.clip) {
            EXPECT_THAT(r.texts, Contains(std::string(c.clip))) << c.zoom;
            EXPECT_THAT(r.texts, Not(Contains(::testing::StartsWith("Polyline"))));
        } else {
            EXPECT_THAT(r.texts, Contains(::testing::StartsWith("Polyline"))) << c.zoom;
            EXPECT_THAT(r.texts, Not(Contains(::testing::StartsWith("SelectClipPolygon"))));
        }
        // The caller's clip is as it was afterwards.
        EXPECT_TRUE(r.calls.back().state.clip.empty());
    }
}

TEST(ObjectDraw, CaptionIsPlacedScaledOrCentredUnscaled)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = raster(s, 20, 10, std::vector<std::string>(6, std::string(10, '.')));
    o->values()->SetValue(2, "\xCA\xF0\xE0\xED");
    o->captionDx = 3;
    o->captionDy = 4;
    // Tenths of a degree, the unit of a GDI font escapement, so 450 is 45 degrees and needs no
    // conversion.
    o->captionAngle = 450;
    o->set_CaptionColor(0x12345678);

    const Recorded scaled = record(*o, 5, 0, 200);
    const gdi::DcCall *text = firstCall(scaled, "TextOut");
    ASSERT_NE(text, nullptr);
    // trunc(2 * (20 - 5 + 3)) and trunc(2 * (10 + 4)); height 2 * 16.
    EXPECT_EQ(text->text(), "TextOut(36,28,\"\xCA\xF0\xE0\xED\")");
    EXPECT_EQ(text->state.font.height, 32);
    EXPECT_EQ(text->state.font.escapement, 450);
    EXPECT_EQ(text->state.font.face, "Times New Roman");
    EXPECT_EQ(text->state.textColor, 0x345678u);
    EXPECT_EQ(text->state.bkColor, 0u);
    EXPECT_EQ(text->state.bkMode, gdi::BkMode::Transparent);
    EXPECT_EQ(scaled.calls.back().state.bkMode, gdi::BkMode::Opaque);

    // Not scaled: the 10 x 6 box centred on the scaled centre, trunc(2 * (15 + 5) - 5) = 35
    // and trunc(2 * (10 + 3) - 3) = 23; the caption at its own size.
    o->notScaled = true;
    const Recorded unscaledCalls = record(*o, 5, 0, 200);
    const gdi::DcCall *unscaled = firstCall(unscaledCalls, "TextOut");
    ASSERT_NE(unscaled, nullptr);
    // The caption offset is added unscaled to that corner: 35 + 3 = 38 and 23 + 4 = 27. In the
    // scaled case above the offset grows with the zoom.
    EXPECT_EQ(unscaled->text(), "TextOut(38,27,\"\xCA\xF0\xE0\xED\")");
    EXPECT_EQ(unscaled->state.font.height, 16);
}

TEST(ObjectDraw, LibraryMarkShowsThePrototypeStateOfItsColourAndGivesItBack)
{
    Library lib;
    TMapObject *proto = lib.add(TMapObject::MultiState);
    addState(proto->stateMarks(), 4, 4);
    addState(proto->stateMarks(), 8, 8);
    proto->set_Color(0); // state 0
    ComPtr<TMapObject> o = makeObject(lib, TMapObject::LibraryMark, lib.ref());
    o->set_MarkIndex(0);
    // For a multi-state mark the top byte of the colour picks the state. The prototype stands at 0
    // and the mark asks for 1, so the rectangle's size, 4 x 4 or 8 x 8, shows whose choice was
    // used.
    o->set_Color(0x01000000); // state 1 of the prototype
    o->SetPosition(30, 40);

    const Recorded r = record(*o, 10, 10, 100);
    EXPECT_EQ(r.result, 1);
    const gdi::DcCall *rect = firstCall(r, "Rectangle");
    ASSERT_NE(rect, nullptr);
    // Mark 1 (8 x 8) at the object's place less the origin.
    EXPECT_EQ(rect->text(), "Rectangle(20,30,28,38)");
    // Several marks can refer to one prototype, so a state, colour or scaling flag left behind
    // after drawing would change how the others look.
    EXPECT_EQ(proto->currentState(), 0);
    EXPECT_EQ(proto->get_Color(), 0u);
    EXPECT_FALSE(proto->notScaled);

    // Not scaled at zoom 200: the prototype at its own size, the 8 x 8 box centred on
    // the scaled centre trunc(2 * (30 + 4) - 4) - 2 * 10 = 44, 64.
    o->notScaled = true;
    const Recorded unscaledCalls = record(*o, 10, 10, 200);
    const gdi::DcCall *unscaled = firstCall(unscaledCalls, "Rectangle");
    ASSERT_NE(unscaled, nullptr);
    EXPECT_EQ(unscaled->text(), "Rectangle(44,64,52,72)");
    EXPECT_FALSE(proto->notScaled);
}

TEST(ObjectDraw, LibraryMarkLendsItsLookToThePrototypeWithoutChangingIt)
{
    // The prototypes: a raster, a polyline, a polygon and a multi-state mark without a
    // state (its size, 4 x 4, from the state it had), each in a colour of its own.
    Library lib;
    TMapObject *raster = lib.add(TMapObject::Raster);
    raster->AllocRaster(4, 4);
    raster->RasterRectangle(0, 0, 3, 3);
    TMapObject *line = lib.add(TMapObject::Polyline);
    line->AddTop(0, 0);
    line->AddTop(8, 0);
    line->setLineWidth(1);
    TMapObject *polygon = lib.add(TMapObject::Polyline);
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 4}, {0, 4}}) polygon->AddTop(x, y);
    polygon->setLineWidth(0);
    for (TMapObject *o : {raster, line, polygon}) o->set_Color(kGreen);
    TMapObject *states = lib.add(TMapObject::MultiState);
    addState(states->stateMarks(), 4, 4);
    addState(states->stateMarks(), 8, 8);
    states->set_Color(0);          // state 0, 4 x 4
    states->set_Color(0xFF000000); // no state, still 4 x 4

    struct Case {
        int index;
        std::uint32_t color;
        const char *picture; // drawn at (1, 1), zoom 100
    };
    const Case cases[] = {
        {0, kRed, "......\n.rrrr.\n.r..r.\n.r..r.\n.rrrr.\n......\n"},
        {1, kBlue, "..........\n.bbbbbbbb.\n..........\n"},
        {2, kRed, "......\n.rrrrr\n.rrrrr\n.rrrrr\n.rrrrr\n.rrrrr\n"},
        // State 1 of the prototype: its 8 x 8 rectangle, black border and no fill.
        {3, 0x01000000, "..........\n.########.\n.#......#.\n.#......#.\n.#......#.\n.#......#.\n"
                        ".#......#.\n.#......#.\n.########.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ComPtr<TMapObject> mark = makeObject(lib, TMapObject::LibraryMark, lib.ref());
        mark->set_MarkIndex(c.index);
        mark->set_Color(c.color);
        mark->SetPosition(1, 1);
        TMapObject &proto = *lib.objects.at(c.index);
        // The size belongs to the snapshot because it depends on the state of a multi-state
        // prototype: showing state 1 must not leave it at 8 x 8.
        auto seen = [&proto] { return std::tuple{proto.get_Color(), proto.currentState(), proto.width(), proto.height()}; };
        const auto before = seen();
        const std::uint64_t revision = lib.schema->revision();
        const std::string picture(c.picture);
        // The image size comes from the picture itself, from the characters before the first
        // newline and the number of newlines, so a picture needs rows of equal length and a
        // closing newline.
        const int width = int(picture.find('\n'));
        const int height = int(std::count(picture.begin(), picture.end(), '\n'));
        EXPECT_EQ(drawnPicture(*mark, width, height, 0, 0, 100), picture);
        EXPECT_EQ(seen(), before);
        EXPECT_EQ(lib.schema->revision(), revision);
    }
    EXPECT_EQ(states->currentState(), -1);
    EXPECT_EQ(states->width(), 4);
}

TEST(ObjectDraw, LibraryMarksThatNameEachOtherEnd)
{
    Library lib;
    TMapObject *state = lib.add(TMapObject::MultiState);
    addState(state->stateMarks(), 8, 8);
    state->set_Color(0);
    // Library marks in the library, pointing into it.
    auto addLibraryMark = [&lib] {
        lib.objects.append(new TMapObject(nullptr, lib.schema.get(), TMapObject::LibraryMark, lib.ref()));
        return lib.objects.at(lib.objects.size() - 1);
    };
    TMapObject *a = addLibraryMark();
    TMapObject *b = addLibraryMark();
    // The order of these calls matters: each mark gets its index while the target already has a
    // size, so both become 8 x 8 and are not culled. Only the last call closes the ring.
    a->set_MarkIndex(0); // 8 x 8 from the state mark
    b->set_MarkIndex(1); // 8 x 8 from a
    a->set_MarkIndex(2); // a draws b, which draws a
    a->set_Color(kGreen);
    // Coming back from this call is the main point: with nothing to stop the mutual drawing, a and
    // b would call each other until the stack ran out.
    const Recorded r = record(*a, 0, 0, 100);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(a->get_Color() & 0xFFFFFF, kGreen);
}

TEST(ObjectDraw, MultiStateMarkDrawsItsStateOrOnlyItsCaption)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = makeObject(s, TMapObject::MultiState);
    addState(o->stateMarks(), 6, 6);
    o->set_Color(0);
    o->SetPosition(10, 10);
    o->values()->SetValue(2, "Pump");
    o->setSelected(true);
    const Recorded r = record(*o, 0, 0, 100);
    EXPECT_EQ(r.result, 1);
    std::vector<std::string> rects;
    for (const gdi::DcCall &c : r.calls)
        if (c.name == "Rectangle") rects.push_back(c.text() + " " + gdi::DescribePen(c.state.pen));
    // Two calls with the same box: first the state's own figure with a black pen, then the
    // selection frame with a blue one.
    EXPECT_THAT(rects, ElementsAre("Rectangle(10,10,16,16) Solid,1,0x000000",
                                   "Rectangle(10,10,16,16) Solid,1,0xFF0000"));

    o->set_Color(0xFF000000); // no state
    const Recorded none = record(*o, 0, 0, 100);
    EXPECT_EQ(none.result, 1);
    // Without a state there is neither a figure nor a selection frame, although the object is
    // still selected. The caption is drawn all the same and the result stays 1.
    EXPECT_EQ(firstCall(none, "Rectangle"), nullptr);
    EXPECT_NE(firstCall(none, "TextOut"), nullptr);
}
