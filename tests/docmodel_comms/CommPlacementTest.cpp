// Placing, moving and copying comm nodes: merging into a line neighbour, links by
// coincidence, rigid moves, copies with their states, bounds and comm-mark indices.
#include "CommFixture.h"

#include <array>
#include <climits>
#include <random>

namespace {

TEST(CommPlacement, AddingANodeOnTheLastNodeOfALineAddsNothingLasting)
{
    CommNet net;
    TMapComm *a = net.line(0, {{0, 0}, {10, 10}});
    EXPECT_EQ(a->AddNode(10, 10), 2); // the index it was appended at
    EXPECT_EQ(a->get_NodesCount(), 2);
    // A device's nodes are never merged.
    TMapComm *d = net.device(0, 0, {{50, 50}});
    EXPECT_EQ(d->AddNode(50, 50), 1);
    EXPECT_EQ(d->get_NodesCount(), 2);
}

TEST(CommPlacement, MovingANodeOntoItsNeighbourDeletesIt)
{
    CommNet net;
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}, {20, 0}});
    TMapComm *b = net.line(0, {{100, 0}, {110, 0}});
    b->get_Node(1)->AddLink(0, 0, 2, ltOr); // follows node 2 of a to index 1
    a->SetNodeCoord(1, 0, 0);
    ASSERT_EQ(a->get_NodesCount(), 2);
    EXPECT_EQ(linksOf(b->get_Node(1)), (Links{{0, 0, 1, ltOr}}));
    // Not a neighbour: a line may cross itself.
    a->AddNode(30, 0);
    a->SetNodeCoord(2, 0, 0);
    EXPECT_EQ(a->get_NodesCount(), 3);
}

TEST(CommPlacement, NodesAtTheSamePointAreLinkedBothWaysAndUnlinkedWhenMoved)
{
    CommNet net(2);
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}});
    TMapComm *b = net.line(0, {{10, 0}, {10, 10}});
    EXPECT_EQ(linksOf(a->get_Node(1)), (Links{nop(0, 1, 0)}));
    EXPECT_EQ(linksOf(b->get_Node(0)), (Links{nop(0, 0, 1)}));
    // A node of another comm layer links as well, in the order of a walk over the layers.
    TMapComm *c = net.line(1, {{5, 5}, {10, 0}});
    EXPECT_EQ(linksOf(c->get_Node(1)), (Links{nop(0, 0, 1), nop(0, 1, 0)}));
    EXPECT_EQ(linksOf(a->get_Node(1)), (Links{nop(0, 1, 0), nop(1, 0, 1)}));
    a->SetNodeCoord(1, 20, 0);
    EXPECT_TRUE(linksOf(a->get_Node(1)).empty());
    EXPECT_EQ(linksOf(b->get_Node(0)), (Links{nop(1, 0, 1)}));
    EXPECT_EQ(linksOf(c->get_Node(1)), (Links{nop(0, 1, 0)}));
}

TEST(CommPlacement, ADevicesNodeZeroTakesNoPartInLinks)
{
    CommNet net;
    TMapComm *line = net.line(0, {{0, 0}, {10, 0}});
    TMapComm *d = net.device(0, 1, {{10, 0}, {10, 0}});
    EXPECT_TRUE(linksOf(d->get_Node(0)).empty());
    EXPECT_EQ(linksOf(d->get_Node(1)), (Links{nop(0, 0, 1)}));
    EXPECT_EQ(linksOf(line->get_Node(1)), (Links{nop(0, 1, 1)}));
    // A line placed later on the device's node 0 does not link with it either.
    TMapComm *e = net.line(0, {{10, 0}, {10, 20}});
    EXPECT_EQ(linksOf(e->get_Node(0)), (Links{nop(0, 0, 1), nop(0, 1, 1)}));
}

