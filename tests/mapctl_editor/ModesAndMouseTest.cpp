// Modes, selection, drags and the comm tools of the map editor, driven by map-point mouse
// events against a document.
#include "EditorFixture.h"

#include "docmodel/TMapMarks.h"

using ModesTest = EditorFixture;

TEST_F(ModesTest, SingleShotPlacementsFallBackAfterTheirClick)
{
    editor->currentColor = 0x123456;
    editor->currentCaptionColor = 0x00FF00;
    editor->SetMode(1);
    EXPECT_EQ(editor->pendingAction(), 1);
    EXPECT_EQ(cursor, EditorCursor::AddObject);
    click(30, 40);
    ASSERT_EQ(layer->get_Count(), 1);
    const TMapObject &raster = *layer->get_MapObject(0);
    EXPECT_EQ(raster.type(), TMapObject::Raster);
    EXPECT_EQ(raster.x(), 30);
    EXPECT_EQ(raster.y(), 40);
    EXPECT_EQ(raster.width(), 65);
    EXPECT_EQ(raster.height(), 65);
    EXPECT_TRUE(raster.selected());
    EXPECT_EQ(raster.get_Color(), 0x123456u);
    EXPECT_EQ(raster.get_CaptionColor(), 0x00FF00u);
    EXPECT_EQ(editor->pendingAction(), 0);
    EXPECT_EQ(cursor, EditorCursor::Default);
    EXPECT_EQ(events, (std::vector<int>{9, 1}));
}

TEST_F(ModesTest, LibraryMarkNeedsAValidIndex)
{
    editor->SetMode(4);
    click(10, 10);
    EXPECT_EQ(layer->get_Count(), 0);
    EXPECT_EQ(editor->pendingAction(), 4) << "nothing was placed, the mode waits";

    document->mapMarks()->Add(TMapObject::Raster);
    editor->libraryMarkIndex = 0;
    click(10, 10);
    ASSERT_EQ(layer->get_Count(), 1);
    EXPECT_EQ(layer->get_MapObject(0)->type(), TMapObject::LibraryMark);
    EXPECT_EQ(layer->get_MapObject(0)->markIndex(), 0);
    EXPECT_EQ(events.back(), 4);
    EXPECT_EQ(editor->pendingAction(), 0);
}

TEST_F(ModesTest, StateMarkTakesTheChosenStateInItsColour)
{
    marksToAdd = 3;
    chosenMark = 2;
    editor->SetMode(7);
    click(5, 6);
    ASSERT_EQ(layer->get_Count(), 1);
    TMapObject &mark = *layer->get_MapObject(0);
    EXPECT_EQ(mark.type(), TMapObject::MultiState);
    EXPECT_EQ(mark.x(), 5);
    EXPECT_EQ(markListIndex, 0);
    EXPECT_EQ(mark.currentState(), 2);
    EXPECT_EQ(events.back(), 7);
    EXPECT_EQ(editor->pendingAction(), 0);

    chosenMark = -1; // cancelled: no state
    marksToAdd = 1;
    editor->SetMode(7);
    click(50, 6);
    EXPECT_EQ(layer->get_MapObject(1)->currentState(), -1);
}

