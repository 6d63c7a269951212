// The drawing tools of the map editor: shapes built click by click, snapping, the split
// tool and the raster tools.
#include "EditorFixture.h"

#include "mapctl/DrawingGeometry.h"

using DrawingTest = EditorFixture;

TEST_F(DrawingTest, RectangleFromTwoClicks)
{
    editor->SetMode(19);
    drawClicks({{10, 20}, {50, 60}});
    ASSERT_EQ(layer->get_Count(), 1);
    const TMapObject &shape = *layer->get_MapObject(0);
    EXPECT_EQ(shape.LineWidth(), 0);
    EXPECT_EQ(verticesOf(shape), (Points{{10, 20}, {50, 20}, {50, 60}, {10, 60}}));
    EXPECT_TRUE(editor->selectObjects()) << "the rectangle ends itself";
    EXPECT_EQ(editor->objectInConstruction(), nullptr);
}

TEST_F(DrawingTest, ParallelogramFromThreeClicks)
{
    editor->SetMode(20);
    drawClicks({{0, 0}, {10, 0}, {15, 10}});
    ASSERT_EQ(layer->get_Count(), 1);
    EXPECT_EQ(verticesOf(*layer->get_MapObject(0)), (Points{{0, 0}, {10, 0}, {15, 10}, {5, 10}}));
}

TEST_F(DrawingTest, VertexToolEndsAsPolygonOrKeepsAPolylineTemplatesWidth)
{
    editor->currentColor = 0x445566;
    editor->SetMode(16);
    drawClicks({{0, 0}, {40, 0}, {40, 30}});
    hover(70, 70);
    EXPECT_EQ(layer->get_MapObject(0)->TopsCount(), 4) << "the rubber vertex follows the mouse";
    editor->SetMode(9);
    ASSERT_EQ(layer->get_Count(), 1);
    const TMapObject &polygon = *layer->get_MapObject(0);
    EXPECT_EQ(polygon.LineWidth(), 0);
    EXPECT_EQ(polygon.get_Color(), 0x445566u);
    EXPECT_EQ(verticesOf(polygon), (Points{{0, 0}, {40, 0}, {40, 30}}));

    TMapPage *srcPage = editor->sourceDocument()->pages()->get_Page(editor->sourceDocument()->pages()->Add());
    srcPage->AddLayer();
    TMapObject *src = srcPage->get_Layer(0)->get_MapObject(srcPage->get_Layer(0)->Add(TMapObject::Polyline));
    src->AddTop(1, 1);
    src->AddTop(2, 2);
    src->setLineWidth(3);
    src->set_Color(0x0000FF);
    editor->SetSrcObject(0, 0, 0);
    ASSERT_EQ(editor->sourceObject(), src);
    editor->SetMode(16);
    drawClicks({{100, 100}, {200, 100}});
    editor->SetMode(9);
    ASSERT_EQ(layer->get_Count(), 2);
    const TMapObject &line = *layer->get_MapObject(1);
    EXPECT_EQ(line.LineWidth(), 3);
    EXPECT_EQ(line.get_Color(), 0x0000FFu);
    EXPECT_EQ(verticesOf(line), (Points{{100, 100}, {200, 100}}));
}

TEST_F(DrawingTest, AShapeOfOneClickVanishes)
{
    editor->SetMode(16);
    drawClicks({{5, 5}});
    editor->SetMode(9);
    EXPECT_EQ(layer->get_Count(), 0);
}

TEST_F(DrawingTest, OrthogonalAndSideRectangleTools)
{
    editor->SetMode(17);
    drawClicks({{0, 0}, {30, 20}});
    editor->SetMode(9);
    // Each click adds an axis-parallel corner; the clicked point is the rubber vertex.
    const Points ortho = verticesOf(*layer->get_MapObject(0));
    ASSERT_EQ(ortho.size(), 2u);
    EXPECT_TRUE((ortho[1] == TMapObject::Vertex{30, 0}) || (ortho[1] == TMapObject::Vertex{0, 20}));

    editor->SetMode(21);
    drawClicks({{100, 0}, {140, 0}, {120, 30}});
    ASSERT_EQ(layer->get_Count(), 2);
    const Points side = verticesOf(*layer->get_MapObject(1));
    EXPECT_EQ(side, (Points{{100, 0}, {140, 0}, {140, 30}, {100, 30}}));
}

