// The document's revision: every change of what the document saves raises it, a put of the
// value already held raises nothing, and a part that left the document raises nothing.
#include "DocTestSupport.h"
#include "ScriptCall.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapScriptData.h"
#include "docmodel/TObjectParam.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A document with one page, two layers and a polyline of two vertices, a library mark and
// a multi-state object, a comm mark with one figure, a comm layer with a line of two nodes
// and a device with one saved state, and script data: a function, a menu with an item and
// a form.
struct RevisionDocument {
    Owned<TMapDocument> doc{new TMapDocument};
    TMapPage *page;
    TMapObjects *layer;
    TMapObject *line;
    TMapObject *multi;
    TMapMark *mark;
    TMapComms *comms;
    TMapComm *commLine;
    TMapComm *device;
    TMapScriptData *script;

    RevisionDocument()
    {
        page = doc->pages()->get_Page(doc->pages()->Add());
        layer = page->get_Layer(page->AddLayer());
        page->AddLayer();
        line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        line->AddTop(0, 0);
        line->AddTop(10, 10);
        multi = layer->get_MapObject(layer->Add(TMapObject::MultiState));
        multi->stateMarks()->Add();
        doc->mapMarks()->Add(TMapObject::Polyline);
        mark = doc->commMarks()->get_Items(doc->commMarks()->Add());
        mark->AddFigure(ftLine, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 1);
        comms = page->commLevels()->get_Layer(page->commLevels()->Add());
        commLine = comms->get_CommObject(comms->Add());
        commLine->AddNode(100, 100);
        commLine->AddNode(200, 100);
        device = comms->get_CommObject(comms->Add());
        device->set_MarkIndex(0);
        device->AddNode(300, 300);
        device->SaveState();
        script = doc->scriptData();
        script->Functions()->Add("Main");
        TMapMenu *menu = script->Menus()->get_Menu(script->Menus()->Add());
        menu->Add("Open");
        script->Forms()->Add("Dialog", TMapForm::HtmlForm);
    }
    TMapMenuItem *item() const { return script->Menus()->get_Menu(0)->get_Items(0); }
    TMapFunction *function() const { return script->Functions()->get_Items(0); }
    TMapForm *form() const { return script->Forms()->get_Form(0); }
};

struct Case {
    const char *name;
    std::function<void(RevisionDocument &)> change;
};

void put(IDispatch *object, const char *name, VARIANT value)
{
    Call call(object, name, kPut, {value});
    EXPECT_EQ(call.hr, S_OK) << name;
}

void putParam(IDispatch *values, std::int32_t id, const char *text)
{
    Call call(values, "Value", kPut, {I4(id), Text(text)});
    EXPECT_EQ(call.hr, S_OK);
}

