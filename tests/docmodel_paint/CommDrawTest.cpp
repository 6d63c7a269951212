// Comm drawing (lines, fill marks, devices, node marks, captions) and the comm hit tests.
#include "tests/docmodel_comms/CommFixture.h"
#include "tests/platform_gdi/PixelGrid.h"

#include "docmodel/TObjectParam.h"
#include "platform/gdi/ImageDc.h"
#include "platform/gdi/RecordingDc.h"

#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF;

struct CommDraw : ::testing::Test {
    CommNet net{1, 0};

    // A mark of one rectangle from (x0, y0) to (x1, y1), filled with `fill`.
    int addMark(int x0, int y0, int x1, int y1, COLORREF fill = 0)
    {
        TMapMark *mark = net.marks->get_Items(net.marks->Add());
        mark->AddFigure(ftRectangle, x0, y0, x1, y1, 0, 0, 0, 0, 0, std::int32_t(fill), 1);
        return net.marks->get_Count() - 1;
    }
    std::vector<std::string> record(double zoom = 100, int ox = 0, int oy = 0)
    {
        gdi::RecordingDc dc({200, 100});
        net.levels->Draw(dc, ox, oy, 200, 100, zoom);
        return dc.texts();
    }
    static std::vector<std::string> named(const std::vector<std::string> &calls, const std::string &name)
    {
        std::vector<std::string> out;
        for (const std::string &c : calls)
            if (c.rfind(name + "(", 0) == 0) out.push_back(c);
        return out;
    }
};

TEST_F(CommDraw, HiddenAndInvisibleLayersDrawNothing)
{
    TMapComm *line = net.line(0, {{10, 50}, {90, 50}});
    line->set_Color(kRed);
    line->set_Width(3);
    auto paint = [&] {
        QImage image = FilledImage(100, 100, kWhite);
        gdi::ImageDc dc(image);
        net.levels->Draw(dc, 0, 0, 100, 100, 100);
        return gdi::FromQRgb(image.pixel(50, 50));
    };
    EXPECT_EQ(paint(), kRed);
    net.layer(0)->Hidden = 1;
    EXPECT_EQ(paint(), kWhite);
    EXPECT_EQ(net.layer(0)->CommAt(50, 50), line); // hidden comms are still found
    net.layer(0)->Hidden = 0;
    net.layer(0)->Visible = 0;
    EXPECT_EQ(paint(), kWhite);
    EXPECT_EQ(net.layer(0)->CommAt(50, 50), nullptr);
}

TEST_F(CommDraw, CullingAndShortLines)
{
    net.line(0, {{300, 10}, {400, 10}});      // right of a 200-pixel view
    net.line(0, {{10, -50}, {20, -40}});      // above it
    net.line(0, {{10, 10}});                  // one node: no line
    EXPECT_TRUE(record().empty());
    // At zoom 50 the view spans 400 map points: the first line shows.
    EXPECT_EQ(named(record(50), "Polyline"), (std::vector<std::string>{"Polyline((150,5),(200,5))"}));
    EXPECT_TRUE(record(0).empty());
}

TEST_F(CommDraw, LinePenAndFillMarkThreshold)
{
    TMapComm *line = net.line(0, {{0, 20}, {100, 20}});
    line->set_Width(10);
    line->set_Color(0x123456);
    gdi::RecordingDc dc({200, 100});
    net.levels->Draw(dc, 0, 0, 200, 100, 50);
    bool sawLine = false;
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "Polyline") {
            sawLine = true;
            EXPECT_EQ(c.state.pen, (gdi::Pen{gdi::PenStyle::Solid, 5, 0x123456}));
        }
    EXPECT_TRUE(sawLine);

    line->set_FillMarkIndex(addMark(0, 0, 8, 8)); // extent 8 high
    // 8 * 0.5 = 4 is not above 4: the plain line.
    EXPECT_EQ(named(record(50), "Polyline").size(), 1u);
    EXPECT_TRUE(named(record(50), "SetWorldTransform").empty());
    // At zoom 60 the mark is repeated along the line, and the clip is the view afterwards.
    const std::vector<std::string> calls = record(60);
    EXPECT_TRUE(named(calls, "Polyline").empty());
    EXPECT_FALSE(named(calls, "Rectangle").empty());
    ASSERT_FALSE(named(calls, "SelectClipRect").empty());
    EXPECT_EQ(named(calls, "SelectClipRect").back(), "SelectClipRect(0,0,200,100)");
}

