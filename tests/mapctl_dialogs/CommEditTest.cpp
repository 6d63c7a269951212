// The comm editor offscreen: zoom and pan within their limits, nodes added and dragged where
// the mouse is (node 0 staying put), the node editor on a right release, states added with a
// mark picked in the marks list, applied by a click and deleted, the comm's selection kept;
// and in the map editor: a device placed in mode 5 gets its nodes and states there, shows the
// current state's mark on the map and keeps everything through saving and reopening, and a
// right release on a device opens the editor again.
#include "DialogTestSupport.h"

#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapObjects.h"
#include "mapctl/TKivStradaED.h"
#include "mapctl/dialogs/CellGrid.h"
#include "mapctl/dialogs/TCommEdit.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/inspectors/TMapLayersEditor.h"
#include "mapctl/toolwindows/TNodeEdit.h"
#include "platform/gdi/Color.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

constexpr COLORREF Grey = 0x7F7F7F, Blue = 0xFF0000, Red = 0x0000FF, Green = 0x00FF00;
constexpr COLORREF SelectedCell = 0xCFFFCF, PlainCell = 0xFFFFFF;

COLORREF pixelAt(const QImage &image, int x, int y)
{
    return gdi::FromQRgb(image.pixel(x, y));
}

QAction *menuItem(QMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name)) return a;
    ADD_FAILURE() << "no menu item " << name;
    return nullptr;
}

// Picks the mark `index` in the marks list the comm editor opens, or cancels it (-1).
void newState(TCommEdit &e, int index)
{
    Answer<TMarksList> answer([index](TMarksList &l) {
        EXPECT_EQ(l.currentIndex(), 0) << "the first mark is offered first";
        if (index < 0) return l.CancelButtonClick();
        l.setCurrentIndex(index);
        l.OkButtonClick();
    });
    menuItem(e.popupMenu(), "N1")->trigger();
}

void clickState(TCommEdit &e, int row)
{
    const int pitch = TCommEdit::CellSize + 1;
    QTest::mouseClick(e.statusList(), Qt::LeftButton, {}, {24, row * pitch + 24});
}

void drag(TCommEdit &e, QPoint from, QPoint to, Qt::MouseButton button)
{
    QTest::mousePress(e.canvas(), button, {}, from);
    moveWith(e.canvas(), to, button);
    QTest::mouseRelease(e.canvas(), button, {}, to);
}

QPoint nodeAt(const TMapComm &c, int index)
{
    std::int32_t x = 0, y = 0;
    c.GetNodeCoord(index, x, y);
    return {x, y};
}

std::vector<QPoint> nodesOf(const TMapComm &c)
{
    std::vector<QPoint> nodes;
    for (int i = 0; i < c.get_NodesCount(); ++i) nodes.push_back(nodeAt(c, i));
    return nodes;
}

// A comm-mark library of filled 20 x 20 squares in blue, red and green.
void addSquares(TMapMarks &marks)
{
    for (COLORREF fill : {Blue, Red, Green}) {
        TMapMark *mark = marks.get_Items(marks.Add());
        mark->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0, std::int32_t(fill), 1);
    }
}

// A document with the three squares and one device at (100, 200) in comm layer 0 of page 0.
struct CommEditor : ::testing::Test {
    TMapDocument *doc = new TMapDocument;
    TMarksList list;
    TMapComm *device;

    CommEditor()
    {
        addSquares(*doc->commMarks());
        doc->pages()->Add();
        TMapCommLevels &levels = *doc->pages()->get_Page(0)->commLevels();
        TMapComms &comms = *levels.get_Layer(levels.Add());
        device = comms.get_CommObject(comms.Add());
        device->AddNode(100, 200);
        device->set_MarkIndex(0);
    }
    ~CommEditor() override { doc->Release(); }

    void run(const std::function<void(TCommEdit &)> &steps)
    {
        TCommEdit editor;
        Answer<TCommEdit> answer([&](TCommEdit &e) {
            steps(e);
            e.reject();
        });
        editor.Execute(device, doc->commMarks(), &list);
        EXPECT_EQ(editor.comm(), nullptr) << "the editor lets the comm go";
    }
};

} // namespace

TEST_F(CommEditor, ZoomStopsAtOneAndFourAndTheCaptionShowsIt)
{
    run([](TCommEdit &e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Редактор объекта (100%)");
        // 242 x 213, wider only as far as the title bar needs for the caption.
        EXPECT_EQ(e.height(), 213);
        EXPECT_GE(e.width(), 242);
        QTest::mouseClick(e.zoomOutButton(), Qt::LeftButton);
        EXPECT_EQ(e.zoom(), 1);
        for (int i = 0; i < 4; ++i) QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        EXPECT_EQ(e.zoom(), 4);
        EXPECT_EQ(e.windowTitle().toStdString(), "Редактор объекта (400%)");
        // The canvas shows the device's square four times as large from its corner.
        const QImage canvas = e.canvas()->render();
        EXPECT_EQ(pixelAt(canvas, 70, 70), Blue);
        EXPECT_EQ(pixelAt(canvas, 85, 85), Grey);
    });
}