TEST(CommPlacement, ATwoNodeLineMovedByItsOwnLengthKeepsBothNodes)
{
    CommNet net;
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}});
    a->Move(10, 0, true);
    ASSERT_EQ(a->get_NodesCount(), 2);
    EXPECT_EQ(a->get_Node(0)->x(), 10);
    EXPECT_EQ(a->get_Node(1)->x(), 20);
    EXPECT_EQ(a->x(), 10);
    EXPECT_EQ(a->width(), 10);
}

TEST(CommPlacement, CoordinatesWrapAsWordsWhenMovedPastTheEnd)
{
    CommNet net;
    TMapComm *a = net.line(0, {{INT32_MAX - 5, 0}, {INT32_MAX, 0}});
    a->Move(10, 0, false);
    EXPECT_EQ(a->get_Node(0)->x(), INT32_MIN + 4);
    EXPECT_EQ(a->get_Node(1)->x(), INT32_MIN + 9);
    TMapComm *copy = net.comm(0, net.layer(0)->Clone(*a, INT32_MAX, 0));
    EXPECT_EQ(copy->get_Node(1)->x(), INT32_MIN + 4);
}

TEST(CommPlacement, DraggedLinesFollowAMovedDevice)
{
    CommNet net(2);
    TMapComm *d = net.device(0, 0, {{50, 50}, {60, 50}});
    TMapComm *a = net.line(0, {{0, 50}, {60, 50}});
    TMapComm *other = net.line(1, {{60, 50}, {60, 90}}); // another comm layer: stays
    d->Move(5, 5, true);
    EXPECT_EQ(a->get_Node(1)->x(), 65);
    EXPECT_EQ(a->get_Node(1)->y(), 55);
    EXPECT_EQ(a->get_Node(0)->x(), 0);
    EXPECT_EQ(other->get_Node(0)->x(), 60);
    EXPECT_EQ(linksOf(d->get_Node(1)), (Links{nop(0, 1, 1)}));
    EXPECT_EQ(linksOf(a->get_Node(1)), (Links{nop(0, 0, 1)}));
    EXPECT_TRUE(linksOf(other->get_Node(0)).empty());
    // Without drag the line stays behind and the links go.
    d->Move(5, 5, false);
    EXPECT_EQ(a->get_Node(1)->x(), 65);
    EXPECT_TRUE(linksOf(d->get_Node(1)).empty());
    EXPECT_TRUE(linksOf(a->get_Node(1)).empty());
}

TEST(CommPlacement, LinkedCommsMovedTogetherMoveEachSharedNodeOnce)
{
    CommNet net;
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}});
    TMapComm *b = net.line(0, {{10, 0}, {20, 0}});
    TMapComm *c = net.line(0, {{20, 0}, {20, 30}}); // linked to b, not moved itself
    TMapComm *both[] = {a, b};
    TMapComm::MoveTogether(both, 0, 5, true);
    EXPECT_EQ(a->get_Node(1)->y(), 5);
    EXPECT_EQ(b->get_Node(0)->y(), 5);
    EXPECT_EQ(b->get_Node(1)->y(), 5);
    EXPECT_EQ(c->get_Node(0)->y(), 5); // dragged to where b's node went
    EXPECT_EQ(c->get_Node(1)->y(), 30);
    EXPECT_EQ(linksOf(a->get_Node(1)), (Links{nop(0, 1, 0)}));
    EXPECT_EQ(linksOf(b->get_Node(0)), (Links{nop(0, 0, 1)}));
    EXPECT_EQ(linksOf(b->get_Node(1)), (Links{nop(0, 2, 0)}));
    EXPECT_EQ(linksOf(c->get_Node(0)), (Links{nop(0, 1, 1)}));
    EXPECT_EQ(c->y(), 5);
}

