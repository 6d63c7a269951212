// Elements handed to the release thread: each released once, on that thread, and all gone
// once it is idle; a layer hands over only the objects that nobody else holds; the memory a
// dropped layer held goes back to the system.
#include "docmodel/BackgroundRelease.h"
#include "docmodel/ByteStream.h"
#include "docmodel/ParallelRead.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TObjectParam.h"
#include "scriptbase/ScriptObject.h"

#include "bench/ProcessMemory.h"
#include "tests/support/LargeLayer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

std::atomic<int> destroyedHere{0};
std::atomic<int> destroyedElsewhere{0};

class Counted : public ScriptClass<Counted> {
public:
    static std::span<const Member<Counted>> members() { return {}; }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;
    explicit Counted(std::thread::id caller) : caller_(caller) {}
    ~Counted() override { ++(std::this_thread::get_id() == caller_ ? destroyedHere : destroyedElsewhere); }

private:
    std::thread::id caller_;
};

} // namespace

TEST(BackgroundRelease, ElementsGoOnTheReleaseThreadAndAllAreGoneWhenIdle)
{
    destroyedHere = destroyedElsewhere = 0;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<ScriptObject *> elements;
        for (int i = 0; i < 10'000; ++i) elements.push_back(new Counted(std::this_thread::get_id()));
        backgroundrelease::releaseLater(std::move(elements));
    }
    backgroundrelease::releaseLater({}); // nothing to hand over
    backgroundrelease::waitIdle();
    EXPECT_EQ(destroyedElsewhere, 30'000);
    EXPECT_EQ(destroyedHere, 0);
}

// A layer read anew drops its many objects; one that a script holds, or whose values it
// holds, stays whole and detached.
TEST(BackgroundRelease, ALayerDroppingManyObjectsKeepsTheOnesAScriptHolds)
{
    auto *layer = new TMapObjects(nullptr, nullptr);
    for (int i = 0; i < 5000; ++i) layer->Add(TMapObject::Polyline);
    TMapObject *kept = layer->get_MapObject(1234);
    kept->AddTop(5, 6);
    const ComPtr<TMapObject> held(kept);
    const ComPtr<TObjectParam> heldValues(layer->get_MapObject(99)->values());
    MemoryStream empty;
    const auto emptyLayer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
    emptyLayer->WriteChunk(empty, 0);
    layer->ReadChunk(empty, 0);
    backgroundrelease::waitIdle();
    EXPECT_EQ(layer->get_Count(), 0);
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_EQ(held->TopsCount(), 1);
    EXPECT_EQ(held->slot(), -1);
    EXPECT_EQ(heldValues->get_Count(), 4); // the object under them is kept by them
    layer->Release();
}

// A selected object is let go on the caller's thread, since it leaves its page's selection
// as it goes: on the release thread it would reach a page that is used or freed meanwhile.
TEST(BackgroundRelease, SelectedObjectsLeaveTheirPageOnTheCallersThread)
{
    auto *doc = new TMapDocument;
    doc->pages()->Add();
    TMapPage *page = doc->pages()->get_Page(0);
    if (page->get_LayerCount() == 0) page->AddLayer();
    TMapObjects *layer = page->get_Layer(0);
    for (int i = 0; i < 20000; ++i) layer->Add(TMapObject::Polyline);
    for (const int i : {0, 10000, 19999}) layer->get_MapObject(i)->setSelected(true);
    MemoryStream empty;
    const auto emptyLayer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
    emptyLayer->WriteChunk(empty, 0);
    layer->ReadChunk(empty, 0); // the layer read anew drops its objects
    EXPECT_TRUE(page->selectedObjects().empty());
    doc->Release(); // and its page goes while the release thread may still be at work
    backgroundrelease::waitIdle();
}

// An object goes to the release thread only when nothing of it is held elsewhere: a
// multi-state object's state pictures and their values count as its own, since a script or
// a tool window may hold them and count them on its own thread.
TEST(BackgroundRelease, AnObjectReleasesAloneOnlyWhenNothingOfItIsHeld)
{
    struct Case {
        const char *name;
        std::int32_t type;
        std::function<ScriptObject *(TMapObject &)> hold; // what else holds a reference
        bool alone;
    };
    const auto state = [](TMapObject &o) { return o.stateMarks()->get_Items(0); };
    const Case cases[] = {
        {"a polyline nobody holds", TMapObject::Polyline, nullptr, true},
        {"a polyline held", TMapObject::Polyline, [](TMapObject &o) { return &o; }, false},
        {"a polyline whose values are held", TMapObject::Polyline, [](TMapObject &o) { return o.values(); }, false},
        {"a multi-state object nobody holds", TMapObject::MultiState, nullptr, true},
        {"a multi-state object whose states are held", TMapObject::MultiState,
         [](TMapObject &o) { return o.stateMarks(); }, false},
        {"a multi-state object whose state picture is held", TMapObject::MultiState, state, false},
        {"a multi-state object whose state's values are held", TMapObject::MultiState,
         [&](TMapObject &o) { return state(o)->values(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto layer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
        TMapObject *object = layer->get_MapObject(layer->Add(c.type));
        if (c.type == TMapObject::MultiState) object->stateMarks()->Add();
        ScriptObject *held = c.hold ? c.hold(*object) : nullptr;
        if (held) held->AddRef();
        EXPECT_EQ(object->releasesAlone(), c.alone);
        if (held) held->Release();
        EXPECT_TRUE(object->releasesAlone());
    }
}

// A layer of many multi-state objects goes to the release thread; a state picture a script
// holds stays whole, with its figures and values, after its object is gone.
TEST(BackgroundRelease, MultiStateObjectsGoAndAHeldStatePictureStays)
{
    auto *layer = new TMapObjects(nullptr, nullptr);
    for (int i = 0; i < 6000; ++i) {
        TMapObject *o = layer->get_MapObject(layer->Add(TMapObject::MultiState));
        TMapMark *mark = o->stateMarks()->get_Items(o->stateMarks()->Add());
        mark->AddFigure(1, 0, 0, i, i, 0, 0, 0, 0, 255, -1, 1);
    }
    const ComPtr<TMapMark> held(layer->get_MapObject(4321)->stateMarks()->get_Items(0));
    layer->Release();
    backgroundrelease::waitIdle();
    EXPECT_EQ(held->refCount(), 1);
    ASSERT_EQ(held->get_FiguresCount(), 1);
    EXPECT_EQ(held->GetFigure(0)->p[1].x, 4321);
    EXPECT_GT(held->values()->get_Count(), 0);
}

// A layer read in parts leaves what the readers made in the heaps of the pool's threads, the
// objects in slot blocks and the rest in the heap of the thread that opened it. Once the
// document is dropped, all of it goes back to the system: the resident set comes back to
// within a tenth of what the open added.
TEST(BackgroundRelease, ADroppedLayerGivesBackTheMemoryItsOpenTook)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory apart for a while";
#endif
    if (parallelread::threads() < 2) GTEST_SKIP() << "one thread only";
    QTemporaryDir dir;
    const QString path = dir.filePath("layer.vmd");
    ASSERT_TRUE(saveLargeLayer(path, 200'000));
    backgroundrelease::waitIdle();

    const std::int64_t before = TrimmedResidentBytes();
    auto *doc = new TMapDocument;
    ASSERT_EQ(doc->Open(path), 0);
    const std::int64_t opened = ResidentBytes() - before;
    ASSERT_GT(opened, std::int64_t(20) << 20);
    doc->Release();
    backgroundrelease::waitIdle();
    EXPECT_LT(ResidentBytes() - before, opened / 10) << "of " << opened << " bytes the open took";
}
