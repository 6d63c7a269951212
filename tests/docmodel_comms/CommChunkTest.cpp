// The comm chunks: round trips of a whole network, the three comm versions, and damaged
// counts and children that end a list without losing what was read before.
#include "CommFixture.h"

#include "ByteFixture.h"
#include "docmodel/Chunk.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include <random>

namespace {

template <class T>
Bytes chunkOf(const T &element)
{
    MemoryStream stream;
    EXPECT_GT(element.WriteChunk(stream, 0), 0);
    return stream.bytes();
}

template <class T>
std::int64_t readInto(T &element, const Bytes &bytes)
{
    MemoryStream stream(bytes);
    return element.ReadChunk(stream, 0);
}

// A network with something in every stored field.
void fill(CommNet &net)
{
    net.levels->Add();
    TMapComms *layer = net.layer(1);
    layer->Hidden = 1;
    layer->Visible = 0;
    layer->layerValues()->SetValue(TMapComms::LevelName, "Трубы");
    ASSERT_EQ(layer->AddUserParam("Диаметр", ptInteger), 1);
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}});
    a->set_Color(0x00AABBCC);
    a->set_Width(3);
    a->set_OneWay(true);
    a->set_FillMarkIndex(1);
    a->set_CaptionStyle({0x112233, 7, 0x5A, 24});
    a->values()->SetValue(TMapComm::Caption, "Линия 1");
    TMapComm *d = net.device(1, 1, {{10, 0}, {10, 0}, {20, 5}});
    d->values()->SetValueByName("Диаметр", "250");
    TMapCommNode *n = d->get_Node(2);
    n->setFlags(nfSource | nfBound);
    n->setBinding({3, 4});
    n->setActiveColor(0x01FF0000);
    n->setPassiveColor(0xFE00FF00);
    n->AddLink(0, 0, 0, ltAnd);
    d->SaveState();
    n->setFlags(nfConducting);
    d->SaveState();
}

TEST(CommChunk, ANetworkRoundTripsByteForByte)
{
    CommNet net;
    fill(net);
    const Bytes first = chunkOf(*net.levels);
    CommNet again(0);
    EXPECT_EQ(readInto(*again.levels, first), std::int64_t(first.size()));
    EXPECT_EQ(chunkOf(*again.levels), first);

    ASSERT_EQ(again.levels->get_Count(), 2);
    const TMapComms *layer = again.layer(1);
    EXPECT_EQ(layer->Hidden, 1);
    EXPECT_EQ(layer->Visible, 0);
    EXPECT_EQ(layer->layerValues()->GetValue(TMapComms::LevelName), "Трубы");
    const TMapComm *a = again.comm(0, 0);
    EXPECT_EQ(a->get_Color(), 0x00AABBCCu);
    EXPECT_TRUE(a->get_OneWay());
    EXPECT_EQ(a->get_FillMarkIndex(), 1);
    EXPECT_EQ(a->get_CaptionStyle().placement, 0x5A);
    EXPECT_EQ(a->values()->GetValue(TMapComm::Caption), "Линия 1");
    const TMapComm *d = again.comm(1, 0);
    EXPECT_EQ(d->get_MarkIndex(), 1);
    EXPECT_EQ(d->values()->GetValueByName("Диаметр"), "250");
    EXPECT_EQ(d->states()->get_Count(), 2);
    const TMapCommNode *n = d->get_Node(2);
    EXPECT_EQ(n->Binding(), (MapBinding{3, 4}));
    EXPECT_EQ(n->passiveColor(), 0xFE00FF00u);
    EXPECT_EQ(linksOf(n), (Links{{0, 0, 0, ltAnd}}));
    EXPECT_EQ(linksOf(d->get_Node(1)), (Links{nop(0, 0, 1)}));
    EXPECT_EQ(n->Flags(), nfConducting);
    EXPECT_EQ(d->states()->get_CurrentState(), 1);
}

