// The page list, the current page, layer operations, the globe radius and the script
// members of pages, a page and its layer view.
#include "DocTestSupport.h"
#include "ScriptCall.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "scriptbase/TMapStructure.h"

#include <gtest/gtest.h>

namespace {

struct PagesFixture : ::testing::Test {
    Owned<TMapDocument> doc{new TMapDocument};
    TMapPages &pages = *doc->pages();
    RecordingEditor editor;
};

// ---- Current page ------------------------------------------------------------------------

TEST_F(PagesFixture, AddMakesTheNewPageCurrentAndShowsIt)
{
    EXPECT_EQ(pages.get_Count(), 0);
    EXPECT_EQ(pages.get_CurrentPage(), -1);
    pages.SetLayersEditor(&editor);
    EXPECT_EQ(pages.Add(), 0);
    EXPECT_EQ(pages.Add(), 1);
    EXPECT_EQ(pages.get_CurrentPage(), 1);
    ASSERT_EQ(editor.calls.size(), 2u);
    EXPECT_EQ(editor.calls[0], pages.get_Page(0));
    EXPECT_EQ(editor.calls[1], pages.get_Page(1));
    EXPECT_EQ(pages.get_Page(1)->layersEditor(), &editor);
    EXPECT_EQ(pages.get_Page(1)->commLevels()->layersEditor(), &editor);
    EXPECT_EQ(pages.get_Page(2), nullptr);
    EXPECT_EQ(pages.get_Page(-1), nullptr);
}

TEST_F(PagesFixture, DeletingMakesTheLastPageCurrent)
{
    for (int i = 0; i < 3; ++i) pages.Add();
    TMapPage *second = pages.get_Page(1);
    pages.set_CurrentPage(0);
    pages.Delete(0);
    EXPECT_EQ(pages.get_Count(), 2);
    EXPECT_EQ(pages.get_CurrentPage(), 1);
    EXPECT_EQ(pages.get_Page(0), second);

    pages.Delete(5); // out of range: nothing
    pages.Delete(-1);
    EXPECT_EQ(pages.get_Count(), 2);

    pages.Delete(0);
    pages.SetLayersEditor(&editor);
    pages.Delete(0);
    EXPECT_EQ(pages.get_Count(), 0);
    EXPECT_EQ(pages.get_CurrentPage(), -1);
    EXPECT_TRUE(editor.calls.empty()); // no page is left to show
}

TEST_F(PagesFixture, CurrentPageOutsideTheRangeChangesNothing)
{
    pages.Add();
    pages.Add();
    pages.SetLayersEditor(&editor);
    for (int index : {2, -2, 1000})
        pages.set_CurrentPage(index);
    EXPECT_EQ(pages.get_CurrentPage(), 1);
    EXPECT_TRUE(editor.calls.empty());
    pages.set_CurrentPage(-1);
    EXPECT_EQ(pages.get_CurrentPage(), -1);
    EXPECT_TRUE(editor.calls.empty());
}

TEST_F(PagesFixture, DeletedPageIsDetachedButStillAnswers)
{
    pages.SetLayersEditor(&editor);
    pages.Add();
    TMapPage *page = pages.get_Page(0);
    page->AddRef(); // a script keeps it
    pages.Delete(0);
    EXPECT_EQ(page->document(), nullptr);
    EXPECT_EQ(page->layersEditor(), nullptr);
    EXPECT_EQ(page->commLevels()->layersEditor(), nullptr);
    {
        Call map(page, "Map", kGet, {});
        ASSERT_EQ(map.result.vt, VT_DISPATCH);
        Call add(map.result.pdispVal, "Add", kMethod, {});
        EXPECT_EQ(add.result.lVal, 0);
    }
    EXPECT_EQ(page->get_LayerCount(), 1);
    EXPECT_EQ(page->get_Layer(0)->document(), nullptr);
    page->Release();
}

TEST(PageOwnership, PagesOutliveTheirDocument)
{
    auto *doc = new TMapDocument;
    doc->pages()->Add();
    TMapPages *pages = doc->pages();
    pages->AddRef();
    doc->Release();
    EXPECT_EQ(pages->get_Page(0)->document(), nullptr);
    pages->Add(); // a page made now belongs to no document either
    EXPECT_EQ(pages->get_Page(1)->document(), nullptr);
    EXPECT_EQ(pages->get_Page(1)->AddLayer(), 0);
    pages->Release();
}

// ---- Radius and half circumference -------------------------------------------------------

TEST(PageRadius, HalfCircumferenceAndFallback)
{
    struct Case {
        std::int32_t radius, discret;
        std::int32_t wantRadius, wantDiscret, wantH;
    };
    const Case cases[] = {
        {637103200, 100, 637103200, 100, 2001518720},
        {700000000, 250, 6300000, 100, 19792034},
        // single(r * pi) is exactly 2^31 here: its half circumference does not fit either.
        {683565256, 70, 6300000, 100, 19792034},
        {683565255, 70, 683565255, 70, 2147483520},
        {6300000, 1, 6300000, 1, 19792034},
    };
    for (const Case &c : cases) {
        Owned<TMapPage> page(new TMapPage(nullptr, c.radius, c.discret));
        EXPECT_EQ(page->radius(), c.wantRadius) << c.radius;
        EXPECT_EQ(page->discret(), c.wantDiscret) << c.radius;
        EXPECT_EQ(page->halfCircumference(), c.wantH) << c.radius;
    }
}

TEST(PageDefaults, NewPage)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    EXPECT_EQ(page->radius(), 637103200);
    EXPECT_EQ(page->discret(), 100);
    EXPECT_EQ(page->get_BGColor(), 0x7F7F7Fu);
    EXPECT_EQ(page->get_Scale(), 100);
    EXPECT_EQ(page->currentLayerIndex(), -1);
    EXPECT_EQ(page->get_CurrentLayer(), nullptr);
    EXPECT_EQ(page->values()->GetValue(TMapPage::PageName), "New page");
    const char *names[] = {"PageKey", "PageName", "Adjustment X", "Adjustment Y"};
    const std::int32_t types[] = {ptString, ptString, ptInteger, ptInteger};
    ASSERT_EQ(page->schema()->get_Count(), 4);
    for (int id = 0; id < 4; ++id) {
        EXPECT_EQ(page->schema()->Find(id)->get_Name(), names[id]);
        EXPECT_EQ(page->schema()->Find(id)->type(), types[id]);
        EXPECT_TRUE(page->values()->HasValue(id));
    }
}