// Each case changes what the document saves.
const Case kChanges[] = {
    {"object Color", [](RevisionDocument &d) { put(d.line, "Color", I4(0x123456)); }},
    {"object ColorA", [](RevisionDocument &d) { put(d.line, "ColorA", I4(7)); }},
    {"object CaptionX", [](RevisionDocument &d) { put(d.line, "CaptionX", I4(3)); }},
    {"object CaptionY", [](RevisionDocument &d) { put(d.line, "CaptionY", I4(4)); }},
    {"object CaptionColor", [](RevisionDocument &d) { put(d.line, "CaptionColor", I4(0x50)); }},
    {"object CaptionSize", [](RevisionDocument &d) { put(d.line, "CaptionSize", I4(20)); }},
    {"object LineWidth", [](RevisionDocument &d) { put(d.line, "LineWidth", I4(3)); }},
    {"object MarkIndex", [](RevisionDocument &d) { put(d.line, "MarkIndex", I4(2)); }},
    {"object ConstSize", [](RevisionDocument &d) { put(d.line, "ConstSize", I4(1)); }},
    {"object caption angle", [](RevisionDocument &d) { d.line->setCaptionAngle(450); }},
    {"object value", [](RevisionDocument &d) { putParam(d.line->values(), TMapObjects::Caption, "new"); }},
    {"object AddTop", [](RevisionDocument &d) { d.line->AddTop(20, 5); }},
    {"object SetTopCoord", [](RevisionDocument &d) { d.line->SetTopCoord(1, 11, 12); }},
    {"object DeleteTop", [](RevisionDocument &d) { d.line->DeleteTop(0); }},
    {"object Move", [](RevisionDocument &d) { d.line->Move(1, 0); }},
    {"object Clear", [](RevisionDocument &d) { d.line->Clear(); }},
    {"state pictures", [](RevisionDocument &d) { d.multi->stateMarks()->Add(); }},
    {"state picture figure", [](RevisionDocument &d) {
         d.multi->stateMarks()->get_Items(0)->AddFigure(ftLine, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1);
     }},
    {"layer Add", [](RevisionDocument &d) { d.layer->Add(TMapObject::Raster); }},
    {"layer Insert", [](RevisionDocument &d) { d.layer->Insert(0, TMapObject::Polyline); }},
    {"layer Delete", [](RevisionDocument &d) { d.layer->Delete(0); }},
    {"layer Visible", [](RevisionDocument &d) { put(d.layer, "Visible", I4(0)); }},
    {"layer value", [](RevisionDocument &d) { putParam(d.layer->layerValues(), TMapObjects::LayerName, "Roads"); }},
    {"layer user property", [](RevisionDocument &d) { d.layer->AddUserParam("Width", ptInteger); }},
    {"page AddLayer", [](RevisionDocument &d) { d.page->AddLayer(); }},
    {"page MoveLayerDown", [](RevisionDocument &d) { d.page->MoveLayerDown(0); }},
    {"page DeleteLayer", [](RevisionDocument &d) { d.page->DeleteLayer(1); }},
    {"page value", [](RevisionDocument &d) { putParam(d.page->values(), TMapPage::PageName, "Second"); }},
    {"pages Add", [](RevisionDocument &d) { d.doc->pages()->Add(); }},
    {"pages Delete", [](RevisionDocument &d) { d.doc->pages()->Delete(0); }},
    {"document value", [](RevisionDocument &d) { putParam(d.doc->values(), TMapDocument::MapName, "Town"); }},
    {"map mark library", [](RevisionDocument &d) { d.doc->mapMarks()->get_MapObject(0)->AddTop(1, 2); }},
    {"comm marks Add", [](RevisionDocument &d) { d.doc->commMarks()->Add(); }},
    {"comm mark figure", [](RevisionDocument &d) {
         TMapFigure figure = *d.mark->GetFigure(0);
         figure.borderWidth = 4;
         d.mark->SetFigure(0, figure);
     }},
    {"comm mark Rotate", [](RevisionDocument &d) { d.mark->Rotate(); }},
    {"comm mark value", [](RevisionDocument &d) { putParam(d.mark->values(), TMapMarks::kMarkName, "Pole"); }},
    {"comm levels Add", [](RevisionDocument &d) { d.page->commLevels()->Add(); }},
    {"comm levels Delete", [](RevisionDocument &d) { d.page->commLevels()->Delete(0); }},
    {"comm layer Add", [](RevisionDocument &d) { d.comms->Add(); }},
    {"comm layer Visible", [](RevisionDocument &d) { put(d.comms, "Visible", I4(0)); }},
    {"comm layer value", [](RevisionDocument &d) { putParam(d.comms->layerValues(), TMapComms::LevelName, "Water"); }},
    {"comm Color", [](RevisionDocument &d) { put(d.commLine, "Color", I4(0x102030)); }},
    {"comm Width", [](RevisionDocument &d) { d.commLine->set_Width(4); }},
    {"comm one way", [](RevisionDocument &d) { d.commLine->set_OneWay(true); }},
    {"comm caption", [](RevisionDocument &d) {
         TMapCommCaption caption = d.commLine->get_CaptionStyle();
         caption.size = 30;
         d.commLine->set_CaptionStyle(caption);
     }},
    {"comm value", [](RevisionDocument &d) { putParam(d.commLine->values(), TMapComm::Caption, "Main"); }},
    {"comm AddNode", [](RevisionDocument &d) { d.commLine->AddNode(400, 100); }},
    {"comm SetNodeCoord", [](RevisionDocument &d) { d.commLine->SetNodeCoord(1, 250, 120); }},
    {"comm Move", [](RevisionDocument &d) { d.device->Move(5, 5, false); }},
    {"node passive colour", [](RevisionDocument &d) { put(d.commLine->get_Node(0), "PassiveColor", I4(0x7F)); }},
    {"node flags", [](RevisionDocument &d) { d.commLine->get_Node(0)->setFlags(nfSource); }},
    {"device state record", [](RevisionDocument &d) { d.device->states()->DeleteState(0); }},
    {"function Add", [](RevisionDocument &d) { d.script->Functions()->Add("Second"); }},
    {"function body", [](RevisionDocument &d) { d.function()->set(&TMapFunction::Body, "go();"); }},
    {"function language", [](RevisionDocument &d) { d.script->Functions()->set_LanguageName("VBScript"); }},
    {"function Delete", [](RevisionDocument &d) { d.script->Functions()->Delete(0); }},
    {"menu Add", [](RevisionDocument &d) { d.script->Menus()->Add(); }},
    {"menu name", [](RevisionDocument &d) { d.script->Menus()->get_Menu(0)->set_Name("Main_menu"); }},
    {"menu item Caption", [](RevisionDocument &d) { put(d.item(), "Caption", Text("Close")); }},
    {"menu item Function", [](RevisionDocument &d) { put(d.item(), "Function", Text("Main")); }},
    {"menu item Add", [](RevisionDocument &d) { d.item()->Add("Recent"); }},
    {"menu item Delete", [](RevisionDocument &d) { d.script->Menus()->get_Menu(0)->Delete(0); }},
    {"form Add", [](RevisionDocument &d) { d.script->Forms()->Add("Other", TMapForm::HtmlForm); }},
    {"form Code", [](RevisionDocument &d) { put(d.form(), "Code", Text("<p>hello</p>")); }},
    {"form Caption", [](RevisionDocument &d) { put(d.form(), "Caption", Text("Hello")); }},
    {"form bounds", [](RevisionDocument &d) { d.form()->SetBounds(10, 20, 300, 200); }},
    {"form Delete", [](RevisionDocument &d) { d.script->Forms()->Delete(0); }},
};

