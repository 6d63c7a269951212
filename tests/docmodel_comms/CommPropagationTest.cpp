// State propagation over small networks: sources, conduction along comms, one-way comms
// and the three link types with their level rules.
#include "CommFixture.h"

#include <functional>
#include <string>

namespace {

// Each node as a letter: '.' not reached, 'S' an active source, 'c' reached along its comm,
// 'l' over a link, 'b' both; comms separated by spaces, comm layers by " | ".
std::string states(const CommNet &net)
{
    std::string out;
    for (int l = 0; l < net.levels->get_Count(); ++l) {
        if (l) out += " | ";
        for (int c = 0; c < net.layer(l)->get_Count(); ++c) {
            if (c) out += ' ';
            const TMapComm *comm = net.comm(l, c);
            for (int k = 0; k < comm->get_NodesCount(); ++k) {
                const std::uint8_t f = comm->get_Node(k)->Flags();
                // The order of these tests decides the letter: a node without nfActive prints '.'
                // even when it is a source, and an active source prints 'S' even when it was also
                // reached along its comm or over a link.
                if (!(f & nfActive)) out += '.';
                else if (f & nfSource) out += 'S';
                else if ((f & nfAlongComm) && (f & nfOverLink)) out += 'b';
                else if (f & nfAlongComm) out += 'c';
                else if (f & nfOverLink) out += 'l';
                else out += '?';
            }
        }
    }
    return out;
}

// setFlags replaces the whole word, so both helpers start from the current flags; writing nfSource
// alone would drop nfConducting, and the source would then feed nothing along its comm.
void makeSource(TMapCommNode *n) { n->setFlags(n->Flags() | nfSource); }
void notConducting(TMapCommNode *n) { n->setFlags(n->Flags() & ~nfConducting); }

// Lines of `n` nodes far apart from each other, so nothing links by coincidence.
TMapComm *apart(CommNet &net, int layer, int n)
{
    // The counter is never reset, so each call gets an x of its own across cases and tests: 1000,
    // 2000 and so on. Expectations must not name that x, as it depends on what ran before.
    static int next = 0;
    next += 1000;
    TMapComm *c = net.comm(layer, net.layer(layer)->Add());
    for (int k = 0; k < n; ++k) c->AddNode(next, k * 10);
    return c;
}

struct NetworkCase {
    const char *name;
    int layers;
    std::function<void(CommNet &)> build;
    const char *expected;
};

TEST(CommPropagation, NetworksSpreadByTheirRules)
{
    const NetworkCase cases[] = {
        {"a conducting line from its first node", 1,
         [](CommNet &n) { makeSource(apart(n, 0, 4)->get_Node(0)); }, "Sccc"},
        {"a node that does not conduct is skipped, not a barrier", 1,
         [](CommNet &n) {
             TMapComm *c = apart(n, 0, 4);
             makeSource(c->get_Node(0));
             notConducting(c->get_Node(2));
         },
         "Sc.c"},
        {"a one-way comm reaches only the nodes after the source", 1,
         [](CommNet &n) {
             TMapComm *c = apart(n, 0, 4);
             c->set_OneWay(true);
             makeSource(c->get_Node(2));
         },
         "..Sc"},
        {"a source that does not conduct feeds nothing along its comm", 1,
         [](CommNet &n) {
             // A source need not conduct to be active: node 1 still prints 'S', while its
             // neighbours on both sides stay '.'.
             TMapComm *c = apart(n, 0, 3);
             makeSource(c->get_Node(1));
             notConducting(c->get_Node(1));
         },
         ".S."},
        {"an AND link to an inactive lower node stops conduction", 2,
         [](CommNet &n) {
             // AddLink takes comm layer, comm, node and type. The target here, level 0's only
             // node, is inactive, so the source keeps its own 'S' but nodes 1 and 2 stay '.'.
             apart(n, 0, 1);
             TMapComm *c = apart(n, 1, 3);
             makeSource(c->get_Node(0));
             c->get_Node(0)->AddLink(0, 0, 0, ltAnd);
         },
         ". | S.."},
        {"an AND link to an active lower node lets it pass", 2,
         [](CommNet &n) {
             makeSource(apart(n, 0, 1)->get_Node(0));
             TMapComm *c = apart(n, 1, 3);
             makeSource(c->get_Node(0));
             c->get_Node(0)->AddLink(0, 0, 0, ltAnd);
         },
         "S | Scc"},
        {"an AND link to a higher level has no effect", 3,
         [](CommNet &n) {
             apart(n, 0, 1);
             TMapComm *c = apart(n, 1, 3);
             apart(n, 2, 1);
             makeSource(c->get_Node(0));
             // The target is inactive, like the one that stopped conduction two cases earlier, but
             // it lies on level 2, above the source's level 1, so nodes 1 and 2 are still reached.
             c->get_Node(0)->AddLink(2, 0, 0, ltAnd);
         },
         ". | Scc | ."},
        {"an OR link reaches its own and higher levels only", 3,
         [](CommNet &n) {
             apart(n, 0, 1);
             TMapComm *c = apart(n, 1, 1);
             apart(n, 1, 2);
             apart(n, 2, 2);
             makeSource(c->get_Node(0));
             // The link down to level 0 reaches nothing. The other two each reach node 1 of a
             // two-node comm as 'l', and from there conduction goes back to node 0 as 'c', hence
             // "cl" twice.
             c->get_Node(0)->AddLink(0, 0, 0, ltOr);
             c->get_Node(0)->AddLink(1, 1, 1, ltOr);
             c->get_Node(0)->AddLink(2, 0, 1, ltOr);
         },
         ". | S cl | cl"},
        {"a NOP link works within its level only", 2,
         [](CommNet &n) {
             TMapComm *c = apart(n, 0, 1);
             apart(n, 0, 2);
             apart(n, 1, 1);
             makeSource(c->get_Node(0));
             c->get_Node(0)->AddLink(0, 1, 1, ltNop);
             c->get_Node(0)->AddLink(1, 0, 0, ltNop);
         },
         "S cl | ."},
        {"links that name nothing are ignored", 1,
         [](CommNet &n) {
             TMapComm *c = apart(n, 0, 2);
             makeSource(c->get_Node(0));
             // Comm 9, level -1 and node 7 do not exist. The last link names the real node 1 but
             // with type 5, which is none of the three link types; node 1 prints 'c', not 'b',
             // because only the comm reached it.
             c->get_Node(0)->AddLink(0, 9, 0, ltOr);
             c->get_Node(0)->AddLink(-1, 0, 0, ltNop);
             c->get_Node(0)->AddLink(0, 0, 7, ltNop);
             c->get_Node(0)->AddLink(0, 0, 1, 5);
         },
         "Sc"},
        {"lines placed end to end link and carry the state", 1,
         [](CommNet &n) {
             // The state runs from the source to (10, 0), over a link to the second line, along it
             // to (30, 0) and over a link to the device's node 1. Node 0 of a device takes no
             // links, and node 1 does not conduct, so nodes 0 and 2 stay '.'.
             makeSource(n.line(0, {{0, 0}, {10, 0}})->get_Node(0));
             n.line(0, {{10, 0}, {20, 0}, {30, 0}});
             TMapComm *d = n.device(0, 0, {{30, 0}, {30, 0}, {40, 0}});
             notConducting(d->get_Node(1));
         },
         "Sc lcc .l."},
    };
    for (const NetworkCase &c : cases) {
        SCOPED_TRACE(c.name);
        CommNet net(c.layers);
        c.build(net);
        net.levels->BuildModel();
        EXPECT_EQ(states(net), c.expected);
        // A second build from the same roles gives the same states.
        net.levels->BuildModel();
        EXPECT_EQ(states(net), c.expected);
    }
}

TEST(CommPropagation, ResetClearsTheReachedBitsOnly)
{
    CommNet net;
    TMapComm *c = apart(net, 0, 2);
    makeSource(c->get_Node(0));
    net.levels->BuildModel();
    // A node fresh from AddNode holds nfConducting and nfBlocked; the build adds nfActive and
    // nfAlongComm. Once the source bit is gone, the next build takes just those two away again.
    EXPECT_EQ(c->get_Node(1)->Flags(), nfConducting | nfBlocked | nfActive | nfAlongComm);
    c->get_Node(0)->setFlags(c->get_Node(0)->Flags() & ~nfSource);
    net.levels->BuildModel();
    EXPECT_EQ(states(net), "..");
    EXPECT_EQ(c->get_Node(1)->Flags(), nfConducting | nfBlocked);
}

TEST(CommPropagation, ReachedNodesTakeTheColoursOfTheNodeThatReachedThem)
{
    CommNet net;
    TMapComm *c = apart(net, 0, 3);
    TMapCommNode *s = c->get_Node(0);
    makeSource(s);
    s->setActiveColor(0x01000011);
    s->setPassiveColor(0xFE000022);
    c->get_Node(2)->setActiveColor(0x33);
    net.levels->BuildModel();
    EXPECT_EQ(c->get_Node(1)->activeColor(), 0x01000011u);
    EXPECT_EQ(c->get_Node(2)->passiveColor(), 0xFE000022u);
    // The reset keeps the colours; an unreached node keeps its own.
    TMapComm *other = apart(net, 0, 1);
    other->get_Node(0)->setActiveColor(0x44);
    net.levels->BuildModel();
    EXPECT_EQ(c->get_Node(1)->activeColor(), 0x01000011u);
    EXPECT_EQ(other->get_Node(0)->activeColor(), 0x44u);
}

} // namespace