// ---- Layers ----------------------------------------------------------------------------------

struct LayerFixture : ::testing::Test {
    Owned<TMapPage> page{new TMapPage(nullptr)};
    RecordingEditor editor;
    std::vector<TMapObjects *> layers;

    void makeLayers(int n)
    {
        for (int i = 0; i < n; ++i) page->AddLayer();
        layers.clear();
        for (int i = 0; i < n; ++i) layers.push_back(page->get_Layer(i));
    }
    std::vector<TMapObjects *> order() const
    {
        std::vector<TMapObjects *> out;
        for (int i = 0; i < page->get_LayerCount(); ++i) out.push_back(page->get_Layer(i));
        return out;
    }
};

TEST_F(LayerFixture, AddInsertDeleteNotifyTheEditor)
{
    editor.shown = page.p;
    page->SetLayersEditor(&editor);
    EXPECT_EQ(page->AddLayer(), 0);
    EXPECT_EQ(page->get_Layer(0)->name(), "New layer");
    EXPECT_EQ(page->get_Layer(0)->page(), page.p);
    page->InsertLayer(0);
    page->InsertLayer(2); // at the count: appends
    EXPECT_EQ(page->get_LayerCount(), 3);
    page->InsertLayer(4); // beyond: nothing
    page->InsertLayer(-1);
    EXPECT_EQ(page->get_LayerCount(), 3);
    page->DeleteLayer(1);
    page->DeleteLayer(7); // nothing deleted, the editor is still told
    EXPECT_EQ(page->get_LayerCount(), 2);
    EXPECT_EQ(editor.calls, std::vector<TMapPage *>(5, page.p));
}

