// Page painting: background, picture, layers and their drawn lists, selection frame, the
// paint callback, grid and labels, compass, and the copy to the window's target.
#include "PaintFixture.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "platform/gdi/ImageDc.h"
#include "platform/gdi/RecordingDc.h"

#include <algorithm>
#include <limits>

namespace {

constexpr COLORREF kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000, kBackground = 0x7F7F7F;

// How many pixels of column x (rows from..to-1) have the colour.
int countInColumn(const QImage &image, int x, int from, int to, COLORREF color)
{
    int n = 0;
    for (int y = from; y < to; ++y) n += pixelAt(image, x, y) == color;
    return n;
}

int countInRow(const QImage &image, int y, int from, int to, COLORREF color)
{
    int n = 0;
    for (int x = from; x < to; ++x) n += pixelAt(image, x, y) == color;
    return n;
}

std::vector<std::string> callsNamed(const gdi::RecordingDc &dc, const std::string &prefix)
{
    std::vector<std::string> out;
    for (const gdi::DcCall &c : dc.calls())
        if (c.name.rfind(prefix, 0) == 0) out.push_back(c.text());
    return out;
}

TEST(PagePaint, BackgroundLayersAndCopyToTheWindow)
{
    PageFixture f(120, 80, 200, 150);
    f.page->set_BGColor(0x123456);
    f.page->GridStep = 0;
    f.doc->SetWindow({&f.target, 30, 20, 120, 80}); // top 30, left 20
    f.block(0, 10, 10, 5, 5, kRed);
    f.page->Paint();
    ASSERT_EQ(f.target.paintCount(), 1);
    const QImage &s = f.target.surface();
    EXPECT_EQ(pixelAt(s, 19, 29), kBlack);          // outside the window: untouched
    EXPECT_EQ(pixelAt(s, 20, 30), 0x123456u);       // the window's top-left
    EXPECT_EQ(pixelAt(s, 20 + 12, 30 + 12), kRed);  // the object at map (12, 12)
    EXPECT_EQ(pixelAt(s, 20 + 119, 30 + 5), 0x123456u);
    EXPECT_EQ(pixelAt(s, 20 + 120, 30 + 5), kBlack);

    // A hidden layer is not drawn.
    f.page->get_Layer(0)->setVisible(false);
    f.page->Paint();
    EXPECT_EQ(pixelAt(f.target.surface(), 20 + 12, 30 + 12), 0x123456u);
}

TEST(PagePaint, CommLayersOverMapLayers)
{
    PageFixture f(100, 60);
    f.page->GridStep = 0;
    f.block(0, 0, 0, 40, 40, kRed);
    TMapCommLevels &levels = *f.page->commLevels();
    TMapComms *layer = levels.get_Layer(levels.Add());
    TMapComm *comm = layer->get_CommObject(layer->Add());
    comm->AddNode(0, 20);
    comm->AddNode(80, 20);
    comm->set_Color(kBlue);
    const QImage image = f.page->PaintImage();
    EXPECT_EQ(pixelAt(image, 30, 20), kBlue);
    EXPECT_EQ(pixelAt(image, 30, 30), kRed);
    EXPECT_EQ(pixelAt(image, 60, 20), kBlue);
}

TEST(PagePaint, EmptyOrMissingWindowPaintsNothing)
{
    PageFixture f(0, 0, 10, 10);
    f.block(0, 0, 0, 5, 5, kRed);
    f.page->Paint();
    EXPECT_EQ(f.target.paintCount(), 0);
    EXPECT_TRUE(f.page->PaintImage().isNull());
    f.doc->SetWindow({nullptr, 0, 0, 50, 50});
    f.page->Paint(); // no target
    EXPECT_FALSE(f.page->PaintImage().isNull());
}

TEST(PagePaint, ExtremeViewsPaintWithoutFailing)
{
    PageFixture f(64, 48);
    f.block(0, 10, 10, 5, 5, kRed);
    f.polyline(0, {{-2000000000, 0}, {2000000000, 40}});
    f.page->SelectionFrame = {-2000000000, -2000000000, 2000000000, 2000000000};
    TBMP &picture = f.page->BackgroundPicture();
    picture.set_Width(8);
    picture.set_Height(8);
    picture.Scale = 2000000000;
    TMapCommLevels &levels = *f.page->commLevels();
    TMapComms *layer = levels.get_Layer(levels.Add());
    TMapComm *comm = layer->get_CommObject(layer->Add());
    comm->AddNode(std::numeric_limits<std::int32_t>::min(), 0);
    comm->AddNode(std::numeric_limits<std::int32_t>::max(), 5);
    comm->values()->SetValue(TMapComm::Caption, "AB");
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct View {
        std::int32_t zoom, x, y;
    };
    for (const View &v : {View{-50, 0, 0}, View{1, kMax, kMin}, View{1, kMin, kMax}, View{100000, -5, -5},
                          View{kMax, kMax, kMax}, View{kMin, 0, 0}}) {
        f.page->set_Scale(v.zoom);
        f.page->SetViewCoord(v.x, v.y);
        EXPECT_FALSE(f.page->PaintImage().isNull()) << v.zoom;
    }
}

TEST(PagePaint, HiddenLayersKeepTheirDrawnLists)
{
    PageFixture f;
    TMapObject *a = f.block(0, 10, 10, 5, 5, kRed);
    TMapObject *b = f.block(0, 500, 10, 5, 5, kRed);
    f.page->PaintImage();
    EXPECT_EQ(f.page->get_Layer(0)->drawnObjects(), std::vector<TMapObject *>{a});
    f.page->get_Layer(0)->setVisible(false);
    f.page->SetViewCoord(400, 0);
    f.page->PaintImage();
    EXPECT_EQ(f.page->get_Layer(0)->drawnObjects(), std::vector<TMapObject *>{a});
    f.page->get_Layer(0)->setVisible(true);
    f.page->PaintImage();
    EXPECT_EQ(f.page->get_Layer(0)->drawnObjects(), std::vector<TMapObject *>{b});
}

TEST(PagePaint, GridAtZoom100MajorSolidMinorDotted)
{
    PageFixture f(300, 200);
    f.page->GridLabels = 0;
    const QImage image = f.page->PaintImage();
    // Rows 110..140 lie between the horizontal lines and above the compass.
    EXPECT_EQ(countInColumn(image, 0, 110, 140, kBlack), 30);   // map x 0: solid
    EXPECT_EQ(countInColumn(image, 100, 110, 140, kBlack), 15); // dotted: 3 on, 3 off
    EXPECT_EQ(countInColumn(image, 200, 110, 140, kBlack), 15);
    for (int x : {1, 50, 99, 101, 199, 201, 299}) EXPECT_EQ(countInColumn(image, x, 110, 140, kBlack), 0) << x;
    EXPECT_EQ(countInRow(image, 0, 10, 90, kBlack), 80);
    EXPECT_EQ(countInRow(image, 100, 12, 90, kBlack), 39);
}

TEST(PagePaint, GridAtZoom50DrawsEveryTenthLine)
{
    PageFixture f(1200, 100);
    f.page->GridLabels = 0;
    f.page->set_Scale(50);
    const QImage image = f.page->PaintImage();
    for (int x : {0, 500, 1000}) EXPECT_EQ(countInColumn(image, x, 10, 40, kBlack), 30) << x;
    for (int x : {50, 100, 450, 550}) EXPECT_EQ(countInColumn(image, x, 10, 40, kBlack), 0) << x;
}

TEST(PagePaint, GridFollowsTheViewOrigin)
{
    PageFixture f(300, 200);
    f.page->GridLabels = 0;
    f.page->SetViewCoord(-950, 30);
    const QImage image = f.page->PaintImage();
    // Map x -900 (dotted) at pixel 50, map x -1000 lies before the view: only the lines
    // at or before each step count, truncated toward zero.
    EXPECT_EQ(countInColumn(image, 50, 110, 140, kBlack), 15);
    EXPECT_EQ(countInColumn(image, 0, 110, 140, kBlack), 0);
    // Map y 100 sits at pixel 70.
    EXPECT_EQ(countInRow(image, 70, 60, 90, kBlack), 15);
}

TEST(PagePaint, GridLabelsInDegreesAndKilometres)
{
    PageFixture f(250, 150);
    const std::int32_t quarter = f.page->halfCircumference() / 4; // 45 degrees, 80 past a line
    f.page->SetViewCoord(quarter, quarter);
    gdi::RecordingDc dc({250, 150});
    f.page->PaintOn(dc);
    const std::vector<std::string> texts = callsNamed(dc, "TextOut");
    // Lines run one step past the view's far edge: 4 across, 3 down.
    ASSERT_EQ(texts.size(), 7u);
    // The first line lies at or before the origin; longitudes are taken at the origin's
    // latitude, where a parallel is cos 45 as long.
    EXPECT_EQ(texts[0], "TextOut(-77,3,\"63\xB0" "38'22\" O\")");
    EXPECT_EQ(texts[3], "TextOut(223,3,\"63\xB0" "38'22\" O\")");
    EXPECT_EQ(texts[4], "TextOut(3,-77,\"44\xB0" "59'59\" S\")");
    EXPECT_EQ(texts[6], "TextOut(3,123,\"45\xB0" "0'0\" S\")");
    // Labels are drawn transparent with the fresh context's font and colour.
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "TextOut") {
            EXPECT_EQ(c.state.bkMode, gdi::BkMode::Transparent);
            EXPECT_EQ(c.state.textColor, kBlack);
            EXPECT_EQ(c.state.font, gdi::Font{});
        }

