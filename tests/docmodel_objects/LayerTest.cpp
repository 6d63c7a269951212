// Map layers: the object list with its renumbering passes and drawn list, user properties,
// the layer chunk with its objects, the script members, and objects that outlive their
// layer or document.
#include "ByteFixture.h"
#include "ObjectFixture.h"
#include "ScriptCall.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/MapBinding.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

Bytes written(const TMapObjects &layer)
{
    MemoryStream out;
    const std::int64_t size = layer.WriteChunk(out, 0);
    EXPECT_EQ(size, std::int64_t(out.bytes().size()));
    return out.bytes();
}

} // namespace

class Layer : public ::testing::Test {
protected:
    ComPtr<TMapDocument> doc = ComPtr<TMapDocument>::adopt(new TMapDocument);
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
};

TEST_F(Layer, ANewLayerHasItsFixedSchemasAndName)
{
    ComPtr<TMapObjects> fresh = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
    EXPECT_EQ(fresh->get_Count(), 0);
    EXPECT_TRUE(fresh->Visible());
    EXPECT_EQ(fresh->name(), "New layer");
    const char *objectNames[] = {"ObjectKey", "ObjectName", "Caption", "Owner"};
    ASSERT_EQ(fresh->objectSchema()->get_Count(), 4);
    for (int id = 0; id < 4; ++id) EXPECT_EQ(fresh->objectSchema()->Find(id)->get_Name(), objectNames[id]);
    EXPECT_EQ(fresh->layerSchema()->Find(0)->get_Name(), "LayerKey");
    EXPECT_EQ(fresh->layerSchema()->Find(1)->get_Name(), "LayerName");
}

TEST_F(Layer, AddMakesObjectsOfTheFourTypesOnly)
{
    for (std::int32_t type : {0, 1, 2, 3}) {
        EXPECT_EQ(layer->Add(type), type);
        TMapObject *o = layer->get_MapObject(type);
        EXPECT_EQ(o->type(), type);
        EXPECT_EQ(o->page(), page);
        EXPECT_EQ(o->values()->get_Count(), 4);
    }
    EXPECT_EQ(layer->Add(4), 0);
    EXPECT_EQ(layer->Add(-1), 0);
    EXPECT_EQ(layer->get_Count(), 4);
    EXPECT_EQ(layer->AddRasterObject(), 4);
    EXPECT_EQ(layer->get_MapObject(4)->type(), TMapObject::Raster);
    EXPECT_EQ(layer->get_MapObject(5), nullptr);
    EXPECT_EQ(layer->get_MapObject(-1), nullptr);
    EXPECT_EQ(layer->IndexOf(layer->get_MapObject(3)), 3);
    EXPECT_EQ(layer->IndexOf(nullptr), -1);
}

TEST_F(Layer, InsertAndDeleteRefuseIndicesOutOfRange)
{
    layer->Add(TMapObject::Raster);
    layer->Add(TMapObject::Raster);
    EXPECT_TRUE(layer->Insert(1, TMapObject::Polyline));
    EXPECT_TRUE(layer->Insert(3, TMapObject::LibraryMark)); // count appends
    EXPECT_FALSE(layer->Insert(5, TMapObject::Raster));
    EXPECT_FALSE(layer->Insert(-1, TMapObject::Raster));
    EXPECT_FALSE(layer->Insert(0, 4));
    ASSERT_EQ(layer->get_Count(), 4);
    EXPECT_EQ(layer->get_MapObject(1)->type(), TMapObject::Polyline);
    EXPECT_EQ(layer->get_MapObject(3)->type(), TMapObject::LibraryMark);

    layer->Delete(4);
    layer->Delete(-1);
    EXPECT_EQ(layer->get_Count(), 4);
    layer->Delete(1);
    EXPECT_EQ(layer->get_MapObject(1)->type(), TMapObject::Raster);
}

