// The map editor control in an offscreen window: mouse events in pixels reach the editor
// as map points, right-button drags pan without editing, cursors and events reach the host.
#include "EditorFixture.h"
#include "ModalDriver.h"
#include "mapctl/TKivStradaED.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/inspectors/TMapObjEdit.h"
#include "mapctl/toolwindows/TNodeEdit.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

#include <QTest>

#include "platform/vcl/ValueListEditor.h"

#include <gtest/gtest.h>

#include <vector>

class EditorControlTest : public ::testing::Test {
protected:
    EditorControlTest()
    {
        control.resize(400, 300);
        control.show();
        page = control.currentPage();
        page->AddLayer();
        page->setCurrentLayerIndex(0);
        page->SetViewCoord(1000, 2000);
        layer = page->get_CurrentLayer();
        control.OnEditorEvent = [this](TKivStradaED *sender, int code) {
            EXPECT_EQ(sender, &control);
            events.push_back(code);
        };
    }

    // A mouse move as the window system sends it, with the buttons held.
    void moveTo(int px, int py, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(px, py), control.mapToGlobal(QPointF(px, py)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(&control, &move);
    }
    void clickAt(int px, int py, Qt::MouseButton button = Qt::LeftButton)
    {
        moveTo(px, py);
        QTest::mouseClick(&control, button, {}, {px, py});
    }

    TKivStradaED control;
    TMapPage *page = nullptr;
    TMapObjects *layer = nullptr;
    std::vector<int> events;
};

TEST_F(EditorControlTest, RectangleDrawnWithTheMouse)
{
    control.SetMode(19);
    EXPECT_EQ(control.editorCursor(), EditorCursor::Edit);
    clickAt(10, 20);
    clickAt(50, 60);
    ASSERT_EQ(layer->get_Count(), 1);
    const auto tops = layer->get_MapObject(0)->vertices();
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[0], (TMapObject::Vertex{1010, 2020}));
    EXPECT_EQ(tops[2], (TMapObject::Vertex{1050, 2060}));
    EXPECT_EQ(events.back(), 9);
}

TEST_F(EditorControlTest, RightDragPansWithoutMovingVertices)
{
    TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    line->AddTop(1050, 2050);
    line->AddTop(1150, 2050);
    control.Paint(); // hit tests inside the view go by what was painted
    moveTo(50, 50);
    EXPECT_EQ(control.editorCursor(), EditorCursor::MoveNode);
    EXPECT_EQ(control.cursor().shape(), Qt::BitmapCursor);
    QTest::mousePress(&control, Qt::RightButton, {}, {50, 50});
    moveTo(80, 50, Qt::RightButton);
    QTest::mouseRelease(&control, Qt::RightButton, {}, {80, 50});
    EXPECT_EQ(line->vertices()[0], (TMapObject::Vertex{1050, 2050}));
    EXPECT_EQ(page->GetViewCoord().x, 970);
}