TEST(CommPlacement, BoundsOfLinesAndDevices)
{
    CommNet net;
    TMapComm *a = net.line(0, {{30, -5}, {10, 20}, {40, 0}});
    EXPECT_EQ((std::array{a->x(), a->y(), a->width(), a->height()}), (std::array{10, -5, 30, 25}));
    TMapComm *one = net.line(0, {{7, 8}});
    EXPECT_EQ((std::array{one->x(), one->y(), one->width(), one->height()}), (std::array{7, 8, 0, 0}));
    TMapComm *d = net.device(0, 1, {{100, 200}, {0, 0}});
    std::int32_t w = 0, h = 0;
    net.marks->get_Items(1)->GetSize(w, h);
    EXPECT_EQ((std::array{d->x(), d->y(), d->width(), d->height()}), (std::array{100, 200, w, h}));
    d->set_MarkIndex(5); // names no mark: a line again, its bounds those of its nodes
    EXPECT_EQ(d->get_MarkIndex(), -1);
    EXPECT_EQ((std::array{d->x(), d->y(), d->width(), d->height()}), (std::array{0, 0, 100, 200}));
    a->Clear();
    EXPECT_EQ((std::array{a->x(), a->y(), a->width(), a->height()}), (std::array{0, 0, 0, 0}));
}

TEST(CommPlacement, MarkIndicesShiftAndSwapWithTheirStates)
{
    CommNet net(1, 4);
    TMapComm *d = net.device(0, 2, {{0, 0}, {5, 0}});
    d->set_FillMarkIndex(3);
    d->SaveState();
    d->get_Node(1)->setFlags(nfSource);
    d->set_MarkIndex(1);
    d->SaveState();
    d->ShiftMarkIndices(2, 1);
    EXPECT_EQ(d->get_MarkIndex(), 1);
    EXPECT_EQ(d->get_FillMarkIndex(), 4);
    EXPECT_EQ(d->states()->GetMarkIndex(0), 3);
    EXPECT_EQ(d->states()->GetMarkIndex(1), 1);
    d->ShiftMarkIndices(0, -1);
    d->SwapMarkIndices(0, 2); // marks 0 and 2: the device's mark 0, state 0's mark 2
    EXPECT_EQ(d->get_MarkIndex(), 2);
    EXPECT_EQ(d->get_FillMarkIndex(), 3);
    EXPECT_EQ(d->states()->GetMarkIndex(0), 0);
    EXPECT_EQ(d->states()->GetMarkIndex(1), 2);
    d->SwapMarkIndices(0, 4); // 4 is outside the library
    EXPECT_EQ(d->get_MarkIndex(), 2);
    d->set_FillMarkIndex(4);
    EXPECT_EQ(d->get_FillMarkIndex(), -1);
}

TEST(CommPlacement, TextIdNamesLayerAndComm)
{
    CommNet net(2);
    for (int i = 0; i < 4; ++i) net.layer(0)->Add();
    net.layer(1)->Add();
    EXPECT_EQ(net.comm(0, 3)->get_TextID(), "0/3");
    EXPECT_EQ(net.comm(1, 0)->get_TextID(), "1/0");
    TMapComm *held = net.comm(0, 3);
    TMapComm *other = net.comm(1, 0);
    net.layer(0)->Insert(0); // places found before are checked, not trusted
    net.levels->Insert(0);
    EXPECT_EQ(held->get_TextID(), "1/4");
    EXPECT_EQ(other->get_TextID(), "2/0");
    net.layer(1)->Delete(0);
    net.levels->Delete(0);
    EXPECT_EQ(held->get_TextID(), "0/3");
    held->AddRef();
    net.layer(0)->Delete(3);
    EXPECT_EQ(held->get_TextID(), "-1/-1"); // a detached comm has no place
    EXPECT_EQ(held->AddNode(1, 1), 0);      // and still works on its own
    held->Release();
}