TEST(CommChunk, NodeFlagsKeepTheirUpperBytes)
{
    CommNet net;
    TMapCommNode *n = net.line(0, {{0, 0}})->get_Node(0);
    Bytes bytes = chunkOf(*n);
    bytes[8 + 8 + 2] = 0x77; // flags word, third byte
    ASSERT_GT(readInto(*n, bytes), 0);
    EXPECT_EQ(n->flagsWord(), 0x00770060u);
    n->setFlags(nfSource);
    EXPECT_EQ(n->flagsWord(), 0x00770008u);
    bytes[8 + 8 + 0] = 0x08;
    EXPECT_EQ(chunkOf(*n), bytes);
}

// A comm chunk of `version` with the given node chunks, an empty state table and values.
Bytes commChunk(int version, std::int32_t mark, const std::vector<Bytes> &nodes, std::int32_t count = -1)
{
    Fixture body;
    body.i32(0).u32(0x00102030).i32(2).u32(0x00445566).u32(0x10200003).i32(mark);
    if (version >= 2) body.i32(1);
    if (version >= 3) body.i32(9).u32(1);
    body.i32(count >= 0 ? count : std::int32_t(nodes.size()));
    for (const Bytes &n : nodes) body.raw(n);
    body.chunk(chunktag::CommStatus, Fixture().i32(0).bytes);
    CommNet scratch;
    body.raw(chunkOf(*scratch.comm(0, scratch.layer(0)->Add())->values()));
    return Fixture().chunk(chunktag::make(8, std::uint16_t(version)), body.bytes).bytes;
}

Bytes nodeChunk(std::int32_t x, std::int32_t y, const Links &links = {})
{
    Fixture body;
    body.i32(x).i32(y).u32(0x28).i32(-1).i32(-1).i32(0).u32(0xFFFFFF).u32(0).i32(std::int32_t(links.size()));
    for (const TMapCommLink &l : links) body.i32(l.level).i32(l.comm).i32(l.node).i32(l.type);
    return Fixture().chunk(chunktag::CommNode, body.bytes).bytes;
}

TEST(CommChunk, EveryVersionLoadsWithTheFieldsItHas)
{
    struct Case {
        int version;
        std::int32_t fill, reserved2;
        bool oneWay;
    };
    for (const Case c : {Case{1, -1, 0, false}, Case{2, 1, 0, false}, Case{3, 1, 9, true}}) {
        SCOPED_TRACE(c.version);
        CommNet net;
        TMapComm *comm = net.comm(0, net.layer(0)->Add());
        const Bytes bytes = commChunk(c.version, 7, {nodeChunk(1, 2, {nop(0, 0, 1)}), nodeChunk(3, 4)});
        ASSERT_EQ(readInto(*comm, bytes), std::int64_t(bytes.size()));
        EXPECT_EQ(comm->get_NodesCount(), 2);
        EXPECT_EQ(comm->get_Node(1)->x(), 3);
        EXPECT_EQ(linksOf(comm->get_Node(0)), (Links{nop(0, 0, 1)}));
        EXPECT_EQ(comm->get_MarkIndex(), 7); // as stored, though the library has 2 marks
        EXPECT_EQ(comm->width(), 0);         // and no bounds from a mark that is not there
        EXPECT_EQ(comm->get_FillMarkIndex(), c.fill);
        EXPECT_EQ(comm->get_OneWay(), c.oneWay);
        EXPECT_EQ(comm->get_CaptionStyle().size, 0x10);
        EXPECT_EQ(comm->get_CaptionStyle().placement, 0x20);
        EXPECT_EQ(comm->get_CaptionStyle().segment, 3);
        EXPECT_EQ(comm->values()->get_Count(), 3);
        // Written back as version 3 with the reserved word it came with.
        const Bytes out = chunkOf(*comm);
        EXPECT_EQ(out[3], 0x00);
        EXPECT_EQ(out[2], 0x08);
        EXPECT_EQ(out[0], 0x03);
        EXPECT_EQ(out[8 + 28], std::uint8_t(c.reserved2));
    }
}