TEST(ObjectRenumbering, BindingsFollowInsertsAndDeletes)
{
    const std::int32_t L = 2, other = 5;
    struct Case {
        const char *what;
        ObjectRenumbering pass;
        MapBinding before, after;
    } cases[] = {
        {"delete 2 of 5: the deleted object's node is unbound", ObjectRenumbering::forDelete(L, 2, 5), {L, 2}, {-1, -1}},
        {"delete 2 of 5: later objects move down", ObjectRenumbering::forDelete(L, 2, 5), {L, 3}, {L, 2}},
        {"delete 2 of 5: the last moves down", ObjectRenumbering::forDelete(L, 2, 5), {L, 4}, {L, 3}},
        {"delete 2 of 5: earlier objects stay", ObjectRenumbering::forDelete(L, 2, 5), {L, 1}, {L, 1}},
        {"delete 2 of 5: another layer is untouched", ObjectRenumbering::forDelete(L, 2, 5), {other, 3}, {other, 3}},
        {"delete 2 of 5: an unbound node stays", ObjectRenumbering::forDelete(L, 2, 5), {-1, -1}, {-1, -1}},
        {"insert at 1 of 3: object 1 moves up", ObjectRenumbering::forInsert(L, 1, 3), {L, 1}, {L, 2}},
        {"insert at 1 of 3: object 2 moves up", ObjectRenumbering::forInsert(L, 1, 3), {L, 2}, {L, 3}},
        {"insert at 1 of 3: object 0 stays", ObjectRenumbering::forInsert(L, 1, 3), {L, 0}, {L, 0}},
        {"insert at 1 of 3: another layer is untouched", ObjectRenumbering::forInsert(L, 1, 3), {other, 1}, {other, 1}},
        {"insert at the end moves nothing", ObjectRenumbering::forInsert(L, 3, 3), {L, 2}, {L, 2}},
        {"delete all 3: the first object's node is unbound", ObjectRenumbering::forDeleteAll(L, 3), {L, 0}, {-1, -1}},
        {"delete all 3: the last object's node is unbound", ObjectRenumbering::forDeleteAll(L, 3), {L, 2}, {-1, -1}},
        {"delete all 3: a node bound past the end stays", ObjectRenumbering::forDeleteAll(L, 3), {L, 3}, {L, 3}},
        {"delete all 3: another layer is untouched", ObjectRenumbering::forDeleteAll(L, 3), {other, 1}, {other, 1}},
    };
    for (const Case &c : cases) {
        MapBinding b = c.before;
        c.pass.apply(b);
        EXPECT_EQ(b, c.after) << c.what;
    }
}

TEST_F(Layer, DeletedObjectsLeaveTheDrawnList)
{
    for (int i = 0; i < 3; ++i) layer->Add(TMapObject::Raster);
    TMapObject *first = layer->get_MapObject(0), *last = layer->get_MapObject(2);
    layer->AddDrawn(last);
    layer->AddDrawn(first);
    layer->Delete(2);
    EXPECT_EQ(layer->drawnObjects(), std::vector<TMapObject *>{first});

    // Reloading drops every object, so the drawn list is left empty.
    const Bytes bytes = written(*layer);
    MemoryStream in(bytes);
    EXPECT_EQ(layer->ReadChunk(in, 0), std::int64_t(bytes.size()));
    EXPECT_TRUE(layer->drawnObjects().empty());
    EXPECT_EQ(layer->get_Count(), 2);
}

TEST_F(Layer, FindObjectAnswersTheTopMost)
{
    for (int i = 0; i < 5; ++i) {
        TMapObject *o = layer->get_MapObject(layer->Add(TMapObject::Raster));
        o->SetPosition(i * 100, 0);
        o->AllocRaster(10, 10);
    }
    layer->get_MapObject(1)->SetPosition(50, 50);
    layer->get_MapObject(4)->SetPosition(55, 55);
    EXPECT_EQ(layer->FindObject(57, 57), 4);
    EXPECT_EQ(layer->FindObject(52, 52), 1);
    EXPECT_EQ(layer->FindObject(-5, -5), -1);
    layer->setVisible(false); // not looked at here
    EXPECT_EQ(layer->FindObject(57, 57), 4);

    Call found(layer, "FindObject", kMethod, {I4(52), I4(52)});
    ASSERT_EQ(found.result.vt, VT_DISPATCH);
    EXPECT_EQ(ScriptObject::fromDispatch(found.result.pdispVal), layer->get_MapObject(1));
    EXPECT_EQ(Call(layer, "FindObject", kMethod, {I4(-5), I4(-5)}).result.vt, VT_NULL);
}