TEST_F(DrawingTest, RightAngleToolSquaresTheCorner)
{
    editor->SetMode(18);
    drawClicks({{0, 0}, {100, 0}, {103, 50}, {0, 60}});
    editor->SetMode(9);
    const Points tops = verticesOf(*layer->get_MapObject(0));
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[2], (TMapObject::Vertex{100, 50})) << "projected onto the perpendicular through (100, 0)";
}

TEST_F(DrawingTest, AngleCaptionFollowsTheFirstSegment)
{
    editor->angleCaption = true;
    editor->SetMode(16);
    drawClicks({{0, 0}, {4, -3}});
    EXPECT_EQ(layer->get_MapObject(0)->captionAngle, 360) << "36.87 degrees, truncated";
    editor->SetMode(9);
    drawClicks({{50, 50}, {50, 50}}); // both points coincide: no angle
}

TEST(AttractNode, SnapsToTheLastVertexWithinOne)
{
    auto *document = new TMapDocument;
    document->pages()->Add();
    TMapPage &page = *document->pages()->get_Page(0);
    page.AddLayer();
    TMapObjects &layer = *page.get_Layer(0);
    TMapObject *a = layer.get_MapObject(layer.Add(TMapObject::Polyline));
    a->AddTop(100, 100);
    a->AddTop(103, 100);
    struct Case {
        int x, y;
        drawgeom::Point expected;
    };
    const Case cases[] = {{101, 99, {100, 100}}, {105, 100, {105, 100}}, {102, 100, {103, 100}}, {98, 98, {98, 98}}};
    for (const Case &c : cases)
        EXPECT_EQ(drawgeom::AttractNode(layer, c.x, c.y, nullptr), c.expected) << c.x << "," << c.y;
    TMapObject *b = layer.get_MapObject(layer.Add(TMapObject::Polyline));
    b->AddTop(101, 101);
    EXPECT_EQ(drawgeom::AttractNode(layer, 101, 100, nullptr), (drawgeom::Point{101, 101})) << "the later one wins";
    EXPECT_EQ(drawgeom::AttractNode(layer, 101, 100, b), (drawgeom::Point{100, 100}))
        << "the rubber vertex of the shape being drawn does not attract";
    document->Release();
}

TEST_F(DrawingTest, AttractedClicksLandOnTheVertex)
{
    addPolyline({{100, 100}, {200, 100}});
    editor->attractToVertices = true;
    editor->SetMode(16);
    drawClicks({{0, 0}, {101, 99}, {50, 80}});
    editor->SetMode(9);
    EXPECT_EQ(verticesOf(*layer->get_MapObject(1)), (Points{{0, 0}, {100, 100}, {50, 80}}));
}