TEST_F(ModesTest, WhatGoesWhileAModalDialogIsUpIsNeverTouchedAfterIt)
{
    enum class Path { PlaceStateMark, RightReleaseOnAStateMark, RightReleaseOnADevice };
    for (const Path path : {Path::PlaceStateMark, Path::RightReleaseOnAStateMark, Path::RightReleaseOnADevice}) {
        for (const bool wholePage : {false, true}) {
            const std::string trace = std::to_string(int(path)) + (wholePage ? " page" : " objects");
            // A fresh page for each case: the last one may have gone.
            page = document->pages()->get_Page(document->pages()->Add());
            document->pages()->set_CurrentPage(document->pages()->get_Count() - 1);
            page->AddLayer();
            page->setCurrentLayerIndex(0);
            layer = page->get_CurrentLayer();
            duringDialog = [&] {
                if (wholePage) {
                    document->pages()->Delete(document->pages()->get_Count() - 1);
                    page = nullptr;
                    layer = nullptr;
                    return;
                }
                while (layer->get_Count() > 0) layer->Delete(0);
                TMapComms *comms = page->commLevels()->get_CurrentLayer();
                while (comms && comms->get_Count() > 0) comms->Delete(0);
            };
            chosenMark = 0;
            editedComms.clear();
            markListIndex = -2;
            switch (path) {
            case Path::PlaceStateMark:
                marksToAdd = 1;
                editor->SetMode(7);
                click(5, 6);
                break;
            case Path::RightReleaseOnAStateMark: {
                marksToAdd = 0;
                TMapObject *mark = layer->get_MapObject(layer->Add(TMapObject::MultiState));
                TMapMarks &states = *mark->stateMarks();
                states.get_Items(states.Add())->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0xFF, 0xFF, 1);
                mark->SetPosition(0, 0);
                mark->set_Color(0);
                mark->setSelected(true);
                editor->FormMouseDown(TMouseButton::mbRight, {TShiftState::ssRight}, 5, 5);
                editor->FormMouseUp(TMouseButton::mbRight, {}, 5, 5);
                break;
            }
            case Path::RightReleaseOnADevice: {
                tab = 1;
                TMapComms *comms = addCommLayer();
                TMapMarks &marks = *document->commMarks();
                if (marks.get_Count() == 0)
                    marks.get_Items(marks.Add())->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0xFF, 0xFF, 1);
                TMapComm *device = addComm(*comms, {{0, 0}});
                device->set_MarkIndex(0);
                device->UpdateBounds();
                hover(10, 10);
                ASSERT_EQ(editor->dragKind(), MapEditor::DragComms) << trace;
                editor->FormMouseDown(TMouseButton::mbRight, {TShiftState::ssRight}, 10, 10);
                editor->FormMouseUp(TMouseButton::mbRight, {}, 10, 10);
                tab = 0;
                break;
            }
            }
            if (path == Path::RightReleaseOnADevice)
                EXPECT_EQ(editedComms.size(), 1u) << trace;
            else
                EXPECT_EQ(markListIndex, 0) << trace;
            duringDialog = nullptr;
            if (!page) page = document->pages()->get_Page(0);
        }
    }
}

TEST_F(ModesTest, ModeTable)
{
    struct Case {
        int mode;
        bool selectObjects;
        int event; // the last event fired, 0 for none
    };
    const Case cases[] = {{9, true, 9}, {10, true, 0}, {15, false, 0}, {16, false, 9}, {19, false, 9},
                          {23, false, 0}, {24, false, 0}, {28, true, 28}, {99, true, 0}};
    for (const Case &c : cases) {
        MapEditorHost host;
        host.currentPage = [this] { return page; };
        host.editorEvent = [this](int code) { events.push_back(code); };
        MapEditor fresh(host);
        events.clear();
        fresh.SetMode(c.mode);
        EXPECT_EQ(fresh.selectObjects(), c.selectObjects) << c.mode;
        EXPECT_EQ(events.empty() ? 0 : events.back(), c.event) << c.mode;
    }
    editor->SetMode(14);
    EXPECT_EQ(editor->captionMode, 14);
    editor->SetMode(16);
    EXPECT_EQ(editor->drawingTool(), 16);
    EXPECT_EQ(cursor, EditorCursor::Edit);
    editor->SetMode(15);
    editor->SetMode(9);
    EXPECT_FALSE(editor->rasterPaintOn());
    EXPECT_FALSE(editor->drawingToolOn());
}

TEST_F(ModesTest, ReadOnlyIgnoresTheMouseAndTheWheel)
{
    TMapObject *box = addRaster(0, 0, 10, 10);
    editor->ReadOnly = true;
    editor->SetMode(14);
    editor->SetMode(1);
    click(50, 50);
    box->setSelected(true);
    editor->MouseWheel(120);
    EXPECT_EQ(layer->get_Count(), 1);
    EXPECT_EQ(box->captionAngle, 0);
}

using SelectionTest = EditorFixture;

TEST_F(SelectionTest, ClickSelectsAndTakesTheColours)
{
    TMapObject *a = addRaster(0, 0, 20, 20);
    TMapObject *b = addRaster(100, 100, 20, 20);
    a->set_Color(0x0000FF);
    b->set_Color(0x00FF00);
    b->set_CaptionColor(0x112233);
    click(5, 5);
    click(105, 105);
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(b->selected());
    EXPECT_EQ(editor->currentColor, 0x00FF00u);
    EXPECT_EQ(editor->currentCaptionColor, 0x112233u);
    click(5, 5, true);
    EXPECT_TRUE(a->selected() && b->selected()) << "Shift adds to the selection";
    click(300, 300);
    EXPECT_FALSE(a->selected() || b->selected());
}