    dc.clear();
    f.page->GridLabels = 0x0001; // kilometres
    f.page->PaintOn(dc);
    EXPECT_EQ(callsNamed(dc, "TextOut")[1], "TextOut(23,3,\"500379 700\")");
    dc.clear();
    f.page->GridLabels = 0x0201; // another kind: empty labels
    f.page->PaintOn(dc);
    EXPECT_EQ(callsNamed(dc, "TextOut")[1], "TextOut(23,3,\"\")");
    dc.clear();
    f.page->GridLabels = 0x0100; // labels off
    f.page->PaintOn(dc);
    EXPECT_TRUE(callsNamed(dc, "TextOut").empty());
}

TEST(PagePaint, CompassColourFollowsTheBottomEdge)
{
    PageFixture f(300, 200);
    f.page->GridStep = 0;
    // The vertical stroke of the star's cross runs down column 23 from row 8.
    const int x = 300 - 52 + 23, y = 200 - 52 + 20;
    EXPECT_EQ(pixelAt(f.page->PaintImage(), x, y), kRed); // bottom edge at y 200: latitude >= 0
    f.page->SetViewCoord(0, -200);                        // bottom edge on the equator line
    EXPECT_EQ(pixelAt(f.page->PaintImage(), x, y), kRed);
    f.page->SetViewCoord(0, -201);
    EXPECT_EQ(pixelAt(f.page->PaintImage(), x, y), kBlue);

    gdi::RecordingDc dc({300, 200});
    f.page->PaintOn(dc);
    const std::vector<std::string> lines = callsNamed(dc, "Polyline");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Polyline((269,153),(269,148),(273,153),(273,147))"); // N from (248, 148)
}