TEST_F(EditorControlTest, RightReleaseOnADraggedNodeOpensTheNodeEditor)
{
    TMapCommLevels &levels = *page->commLevels();
    TMapComms *comms = levels.get_Layer(levels.Add());
    levels.CurrentLayerIndex = 0;
    TMapComm *line = comms->get_CommObject(comms->Add());
    line->AddNode(1010, 2010);
    line->AddNode(1100, 2010);
    line->setSelected(true);
    struct OnCommTab : PageKeepingLayersPanel {
        int activeTab() const override { return 1; }
    } commTab;
    control.SetLayerInspector(&commTab);
    moveTo(10, 10);
    EXPECT_EQ(control.editor().dragKind(), MapEditor::DragNode);
    QTest::mouseClick(&control, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(control.nodeEditor().node(), line->get_Node(0));
    control.SetLayerInspector(nullptr);
}

TEST_F(EditorControlTest, FrameDragSelectsAndKeepsTheFrameWithHandlesUntilTheNextClick)
{
    TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    line->AddTop(1130, 2140);
    line->AddTop(1170, 2140);
    control.Paint();
    const QImage before = control.frame();
    const QRect frame(100, 100, 101, 81); // from the press at (100, 100) to the release at (200, 180)
    // The pixels the frame's outline and corner handles cover.
    const auto differOnTheFrame = [&before, &frame](const QImage &image) {
        int differing = 0;
        for (int y = frame.top() - 3; y <= frame.bottom() + 3; ++y)
            for (int x = frame.left() - 3; x <= frame.right() + 3; ++x)
                if (!frame.adjusted(4, 4, -4, -4).contains(x, y) && image.pixel(x, y) != before.pixel(x, y)) ++differing;
        return differing;
    };
    // The pixels of the squares round the frame's corners (its handles) that differ from `other`.
    const auto differAtTheCorners = [&frame](const QImage &image, const QImage &other) {
        int differing = 0;
        for (const QPoint corner : {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()})
            for (int y = corner.y() - 3; y <= corner.y() + 3; ++y)
                for (int x = corner.x() - 3; x <= corner.x() + 3; ++x)
                    if (image.pixel(x, y) != other.pixel(x, y)) ++differing;
        return differing;
    };
    moveTo(100, 100);
    QTest::mousePress(&control, Qt::LeftButton, {}, {100, 100});
    moveTo(200, 180, Qt::LeftButton);
    const QImage dragged = control.frame();
    EXPECT_GT(differOnTheFrame(dragged), 0) << "the frame follows the mouse while it is dragged";
    QTest::mouseRelease(&control, Qt::LeftButton, {}, {200, 180});
    EXPECT_TRUE(line->selected());
    EXPECT_FALSE(page->FrameArmed);
    EXPECT_EQ(edges(page->SelectionFrame), (std::array<int, 4>{1100, 2100, 1200, 2180}));
    for (const QImage &shown : {control.frame(), control.grab().toImage()}) {
        EXPECT_GT(differOnTheFrame(shown), 0) << "the frame stays after the release";
        EXPECT_GT(differAtTheCorners(shown, dragged), 0) << "now with its handles";
    }

    // The next click clears it.
    clickAt(300, 250);
    EXPECT_FALSE(line->selected());
    EXPECT_EQ(differOnTheFrame(control.frame()), 0);
    EXPECT_EQ(differOnTheFrame(control.grab().toImage()), 0);
}

TEST_F(EditorControlTest, AStateChosenForAMarkShowsAtOnce)
{
    // A state mark with a red and a green state, showing the red one, selected.
    TMapObject *mark = layer->get_MapObject(layer->Add(TMapObject::MultiState));
    TMapMarks &states = *mark->stateMarks();
    for (const COLORREF color : {COLORREF(0x0000FF), COLORREF(0x00FF00)})
        states.get_Items(states.Add())->AddFigure(ftRectangle, 0, 0, 30, 30, 0, 0, 0, 0, color, color, 1);
    mark->SetPosition(1010, 2010);
    mark->set_Color(0);
    mark->setSelected(true);
    control.Paint();
    const QImage before = control.grab().toImage();

    // A right click on it opens the marks list; the green state is chosen.
    ModalDriver driver([](QDialog &dialog) {
        auto *list = dynamic_cast<TMarksList *>(&dialog);
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(1);
        list->OkButtonClick();
    });
    moveTo(25, 25);
    QTest::mouseClick(&control, Qt::RightButton, {}, {25, 25});
    ASSERT_TRUE(driver.answered());
    EXPECT_EQ(mark->currentState(), 1);

    const QImage shown = control.grab().toImage();
    EXPECT_NE(shown.pixel(25, 25), before.pixel(25, 25));
    control.Paint();
    EXPECT_EQ(shown, control.grab().toImage()) << "the map shows the new state as a full repaint does";
}

TEST_F(EditorControlTest, ModesOfTheViewAndTheLayersHook)
{
    control.SetMode(12);
    EXPECT_FALSE(control.dragMovesMap);
    control.SetMode(11);
    EXPECT_TRUE(control.dragMovesMap);
    int asked = 0;
    control.choosePicture = [&asked] {
        ++asked;
        return QString();
    };
    control.SetMode(3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(control.editor().pendingAction(), 0) << "no picture chosen, nothing waits for a click";
    control.LayerInspectorEvent(&control, 0);
    control.LayerInspectorEvent(&control, 1);
    control.LayerInspectorEvent(&control, 2);
    EXPECT_EQ(events, (std::vector<int>{30, 31}));
}

TEST_F(EditorControlTest, ReplacedDocumentDropsTheShapeInConstruction)
{
    control.SetMode(16);
    clickAt(10, 10);
    ASSERT_NE(control.editor().objectInConstruction(), nullptr);
    control.set_FileName(QString());
    EXPECT_EQ(control.editor().objectInConstruction(), nullptr);
    control.SetMode(9); // nothing of the old document is touched
}

TEST_F(EditorControlTest, SetActivePageChecksTheIndex)
{
    control.Document()->pages()->Add();
    control.SetActivePage(1);
    EXPECT_EQ(control.Document()->pages()->get_CurrentPage(), 1);
    control.SetActivePage(5);
    control.SetActivePage(-1);
    EXPECT_EQ(control.Document()->pages()->get_CurrentPage(), 1);
}

TEST_F(EditorControlTest, PropertyInspectorShowsTheClickedObject)
{
    TMapObjEdit inspector;
    PropertyViewOf<TMapObjEdit> view(inspector);
    control.editor().PropertyEditor = &view;
    TMapObject *box = layer->get_MapObject(layer->AddRasterObject());
    box->AllocRaster(20, 20);
    box->SetPixel(0, 0, true);
    box->SetPosition(1000, 2000);
    box->captionAngle = 450;
    control.Paint();
    clickAt(5, 5);
    EXPECT_TRUE(box->selected());
    QStringList values;
    for (int row = 0; row < inspector.propsGrid()->dataRowCount(); ++row)
        values << inspector.propsGrid()->key(row) + "=" + inspector.propsGrid()->value(row);
    EXPECT_TRUE(values.contains(QString::fromUtf8("Ориентация подписи=45"))) << values.join(", ").toStdString();
    control.editor().PropertyEditor = nullptr;
}

namespace {
// What the property editor was last told to show.
struct ShownElement final : MapPropertyView {
    void set_MapPage(TMapPage *p) override { page = p, object = nullptr; }
    void set_MapObject(TMapObject *o) override { object = o, page = nullptr; }
    void set_CommLayer(TMapComms *) override { page = nullptr, object = nullptr; }
    void set_MapComm(TMapComm *) override { page = nullptr, object = nullptr; }
    TMapPage *page = nullptr;
    TMapObject *object = nullptr;
};
} // namespace

TEST_F(EditorControlTest, PropertyInspectorLetsGoOfElementsOfAReplacedDocumentOrAChangedLayer)
{
    ShownElement shown;
    control.editor().PropertyEditor = &shown;
    const auto showBox = [&] {
        TMapObjects *current = control.currentPage()->get_CurrentLayer();
        TMapObject *box = current->get_MapObject(current->AddRasterObject());
        shown.set_MapObject(box);
    };
    // A layer hidden, moved or deleted in the layers window.
    showBox();
    control.LayersVisibleChange();
    EXPECT_EQ(shown.object, nullptr);
    EXPECT_EQ(shown.page, control.currentPage());
    // The document replaced by a new one.
    showBox();
    control.set_FileName(QString());
    EXPECT_EQ(shown.object, nullptr);
    EXPECT_EQ(shown.page, control.currentPage());
    control.editor().PropertyEditor = nullptr;
}

TEST_F(EditorControlTest, LookingAtADocumentChangesNothing)
{
    // A sample with library marks drawn in colours and scalings their prototypes lack.
    ASSERT_TRUE(control.set_FileName(QStringLiteral(QP_SOURCE_DIR "/fuzz/corpus/document/full_document.vmd")));
    TMapDocument &document = *control.Document();
    const std::uint64_t opened = document.revision();
    TMapPages &pages = *document.pages();
    for (int p = 0; p < pages.get_Count(); ++p) {
        pages.set_CurrentPage(p);
        TMapPage &shown = *control.currentPage();
        shown.setCurrentLayerIndex(1); // the library marks
        for (int zoom : {25, 100, 400}) {
            shown.set_Scale(zoom);
            shown.SetViewCoord(0, -350);
            control.Paint();
            // Hover over the whole window, then pan with the right button.
            for (int y = 0; y < 300; y += 7)
                for (int x = 0; x < 400; x += 7) moveTo(x, y);
            QTest::mousePress(&control, Qt::RightButton, {}, {200, 150});
            moveTo(260, 190, Qt::RightButton);
            QTest::mouseRelease(&control, Qt::RightButton, {}, {260, 190});
            control.Paint();
        }
    }
    EXPECT_EQ(document.revision(), opened);
}