TEST_F(SelectionTest, DeselectingDeletesEmptyObjectsButNotTheOneClicked)
{
    TMapObject *empty = addRaster(0, 0, 20, 20, false);
    empty->setSelected(true);
    TMapObject *other = addRaster(100, 100, 20, 20, false);
    other->setSelected(true);
    click(5, 5);
    ASSERT_EQ(layer->get_Count(), 1) << "the empty selected object away from the click went";
    EXPECT_EQ(layer->get_MapObject(0), empty);
    EXPECT_TRUE(empty->selected());
}

TEST_F(SelectionTest, DraggingMovesEverySelectedObject)
{
    TMapObject *a = addRaster(0, 0, 20, 20);
    TMapObject *b = addRaster(100, 100, 20, 20);
    click(105, 105);
    click(5, 5, true);
    drag({5, 5}, {{7, 5}, {12, 9}}, true); // without Shift the click would select `a` alone
    EXPECT_EQ(a->x(), 7);
    EXPECT_EQ(a->y(), 4);
    EXPECT_EQ(b->x(), 107);
    EXPECT_EQ(b->y(), 104);
}

TEST_F(SelectionTest, CaptionModeDragsTheCaptionAndTheWheelTurnsIt)
{
    TMapObject *a = addRaster(0, 0, 20, 20);
    editor->SetMode(14);
    drag({5, 5}, {{8, 9}});
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(a->captionDx, 3);
    EXPECT_EQ(a->captionDy, 4);
    editor->MouseWheel(120);
    editor->MouseWheel(-125);
    EXPECT_EQ(a->captionAngle, 12 - 12);
    editor->MouseWheel(240);
    EXPECT_EQ(a->captionAngle, 24);
}

TEST_F(SelectionTest, FrameSelectsWhatLiesStrictlyInside)
{
    TMapObject *inside = addRaster(10, 10, 10, 10);
    TMapObject *touching = addRaster(30, 10, 10, 10); // its right edge reaches 40
    drag({40, 30}, {{20, 20}, {5, 5}});
    EXPECT_TRUE(inside->selected());
    EXPECT_FALSE(touching->selected());
    EXPECT_FALSE(page->FrameArmed);
    // Kept, normalised, with its handles until the next click clears it.
    EXPECT_EQ(edges(page->SelectionFrame), (std::array<int, 4>{5, 5, 40, 30}));
    click(100, 100);
    EXPECT_FALSE(inside->selected());
    EXPECT_EQ(edges(page->SelectionFrame), (std::array<int, 4>{100, 100, 100, 100}));
}

TEST_F(SelectionTest, HoverPicksTheDragKind)
{
    addRaster(0, 0, 20, 10);
    addPolyline({{100, 100}, {200, 100}});
    hover(5, 5);
    EXPECT_EQ(editor->dragKind(), MapEditor::DragMove);
    EXPECT_EQ(cursor, EditorCursor::SizeAll);
    hover(19, 5);
    EXPECT_EQ(editor->dragKind(), MapEditor::DragResize);
    EXPECT_EQ(cursor, EditorCursor::Resize);
    hover(101, 100);
    EXPECT_EQ(editor->dragKind(), MapEditor::DragVertex);
    EXPECT_EQ(cursor, EditorCursor::MoveNode);
    hover(500, 500);
    EXPECT_EQ(editor->dragKind(), MapEditor::DragNothing);
    EXPECT_EQ(cursor, EditorCursor::Default);
}

TEST_F(SelectionTest, ResizingARasterKeepsAtLeastOnePixel)
{
    TMapObject *r = addRaster(0, 0, 20, 10);
    click(5, 5);
    drag({19, 5}, {{24, 8}});
    EXPECT_EQ(r->width(), 25);
    EXPECT_EQ(r->height(), 13);
    drag({24, 5}, {{-100, -100}});
    EXPECT_EQ(r->width(), 25) << "a size below one pixel is refused";
}