TEST_F(LayerFixture, MovesAtBothEnds)
{
    makeLayers(3);
    struct Case {
        bool down;
        std::int64_t index, result;
        std::vector<int> order;
    };
    const Case cases[] = {
        {true, 2, 2, {0, 1, 2}},  // the last layer stays
        {true, 5, 5, {0, 1, 2}},
        {true, -1, -1, {0, 1, 2}}, // before the first: nothing
        {false, 0, 0, {0, 1, 2}},
        {false, -3, -3, {0, 1, 2}},
        {false, 3, 3, {0, 1, 2}}, // beyond the last: nothing
        {true, 0, 1, {1, 0, 2}},
        {false, 2, 1, {1, 2, 0}},
    };
    for (const Case &c : cases) {
        const std::int64_t r = c.down ? page->MoveLayerDown(c.index) : page->MoveLayerUp(c.index);
        EXPECT_EQ(r, c.result) << c.down << " " << c.index;
        std::vector<TMapObjects *> want;
        for (int i : c.order) want.push_back(layers[size_t(i)]);
        EXPECT_EQ(order(), want) << c.down << " " << c.index;
    }
}

TEST_F(LayerFixture, DeletedLayerLivesOnDetached)
{
    makeLayers(2);
    TMapObjects *layer = page->get_Layer(1);
    layer->AddRef();
    page->DeleteLayer(1);
    EXPECT_EQ(layer->page(), nullptr);
    Call visible(layer, "Visible", kPut, {I4(0)});
    EXPECT_FALSE(layer->Visible());
    layer->Release();
}

// ---- Script members --------------------------------------------------------------------------

TEST_F(PagesFixture, PagesMembers)
{
    {
        Call add(&pages, "Add", kMethod, {I4(700000000), I4(5)});
        EXPECT_EQ(add.result.lVal, 0);
    }
    EXPECT_EQ(pages.get_Page(0)->radius(), 6300000);
    {
        Call add(&pages, "Add", kMethod, {Text("x"), I4(5)});
        EXPECT_EQ(add.hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(add.argErr, 2u);
    }
    pages.Add();
    {
        Call put(&pages, "CurrentPage", kPut, {I4(0)});
        EXPECT_EQ(put.result.lVal, 0);
        Call bad(&pages, "CurrentPage", kPut, {Text("1")});
        EXPECT_EQ(bad.hr, S_OK);
        EXPECT_EQ(bad.result.lVal, 0);
        Call count(&pages, "Count", kGet, {});
        EXPECT_EQ(count.result.lVal, 2);
        Call page(&pages, "Page", kGet, {I4(1)});
        EXPECT_EQ(page.result.vt, VT_DISPATCH);
        Call none(&pages, "Page", kGet, {I4(2)});
        EXPECT_EQ(none.result.vt, VT_NULL);
        Call del(&pages, "Delete", kMethod, {I4(0)});
        EXPECT_EQ(del.result.vt, VT_NULL);
    }
    EXPECT_EQ(pages.get_Count(), 1);
}

TEST(PageMembers, PutsThatDoNotConvertKeepTheValue)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    {
        Call put(page.p, "BGColor", kPut, {I4(0x123456)});
        EXPECT_EQ(put.result.lVal, 0x123456);
        Call bad(page.p, "BGColor", kPut, {Text("red")});
        EXPECT_EQ(bad.result.lVal, 0x123456);
        Call scale(page.p, "Scale", kPut, {I4(0)});
        EXPECT_EQ(scale.result.lVal, 100);
        Call scale2(page.p, "Scale", kPut, {R8(250.7)});
        EXPECT_EQ(scale2.result.lVal, 250);
        Call bad2(page.p, "Scale", kPut, {Text("x")});
        EXPECT_EQ(bad2.result.lVal, 250);
        Call radius(page.p, "Radius", kGet, {});
        EXPECT_EQ(radius.result.lVal, 637103200);
        Call discret(page.p, "Discret", kGet, {});
        EXPECT_EQ(discret.result.lVal, 100);
        Call unknown(page.p, "", kGet, {});
        EXPECT_EQ(unknown.result.vt, VT_I4);
        EXPECT_EQ(unknown.result.lVal, 0);
    }
    EXPECT_EQ(page->get_BGColor(), 0x123456u);
}