TEST_F(DrawingTest, SplitCutsTheSelectedPolygonInTwo)
{
    TMapObject *square = addPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0);
    square->setSelected(true);
    square->set_Color(0x00AA00);
    square->captionSize = 30;
    square->values()->SetValue(TMapObjects::ObjectName, "Квадрат");
    editor->SetMode(22);
    EXPECT_TRUE(editor->splitOn());
    EXPECT_EQ(cursor, EditorCursor::DivObject);
    click(-10, 50);
    click(110, 50);
    ASSERT_EQ(layer->get_Count(), 2);
    const TMapObject &a = *layer->get_MapObject(0);
    const TMapObject &b = *layer->get_MapObject(1);
    EXPECT_EQ(verticesOf(a), (Points{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    EXPECT_EQ(verticesOf(b), (Points{{100, 50}, {100, 100}, {0, 100}, {0, 50}}));
    for (const TMapObject *part : {&a, &b}) {
        EXPECT_EQ(part->get_Color(), 0x00AA00u);
        EXPECT_EQ(part->captionSize, 30);
        EXPECT_EQ(part->values()->GetValue(TMapObjects::ObjectName), "Квадрат");
    }
    EXPECT_TRUE(editor->selectObjects());
}

TEST_F(DrawingTest, SplitByAMissingOrVerticalLine)
{
    TMapObject *square = addPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0);
    square->setSelected(true);
    editor->SetMode(22);
    click(-10, 200);
    click(110, 210);
    ASSERT_EQ(layer->get_Count(), 1) << "the empty part vanishes";
    EXPECT_EQ(verticesOf(*layer->get_MapObject(0)), (Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));

    const auto parts = drawgeom::Split({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {40, -10}, {40, 200});
    EXPECT_EQ(parts.a, (std::vector<drawgeom::Point>{{0, 0}, {40, 0}, {40, 100}, {0, 100}}));
    EXPECT_EQ(parts.b, (std::vector<drawgeom::Point>{{40, 0}, {100, 0}, {100, 100}, {40, 100}}));
}

TEST_F(DrawingTest, SplitWithoutASelectedPolylineFallsBack)
{
    addPolyline({{0, 0}, {100, 0}, {100, 100}});
    editor->SetMode(22);
    EXPECT_FALSE(editor->splitOn());
    EXPECT_TRUE(editor->selectObjects());
    EXPECT_EQ(cursor, EditorCursor::DivObject);
}

TEST_F(DrawingTest, RasterLineRunsInTheRastersOwnCoordinates)
{
    TMapObject *r = addRaster(100, 200, 32, 32, false);
    r->setSelected(true);
    editor->SetMode(16);
    click(102, 205);
    click(110, 205);
    for (int x = 2; x <= 10; ++x) EXPECT_TRUE(r->GetPixel(x, 5)) << x;
    EXPECT_FALSE(r->GetPixel(11, 5));
    r->Move(50, 50);
    EXPECT_TRUE(r->GetPixel(2, 5));

    editor->SetMode(19);
    click(150, 250);
    click(160, 260);
    EXPECT_TRUE(r->GetPixel(10, 10));
    EXPECT_TRUE(r->GetPixel(0, 10));
    EXPECT_TRUE(editor->selectObjects());
}

TEST_F(DrawingTest, RasterPaintAndFloodFill)
{
    TMapObject *r = addRaster(0, 0, 32, 32, false);
    r->setSelected(true);
    editor->SetMode(15);
    click(3, 4);
    EXPECT_TRUE(r->GetPixel(3, 4));
    editor->FormMouseMove(leftDown(), 5, 4);
    EXPECT_TRUE(r->GetPixel(5, 4));
    editor->rasterPenValue = 0;
    click(3, 4);
    EXPECT_FALSE(r->GetPixel(3, 4));
    click(300, 300);
    EXPECT_FALSE(editor->rasterPaintOn()) << "a click beside the raster returns to selection";

    TMapObject *f = addRaster(100, 0, 32, 32, false);
    f->setSelected(true);
    editor->SetMode(23);
    click(110, 10);
    EXPECT_TRUE(f->GetPixel(0, 0));
    EXPECT_TRUE(f->GetPixel(31, 31));
}

TEST_F(DrawingTest, ClippedFloodFillLeavesCoveredPixels)
{
    TMapObject *r = addRaster(0, 0, 32, 32, false);
    r->setSelected(true);
    addRaster(10, 10, 5, 5);
    editor->SetMode(24);
    click(1, 1);
    EXPECT_TRUE(r->GetPixel(30, 30));
    EXPECT_FALSE(r->GetPixel(12, 12));
}

TEST_F(DrawingTest, RightButtonDoesNotDraw)
{
    TMapObject *r = addRaster(0, 0, 32, 32, false);
    r->setSelected(true);
    editor->SetMode(15);
    editor->FormMouseDown(TMouseButton::mbRight, {TShiftState::ssRight}, 3, 3);
    editor->FormMouseMove({TShiftState::ssRight}, 4, 4);
    editor->FormMouseUp(TMouseButton::mbRight, {}, 4, 4);
    EXPECT_FALSE(r->GetPixel(3, 3));
    EXPECT_FALSE(r->GetPixel(4, 4));
}
