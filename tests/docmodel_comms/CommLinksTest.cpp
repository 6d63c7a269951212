// Links and bindings follow their targets when comm layers, comms, nodes, map layers and
// map objects are inserted or deleted.
#include "CommFixture.h"

#include "docmodel/TMapPage.h"

#include <functional>

namespace {

// Three comm layers of three comms of four nodes each, all at different points, so that
// nothing links by coincidence. Two probe nodes hold the same links: node 0 of comm 0 of
// the first layer and of the last layer.
struct Grid : CommNet {
    Grid() : CommNet(3)
    {
        for (int l = 0; l < 3; ++l)
            for (int c = 0; c < 3; ++c)
                line(l, {{l * 1000 + c * 100, 0}, {l * 1000 + c * 100, 10}, {l * 1000 + c * 100, 20},
                         {l * 1000 + c * 100, 30}});
        firstProbe = node(0, 0, 0);
        lastProbe = node(2, 0, 0);
    }
    TMapCommNode *firstProbe;
    TMapCommNode *lastProbe;
};

const Links probeLinks = {nop(0, 1, 2), nop(1, 0, 1), nop(1, 1, 0), nop(1, 1, 1),
                          nop(1, 1, 2), nop(1, 2, 2), nop(2, 1, 1)};

struct RenumberCase {
    const char *change;
    std::function<void(Grid &)> run;
    Links after;
};

TEST(CommRenumbering, EveryChangeRenumbersEveryLinkOfTheCollection)
{
    const RenumberCase cases[] = {
        {"delete comm layer 1", [](Grid &g) { g.levels->Delete(1); },
         {nop(0, 1, 2), nop(1, 1, 1)}},
        {"insert comm layer 1", [](Grid &g) { g.levels->Insert(1); },
         {nop(0, 1, 2), nop(2, 0, 1), nop(2, 1, 0), nop(2, 1, 1), nop(2, 1, 2), nop(2, 2, 2), nop(3, 1, 1)}},
        {"insert comm layer at the end", [](Grid &g) { g.levels->Insert(3); }, probeLinks},
        {"delete comm 1 of layer 1", [](Grid &g) { g.layer(1)->Delete(1); },
         {nop(0, 1, 2), nop(1, 0, 1), nop(1, 1, 2), nop(2, 1, 1)}},
        {"insert comm 1 into layer 1", [](Grid &g) { g.layer(1)->Insert(1); },
         {nop(0, 1, 2), nop(1, 0, 1), nop(1, 2, 0), nop(1, 2, 1), nop(1, 2, 2), nop(1, 3, 2), nop(2, 1, 1)}},
        {"delete node 1 of comm (1, 1)", [](Grid &g) { g.comm(1, 1)->DeleteNode(1); },
         {nop(0, 1, 2), nop(1, 0, 1), nop(1, 1, 0), nop(1, 1, 1), nop(1, 2, 2), nop(2, 1, 1)}},
        {"insert node 1 into comm (1, 1)", [](Grid &g) { EXPECT_EQ(g.comm(1, 1)->InsertNode(1, 5000, 5000), 1); },
         {nop(0, 1, 2), nop(1, 0, 1), nop(1, 1, 0), nop(1, 1, 2), nop(1, 1, 3), nop(1, 2, 2), nop(2, 1, 1)}},
        {"refused inserts change nothing",
         [](Grid &g) {
             g.levels->Insert(4);
             g.levels->Insert(-1);
             g.layer(1)->Insert(4);
             EXPECT_EQ(g.comm(1, 1)->InsertNode(5, 0, 0), -1);
             EXPECT_EQ(g.comm(1, 1)->InsertNode(-1, 0, 0), -1);
         },
         probeLinks},
        {"deletes out of range change nothing",
         [](Grid &g) {
             g.levels->Delete(3);
             g.layer(1)->Delete(-1);
             g.comm(1, 1)->DeleteNode(4);
         },
         probeLinks},
    };
    for (const RenumberCase &c : cases) {
        SCOPED_TRACE(c.change);
        Grid g;
        for (TMapCommNode *probe : {g.firstProbe, g.lastProbe})
            for (const TMapCommLink &l : probeLinks) probe->AddLink(l.level, l.comm, l.node, l.type);
        c.run(g);
        EXPECT_EQ(linksOf(g.firstProbe), c.after);
        EXPECT_EQ(linksOf(g.lastProbe), c.after);
    }
}

TEST(CommRenumbering, NodeAndLayerPassesMatchOnlyTheirTargets)
{
    CommNet net;
    TMapCommNode *n = net.line(0, {{0, 0}})->get_Node(0);
    const Links all = {{1, 2, 3, ltAnd}, {1, 2, 4, ltOr}, {1, 3, 3, ltNop}, {2, 2, 3, ltNop}};
    const auto reset = [&] {
        n->ClearLinks();
        for (const TMapCommLink &l : all) n->AddLink(l.level, l.comm, l.node, l.type);
    };
    reset();
    n->DeleteLinksToNode(1, 2, 3);
    EXPECT_EQ(linksOf(n), (Links{{1, 2, 4, ltOr}, {1, 3, 3, ltNop}, {2, 2, 3, ltNop}}));
    reset();
    n->DeleteLinksToComm(1, 2);
    EXPECT_EQ(linksOf(n), (Links{{1, 3, 3, ltNop}, {2, 2, 3, ltNop}}));
    reset();
    n->DeleteLinksToLevel(1);
    EXPECT_EQ(linksOf(n), (Links{{2, 2, 3, ltNop}}));
    reset();
    n->ShiftLinkNodes(1, 2, 4, 5);
    EXPECT_EQ(linksOf(n), (Links{{1, 2, 3, ltAnd}, {1, 2, 9, ltOr}, {1, 3, 3, ltNop}, {2, 2, 3, ltNop}}));
    reset();
    n->ShiftLinkComms(1, 3, -2);
    EXPECT_EQ(linksOf(n), (Links{{1, 2, 3, ltAnd}, {1, 2, 4, ltOr}, {1, 1, 3, ltNop}, {2, 2, 3, ltNop}}));
    reset();
    net.layer(0)->ShiftLinkLevels(2, 7);
    EXPECT_EQ(linksOf(n), (Links{{1, 2, 3, ltAnd}, {1, 2, 4, ltOr}, {1, 3, 3, ltNop}, {9, 2, 3, ltNop}}));
    n->DeleteLink(1);
    n->DeleteLink(7);
    n->DeleteLink(-1);
    EXPECT_EQ(n->get_LinksCount(), 3);
    EXPECT_EQ(n->GetLink(3), nullptr);
    EXPECT_EQ(*n->GetLink(1), (TMapCommLink{1, 3, 3, ltNop}));
}

// Bindings to map layers follow the page's layer changes.
struct BindingCase {
    const char *change;
    std::function<void(TMapPage &)> run;
    std::vector<MapBinding> after;
};

TEST(CommRenumbering, BindingsFollowMapLayerChanges)
{
    const std::vector<MapBinding> before = {{0, 7}, {1, 7}, {2, 7}, {3, 7}, {-1, -1}};
    const BindingCase cases[] = {
        {"insert layer 1", [](TMapPage &p) { p.InsertLayer(1); }, {{0, 7}, {2, 7}, {3, 7}, {4, 7}, {-1, -1}}},
        {"delete layer 2", [](TMapPage &p) { p.DeleteLayer(2); }, {{0, 7}, {1, 7}, {-1, -1}, {2, 7}, {-1, -1}}},
        {"move layer 1 down", [](TMapPage &p) { p.MoveLayerDown(1); }, {{0, 7}, {2, 7}, {1, 7}, {3, 7}, {-1, -1}}},
        {"move layer 2 up", [](TMapPage &p) { p.MoveLayerUp(2); }, {{0, 7}, {2, 7}, {1, 7}, {3, 7}, {-1, -1}}},
    };
    for (const BindingCase &c : cases) {
        SCOPED_TRACE(c.change);
        auto *page = new TMapPage(nullptr);
        for (int i = 0; i < 4; ++i) page->AddLayer();
        TMapCommLevels *levels = page->commLevels();
        levels->Add();
        TMapComm *comm = levels->get_Layer(0)->get_CommObject(levels->get_Layer(0)->Add());
        for (size_t i = 0; i < before.size(); ++i) {
            comm->AddNode(std::int32_t(i) * 10, 0);
            comm->get_Node(std::int64_t(i))->setBinding(before[i]);
        }
        c.run(*page);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(comm->get_Node(std::int64_t(i))->Binding(), c.after[i]) << "node " << i;
        page->Release();
    }
}

TEST(CommRenumbering, BindingsFollowMapObjectChanges)
{
    CommNet net;
    TMapComm *comm = net.line(0, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    const std::vector<MapBinding> bindings = {{2, 4}, {2, 5}, {3, 5}, {2, 3}};
    for (int i = 0; i < 4; ++i) comm->get_Node(i)->setBinding(bindings[size_t(i)]);
    net.levels->RenumberBoundObject(ObjectRenumbering::forDelete(2, 4, 6));
    EXPECT_EQ(comm->get_Node(0)->Binding(), (MapBinding{-1, -1}));
    EXPECT_EQ(comm->get_Node(1)->Binding(), (MapBinding{2, 4}));
    EXPECT_EQ(comm->get_Node(2)->Binding(), (MapBinding{3, 5}));
    EXPECT_EQ(comm->get_Node(3)->Binding(), (MapBinding{2, 3}));
    net.levels->RenumberBoundObject(ObjectRenumbering::forInsert(2, 3, 5));
    EXPECT_EQ(comm->get_Node(1)->Binding(), (MapBinding{2, 5}));
    EXPECT_EQ(comm->get_Node(3)->Binding(), (MapBinding{2, 4}));
}

} // namespace