TEST(PageMembers, MapGivesAFreshViewOfTheSameLayers)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    Call a(page.p, "Map", kGet, {});
    Call b(page.p, "Map", kGet, {});
    ASSERT_EQ(a.result.vt, VT_DISPATCH);
    EXPECT_NE(a.result.pdispVal, b.result.pdispVal);
    {
        Call add(a.result.pdispVal, "Add", kMethod, {});
        Call add2(b.result.pdispVal, "Add", kMethod, {});
        EXPECT_EQ(add2.result.lVal, 1);
        Call ins(a.result.pdispVal, "Insert", kMethod, {I4(0)});
        EXPECT_EQ(ins.result.vt, VT_NULL);
        Call count(b.result.pdispVal, "Count", kGet, {});
        EXPECT_EQ(count.result.lVal, 3);
        Call layer(b.result.pdispVal, "Layer", kGet, {I4(2)});
        EXPECT_EQ(layer.result.vt, VT_DISPATCH);
        Call none(b.result.pdispVal, "Layer", kGet, {I4(3)});
        EXPECT_EQ(none.result.vt, VT_NULL);
        Call del(a.result.pdispVal, "Delete", kMethod, {Text("0")});
        EXPECT_EQ(del.hr, DISP_E_TYPEMISMATCH);
        Call del2(a.result.pdispVal, "Delete", kMethod, {I4(0)});
    }
    EXPECT_EQ(page->get_LayerCount(), 2);
    // Each view holds the page: the page outlives its last other holder.
    EXPECT_EQ(page->refCount(), 3);
}

// A call through the argument array, as a caller that reads its arguments back makes it.
struct SlotCall {
    std::vector<VARIANT> args; // reversed
    HRESULT hr;
    VARIANT result;

    SlotCall(IDispatch *object, const char *name, std::vector<VARIANT> scriptArgs, bool wantResult = true)
        : args(scriptArgs.rbegin(), scriptArgs.rend())
    {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        DISPID id = 0;
        object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id);
        DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
        VariantRelease(&result);
        hr = object->Invoke(id, IID_IDispatch, 0, kMethod, &params, wantResult ? &result : nullptr,
                            nullptr, nullptr);
    }
    ~SlotCall()
    {
        VariantRelease(&result);
        for (VARIANT &v : args) VariantRelease(&v);
    }
    // Script argument `n`.
    const VARIANT &slot(int n) const { return args[args.size() - 1 - size_t(n)]; }
    VARIANT field(const char *name) const
    {
        auto *record = static_cast<TMapStructure *>(ScriptObject::fromDispatch(result.pdispVal));
        const DISPID id = record->lookupName(name);
        EXPECT_GE(id, 0) << name;
        return *record->FieldValue(id);
    }
};

TEST(PageMembers, MultiValueResultsGoIntoTheirSlots)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    page->SetViewCoord(123, -456);
    {
        SlotCall size(page.p, "GetSize", {Text("a"), Null(), Null(), Null()});
        ASSERT_EQ(size.hr, S_OK);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(size.slot(n).vt, VT_I4);
            EXPECT_EQ(size.slot(n).lVal, 0); // an empty page
        }
        ASSERT_EQ(size.result.vt, VT_DISPATCH);
        EXPECT_EQ(size.field("Width").lVal, 0);
        EXPECT_EQ(size.field("Height").vt, VT_I4);
    }
    {
        SlotCall view(page.p, "GetViewCoord", {Null(), Null()});
        EXPECT_EQ(view.slot(0).lVal, 123);
        EXPECT_EQ(view.slot(1).lVal, -456);
        EXPECT_EQ(view.field("XCoord").lVal, 123);
        EXPECT_EQ(view.field("YCoord").lVal, -456);
    }
    {
        SlotCall geo(page.p, "GeoToLinearCoord", {R8(0), R8(90), Null(), Text("old")});
        EXPECT_EQ(geo.slot(0).vt, VT_R8); // the arguments read are left alone
        EXPECT_EQ(geo.slot(2).lVal, 1000759360);
        EXPECT_EQ(geo.slot(3).vt, VT_I4);
        EXPECT_EQ(geo.slot(3).lVal, 0);
        EXPECT_EQ(geo.field("X").lVal, 1000759360);
    }
    {
        SlotCall lin(page.p, "LinearToGeoCoord", {I4(1000759360), I4(0), Null(), Null()});
        EXPECT_EQ(lin.slot(0).vt, VT_I4);
        EXPECT_EQ(lin.slot(2).vt, VT_R8);
        EXPECT_DOUBLE_EQ(lin.slot(2).dblVal, 0.0);
        EXPECT_DOUBLE_EQ(lin.slot(3).dblVal, 90.0);
        EXPECT_DOUBLE_EQ(lin.field("Lon").dblVal, 90.0);
    }
    {
        // Without a result the slots are still written.
        SlotCall quiet(page.p, "GetViewCoord", {Null(), Null()}, false);
        EXPECT_EQ(quiet.hr, S_OK);
        EXPECT_EQ(quiet.slot(0).lVal, 123);
    }
}