TEST_F(SelectionTest, VertexDragOntoItsNeighbourDeletesItAndEndsTheDrag)
{
    TMapObject *line = addPolyline({{0, 0}, {50, 0}, {100, 0}});
    drag({50, 0}, {{60, 0}, {100, 0}, {120, 0}});
    EXPECT_EQ(verticesOf(*line), (Points{{0, 0}, {100, 0}}));
    EXPECT_EQ(editor->dragKind(), MapEditor::DragNothing);
}

TEST_F(SelectionTest, ShiftDragOfAVertexInsertsOneCopy)
{
    TMapObject *line = addPolyline({{0, 0}, {50, 0}, {100, 0}});
    click(500, 500); // the first mouse-up allows an insert
    drag({50, 0}, {{50, 10}, {50, 20}, {50, 30}}, true);
    EXPECT_EQ(verticesOf(*line), (Points{{0, 0}, {50, 30}, {50, 0}, {100, 0}}));
    drag({50, 30}, {{50, 40}}, true);
    EXPECT_EQ(line->TopsCount(), 5) << "each drag inserts again";
}

using CommToolsTest = EditorFixture;

TEST_F(CommToolsTest, SnapToGridTruncatesAReleasedNode)
{
    tab = 1;
    editor->snapToGrid = true;
    TMapComm *line = addComm(*addCommLayer(), {{0, 0}, {100, 0}});
    line->setSelected(true);
    drag({0, 0}, {{-5, 7}});
    int x = 0;
    int y = 0;
    line->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 4);
}

TEST_F(CommToolsTest, SnapToGridFloorsAMovedComm)
{
    tab = 1;
    editor->snapToGrid = true;
    TMapComm *line = addComm(*addCommLayer(), {{0, 0}, {100, 0}});
    drag({50, 0}, {{45, 7}});
    int x = 0;
    int y = 0;
    line->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, -8);
    EXPECT_EQ(y, 4);
    line->GetNodeCoord(1, x, y);
    EXPECT_EQ(x, 92);
}

// Comms joined by a node move onto the grid as one, each node once, and stay joined; a
// comm joined to none goes by its own step.
TEST_F(CommToolsTest, SnapToGridMovesJoinedCommsAsOne)
{
    tab = 1;
    editor->snapToGrid = true;
    TMapComms *comms = addCommLayer();
    TMapComm *a = addComm(*comms, {{1, 1}, {21, 1}});
    TMapComm *b = addComm(*comms, {{30, 7}, {21, 1}});
    TMapComm *c = addComm(*comms, {{101, 51}, {141, 51}});
    ASSERT_GT(b->get_Node(1)->get_LinksCount(), 0) << "b ends on a's end";
    for (TMapComm *comm : {a, b, c}) comm->setSelected(true);
    // Shift at the press keeps the selection; let go during the drag, the joined nodes follow.
    hover(11, 1);
    editor->FormMouseDown(TMouseButton::mbLeft, leftDown(true), 11, 1);
    editor->FormMouseMove(leftDown(), 15, 5);
    editor->FormMouseUp(TMouseButton::mbLeft, {}, 15, 5);
    const auto nodes = [](const TMapComm *comm) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < comm->get_NodesCount(); ++i) {
            int x = 0;
            int y = 0;
            comm->GetNodeCoord(i, x, y);
            out.emplace_back(x, y);
        }
        return out;
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(nodes(a), (P{{4, 4}, {24, 4}}));
    EXPECT_EQ(nodes(b), (P{{33, 10}, {24, 4}})) << "moved with a, not by a step of its own";
    EXPECT_EQ(nodes(c), (P{{104, 52}, {144, 52}}));
    EXPECT_GT(b->get_Node(1)->get_LinksCount(), 0) << "still joined";
    EXPECT_GT(a->get_Node(1)->get_LinksCount(), 0);
}

TEST_F(CommToolsTest, CommLineGetsANodePerClickAndAShortOneVanishes)
{
    tab = 1;
    TMapComms *comms = addCommLayer();
    editor->currentColor = 0x0000AA;
    editor->SetMode(25);
    ASSERT_EQ(comms->get_Count(), 1);
    click(10, 10);
    EXPECT_EQ(editor->toolPoint(), QPoint(10, 10));
    click(50, 10);
    TMapComm *line = comms->get_CommObject(0);
    EXPECT_EQ(line->get_NodesCount(), 2);
    EXPECT_EQ(line->get_Color(), 0x0000AAu);
    editor->SetMode(10);
    EXPECT_EQ(comms->get_Count(), 1);
    EXPECT_EQ(events.back(), 9);

    editor->SetMode(25);
    click(10, 100);
    editor->SetMode(10);
    EXPECT_EQ(comms->get_Count(), 1) << "a line of one node is deleted";
}

