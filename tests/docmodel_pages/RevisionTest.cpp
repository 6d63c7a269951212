// The document's revision: every change of what the document saves raises it, a put of the
// value already held raises nothing, and a part that left the document raises nothing.
#include "DocTestSupport.h"
#include "ScriptCall.h"

#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TObjectParam.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A document with one page, two layers and a polyline of two vertices, a library mark and
// a multi-state object, and a comm mark with one figure.
struct RevisionDocument {
    Owned<TMapDocument> doc{new TMapDocument};
    TMapPage *page;
    TMapObjects *layer;
    TMapObject *line;
    TMapObject *multi;
    TMapMark *mark;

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
    }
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
    {"selection", [](RevisionDocument &d) { d.line->Selected = true; }},
    {"current page", [](RevisionDocument &d) { d.doc->pages()->set_CurrentPage(0); }},
    {"view", [](RevisionDocument &d) {
         d.page->set_Scale(200);
         d.page->SetViewCoord(100, 100);
     }},
    {"comm mark same figure", [](RevisionDocument &d) { d.mark->SetFigure(0, *d.mark->GetFigure(0)); }},
    {"saving", [](RevisionDocument &d) { savedBytes(*d.doc); }},
};

} // namespace

TEST(Revision, EveryChangeOfWhatIsSavedRaisesIt)
{
    for (const Case &c : kChanges) {
        RevisionDocument d;
        const std::uint64_t before = d.doc->revision();
        const std::vector<std::uint8_t> bytes = savedBytes(*d.doc);
        c.change(d);
        EXPECT_NE(savedBytes(*d.doc), bytes) << c.name << ": the case must change the document";
        EXPECT_NE(d.doc->revision(), before) << c.name;
    }
}

TEST(Revision, APutOfTheValueHeldAndWhatIsNotSavedLeaveIt)
{
    for (const Case &c : kNoChanges) {
        RevisionDocument d;
        const std::uint64_t before = d.doc->revision();
        const std::vector<std::uint8_t> bytes = savedBytes(*d.doc);
        c.change(d);
        EXPECT_EQ(savedBytes(*d.doc), bytes) << c.name << ": the case must leave the document";
        EXPECT_EQ(d.doc->revision(), before) << c.name;
    }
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