// The window is wider than its layout when its title needs it; the state list still stands
// against its right edge, from the top down to the status bar, right of the canvas and the
// tool buttons.
TEST_F(CommEditor, TheStateListIsAlignedRightAboveTheStatusBar)
{
    run([](TCommEdit &e) {
        const QRect list = e.statusList()->geometry();
        const auto *status = e.findChild<QWidget *>(QStringLiteral("StatusBar1"));
        const auto *frame = e.findChild<QWidget *>(QStringLiteral("Bevel1"));
        const auto *lastTool = e.findChild<QWidget *>(QStringLiteral("TBNode"));
        ASSERT_TRUE(status && frame && lastTool);
        EXPECT_EQ(list.size(), QSize(72, 194));
        EXPECT_EQ(list.right(), e.width() - 1) << "in a window " << e.width() << " wide";
        EXPECT_EQ(list.top(), 0);
        EXPECT_EQ(list.bottom() + 1, status->y());
        EXPECT_GT(list.left(), frame->geometry().right());
        EXPECT_GT(list.left(), lastTool->geometry().right());
    });
}

TEST_F(CommEditor, EachRunStartsAtHundredPercentWithoutPan)
{
    TCommEdit editor;
    for (int run = 0; run < 2; ++run) {
        Answer<TCommEdit> answer([run](TCommEdit &e) {
            EXPECT_EQ(e.zoom(), 1);
            EXPECT_EQ(QPoint(e.panX(), e.panY()), QPoint()) << "run " << run;
            QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
            drag(e, {60, 60}, {20, 30}, Qt::RightButton);
            e.reject();
        });
        editor.Execute(device, doc->commMarks(), &list);
    }
}

TEST_F(CommEditor, RightDragPansButNeverPastTheCommsCorner)
{
    run([](TCommEdit &e) {
        drag(e, {10, 10}, {60, 70}, Qt::RightButton);
        EXPECT_EQ(QPoint(e.panX(), e.panY()), QPoint(0, 0)) << "towards the bottom right";
        drag(e, {60, 70}, {50, 55}, Qt::RightButton);
        EXPECT_EQ(QPoint(e.panX(), e.panY()), QPoint(-10, -15));
        // The square's corner has left the canvas by the pan offset.
        const QImage canvas = e.canvas()->render();
        EXPECT_EQ(pixelAt(canvas, 2, 2), Blue);
        EXPECT_EQ(pixelAt(canvas, 12, 2), Grey);
        // At 200 % one pixel of mouse moves half a unit: two make one.
        QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        QTest::mousePress(e.canvas(), Qt::RightButton, {}, {50, 50});
        moveWith(e.canvas(), {51, 50}, Qt::RightButton);
        EXPECT_EQ(e.panX(), -10);
        moveWith(e.canvas(), {52, 50}, Qt::RightButton);
        EXPECT_EQ(e.panX(), -9);
        QTest::mouseRelease(e.canvas(), Qt::RightButton, {}, {52, 50});
        moveWith(e.canvas(), {40, 60}, Qt::NoButton);
        EXPECT_EQ(e.statusText().toStdString(), "   X= 29   Y= 45");
    });
}

TEST_F(CommEditor, NodesGoWhereTheMouseIsAndOnlyNodesAfterTheFirstMove)
{
    device->SaveState();
    ASSERT_EQ(device->states()->get_Count(), 1);
    run([&](TCommEdit &e) {
        EXPECT_EQ(e.statusList()->rowCount(), 1);
        EXPECT_EQ(e.statusList()->row(), 0) << "the comm's present state is the current row";
        QTest::mouseClick(e.zoomInButton(), Qt::LeftButton);
        QTest::mouseClick(e.nodeTool(), Qt::LeftButton);
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {60, 30});
        // A right click with the node tool adds nothing.
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, {80, 30});
        EXPECT_EQ(nodesOf(*device), (std::vector<QPoint>{{100, 200}, {130, 215}}));
        EXPECT_EQ(device->states()->get_Count(), 0) << "a new node empties the state table";
        EXPECT_EQ(e.statusList()->row(), -1);

        QTest::mouseClick(e.selectTool(), Qt::LeftButton);
        drag(e, {60, 30}, {80, 36}, Qt::LeftButton);
        EXPECT_EQ(nodeAt(*device, 1), QPoint(140, 218));
        drag(e, {0, 0}, {40, 40}, Qt::LeftButton);
        EXPECT_EQ(nodeAt(*device, 0), QPoint(100, 200)) << "node 0 is not dragged";
        EXPECT_EQ(e.draggedNode(), -1);

        // A right release over node 0 opens nothing; over node 1 the node editor for it.
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, {1, 1});
        EXPECT_FALSE(e.nodeEditor().window()->isVisible());
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, {80, 36});
        EXPECT_TRUE(e.nodeEditor().window()->isVisible());
        EXPECT_EQ(e.nodeEditor().node(), device->get_Node(1));
    });
    EXPECT_FALSE(device->selected());
}