// Each case leaves what the document saves as it was.
const Case kNoChanges[] = {
    {"object Color", [](RevisionDocument &d) { put(d.line, "Color", I4(std::int32_t(d.line->get_Color()))); }},
    {"object CaptionX", [](RevisionDocument &d) { put(d.line, "CaptionX", I4(d.line->captionDx)); }},
    {"object CaptionSize", [](RevisionDocument &d) { put(d.line, "CaptionSize", I4(d.line->captionSize)); }},
    {"object LineWidth", [](RevisionDocument &d) { put(d.line, "LineWidth", I4(d.line->LineWidth())); }},
    {"object MarkIndex", [](RevisionDocument &d) { put(d.line, "MarkIndex", I4(d.line->markIndex())); }},
    {"object ConstSize", [](RevisionDocument &d) { put(d.line, "ConstSize", I4(0)); }},
    {"object value", [](RevisionDocument &d) {
         putParam(d.line->values(), TMapObjects::Caption, d.line->values()->GetValue(TMapObjects::Caption).c_str());
     }},
    {"object SetTopCoord", [](RevisionDocument &d) { d.line->SetTopCoord(1, 10, 10); }},
    {"object Move by nothing", [](RevisionDocument &d) { d.line->Move(0, 0); }},
    {"object not a number", [](RevisionDocument &d) { put(d.line, "Color", Text("red")); }},
    {"layer Visible", [](RevisionDocument &d) { put(d.layer, "Visible", I4(1)); }},
    {"layer Delete out of range", [](RevisionDocument &d) { d.layer->Delete(99); }},
    {"page MoveLayerUp at the bottom", [](RevisionDocument &d) { d.page->MoveLayerUp(0); }},
    {"selection", [](RevisionDocument &d) { d.line->setSelected(true); }},
    {"current page", [](RevisionDocument &d) { d.doc->pages()->set_CurrentPage(0); }},
    {"view", [](RevisionDocument &d) {
         d.page->set_Scale(200);
         d.page->SetViewCoord(100, 100);
     }},
    {"comm mark same figure", [](RevisionDocument &d) { d.mark->SetFigure(0, *d.mark->GetFigure(0)); }},
    {"comm selection", [](RevisionDocument &d) { d.device->setSelected(true); }},
    {"comm same Color", [](RevisionDocument &d) { put(d.commLine, "Color", I4(std::int32_t(d.commLine->get_Color()))); }},
    {"comm same node place", [](RevisionDocument &d) { d.commLine->SetNodeCoord(1, 200, 100); }},
    {"comm Move by nothing", [](RevisionDocument &d) { d.device->Move(0, 0, true); }},
    {"comm layer same Visible", [](RevisionDocument &d) { put(d.comms, "Visible", I4(1)); }},
    {"device saved state again", [](RevisionDocument &d) { d.device->SaveState(); }},
    {"function same body", [](RevisionDocument &d) { d.function()->set(&TMapFunction::Body, d.function()->Body); }},
    {"menu item same Caption", [](RevisionDocument &d) { put(d.item(), "Caption", Text("Open")); }},
    {"form same Code", [](RevisionDocument &d) { put(d.form(), "Code", Text("")); }},
    {"form name taken", [](RevisionDocument &d) { d.script->Forms()->Add("Dialog", TMapForm::HtmlForm); }},
    {"saving", [](RevisionDocument &d) { savedBytes(*d.doc); }},
};