TEST(PageMembers, ArgumentCountsAndQueries)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    {
        Call size(page.p, "GetSize", kMethod, {});
        EXPECT_EQ(size.hr, DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(size.argErr, 0u);
        Call three(page.p, "GeoToLinearCoord", kMethod, {R8(0), R8(0), Null()});
        EXPECT_EQ(three.hr, DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(three.argErr, 3u);
        Call mismatch(page.p, "GetXCoord", kMethod, {Text("north"), R8(0)});
        EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(mismatch.argErr, 2u);
        Call x(page.p, "GetXCoord", kMethod, {R8(0), R8(90)});
        EXPECT_EQ(x.result.lVal, 1000759360);
        Call y(page.p, "GetYCoord", kMethod, {R8(45), R8(0)});
        EXPECT_EQ(y.result.lVal, 500379680);
        Call lat(page.p, "GetLatitude", kMethod, {I4(0), I4(500379680)});
        EXPECT_DOUBLE_EQ(lat.result.dblVal, 45.0);
        Call lon(page.p, "GetLongitude", kMethod, {I4(1000759360), I4(0)});
        EXPECT_DOUBLE_EQ(lon.result.dblVal, 90.0);
        Call set(page.p, "SetViewCoord", kMethod, {I4(5), I4(7)});
        EXPECT_EQ(set.result.vt, VT_NULL);
    }
    EXPECT_EQ(page->GetViewCoord().x, 5);
    EXPECT_EQ(page->GetViewCoord().y, 7);
    // A query without a result slot succeeds and leaves the arguments as they were.
    SlotCall quiet(page.p, "GetLatitude", {I4(0), I4(500379680)}, false);
    EXPECT_EQ(quiet.hr, S_OK);
    EXPECT_EQ(quiet.slot(0).lVal, 0);
}

TEST(PageGeometry, WindowScaleAndViewFolds)
{
    Owned<TMapPage> page(new TMapPage(nullptr));
    page->SetWindow({nullptr, 0, 0, 800, 600});
    EXPECT_EQ(page->viewSize().x, 800);
    page->set_Scale(50);
    EXPECT_EQ(page->viewSize().x, 1600);
    EXPECT_EQ(page->viewSize().y, 1200);
    page->set_Scale(0);
    EXPECT_EQ(page->get_Scale(), 100);
    EXPECT_EQ(page->viewSize().y, 600);

    const std::int32_t h = page->halfCircumference();
    struct Case {
        std::int32_t x, y, wantX, wantY;
    };
    const Case cases[] = {
        {0, h / 2 + 10, 0, 10 - h / 2},
        {h + 5, 0, 5 - h, 0},
        {-h - 5, 0, h - 5, 0},
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0, 0},
    };
    for (const Case &c : cases) {
        page->SetViewCoord(c.x, c.y);
        if (c.x == std::numeric_limits<std::int32_t>::max()) continue; // only defined, no value
        EXPECT_EQ(page->GetViewCoord().x, c.wantX) << c.x;
        EXPECT_EQ(page->GetViewCoord().y, c.wantY) << c.y;
    }
}

} // namespace
