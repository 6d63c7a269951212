// The environment tells a modified document by its revision: a change through any window or
// script marks it modified, saving clears that, and a put of the value already held or a
// click that only selects leaves it unmodified.
#include "tests/docmodel/ScriptCall.h"
#include "tests/ide/IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "ide/MapEditorControl.h"
#include "ide/UnsavedChanges.h"
#include "ide/designer/TFormDesigner.h"
#include "mapctl/inspectors/TMapLayerInspector.h"
#include "mapctl/inspectors/TMapLayersEditor.h"
#include "mapctl/inspectors/TMapObjEdit.h"
#include "platform/vcl/ValueListEditor.h"

#include <QTest>

#include <functional>

namespace {

// A document with a page, a layer holding a polyline from (10, 10) to (90, 10), a comm layer
// holding a line comm from (200, 200) to (300, 200) and a device of a 20 x 20 mark at
// (400, 400), a function, a menu with an item and an HTML form.
bool writeMapDocument(const QString &path)
{
    auto *document = new TMapDocument();
    TMapPage *page = document->pages()->get_Page(document->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    line->AddTop(10, 10);
    line->AddTop(90, 10);
    document->commMarks()->get_Items(document->commMarks()->Add())->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0, -1, 1);
    TMapComms *comms = page->commLevels()->get_Layer(page->commLevels()->Add());
    TMapComm *commLine = comms->get_CommObject(comms->Add());
    commLine->AddNode(200, 200);
    commLine->AddNode(300, 200);
    TMapComm *device = comms->get_CommObject(comms->Add());
    device->set_MarkIndex(0);
    device->AddNode(400, 400);
    TMapScriptData *script = document->scriptData();
    script->Functions()->Add("Main");
    script->Menus()->get_Menu(script->Menus()->Add())->Add("Open");
    script->Forms()->Add("Dialog", TMapForm::HtmlForm);
    const bool ok = document->SaveToFile(path) == TMapDocument::SaveOk;
    document->Release();
    return ok;
}

} // namespace