TEST_F(CommDraw, DeviceMarkAndMissingMark)
{
    const int mark = addMark(0, 0, 10, 10, 0x00FF00);
    TMapComm *device = net.device(0, mark, {{20, 30}, {25, 45}});
    QImage image = FilledImage(100, 100, kWhite);
    gdi::ImageDc dc(image);
    net.levels->Draw(dc, 10, 10, 100, 100, 200);
    // Node 0 at (10, 20) map units from the origin, the mark scaled by 2.
    EXPECT_EQ(gdi::FromQRgb(image.pixel(25, 45)), 0x00FF00u);
    EXPECT_EQ(gdi::FromQRgb(image.pixel(16, 36)), kWhite);
    // No node marks on an unselected device.
    EXPECT_TRUE(named(record(), "Ellipse").empty());
    // An index that names no comm mark draws nothing, and hits nothing.
    net.marks->Delete(mark);
    EXPECT_TRUE(named(record(), "Rectangle").empty());
    EXPECT_FALSE(device->HitTest(22, 32));
}

TEST_F(CommDraw, NodeMarks)
{
    TMapComm *a = net.line(0, {{10, 10}, {50, 10}, {90, 10}});
    net.line(0, {{50, 10}, {50, 60}}); // linked to a's middle node
    a->setSelected(true);
    gdi::RecordingDc dc({200, 100});
    a->Draw(dc, 0, 0, 200, 100, 100);
    std::vector<std::string> ellipses;
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "Ellipse") {
            ellipses.push_back(c.text());
            const COLORREF want = c.args == "47,7,53,13" ? 0x00FF00 : 0xFF00FF;
            EXPECT_EQ(c.state.brush, gdi::Brush::solid(want)) << c.args;
            EXPECT_EQ(c.state.pen.color, want) << c.args;
        }
    EXPECT_EQ(ellipses, (std::vector<std::string>{"Ellipse(7,7,13,13)", "Ellipse(47,7,53,13)", "Ellipse(87,7,93,13)"}));

    // Unselected: sources and unresolved bound nodes only, 10 pixels across.
    a->setSelected(false);
    a->get_Node(0)->setFlags(nfSource | nfActive);
    a->get_Node(1)->setFlags(nfSource);
    a->get_Node(2)->setFlags(nfBound); // no map object under it: unbound
    dc.clear();
    a->Draw(dc, 0, 0, 200, 100, 100);
    std::vector<std::string> marks;
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "Ellipse") {
            marks.push_back(c.text() + " " + gdi::DescribeBrush(c.state.brush));
            EXPECT_EQ(c.state.pen, (gdi::Pen{gdi::PenStyle::Solid, 1, a->get_Color()}));
        }
    EXPECT_EQ(marks, (std::vector<std::string>{"Ellipse(5,5,15,15) " + gdi::DescribeBrush(gdi::Brush::solid(0x0000FF)),
                                               "Ellipse(45,5,55,15) " + gdi::DescribeBrush(gdi::Brush::solid(0x00005F)),
                                               "Ellipse(85,5,95,15) " + gdi::DescribeBrush(gdi::Brush::solid(0x005F00))}));

    // A source that is also bound, to no object, gets both marks, the source's first.
    a->get_Node(1)->setFlags(nfSource | nfBound);
    dc.clear();
    a->Draw(dc, 0, 0, 200, 100, 100);
    marks.clear();
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "Ellipse" && c.args == "45,5,55,15") marks.push_back(gdi::DescribeBrush(c.state.brush));
    EXPECT_EQ(marks, (std::vector<std::string>{gdi::DescribeBrush(gdi::Brush::solid(0x00005F)),
                                               gdi::DescribeBrush(gdi::Brush::solid(0x005F00))}));
}