// The layer's spatial index against a look at every object, after random edits of every
// kind that moves bounds: adds, inserts, deletes, vertex edits, moves, raster sizes, a
// reload of the layer chunk; small objects, ones that cover many cells, extreme coordinates.
TEST_F(Layer, SpatialIndexAgreesWithAFullScanAfterRandomEdits)
{
    std::mt19937 random(11);
    auto pick = [&](int below) { return int(random() % unsigned(below)); };
    auto coord = [&] {
        switch (pick(20)) {
        case 0: return std::int32_t(random()); // anywhere in 32 bits
        case 1: return std::int32_t(pick(200000) - 100000);
        default: return std::int32_t(pick(6000) - 3000);
        }
    };
    auto addTops = [&](TMapObject *o) {
        const int count = 1 + pick(5);
        const std::int32_t x = coord(), y = coord();
        for (int v = 0; v < count; ++v) o->AddTop(x + pick(600) - 300, y + pick(600) - 300);
    };
    auto randomObject = [&] { return layer->get_MapObject(pick(std::max(layer->get_Count(), 1))); };
    auto check = [&](int step) {
        for (int i = 0; i < layer->get_Count(); ++i) ASSERT_EQ(layer->get_MapObject(i)->slot(), i);
        for (int q = 0; q < 20; ++q) {
            const std::int64_t left = coord(), top = coord();
            const MapBox box{left, top, left + pick(q % 2 ? 50 : 20000), top + pick(q % 2 ? 50 : 20000)};
            std::vector<TMapObject *> scanned;
            for (int i = 0; i < layer->get_Count(); ++i)
                if (layer->get_MapObject(i)->bounds().meets(box)) scanned.push_back(layer->get_MapObject(i));
            ASSERT_EQ(layer->ObjectsMeeting(box), scanned) << "step " << step;
            const std::int32_t x = std::int32_t(left), y = std::int32_t(top);
            int topMost = -1;
            for (int i = layer->get_Count() - 1; i >= 0 && topMost < 0; --i)
                if (layer->get_MapObject(i)->HitTest(x, y)) topMost = i;
            ASSERT_EQ(layer->FindObject(x, y), topMost) << "step " << step;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        TMapObject *o = randomObject();
        switch (pick(12)) {
        case 0:
        case 1: addTops(layer->get_MapObject(layer->Add(TMapObject::Polyline))); break;
        case 2: {
            TMapObject *raster = layer->get_MapObject(layer->Add(TMapObject::Raster));
            raster->SetPosition(coord(), coord());
            raster->AllocRaster(1 + pick(40), 1 + pick(40));
            raster->SetPixel(0, 0, true);
            break;
        }
        case 3: layer->Insert(pick(layer->get_Count() + 1), TMapObject::Polyline); break;
        case 4: layer->Delete(pick(std::max(layer->get_Count(), 1))); break;
        case 5: if (o) o->Move(pick(2000) - 1000, pick(2000) - 1000); break;
        case 6: if (o) o->AddTop(coord(), coord()); break;
        case 7: if (o && o->TopsCount()) o->SetTopCoord(pick(o->TopsCount()), coord(), coord()); break;
        case 8: if (o && o->TopsCount()) o->DeleteTop(pick(o->TopsCount())); break;
        case 9: if (o) o->SetPosition(coord(), coord()); break;
        case 10: if (o) o->ResizeRaster(1 + pick(3000), 1 + pick(3000)); break;
        default:
            if (pick(40) == 0) {
                const Bytes saved = written(*layer);
                MemoryStream in(saved);
                layer->ReadChunk(in, 0);
            } else if (o && o->type() == TMapObject::Polyline) {
                o->InsertTop(pick(o->TopsCount() + 1), coord(), coord());
            }
            break;
        }
        if (step % 50 == 49) check(step);
    }
    EXPECT_GT(layer->get_Count(), 100);
}

TEST_F(Layer, FindByGuidMatchesExactlyAndNeverAnEmptyText)
{
    TMapObjects *library = doc->mapMarks();
    library->Add(TMapObject::Raster);
    library->Add(TMapObject::Raster);
    library->Add(TMapObject::Raster);
    library->get_MapObject(0)->values()->SetValue(TMapObjects::Guid, "");
    library->get_MapObject(1)->values()->SetValue(TMapObjects::Guid, "{A}");
    library->get_MapObject(2)->values()->SetValue(TMapObjects::Guid, "{A}");
    EXPECT_EQ(library->FindByGUID("{A}"), 1);
    EXPECT_EQ(library->FindByGUID("{a}"), -1);
    EXPECT_EQ(library->FindByGUID(""), -1);
    // A layer without the GUID entry finds nothing either.
    layer->Add(TMapObject::Raster);
    EXPECT_EQ(layer->FindByGUID("{A}"), -1);
}

TEST_F(Layer, UserPropertiesTakeTheFirstFreeId)
{
    layer->Add(TMapObject::Raster);
    TParams *schema = layer->objectSchema();
    EXPECT_EQ(layer->AddUserParam("Depth", ptFloat), 1);
    EXPECT_EQ(layer->AddUserParam("Depth", ptInteger), 0);
    EXPECT_EQ(layer->AddUserParam("", ptInteger), 0);
    EXPECT_EQ(layer->AddUserParam("No type", 0), 0);
    EXPECT_EQ(layer->AddUserParam("Material", ptString), 1);
    EXPECT_EQ(layer->AddUserParam("Year", ptInteger), 1);
    EXPECT_EQ(schema->Find(100002)->get_Name(), "Year");
    // Every object has a value for every new entry, and so has an object added later.
    EXPECT_TRUE(layer->get_MapObject(0)->values()->HasValue(100002));
    layer->Add(TMapObject::Polyline);
    EXPECT_TRUE(layer->get_MapObject(1)->values()->HasValue(100001));

    layer->get_MapObject(0)->values()->SetValue(100001, "steel");
    EXPECT_EQ(layer->DeleteUserParam("Material"), 1);
    EXPECT_FALSE(layer->get_MapObject(0)->values()->HasValue(100001));
    EXPECT_EQ(layer->get_MapObject(0)->values()->get_Count(), 6);
    EXPECT_EQ(layer->AddUserParam("Colour name", ptString), 1);
    EXPECT_EQ(schema->get_Items(schema->IndexOfName("Colour name"))->id(), 100001);

    EXPECT_EQ(layer->DeleteUserParam("ObjectName"), 0);
    EXPECT_EQ(layer->DeleteUserParam("Unknown"), 0);
    EXPECT_EQ(layer->DeleteUserParam(""), 0);
    // IDs up to 999999 are user IDs; 1000000 and above are not.
    layer->AddParam(999999, "Imported", ptString);
    layer->AddParam(1000000, "GUID", ptString);
    EXPECT_EQ(layer->DeleteUserParam("Imported"), 1);
    EXPECT_EQ(layer->DeleteUserParam("GUID"), 0);
}

TEST(LayerUserIds, TheFirstGapOfTheRangeOrNone)
{
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    for (std::int32_t id : {3, 12, 10, 11, 14, 40})
        schema->Add(id, "p" + std::to_string(id), ptString, "");
    EXPECT_EQ(TMapObjects::FirstFreeId(*schema, 10, 20), 13);
    EXPECT_EQ(TMapObjects::FirstFreeId(*schema, 9, 20), 9);
    EXPECT_EQ(TMapObjects::FirstFreeId(*schema, 14, 20), 15);
    EXPECT_EQ(TMapObjects::FirstFreeId(*schema, 10, 12), std::nullopt);
    EXPECT_EQ(TMapObjects::FirstFreeId(*schema, 40, 40), std::nullopt);
}

TEST_F(Layer, LayerChunkRoundTripsEveryObjectType)
{
    layer->setVisible(false);
    layer->layerValues()->SetValue(TMapObjects::LayerName, "Pipes");
    layer->AddUserParam("Depth", ptInteger);
    TMapObject *raster = layer->get_MapObject(layer->Add(TMapObject::Raster));
    raster->AllocRaster(33, 3);
    raster->RasterLine(0, 0, 32, 2);
    TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    for (int i = 0; i < 4; ++i) line->AddTop(i * 10, i * i);
    line->values()->SetValue(100000, "12");
    layer->get_MapObject(layer->Add(TMapObject::LibraryMark))->set_MarkIndex(3);
    TMapObject *multi = layer->get_MapObject(layer->Add(TMapObject::MultiState));
    addState(multi->stateMarks(), 8, 8);
    multi->set_Color(0);

    const Bytes bytes = written(*layer);
    EXPECT_EQ(le::getU32(bytes.data()), chunktag::Layer);
    EXPECT_EQ(le::getU32(bytes.data() + 8), 0u); // hidden

    TMapObjects *back = page->get_Layer(page->AddLayer());
    MemoryStream in(bytes);
    EXPECT_EQ(back->ReadChunk(in, 0), std::int64_t(bytes.size()));
    EXPECT_FALSE(in.damaged());
    EXPECT_FALSE(back->Visible());
    EXPECT_EQ(back->name(), "Pipes");
    ASSERT_EQ(back->get_Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back->get_MapObject(i)->type(), i);
    EXPECT_TRUE(back->get_MapObject(0)->GetPixel(32, 2));
    EXPECT_EQ(back->get_MapObject(1)->values()->GetValue(100000), "12");
    EXPECT_EQ(back->get_MapObject(3)->currentState(), 0);
    EXPECT_EQ(written(*back), bytes);
}

TEST_F(Layer, ReadingPicksTheTypeFromEachTagAndStopsAtABadChild)
{
    const Bytes schemas = [] {
        ComPtr<TMapObjects> empty = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
        const Bytes all = written(*empty);
        return Bytes(all.begin() + 12, all.end()); // the three sub-chunks after the visible word
    }();
    ObjectSchema s;
    MemoryStream polylineBytes;
    makeObject(s, TMapObject::Polyline)->WriteChunk(polylineBytes, 0);
    const Bytes polyline = polylineBytes.bytes();
    // A chunk whose tag's low 16 bits are 7, with a body of no object layout.
    const Bytes odd = Fixture().chunk(0x00040007, Bytes(12, 0xEE)).bytes;
    const Bytes badFrame = Fixture().u32(0x00040002).i32(1000).bytes;

    struct Case {
        const char *what;
        std::uint32_t visible;
        Bytes children;
        std::vector<std::int32_t> types;
    } cases[] = {
        {"a tag ending in 7 gives a raster object in its place", 1, concat({polyline, odd, polyline}), {1, 0, 1}},
        {"visible word 2 loads hidden", 2, polyline, {1}},
        {"a child frame past the body ends the list", 1, concat({polyline, badFrame}), {1}},
        {"a few bytes that are no frame end the list", 1, concat({polyline, Bytes{1, 2, 3}}), {1}},
    };
    for (const Case &c : cases) {
        const Bytes bytes = Fixture().chunk(chunktag::Layer, Fixture().u32(c.visible).raw(schemas).raw(c.children).bytes).bytes;
        layer->Add(TMapObject::Raster); // replaced by what is read
        MemoryStream in(bytes);
        EXPECT_EQ(layer->ReadChunk(in, 0), std::int64_t(bytes.size())) << c.what;
        std::vector<std::int32_t> types;
        for (int i = 0; i < layer->get_Count(); ++i) {
            types.push_back(layer->get_MapObject(i)->type());
            EXPECT_EQ(layer->get_MapObject(i)->values()->get_Count(), 4) << c.what;
        }
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(layer->Visible(), c.visible == 1) << c.what;
    }

    // Another version of the layer chunk is skipped whole and leaves the layer empty.
    layer->Add(TMapObject::Raster);
    const Bytes other = Fixture().chunk(0x00050002, Fixture().u32(1).raw(schemas).raw(polyline).bytes).bytes;
    MemoryStream in(concat({other, Bytes(4, 0)}));
    EXPECT_EQ(layer->ReadChunk(in, 0), std::int64_t(other.size()));
    EXPECT_EQ(layer->get_Count(), 0);
    EXPECT_EQ(layer->objectSchema()->get_Count(), 4);
}

TEST_F(Layer, LibraryMarksOfAPageLayerPointIntoTheDocumentsLibrary)
{
    TMapObject *proto = doc->mapMarks()->get_MapObject(doc->mapMarks()->Add(TMapObject::Raster));
    proto->AllocRaster(7, 5);
    TMapObject *mark = layer->get_MapObject(layer->Add(TMapObject::LibraryMark));
    mark->set_MarkIndex(0);
    EXPECT_EQ(mark->prototype(), proto);
    EXPECT_EQ(mark->width(), 7);
    // The library's own objects and raster objects from files point nowhere.
    EXPECT_EQ(doc->mapMarks()->get_MapObject(doc->mapMarks()->Add(TMapObject::LibraryMark))->prototype(), nullptr);

    // A document that takes the page over gives its own library.
    const Bytes file = [&] {
        MemoryStream out;
        doc->SaveToStream(out, 0);
        return out.bytes();
    }();
    ComPtr<TMapDocument> other = ComPtr<TMapDocument>::adopt(new TMapDocument);
    MemoryStream in(file);
    other->LoadFromStream(in, 0);
    ASSERT_EQ(other->lastLoadError(), 0);
    TMapObject *loaded = other->pages()->get_Page(0)->get_Layer(page->IndexOfLayer(layer))->get_MapObject(0);
    EXPECT_EQ(loaded->prototype(), other->mapMarks()->get_MapObject(0));
    EXPECT_EQ(loaded->width(), 7);
    // Library objects got GUIDs, distinct ones.
    const std::string g0 = other->mapMarks()->get_MapObject(0)->values()->GetValue(TMapObjects::Guid);
    const std::string g1 = other->mapMarks()->get_MapObject(1)->values()->GetValue(TMapObjects::Guid);
    EXPECT_EQ(g0.size(), 38u);
    EXPECT_NE(g0, g1);
}

TEST_F(Layer, AScriptKeepsAnObjectItsLayerDeletes)
{
    layer->Add(TMapObject::Polyline);
    Call get(layer, "MapObject", kCallOrGet, {I4(0)});
    ASSERT_EQ(get.result.vt, VT_DISPATCH);
    IDispatch *held = get.result.pdispVal;
    Call del(layer, "Delete", kMethod, {I4(0)});
    EXPECT_EQ(layer->get_Count(), 0);
    TMapObject *object = static_cast<TMapObject *>(ScriptObject::fromDispatch(held));
    EXPECT_EQ(object->page(), nullptr);
    EXPECT_EQ(Call(held, "AddTop", kMethod, {I4(1), I4(2)}).result.lVal, 0);
    Call params(held, "Params", kGet, {});
    EXPECT_EQ(params.result.vt, VT_DISPATCH);

    // Also when the whole document goes away.
    layer->get_MapObject(layer->Add(TMapObject::LibraryMark));
    Call mark(layer, "MapObject", kCallOrGet, {I4(0)});
    doc = nullptr;
    EXPECT_EQ(Call(mark.result.pdispVal, "MarkIndex", kPut, {I4(0)}).result.lVal, 0);
    EXPECT_EQ(Call(mark.result.pdispVal, "Width", kGet, {}).result.lVal, 0);
    object->EnsureParamValues(); // the schema is gone: nothing to add
    EXPECT_EQ(object->values()->get_Count(), 4);
}

TEST_F(Layer, ScriptMembers)
{
    EXPECT_EQ(Call(layer, "Add", kMethod, {I4(1)}).result.lVal, 0);
    EXPECT_EQ(Call(layer, "Add", kMethod, {I4(3)}).result.lVal, 1);
    EXPECT_EQ(Call(layer, "Add", kMethod, {I4(9)}).result.lVal, 0);
    EXPECT_EQ(Call(layer, "Count", kGet, {}).result.lVal, 2);
    Call insert(layer, "Insert", kMethod, {I4(0), I4(2)});
    EXPECT_EQ(insert.result.vt, VT_NULL);
    Call refused(layer, "Insert", kMethod, {I4(7), I4(2)});
    EXPECT_EQ(refused.hr, S_OK);
    EXPECT_EQ(layer->get_Count(), 3);
    EXPECT_EQ(layer->get_MapObject(0)->type(), TMapObject::LibraryMark);
    EXPECT_EQ(Call(layer, "MapObject", kCallOrGet, {I4(3)}).result.vt, VT_NULL);

    Call hide(layer, "Visible", kPut, {I4(0)});
    EXPECT_EQ(hide.result.boolVal, VARIANT_FALSE);
    Call ignored(layer, "Visible", kPut, {Text("maybe")});
    EXPECT_FALSE(layer->Visible());
    Call show(layer, "Visible", kPut, {I4(5)});
    EXPECT_TRUE(layer->Visible());
    Call params(layer, "Params", kGet, {});
    EXPECT_EQ(ScriptObject::fromDispatch(params.result.pdispVal), layer->layerValues());

    EXPECT_EQ(Call(layer, "Delete", kMethod, {Text("x")}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(layer, "Insert", kMethod, {I4(0)}).hr, DISP_E_BADPARAMCOUNT);
}