TEST(CommPlacement, CloneCopiesNodesLookAndEveryState)
{
    CommNet net(1, 3);
    TMapComm *src = net.device(0, 1, {{100, 100}, {110, 100}, {100, 120}});
    src->set_Color(0x123456);
    src->set_Width(300);
    src->set_OneWay(true);
    src->get_Node(1)->setFlags(nfSource | nfConducting);
    src->SaveState();                 // state 0: mark 1, node 1 a source
    src->set_MarkIndex(2);
    src->get_Node(1)->setFlags(nfBound);
    src->SaveState();                 // state 1: mark 2, node 1 bound
    src->SetStatus(0);
    const int index = net.layer(0)->Clone(*src, 0, 0);
    TMapComm *copy = net.comm(0, index);
    ASSERT_EQ(copy->get_NodesCount(), 3);
    EXPECT_EQ(copy->get_Node(1)->x(), 10);
    EXPECT_EQ(copy->get_Node(2)->y(), 20);
    EXPECT_EQ(copy->get_Color(), 0x123456u);
    EXPECT_EQ(copy->get_Width(), 300 & 0xFF);
    EXPECT_FALSE(copy->get_OneWay()); // not copied
    EXPECT_EQ(copy->states()->get_Count(), 2);
    EXPECT_EQ(copy->states()->GetMarkIndex(1), 2);
    // Both stand in the state the source was in.
    EXPECT_EQ(copy->get_MarkIndex(), 1);
    EXPECT_EQ(copy->get_Node(1)->Flags() & nfRole, nfSource | nfConducting);
    EXPECT_EQ(src->states()->get_CurrentState(), 0);
    EXPECT_EQ(src->get_MarkIndex(), 1);
}

TEST(CommPlacement, ACopyWhoseNodesMergeTakesTheRolesOfTheNodesItHas)
{
    CommNet net;
    // A device keeps coincident neighbours; its copy is placed as a line first and merges
    // them, so it has fewer nodes than the source.
    TMapComm *src = net.device(0, 0, {{0, 0}, {10, 0}, {10, 0}});
    src->get_Node(1)->setFlags(nfSource);
    src->get_Node(2)->setFlags(nfBound);
    TMapComm *copy = net.comm(0, net.layer(0)->Clone(*src, 50, 50));
    ASSERT_EQ(copy->get_NodesCount(), 2);
    EXPECT_EQ(copy->get_MarkIndex(), 0);
    EXPECT_EQ(copy->get_Node(1)->Flags() & nfRole, nfSource);
}

// Placing a node removes every link to it, whatever made the links: placements, links
// added and deleted one by one, renumbering inserts and deletes, reads.
TEST(CommPlacement, PlacingANodeAlwaysRemovesEveryLinkToIt)
{
    CommNet net(2);
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) net.line(l, {{c * 10, l}, {c * 10 + 5, l}, {c * 10 + 9, 50}});
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int unique = 100000;
    for (int step = 0; step < 3000; ++step) {
        const int l = pick(2);
        TMapComms *layer = net.layer(l);
        TMapComm *comm = layer->get_CommObject(pick(layer->get_Count()));
        if (comm->get_NodesCount() == 0) {
            comm->AddNode(pick(30), pick(3));
            continue;
        }
        const int k = pick(comm->get_NodesCount());
        TMapCommNode *node = comm->get_Node(k);
        switch (pick(7)) {
        case 0: node->AddLink(pick(2), pick(3), pick(3), pick(3)); break;
        case 1: node->DeleteLink(pick(3)); break;
        case 2: comm->InsertNode(k, pick(30), pick(3)); break;
        case 3: if (comm->get_NodesCount() > 2) comm->DeleteNode(k); break;
        case 4: comm->SetNodeCoord(k, pick(30), pick(3)); break;
        case 5: comm->Move(pick(3) - 1, 0, pick(2) == 1); break;
        default: {
            unique += 100000; // far from every other node, however the moves go
            comm->SetNodeCoord(k, unique, 0);
            const CommAddress at = comm->GetNodeAddress(comm->get_Node(k));
            net.levels->forEachNode([&](TMapCommNode &holder) {
                for (const TMapCommLink &link : holder.links())
                    ASSERT_FALSE(LinkPass::pointsAt(link, at)) << "step " << step;
            });
        }
        }
    }
}

} // namespace