TEST(CommChunk, DamagedCountsAndChildrenEndTheirListAndLoseNothingBefore)
{
    CommNet net;
    TMapComm *comm = net.comm(0, net.layer(0)->Add());
    // A node count far above what the bytes can hold reads no node, and the comm's chunk
    // fails (its parent drops it).
    Bytes huge = commChunk(3, -1, {nodeChunk(1, 1)}, 0x7FFFFFFF);
    MemoryStream s1(huge);
    EXPECT_EQ(comm->ReadChunk(s1, 0), 0);
    EXPECT_EQ(comm->get_NodesCount(), 0);

    // A link count beyond the node's body.
    Bytes badLinks = nodeChunk(5, 5, {nop(0, 0, 0)});
    badLinks[8 + 32] = 0x40;
    TMapCommNode *n = net.line(0, {{100, 100}})->get_Node(0);
    n->AddLink(1, 1, 1, ltOr);
    EXPECT_EQ(readInto(*n, badLinks), 0);
    EXPECT_TRUE(linksOf(n).empty());

    // The second comm layer's chunk is cut short: the first stays, the list ends.
    CommNet src;
    fill(src);
    Bytes levels = chunkOf(*src.levels);
    const Bytes firstLayer = chunkOf(*src.layer(0));
    levels[8 + firstLayer.size() + 4] = 0xFF; // its length runs past the parent
    levels[8 + firstLayer.size() + 5] = 0xFF;
    CommNet again(0);
    MemoryStream s2(levels);
    EXPECT_EQ(again.levels->ReadChunk(s2, 0), std::int64_t(levels.size()));
    EXPECT_EQ(again.levels->get_Count(), 1);
    EXPECT_EQ(again.layer(0)->get_Count(), 1);
    EXPECT_EQ(s2.damage().count(chunktag::kindOf(chunktag::Comms)), 1);
}

TEST(CommChunk, AnotherTagIsSkippedWhole)
{
    CommNet net;
    fill(net);
    const Bytes other = Fixture().chunk(chunktag::Layer, Fixture().i32(1).i32(2).bytes).bytes;
    EXPECT_EQ(readInto(*net.levels, other), std::int64_t(other.size()));
    EXPECT_EQ(net.levels->get_Count(), 0); // reading empties the collection first
    CommNet lines;
    TMapComm *comm = lines.line(0, {{0, 0}, {5, 5}});
    EXPECT_EQ(readInto(*comm, other), std::int64_t(other.size()));
    EXPECT_EQ(comm->get_NodesCount(), 2);
    TMapCommNode *n = comm->get_Node(0);
    EXPECT_EQ(readInto(*n, other), std::int64_t(other.size()));
    EXPECT_EQ(n->y(), 0);
}

// Damaged bytes anywhere in a network's chunk read in bounds, and what was read can be
// worked on: placed, moved, propagated, saved.
TEST(CommChunk, DamagedNetworksReadAndWorkInBounds)
{
    CommNet src;
    fill(src);
    const Bytes good = chunkOf(*src.levels);
    std::mt19937 random(11);
    for (int round = 0; round < 1500; ++round) {
        Bytes bytes = good;
        for (int i = 0; i < 1 + int(random() % 4); ++i) {
            const size_t at = random() % bytes.size();
            bytes[at] = random() % 3 == 0 ? 0xFF : std::uint8_t(random());
        }
        if (random() % 5 == 0) bytes.resize(random() % bytes.size());
        CommNet net(0);
        readInto(*net.levels, bytes);
        for (int l = 0; l < net.levels->get_Count(); ++l)
            for (TMapComm *comm : net.layer(l)->comms()) {
                comm->AddNode(10, 0);
                comm->Move(1, 1, true);
                comm->states()->ApplyState(0);
            }
        net.levels->BuildModel();
        chunkOf(*net.levels);
    }
}

} // namespace