TEST_F(CommEditor, NewStatesTakeTheChosenMarkAndTheNodesRoles)
{
    device->AddNode(110, 210);
    run([&](TCommEdit &e) {
        newState(e, -1);
        EXPECT_EQ(device->states()->get_Count(), 0) << "cancelled";
        EXPECT_EQ(device->get_MarkIndex(), 0);

        newState(e, 1);
        EXPECT_EQ(device->get_MarkIndex(), 1);
        ASSERT_EQ(device->states()->get_Count(), 1);
        EXPECT_EQ(e.statusList()->rowCount(), 1);
        EXPECT_EQ(e.statusList()->row(), 0);

        // Node 1 becomes a source; the nodes no longer match state 0, so the next is new.
        device->get_Node(1)->setFlags(0x60 | nfSource);
        newState(e, 2);
        ASSERT_EQ(device->states()->get_Count(), 2);
        EXPECT_EQ(e.statusList()->row(), 1);
        EXPECT_EQ(device->states()->GetMarkIndex(1), 2);

        // The same nodes again: the state keeps its place and takes the new mark.
        newState(e, 0);
        ASSERT_EQ(device->states()->get_Count(), 2);
        EXPECT_EQ(device->states()->GetMarkIndex(1), 0);

        // Each row pictures its state's mark; the current one on the selected background.
        const QImage cells = e.statusList()->grab().toImage();
        EXPECT_EQ(pixelAt(cells, 1, 1), PlainCell);
        EXPECT_EQ(pixelAt(cells, 24, 24), Red);
        EXPECT_EQ(pixelAt(cells, 1, 50), SelectedCell);
        EXPECT_EQ(pixelAt(cells, 24, 73), Blue);

        clickState(e, 0);
        EXPECT_EQ(device->get_MarkIndex(), 1);
        EXPECT_FALSE(device->get_Node(1)->has(nfSource));
        clickState(e, 1);
        EXPECT_EQ(device->get_MarkIndex(), 0);
        EXPECT_TRUE(device->get_Node(1)->has(nfSource));

        menuItem(e.popupMenu(), "N3")->trigger();
        ASSERT_EQ(device->states()->get_Count(), 1);
        EXPECT_EQ(device->states()->GetMarkIndex(0), 1);
        EXPECT_EQ(e.statusList()->rowCount(), 1);
        EXPECT_EQ(e.statusList()->row(), -1) << "the nodes match no state left";
        // Without a current row there is nothing to delete.
        menuItem(e.popupMenu(), "N3")->trigger();
        EXPECT_EQ(device->states()->get_Count(), 1);
    });
}

TEST_F(CommEditor, TheCommShowsItsNodesWhileOpenAndKeepsItsSelection)
{
    device->AddNode(110, 210);
    for (bool selected : {false, true}) {
        device->setSelected(selected);
        run([&](TCommEdit &e) {
            EXPECT_TRUE(device->selected());
            // Node 1 shows as an edit point: a magenta dot at (10, 10) from the corner.
            EXPECT_EQ(pixelAt(e.canvas()->render(), 10, 10), COLORREF(0xFF00FF));
        });
        EXPECT_EQ(device->selected(), selected);
    }
}

// ---- In the map editor ------------------------------------------------------------------------

namespace {

class DeviceOnTheMap : public ::testing::Test {
protected:
    DeviceOnTheMap()
    {
        control.resize(400, 300);
        control.show();
        addSquares(*control.Document()->commMarks());
        page = control.currentPage();
        page->AddLayer();
        page->setCurrentLayerIndex(0);
        page->SetViewCoord(1000, 2000);
        TMapCommLevels &levels = *page->commLevels();
        comms = levels.get_Layer(levels.Add());
        levels.CurrentLayerIndex = 0;
        // The comm layers are edited, as with the tab "Коммуникации" of the layers window.
        control.SetLayerInspector(&layers);
        layers.pageControl()->setCurrentIndex(1);
        control.OnEditorEvent = [this](TKivStradaED *, int code) { events.push_back(code); };
    }
    ~DeviceOnTheMap() override { control.SetLayerInspector(nullptr); }

    COLORREF shownAt(int x, int y)
    {
        control.Paint();
        return pixelAt(control.frame(), x, y);
    }