TEST_F(CommToolsTest, CommLineWithoutCommLayerFallsBack)
{
    tab = 1;
    editor->SetMode(25);
    EXPECT_TRUE(editor->selectComms());
    EXPECT_EQ(editor->commLineInConstruction(), nullptr);
    click(10, 10);
}

TEST_F(CommToolsTest, DevicePlacementWithoutCommLayerPlacesNothing)
{
    tab = 1;
    editor->SetMode(5);
    click(10, 10);
    editor->SetMode(6);
    click(10, 10);
    EXPECT_EQ(page->commLevels()->get_Count(), 0);
    EXPECT_EQ(events, (std::vector<int>{10, 10}));
}

TEST_F(CommToolsTest, NewDeviceStandsOnTheGridAndOpensTheCommEditor)
{
    tab = 1;
    editor->snapToGrid = true;
    TMapComms *comms = addCommLayer();
    editor->SetMode(5);
    click(-5, 7);
    ASSERT_EQ(comms->get_Count(), 1);
    TMapComm *device = comms->get_CommObject(0);
    ASSERT_EQ(device->get_NodesCount(), 1);
    int x = 0;
    int y = 0;
    device->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(editedComms, (std::vector<TMapComm *>{device}));
    EXPECT_EQ(editor->pendingAction(), 0) << "one device per mode 5";
    EXPECT_EQ(events, (std::vector<int>{10}));
}

TEST_F(CommToolsTest, ShiftDragOfANodeInsertsOneNodeBesideIt)
{
    tab = 1;
    TMapComm *line = addComm(*addCommLayer(), {{0, 0}, {100, 0}});
    line->setSelected(true);
    click(500, 500, true); // a mouse-up allows the insert; Shift keeps the selection
    drag({100, 0}, {{100, 10}, {100, 20}}, true);
    ASSERT_EQ(line->get_NodesCount(), 3);
    const std::pair<int, int> expected[] = {{0, 0}, {101, 21}, {100, 0}};
    for (int i = 0; i < 3; ++i) {
        int x = 0;
        int y = 0;
        line->GetNodeCoord(i, x, y);
        EXPECT_EQ(std::make_pair(x, y), expected[i]) << i;
    }
}

TEST_F(CommToolsTest, FrameSelectsCommsStrictlyInside)
{
    tab = 1;
    TMapComms *comms = addCommLayer();
    TMapComm *inside = addComm(*comms, {{10, 10}, {20, 20}});
    TMapComm *outside = addComm(*comms, {{10, 10}, {60, 20}});
    drag({50, 50}, {{5, 5}});
    EXPECT_TRUE(inside->selected());
    EXPECT_FALSE(outside->selected());
}

TEST_F(CommToolsTest, DraggingACommMovesTheSelectedComms)
{
    tab = 1;
    TMapComms *comms = addCommLayer();
    TMapComm *a = addComm(*comms, {{0, 0}, {100, 0}});
    TMapComm *b = addComm(*comms, {{0, 50}, {100, 50}});
    b->setSelected(true);
    drag({50, 0}, {{60, 5}}, false);
    int x = 0;
    int y = 0;
    a->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    b->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, 0) << "a click without Shift deselects the other comms first";
    EXPECT_EQ(y, 50);
}

TEST_F(CommToolsTest, RightReleaseOnANodeOpensTheNodeEditor)
{
    tab = 1;
    TMapComms *comms = addCommLayer();
    TMapComm *line = addComm(*comms, {{0, 0}, {100, 0}});
    line->setSelected(true);
    hover(100, 0);
    EXPECT_EQ(editor->dragKind(), MapEditor::DragNode);
    editor->FormMouseDown(TMouseButton::mbRight, {TShiftState::ssRight}, 100, 0);
    editor->FormMouseUp(TMouseButton::mbRight, {}, 100, 0);
    EXPECT_EQ(editedNode, 1);
}
