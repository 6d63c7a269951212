// The comm layers of a collection: the layers editor is told of every change, the current
// layer is checked where it is used, user properties, and elements a script still holds
// after their collection let them go.
#include "CommFixture.h"

#include "docmodel/TMapLayersEdit.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include <random>
#include <vector>

namespace {

struct CountingEditor : TMapLayersEdit {
    int reloads = 0;
    TMapPage *get_MapPage() const override { return nullptr; }
    void set_MapPage(TMapPage *) override { ++reloads; }
};

TEST(CommLevels, TheLayersEditorReloadsAfterEachLayerChange)
{
    CommNet net(0);
    CountingEditor editor;
    net.levels->SetLayersEditor(&editor);
    net.levels->Add();
    net.levels->Insert(0);
    net.levels->Delete(1);
    EXPECT_EQ(editor.reloads, 3);
    net.levels->Insert(5);
    net.levels->Delete(5);
    EXPECT_EQ(editor.reloads, 3);
    net.levels->SetLayersEditor(nullptr);
}

TEST(CommLevels, TheCurrentLayerIsNoneWhenItsIndexNamesNoLayer)
{
    CommNet net(2);
    EXPECT_EQ(net.levels->get_CurrentLayer(), nullptr);
    net.levels->CurrentLayerIndex = 1;
    EXPECT_EQ(net.levels->get_CurrentLayer(), net.layer(1));
    net.levels->Delete(1); // the index is not adjusted
    EXPECT_EQ(net.levels->get_CurrentLayer(), nullptr);
}

TEST(CommLevels, UserPropertiesOfComms)
{
    CommNet net;
    net.line(0, {{0, 0}});
    TMapComms *layer = net.layer(0);
    ASSERT_EQ(layer->AddUserParam("Давление", ptFloat), 1);
    EXPECT_EQ(layer->AddUserParam("Давление", ptFloat), 0);
    EXPECT_EQ(layer->AddUserParam("", ptFloat), 0);
    EXPECT_EQ(layer->AddUserParam("Тип", 9), 0);
    EXPECT_TRUE(net.comm(0, 0)->values()->HasValue(100000));
    net.line(0, {{5, 5}});
    EXPECT_TRUE(net.comm(0, 1)->values()->HasValue(100000)); // new comms get every ID
    EXPECT_EQ(layer->DeleteUserParam("Caption"), 0);          // fixed entries stay
    EXPECT_EQ(layer->DeleteUserParam("Давление"), 1);
    EXPECT_FALSE(net.comm(0, 0)->values()->HasValue(100000));
    EXPECT_EQ(layer->commSchema()->IndexOfName("Давление"), -1);
}

TEST(CommLevels, HeldElementsOutliveTheirCollection)
{
    auto *marks = new TMapMarks;
    auto *levels = new TMapCommLevels(marks, nullptr);
    TMapComms *layer = levels->get_Layer(levels->Add());
    TMapComm *a = layer->get_CommObject(layer->Add());
    a->AddNode(0, 0);
    a->AddNode(10, 0);
    TMapComm *b = layer->get_CommObject(layer->Add());
    b->AddNode(10, 0);
    TMapCommNode *node = a->get_Node(1);
    layer->AddRef();
    b->AddRef();
    node->AddRef();
    a->states()->AddRef();
    TMapCommStatus *states = a->states();
    levels->Release();
    marks->Release();
    // Detached: no collection, no links made, nothing renumbered, no state.
    EXPECT_EQ(layer->levels(), nullptr);
    EXPECT_EQ(layer->get_Count(), 2);
    b->SetNodeCoord(0, 10, 0);
    EXPECT_TRUE(linksOf(b->get_Node(0)).empty());
    b->set_MarkIndex(0);
    EXPECT_EQ(b->get_MarkIndex(), -1);
    layer->Delete(0); // comm a goes; its node, held, loses it
    layer->Release();
    EXPECT_EQ(node->comm(), nullptr);
    EXPECT_EQ(node->index(), -1);
    EXPECT_EQ(node->get_MapObject(), nullptr);
    node->PropagateState();
    EXPECT_EQ(states->get_CurrentState(), -1);
    node->Release();
    states->Release();
    EXPECT_EQ(b->get_TextID(), "-1/-1");
    b->Release();
}

} // namespace

