// Nodes bound to the map objects under them: finding and keeping a binding, following the
// objects' renumbering, and recolouring a bound multi-state object with the network.
#include "CommFixture.h"

#include "docmodel/ByteStream.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"

#include <array>

namespace {

// A page with one map layer holding a multi-state object of two 20 x 20 state pictures at
// (100, 100), in state 0, and one comm layer (a page of no document has no comm marks).
struct BoundPage {
    TMapPage *page = new TMapPage(nullptr);
    TMapObjects *layer;
    TMapObject *object;

    BoundPage()
    {
        layer = page->get_Layer(page->AddLayer());
        object = layer->get_MapObject(layer->Add(TMapObject::MultiState));
        for (int i = 0; i < 2; ++i) {
            TMapMark *mark = object->stateMarks()->get_Items(object->stateMarks()->Add());
            mark->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0, 0, 1);
        }
        object->SetPosition(100, 100);
        object->set_Color(0);
        page->commLevels()->Add();
    }
    ~BoundPage() { page->Release(); }
    TMapCommLevels *levels() const { return page->commLevels(); }
};

TEST(CommBinding, OnlyTheNodeEditorBindsMovingCanOnlyUnbind)
{
    BoundPage p;
    TMapComms *layer = p.levels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(0, 0);
    line->AddNode(105, 105);
    TMapCommNode *n = line->get_Node(1);
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1})); // placing does not bind
    n->FindBinding();
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1})); // not without the bound bit
    n->setFlags(n->Flags() | nfBound);
    n->FindBinding();
    EXPECT_EQ(n->Binding(), (MapBinding{0, 0}));
    EXPECT_EQ(n->get_MapObject(), p.object);
    line->SetNodeCoord(1, 110, 110); // still on the object
    EXPECT_EQ(n->Binding(), (MapBinding{0, 0}));
    line->SetNodeCoord(1, 300, 300);
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1}));
    line->SetNodeCoord(1, 110, 110); // back on it: still unbound
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1}));
    // A binding that names no object is no object.
    n->setBinding({0, 5});
    EXPECT_EQ(n->get_MapObject(), nullptr);
    n->setBinding({3, 0});
    EXPECT_EQ(n->get_MapObject(), nullptr);
}

TEST(CommBinding, BindingsFollowTheObjectsOfTheirLayer)
{
    BoundPage p;
    TMapComms *layer = p.levels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(105, 105);
    TMapCommNode *n = line->get_Node(0);
    n->setFlags(n->Flags() | nfBound);
    n->FindBinding();
    ASSERT_TRUE(p.layer->Insert(0, TMapObject::Raster));
    EXPECT_EQ(n->Binding(), (MapBinding{0, 1}));
    EXPECT_EQ(n->get_MapObject(), p.object);
    p.page->InsertLayer(0);
    EXPECT_EQ(n->Binding(), (MapBinding{1, 1}));
    p.page->get_Layer(1)->Delete(1);
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1}));

    // A layer read anew drops all its objects: a node bound to any of them is unbound.
    n->setBinding({1, 0});
    MemoryStream chunk;
    p.page->get_Layer(1)->WriteChunk(chunk, 0);
    p.page->get_Layer(1)->ReadChunk(chunk, 0);
    EXPECT_EQ(n->Binding(), (MapBinding{-1, -1}));
}

TEST(CommBinding, ABoundMultiStateObjectSwitchesWithTheNetwork)
{
    BoundPage p;
    TMapComms *layer = p.levels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(0, 0);
    line->AddNode(105, 105);
    TMapCommNode *source = line->get_Node(0);
    TMapCommNode *bound = line->get_Node(1);
    source->setFlags(source->Flags() | nfSource);
    source->setActiveColor(0x01000011);
    source->setPassiveColor(0xFE000022);
    bound->setFlags(bound->Flags() | nfBound);
    bound->FindBinding();
    ASSERT_EQ(p.object->currentState(), 0);
    p.levels()->BuildModel();
    EXPECT_EQ(p.object->currentState(), 1);
    EXPECT_EQ(bound->passiveColor(), 0xFE000022u);
    source->setFlags(source->Flags() & ~nfSource);
    p.levels()->BuildModel();
    EXPECT_EQ(p.object->currentState(), 0);
}

TEST(CommBinding, ASourcesOwnObjectIsNeverRecoloured)
{
    BoundPage p;
    TMapComms *layer = p.levels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(105, 105);
    TMapCommNode *source = line->get_Node(0);
    source->setFlags(source->Flags() | nfSource | nfBound);
    source->setActiveColor(0x01000011);
    source->FindBinding();
    p.levels()->BuildModel();
    EXPECT_EQ(p.object->currentState(), 0);
}

TEST(CommBinding, PageBoundsCoverObjectsAndComms)
{
    BoundPage p;
    TMapComms *layer = p.levels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(-50, 130);
    line->AddNode(0, 300);
    const MapBounds b = p.page->GetSize();
    EXPECT_EQ(b.x, -50);
    EXPECT_EQ(b.y, 100);
    EXPECT_EQ(b.width, 100 + p.object->width() + 50);
    EXPECT_EQ(b.height, 200);
    // Comms alone: the box starts at (0, 0).
    auto *page = new TMapPage(nullptr);
    TMapCommLevels *levels = page->commLevels();
    TMapComms *only = levels->get_Layer(levels->Add());
    TMapComm *c = only->get_CommObject(only->Add());
    c->AddNode(50, 60);
    c->AddNode(70, 80);
    const MapBounds o = page->GetSize();
    EXPECT_EQ((std::array{o.x, o.y, o.width, o.height}), (std::array{0, 0, 70, 80}));
    page->Release();
}

} // namespace