// ---- Captions ------------------------------------------------------------------------------

struct CaptionCase {
    std::vector<std::pair<int, int>> points;
    int width;       // line width
    int placement;
    int segment;
    const char *textOut; // what DrawCaption puts out, "" for nothing
    int angle;
};

TEST_F(CommDraw, CaptionAnchorsAndPlacement)
{
    // The recording context measures a character as half the cell height: "AB" at 16 is 16 wide.
    const CaptionCase cases[] = {
        // on a vertical segment the point with the smaller x starts; with equal x point s + 1
        {{{10, 40}, {10, 0}}, 1, 1 | 3 << 2, 0, "TextOut(10,0,\"AB\")", -900},
        {{{10, 0}, {10, 40}}, 1, 1 | 3 << 2, 0, "TextOut(10,40,\"AB\")", 900},
        // centred along, above: (100 - 16) / 2 along, 16 + 0 + 2 up
        {{{0, 50}, {100, 50}}, 1, 0 | 1 << 2, 0, "TextOut(42,32,\"AB\")", 0},
        // at the end, centred across: 100 - 16 along, 8 + 2 up
        {{{100, 50}, {0, 50}}, 1, 2 | 0 << 2, 0, "TextOut(84,40,\"AB\")", 0},
        // below by half the line's width
        {{{0, 50}, {100, 50}}, 10, 1 | 2 << 2, 0, "TextOut(0,55,\"AB\")", 0},
        // the second segment
        {{{0, 0}, {0, 50}, {60, 50}}, 1, 1 | 3 << 2, 1, "TextOut(0,50,\"AB\")", 0},
        // a segment index past the last segment names none: no caption
        {{{0, 0}, {0, 50}}, 1, 0, 1, "", 0},
    };
    for (const CaptionCase &c : cases) {
        TMapComm *comm = net.comm(0, net.layer(0)->Add());
        for (auto [x, y] : c.points) comm->AddNode(x, y);
        comm->set_Width(c.width);
        comm->values()->SetValue(TMapComm::Caption, "AB");
        TMapCommCaption style = comm->get_CaptionStyle();
        style.placement = std::uint8_t(c.placement);
        style.segment = std::uint16_t(c.segment);
        style.color = 0x0000FF;
        comm->set_CaptionStyle(style);
        gdi::RecordingDc dc({200, 100});
        comm->Draw(dc, 0, 0, 200, 100, 100);
        std::string text;
        for (const gdi::DcCall &call : dc.calls())
            if (call.name == "TextOut") {
                text = call.text();
                EXPECT_EQ(call.state.font.escapement, c.angle) << c.textOut;
                EXPECT_EQ(call.state.font.height, 16);
                EXPECT_EQ(call.state.bkMode, gdi::BkMode::Transparent);
                EXPECT_EQ(call.state.textColor, 0x0000FFu);
            }
        EXPECT_EQ(text, c.textOut);
        EXPECT_EQ(dc.state().bkMode, gdi::BkMode::Opaque) << c.textOut;
        net.layer(0)->Delete(net.layer(0)->get_Count() - 1);
    }
}