// Runs each case on a document of its own: the revision moves exactly when the saved bytes do.
template <size_t N>
void expectRevisionFollowsTheBytes(const Case (&cases)[N], bool changes)
{
    for (const Case &c : cases) {
        RevisionDocument d;
        const std::uint64_t before = d.doc->revision();
        const std::vector<std::uint8_t> bytes = savedBytes(*d.doc);
        c.change(d);
        EXPECT_EQ(savedBytes(*d.doc) != bytes, changes)
            << c.name << ": the case must " << (changes ? "change" : "leave") << " the document";
        EXPECT_EQ(d.doc->revision() != before, changes) << c.name;
    }
}

} // namespace

TEST(Revision, EveryChangeOfWhatIsSavedRaisesIt)
{
    expectRevisionFollowsTheBytes(kChanges, true);
}

TEST(Revision, APutOfTheValueHeldAndWhatIsNotSavedLeaveIt)
{
    expectRevisionFollowsTheBytes(kNoChanges, false);
}

TEST(Revision, NoTwoDocumentsShareOne)
{
    RevisionDocument a, b;
    EXPECT_NE(a.doc->revision(), b.doc->revision());
    const std::uint64_t first = a.doc->revision();
    a.line->AddTop(1, 1);
    EXPECT_NE(a.doc->revision(), first);
    EXPECT_NE(a.doc->revision(), b.doc->revision());
}

TEST(Revision, APartThatLeftTheDocumentRaisesNothing)
{
    RevisionDocument d;
    TMapObjects *layer = d.layer;
    layer->AddRef();
    d.page->DeleteLayer(0);
    const std::uint64_t afterDelete = d.doc->revision();
    layer->get_MapObject(0)->AddTop(5, 5);
    putParam(layer->layerValues(), TMapObjects::LayerName, "Gone");
    EXPECT_EQ(d.doc->revision(), afterDelete);

    // A page that outlives its document changes without touching it.
    TMapPage *page = d.page;
    page->AddRef();
    d.doc.p->Release();
    d.doc.p = nullptr;
    page->AddLayer();
    page->get_Layer(0)->Add(TMapObject::Polyline);
    page->Release();
    layer->Release();
}

TEST(Revision, ReadingADocumentRaisesIt)
{
    RevisionDocument source;
    MemoryStream stream;
    ASSERT_GT(source.doc->SaveToStream(stream, 0), 0);
    Owned<TMapDocument> doc{new TMapDocument};
    const std::uint64_t before = doc->revision();
    doc->LoadFromStream(stream, 0);
    EXPECT_NE(doc->revision(), before);
    // The pages read belong to the document: their changes reach it.
    const std::uint64_t loaded = doc->revision();
    doc->pages()->get_Page(0)->get_Layer(0)->get_MapObject(0)->AddTop(3, 3);
    EXPECT_NE(doc->revision(), loaded);
}