class ModifiedCheck : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        ASSERT_TRUE(writeMapDocument(path("map.vmd")));
    }
    void open()
    {
        main->fileDialogs.openFileName = [this](const QString &) { return path("map.vmd"); };
        main->OpenClick();
        ASSERT_EQ(main->FileName, path("map.vmd"));
        page()->setCurrentLayerIndex(0);
        ASSERT_FALSE(modified());
    }
    bool modified() const { return main->unsavedChanges().isModified(); }
    TMapPage *page() const { return document()->pages()->get_Page(0); }
    TMapObject *line() const { return page()->get_Layer(0)->get_MapObject(0); }
    TMapScriptData *script() const { return document()->scriptData(); }
    TMapComms *comms() const { return page()->commLevels()->get_Layer(0); }
    TMapComm *commLine() const { return comms()->get_CommObject(0); }
    TMapComm *device() const { return comms()->get_CommObject(1); }

    // A press, a move and a release of the left button on the map, in the map control's pixels.
    void dragOnMap(QPoint from, QPoint to)
    {
        MapEditorControl *map = editor->MapControl;
        QTest::mouseMove(map, from);
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), map->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    void showMap()
    {
        editor->resize(800, 600);
        editor->show();
        editor->showPage(TMapWin::MapPageIndex);
        page()->SetViewCoord(0, 0);
        page()->set_Scale(100);
        editor->MapControl->SetMode(9);
        editor->MapControl->Paint();
    }
    // The map editor works on the comm layers, as with "Коммуникации" chosen in the layer
    // inspector.
    void showCommLayers()
    {
        showMap();
        page()->commLevels()->CurrentLayerIndex = 0;
        TMapLayersEditor *layers = main->layerInspector().editor();
        editor->MapControl->SetLayerInspector(layers);
        layers->set_MapPage(page());
        layers->pageControl()->setCurrentIndex(1);
    }
    void clickOnMap(QPoint at)
    {
        QTest::mouseMove(editor->MapControl, at);
        QTest::mouseClick(editor->MapControl, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

TEST_F(ModifiedCheck, EveryKindOfChangeMarksTheDocumentAndSavingClearsIt)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"map editor drag", [this] {
             showMap();
             dragOnMap({50, 10}, {50, 30});
             EXPECT_EQ(line()->y(), 30) << "the drag moved the line";
         }},
        {"property editor", [this] {
             TMapObjEdit inspector;
             inspector.set_MapObject(line());
             vcl::ValueListEditor *rows = inspector.propsGrid();
             for (int row = 1; row <= rows->dataRowCount(); ++row)
                 if (rows->key(row) == QStringLiteral("Размер подписи")) rows->setValue(row, QStringLiteral("30"));
             QTest::keyClick(rows, Qt::Key_Return);
             EXPECT_EQ(line()->captionSize, 30);
         }},
        {"code editor", [this] {
             editor->OpenFunction(0);
             QTest::keyClicks(editor->CodeEditor, "go");
             EXPECT_TRUE(editor->hasUnappliedCode());
         }},
        {"device dragged", [this] {
             showCommLayers();
             dragOnMap({405, 405}, {405, 425});
             int x = 0, y = 0;
             device()->GetNodeCoord(0, x, y);
             EXPECT_EQ(y, 420) << "the drag moved the device";
         }},
        {"designer", [this] {
             editor->Designer->EditForm("Dialog");
             editor->FormCodeEditor->set_Body("<p>typed</p>");
         }},
        {"script put", [this] { Call(line(), "Color", kPut, {I4(0x123456)}); }},
        {"script put of a value", [this] {
             Call(line()->values(), "Value", kPut, {I4(TMapObjects::Caption), Text("Road")});
         }},
        {"script put on a comm", [this] { Call(device(), "Color", kPut, {I4(0x00FF00)}); }},
        {"layer added", [this] { page()->AddLayer(); }},
        {"layer moved", [this] {
             page()->AddLayer();
             main->SaveClick();
             page()->MoveLayerUp(1);
         }},
        {"layer hidden", [this] { page()->get_Layer(0)->setVisible(false); }},
        {"layer deleted", [this] {
             page()->AddLayer();
             main->SaveClick();
             page()->DeleteLayer(1);
         }},
        {"page added", [this] { document()->pages()->Add(); }},
        {"page deleted", [this] {
             document()->pages()->Add();
             main->SaveClick();
             document()->pages()->Delete(1);
         }},
        {"menu item", [this] {
             script()->Menus()->get_Menu(0)->get_Items(0)->set(&TMapMenuItem::Caption, "Close");
         }},
        {"function applied", [this] {
             editor->OpenFunction(0);
             editor->CodeEditor->set_Body("go();");
             editor->SpeedButton1Click();
             EXPECT_FALSE(editor->hasUnappliedCode());
         }},
        {"form added", [this] { script()->Forms()->Add("Second", TMapForm::HtmlForm); }},
    };
    for (const Case &c : cases) {
        open();
        c.change();
        EXPECT_TRUE(modified()) << c.name;
        main->SaveClick();
        EXPECT_FALSE(modified()) << c.name << " after saving";
        editor->hide();
    }
}

TEST_F(ModifiedCheck, APutOfTheValueHeldOrAPlainClickLeavesItUnmodified)
{
    open();
    Call(line(), "Color", kPut, {I4(std::int32_t(line()->get_Color()))});
    Call(line()->values(), "Value", kPut, {I4(TMapObjects::Caption), Text("")});
    Call(device(), "Color", kPut, {I4(std::int32_t(device()->get_Color()))});
    page()->get_Layer(0)->setVisible(true);
    script()->Menus()->get_Menu(0)->get_Items(0)->set(&TMapMenuItem::Caption, "Open");
    editor->OpenFunction(0);
    editor->SpeedButton1Click();
    EXPECT_FALSE(modified());

    showMap();
    clickOnMap({50, 10});
    EXPECT_TRUE(line()->selected()) << "the click selected the line";
    EXPECT_FALSE(modified()) << "object";

    showCommLayers();
    clickOnMap({405, 405});
    EXPECT_TRUE(device()->selected()) << "the click selected the device";
    EXPECT_FALSE(modified()) << "device";
    clickOnMap({250, 200});
    EXPECT_TRUE(commLine()->selected()) << "the click selected the line comm";
    clickOnMap({300, 200});
    EXPECT_TRUE(commLine()->selected()) << "the click on its node kept it";
    EXPECT_FALSE(modified()) << "node";
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - map.vmd");
}