TEST(PagePaint, PictureStretchAndHiding)
{
    PageFixture f(40, 20);
    f.page->GridStep = 0;
    TBMP &picture = f.page->BackgroundPicture();
    ASSERT_TRUE(picture.set_Width(40));
    ASSERT_TRUE(picture.set_Height(20));
    gdi::Dc &canvas = picture.get_CanvasHandle();
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) canvas.SetPixel(x, y, gdi::Rgb(x * 6, y * 12, 0));

    // Scale 100: pixel for pixel.
    QImage image = f.page->PaintImage();
    EXPECT_EQ(pixelAt(image, 7, 3), gdi::Rgb(42, 36, 0));
    // Scale 200 at zoom 100: two picture pixels to a window pixel.
    picture.Scale = 200;
    image = f.page->PaintImage();
    EXPECT_EQ(pixelAt(image, 7, 3), gdi::Rgb(84, 72, 0));
    EXPECT_EQ(pixelAt(image, 19, 9), gdi::Rgb(228, 216, 0));
    EXPECT_EQ(pixelAt(image, 20, 10), kBackground); // past the picture's edge
    // Placed at map (10, 5): what lies before it shows the background.
    picture.Scale = 100;
    picture.X = 10;
    picture.Y = 5;
    image = f.page->PaintImage();
    EXPECT_EQ(pixelAt(image, 9, 6), kBackground);
    EXPECT_EQ(pixelAt(image, 10, 5), gdi::Rgb(0, 0, 0));
    EXPECT_EQ(pixelAt(image, 13, 7), gdi::Rgb(18, 24, 0));
    // Wholly outside the picture.
    picture.X = 1000;
    EXPECT_EQ(pixelAt(f.page->PaintImage(), 13, 7), kBackground);
    picture.X = 10;
    picture.Visible = 0;
    EXPECT_EQ(pixelAt(f.page->PaintImage(), 13, 7), kBackground);
}