    TMapLayersEditor layers;
    TKivStradaED control;
    TMapPage *page = nullptr;
    TMapComms *comms = nullptr;
    std::vector<int> events;
};

} // namespace

TEST_F(DeviceOnTheMap, ANewDeviceGetsNodesAndStatesShowsItsStateAndKeepsThemInTheFile)
{
    const COLORREF background = shownAt(55, 65);
    control.SetMode(5);
    {
        Answer<TCommEdit> answer([&](TCommEdit &e) {
            ASSERT_EQ(comms->get_Count(), 1);
            TMapComm &d = *e.comm();
            EXPECT_EQ(&d, comms->get_CommObject(0));
            EXPECT_EQ(nodesOf(d), (std::vector<QPoint>{{1050, 2060}}));
            EXPECT_EQ(d.get_MarkIndex(), -1) << "no picture yet";

            QTest::mouseClick(e.nodeTool(), Qt::LeftButton);
            QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {40, 0});
            QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, {0, 40});
            QTest::mouseClick(e.selectTool(), Qt::LeftButton);
            drag(e, {0, 40}, {10, 50}, Qt::LeftButton);
            EXPECT_EQ(nodesOf(d), (std::vector<QPoint>{{1050, 2060}, {1090, 2060}, {1060, 2110}}));

            newState(e, 1);
            // Node 1 stops conducting in the node editor, then the second state is drawn green.
            QTest::mouseClick(e.canvas(), Qt::RightButton, {}, {40, 0});
            ASSERT_TRUE(e.nodeEditor().window()->isVisible());
            QTest::mouseClick(e.nodeEditor().window(), Qt::LeftButton, {}, {65, 25});
            e.nodeEditor().FormDeactivate();
            EXPECT_FALSE(d.get_Node(1)->has(nfConducting));
            newState(e, 2);
            ASSERT_EQ(d.states()->get_Count(), 2);

            clickState(e, 0);
            EXPECT_EQ(d.get_MarkIndex(), 1);
            EXPECT_TRUE(d.get_Node(1)->has(nfConducting));
            clickState(e, 1);
            EXPECT_EQ(d.get_MarkIndex(), 2);
            menuItem(e.popupMenu(), "N3")->trigger();
            clickState(e, 0);
            EXPECT_EQ(d.states()->get_CurrentState(), 0);
            e.accept();
        });
        QTest::mouseClick(&control, Qt::LeftButton, {}, {50, 60});
    }
    ASSERT_EQ(comms->get_Count(), 1);
    TMapComm &device = *comms->get_CommObject(0);
    EXPECT_FALSE(device.selected());
    EXPECT_EQ(device.get_MarkIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{10}));
    EXPECT_EQ(control.editor().pendingAction(), 0) << "one device per mode 5";
    EXPECT_EQ(shownAt(55, 65), Red) << "the device shows its state's mark";
    EXPECT_NE(background, Red);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.vmd"));
    ASSERT_EQ(control.Document()->SaveToFile(file), TMapDocument::SaveOk);
    TMapDocument *reopened = new TMapDocument;
    ASSERT_EQ(reopened->Open(file), TMapDocument::LoadOk);
    const TMapComm &again = *reopened->pages()->get_Page(0)->commLevels()->get_Layer(0)->get_CommObject(0);
    EXPECT_EQ(nodesOf(again), nodesOf(device));
    for (int i = 0; i < again.get_NodesCount(); ++i)
        EXPECT_EQ(again.get_Node(i)->Flags() & nfRole, device.get_Node(i)->Flags() & nfRole) << "node " << i;
    ASSERT_EQ(again.states()->get_Count(), 1);
    EXPECT_EQ(again.states()->GetMarkIndex(0), 1);
    EXPECT_EQ(again.states()->get_CurrentState(), 0);
    EXPECT_EQ(again.get_MarkIndex(), 1);
    reopened->Release();
}

TEST_F(DeviceOnTheMap, ARightReleaseOnADeviceOpensTheCommEditorOnIt)
{
    TMapComm *device = comms->get_CommObject(comms->Add());
    device->AddNode(1050, 2060);
    device->set_MarkIndex(0);
    control.Paint();
    moveWith(&control, {55, 65}, Qt::NoButton);
    {
        Answer<TCommEdit> answer([&](TCommEdit &e) {
            EXPECT_EQ(e.comm(), device);
            newState(e, 2);
            e.accept();
        });
        QTest::mousePress(&control, Qt::RightButton, {}, {55, 65});
        QTest::mouseRelease(&control, Qt::RightButton, {}, {55, 65});
    }
    EXPECT_EQ(device->states()->get_Count(), 1);
    EXPECT_EQ(shownAt(55, 65), Green);
}