TEST_F(CommDraw, DeviceCaptionAnchors)
{
    const int mark = addMark(0, 0, 40, 20); // size 40 x 20
    TMapComm *device = net.device(0, mark, {{10, 10}});
    device->values()->SetValue(TMapComm::Caption, "AB");
    TMapCommCaption style = device->get_CaptionStyle();
    style.placement = 1 | 3 << 2;
    device->set_CaptionStyle(style);
    auto textOut = [&] {
        gdi::RecordingDc dc({200, 100});
        device->Draw(dc, 0, 0, 200, 100, 100);
        std::vector<std::string> t = named(dc.texts(), "TextOut");
        return t.empty() ? std::string() : t[0];
    };
    EXPECT_EQ(textOut(), "TextOut(10,20,\"AB\")"); // segment 0: across the middle
    style.segment = 1;
    device->set_CaptionStyle(style);
    EXPECT_EQ(textOut(), "TextOut(30,10,\"AB\")"); // another: down the middle
}

// ---- Hit tests -----------------------------------------------------------------------------

TEST_F(CommDraw, LineBandsWithinTheBounds)
{
    TMapComm *wide = net.line(0, {{0, 0}, {100, 0}, {100, 100}});
    wide->set_Width(10);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {50, 4, true},    // beside the first segment
        {96, 50, true},   // 4 beside the second
        {104, 50, false}, // in its band, but outside the bounds
        {50, -1, false},  // outside the bounds
        {50, 6, false},   // beyond the half width
    };
    for (const Case &c : cases) EXPECT_EQ(wide->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    TMapComm *thin = net.line(0, {{0, 200}, {100, 200}, {100, 300}});
    EXPECT_TRUE(thin->HitTest(97, 250));   // half width 3 below width 7
    EXPECT_FALSE(thin->HitTest(103, 250));
    EXPECT_TRUE(thin->HitTest(50, 200));
    EXPECT_EQ(net.layer(0)->CommAt(97, 250), thin);
    EXPECT_EQ(net.layer(0)->CommAt(500, 500), nullptr);
    TMapComm *single = net.line(0, {{300, 300}});
    EXPECT_FALSE(single->HitTest(300, 300));
}

TEST_F(CommDraw, DeviceHitOnlyOnItsFigure)
{
    const int mark = addMark(20, 20, 30, 30); // size 50 x 50, a 10 x 10 figure in it
    TMapComm *device = net.device(0, mark, {{100, 100}});
    EXPECT_TRUE(device->HitTest(125, 125));
    EXPECT_FALSE(device->HitTest(105, 105));
    EXPECT_FALSE(device->HitTest(99, 125));
}

TEST_F(CommDraw, NodesAnswerOnlyWhileSelected)
{
    TMapComm *line = net.line(0, {{10, 10}, {50, 10}});
    EXPECT_EQ(line->NodeAt(50, 10), -1);
    EXPECT_EQ(net.layer(0)->CommWithNodeAt(50, 10), nullptr);
    line->setSelected(true);
    EXPECT_EQ(line->NodeAt(52, 8), 1);
    EXPECT_EQ(line->NodeAt(53, 10), -1);
    EXPECT_EQ(net.layer(0)->CommWithNodeAt(12, 12), line);

    TMapCommLevels &levels = *net.levels;
    EXPECT_EQ(levels.CurrentLayerNodeHit(12, 12), nullptr); // no current layer
    levels.CurrentLayerIndex = 0;
    EXPECT_EQ(levels.CurrentLayerNodeHit(12, 12), net.layer(0));
    EXPECT_EQ(levels.CurrentLayerLineHit(30, 10), net.layer(0));
    EXPECT_EQ(levels.CurrentLayerLineHit(30, 11), nullptr); // a level line has bounds 0 high
    levels.CurrentLayerIndex = 3; // out of range after a delete
    EXPECT_EQ(levels.CurrentLayerLineHit(30, 10), nullptr);
    levels.CurrentLayerIndex = 0;
    net.layer(0)->Visible = 0;
    EXPECT_EQ(levels.CurrentLayerNodeHit(12, 12), nullptr);
    EXPECT_EQ(levels.CurrentLayerLineHit(30, 10), nullptr);
}

} // namespace