TEST(PagePaint, PictureSizesAndFiles)
{
    TBMP picture;
    EXPECT_EQ(picture.get_Width(), 0);
    EXPECT_FALSE(picture.set_Width(-1));
    EXPECT_FALSE(picture.set_Width(100000));
    EXPECT_TRUE(picture.set_Width(3));
    EXPECT_TRUE(picture.set_Height(2));
    picture.get_CanvasHandle().SetPixel(1, 1, kRed);
    EXPECT_TRUE(picture.set_Width(5)); // kept where it still fits
    EXPECT_EQ(pixelAt(picture.bitmap(), 1, 1), kRed);
    EXPECT_EQ(pixelAt(picture.bitmap(), 4, 1), 0xFFFFFFu);
    std::string error;
    EXPECT_FALSE(picture.LoadFromFile("/nonexistent/picture.bmp", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(picture.get_Width(), 5);
}

TEST(PagePaint, SelectionFrameAndHandles)
{
    PageFixture f;
    f.page->SelectionFrame = {10, 20, 60, 50};
    gdi::RecordingDc dc({300, 200});
    f.page->set_Scale(200);
    f.page->DrawContent(dc, 0, 0, 300, 200);
    const std::vector<std::string> lines = callsNamed(dc, "LineTo");
    EXPECT_EQ(lines, (std::vector<std::string>{"LineTo(120,40)", "LineTo(120,100)", "LineTo(20,100)",
                                               "LineTo(20,40)"}));
    const std::vector<std::string> handles = callsNamed(dc, "Rectangle");
    EXPECT_EQ(handles, (std::vector<std::string>{"Rectangle(17,37,23,43)", "Rectangle(117,37,123,43)",
                                                 "Rectangle(117,97,123,103)", "Rectangle(17,97,23,103)"}));
    for (const gdi::DcCall &c : dc.calls())
        if (c.name == "Rectangle") {
            EXPECT_EQ(c.state.pen, (gdi::Pen{gdi::PenStyle::Dash, 1, 0xCFCFCF}));
            EXPECT_EQ(c.state.brush, gdi::Brush::solid(kBackground));
            EXPECT_EQ(c.state.bkMode, gdi::BkMode::Transparent);
        }
    EXPECT_EQ(dc.state().bkMode, gdi::BkMode::Opaque); // restored

    dc.clear();
    f.page->FrameArmed = true; // being dragged: no handles
    f.page->DrawContent(dc, 0, 0, 300, 200);
    EXPECT_EQ(callsNamed(dc, "LineTo").size(), 4u);
    EXPECT_TRUE(callsNamed(dc, "Rectangle").empty());

    dc.clear();
    f.page->SelectionFrame = {10, 20, 10, 50}; // no width: no frame
    f.page->DrawContent(dc, 0, 0, 300, 200);
    EXPECT_TRUE(callsNamed(dc, "LineTo").empty());
}

TEST(PagePaint, PaintCallbackDrawsBetweenContentAndGrid)
{
    PageFixture f(300, 200);
    f.page->GridLabels = 0;
    f.page->SetViewCoord(-500, 1000);
    gdi::Rect seen;
    TMapPage *seenPage = nullptr;
    f.doc->OnPaint = [&](gdi::Dc &dc, TMapPage &page, const gdi::Rect &view) {
        seen = view;
        seenPage = &page;
        dc.FillRect({0, 0, 300, 200}, gdi::Brush::solid(kRed));
    };
    f.page->Paint();
    EXPECT_EQ(seenPage, f.page);
    // The window's size in pixels added to the origin.
    EXPECT_EQ(seen, (gdi::Rect{-500, 1000, -200, 1200}));
    const QImage &s = f.target.surface();
    EXPECT_EQ(pixelAt(s, 50, 50), kRed);
    EXPECT_EQ(pixelAt(s, 0, 150), kBlack); // the grid line at map x -500 lies over it
}

TEST(PagePaint, ClosedSquareWithAThinPenShowsItsEdgesAtEveryZoom)
{
    // The square (0, 0)-(2000, 2000) in a 800 x 600 window from the origin (-50, -50): its
    // left and top edges lie at pixel trunc(zoom * 50 / 100), its right and bottom edges at
    // trunc(zoom * 2050 / 100) when they fall inside the window. At zoom 400 and line width
    // 1 the pen is 4 pixels wide, below it one pixel. The grid is off: its major lines,
    // drawn over the layers, lie on these edges (see the test below).
    struct Case {
        int zoom;
        int lineWidth;
        int near; // pixel of the left and top edges
        int far;  // pixel of the right and bottom edges
        int pen;  // pixels across an edge
    };
    const Case cases[] = {
        {400, 1, 200, 8200, 4}, {100, 1, 50, 2050, 1}, {50, 1, 25, 1025, 1}, {25, 1, 12, 512, 1},
        {100, 3, 50, 2050, 3},  {60, 3, 30, 1230, 1},  {50, 3, 25, 1025, 1}, {25, 3, 12, 512, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " width " << c.lineWidth);
        PageFixture f(800, 600);
        f.page->GridStep = 0;
        f.page->set_BGColor(kBackground);
        f.polyline(0, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}}, c.lineWidth)->set_Color(kRed);
        f.page->set_Scale(c.zoom);
        f.page->SetViewCoord(-50, -50);
        const QImage image = f.page->PaintImage();
        // Along each edge in view, away from the corners, every pixel of the pen's width.
        const int from = c.near + c.pen, rightEnd = std::min(c.far, 800) - c.pen, bottomEnd = std::min(c.far, 600) - c.pen;
        const int across = c.near - c.pen / 2;
        for (int i = 0; i < c.pen; ++i) {
            EXPECT_EQ(countInColumn(image, across + i, from, bottomEnd, kRed), bottomEnd - from) << "left " << i;
            EXPECT_EQ(countInRow(image, across + i, from, rightEnd, kRed), rightEnd - from) << "top " << i;
            if (c.far < 600) {
                EXPECT_EQ(countInColumn(image, c.far - c.pen / 2 + i, from, bottomEnd, kRed), bottomEnd - from) << "right " << i;
                EXPECT_EQ(countInRow(image, c.far - c.pen / 2 + i, from, rightEnd, kRed), rightEnd - from) << "bottom " << i;
            }
        }
        // Inside and outside the outline the background stays.
        EXPECT_EQ(pixelAt(image, across - 1, 300), kBackground);
        EXPECT_EQ(pixelAt(image, across + c.pen, 300), kBackground);
    }
}

TEST(PagePaint, MajorGridLinesLieOverWhatTheLayersDrew)
{
    // The grid is drawn after the layers: a one-pixel outline along map lines that are
    // multiples of ten grid steps (here 0 and 1000) is covered by the solid major lines,
    // while one beside them shows.
    PageFixture f(800, 600);
    f.page->GridStep = 100;
    f.page->GridLabels = 0;
    f.polyline(0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}})->set_Color(kRed);
    f.polyline(0, {{10, 10}, {990, 10}, {990, 990}, {10, 990}, {10, 10}})->set_Color(kRed);
    f.page->set_Scale(50);
    f.page->SetViewCoord(-50, -50);
    const QImage image = f.page->PaintImage();
    EXPECT_EQ(countInColumn(image, 25, 40, 500, kBlack), 500 - 40);
    EXPECT_EQ(countInColumn(image, 525, 40, 500, kBlack), 500 - 40);
    EXPECT_EQ(countInColumn(image, 30, 40, 500, kRed), 500 - 40);
    EXPECT_EQ(countInColumn(image, 520, 40, 500, kRed), 500 - 40);
}

} // namespace