// A comm layer's spatial index against a look at every comm, after random edits that move
// bounds: adds, inserts, deletes, node edits, moves with linked nodes dragged along, devices
// that take a mark (their nodes reach past the mark), selections, and clearing. Node hits are
// asked near real nodes as well as anywhere.
TEST(CommLevels, SpatialIndexAgreesWithAFullScanAfterRandomEdits)
{
    CommNet net;
    TMapComms *layer = net.layer(0);
    std::mt19937 random(5);
    auto pick = [&](int below) { return int(random() % unsigned(below)); };
    auto coord = [&] { return std::int32_t(pick(20) == 0 ? std::int32_t(random()) : pick(6000) - 3000); };
    auto addNodes = [&](TMapComm *comm) {
        const std::int32_t x = coord(), y = coord();
        for (int n = 1 + pick(4); n > 0; --n) comm->AddNode(x + pick(600) - 300, y + pick(600) - 300);
        comm->setSelected(pick(2) == 0);
    };
    int hitNodes = 0;
    auto check = [&](int step) {
        for (int i = 0; i < layer->get_Count(); ++i) ASSERT_EQ(layer->get_CommObject(i)->slot(), i);
        for (int q = 0; q < 20; ++q) {
            const std::int64_t left = coord(), top = coord();
            const MapBox box{left, top, left + pick(q % 2 ? 50 : 20000), top + pick(q % 2 ? 50 : 20000)};
            std::vector<TMapComm *> scanned;
            for (TMapComm *comm : layer->comms())
                if (comm->gridBox().meets(box)) scanned.push_back(comm);
            ASSERT_EQ(layer->CommsMeeting(box), scanned) << "step " << step;
            std::int32_t x = std::int32_t(left), y = std::int32_t(top);
            TMapComm *first = nullptr;
            for (TMapComm *comm : layer->comms())
                if (!first && comm->HitTest(x, y)) first = comm;
            ASSERT_EQ(layer->CommAt(x, y), first) << "step " << step;

            if (const TMapComm *near = layer->get_CommObject(pick(std::max(layer->get_Count(), 1)));
                near && near->get_NodesCount() > 0 && q % 2 == 0) {
                const TMapCommNode *node = near->get_Node(pick(near->get_NodesCount()));
                x = node->x() + pick(7) - 3;
                y = node->y() + pick(7) - 3;
            }
            TMapComm *firstWithNode = nullptr;
            for (TMapComm *comm : layer->comms())
                if (!firstWithNode && comm->NodeAt(x, y) >= 0) firstWithNode = comm;
            ASSERT_EQ(layer->CommWithNodeAt(x, y), firstWithNode) << "step " << step;
            hitNodes += firstWithNode != nullptr;
        }
    };
    for (int step = 0; step < 2000; ++step) {
        TMapComm *comm = layer->get_CommObject(pick(std::max(layer->get_Count(), 1)));
        switch (pick(9)) {
        case 0:
        case 1: addNodes(layer->get_CommObject(layer->Add())); break;
        case 2: layer->Insert(pick(layer->get_Count() + 1)); break;
        case 3: layer->Delete(pick(std::max(layer->get_Count(), 1))); break;
        case 4: if (comm) comm->Move(pick(2000) - 1000, pick(2000) - 1000, pick(2) == 0); break;
        case 5: if (comm && comm->get_NodesCount()) comm->SetNodeCoord(pick(comm->get_NodesCount()), coord(), coord()); break;
        case 6: if (comm && comm->get_NodesCount()) comm->DeleteNode(pick(comm->get_NodesCount())); break;
        case 7: if (comm) comm->set_MarkIndex(pick(4) - 1); if (comm) comm->setSelected(pick(3) > 0); break;
        default: if (comm && pick(10) == 0) comm->Clear(); else if (comm) comm->AddNode(coord(), coord()); break;
        }
        if (step % 50 == 49) check(step);
    }
    EXPECT_GT(layer->get_Count(), 100);
    EXPECT_GT(hitNodes, 50); // the node queries found nodes, not only empty places
}
