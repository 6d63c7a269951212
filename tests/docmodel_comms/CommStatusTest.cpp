// State tables: saving, matching and applying states, and their chunk.
#include "CommFixture.h"

#include "ByteFixture.h"
#include "docmodel/Chunk.h"

namespace {

TEST(CommStatus, SaveStateAddsARecordOnlyForANewConfiguration)
{
    CommNet net;
    TMapComm *d = net.device(0, 0, {{0, 0}, {10, 0}});
    TMapCommStatus *st = d->states();
    EXPECT_EQ(st->get_CurrentState(), -1);
    EXPECT_EQ(d->SaveState(), 0);
    EXPECT_EQ(d->SaveState(), 0);
    EXPECT_EQ(st->get_Count(), 1);
    EXPECT_EQ(st->SaveState(true), 1);
    EXPECT_EQ(st->get_Count(), 2);
    // A match takes the comm's current mark index.
    d->set_MarkIndex(1);
    // The roles match both records and the first one wins: record 0 takes mark 1, record 1 keeps
    // mark 0, and no record is added.
    EXPECT_EQ(d->SaveState(), 0);
    EXPECT_EQ(st->GetMarkIndex(0), 1);
    EXPECT_EQ(st->GetMarkIndex(1), 0);
    EXPECT_EQ(st->GetMarkIndex(2), -1);
    // Only the role bits are compared.
    d->get_Node(1)->setFlags(d->get_Node(1)->Flags() | nfActive | nfBlocked);
    EXPECT_EQ(st->get_CurrentState(), 0);
    // Writing nfSource alone drops nfConducting, so the roles match neither record and the save
    // below appends a third, at index 2.
    d->get_Node(1)->setFlags(nfSource);
    EXPECT_EQ(st->get_CurrentState(), -1);
    EXPECT_EQ(d->SaveState(), 2);
}

TEST(CommStatus, ApplyStateSetsTheMarkAndTheRolesOnly)
{
    CommNet net;
    TMapComm *d = net.device(0, 1, {{0, 0}, {10, 0}});
    d->get_Node(1)->setFlags(nfSource | nfBlocked);
    d->SaveState();
    d->set_MarkIndex(0);
    d->get_Node(1)->setFlags(nfBound | nfActive);
    d->SaveState();
    d->SetStatus(0);
    EXPECT_EQ(d->get_MarkIndex(), 1);
    // State 0 was saved with nfSource and nfBlocked. Applying it replaces nfBound by nfSource,
    // leaves the node's present nfActive alone and does not bring nfBlocked back.
    EXPECT_EQ(d->get_Node(1)->Flags(), nfSource | nfActive);
    EXPECT_EQ(d->states()->get_CurrentState(), 0);
    d->SetStatus(2); // out of range
    EXPECT_EQ(d->get_MarkIndex(), 1);
}

TEST(CommStatus, ARecordWhoseMarkIsGoneIsAppliedBeforeTheTableGoes)
{
    CommNet net;
    TMapComm *d = net.device(0, 1, {{0, 0}, {10, 0}, {20, 0}});
    d->get_Node(2)->setFlags(nfSource);
    d->SaveState();
    d->get_Node(2)->setFlags(nfConducting);
    d->SaveState();
    d->states()->SetMarkIndex(0, 9);
    d->SetStatus(0);
    EXPECT_EQ(d->get_MarkIndex(), -1);
    EXPECT_EQ(d->states()->get_Count(), 0);
    // The role was nfConducting before the call, so nfSource can only have come from record 0: its
    // roles are written before the missing mark turns the device into a line and empties the
    // table.
    EXPECT_EQ(d->get_Node(2)->Flags() & nfRole, nfSource);
}

TEST(CommStatus, TheTableGoesWhenTheNodeCountOrTheKindChanges)
{
    struct Case {
        const char *change;
        void (*run)(TMapComm &);
    };
    const Case cases[] = {
        {"AddNode", [](TMapComm &d) { d.AddNode(99, 99); }},
        {"InsertNode", [](TMapComm &d) { d.InsertNode(0, 99, 99); }},
        {"DeleteNode", [](TMapComm &d) { d.DeleteNode(1); }},
        {"MarkIndex -1", [](TMapComm &d) { d.set_MarkIndex(-1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        CommNet net;
        TMapComm *d = net.device(0, 1, {{0, 0}, {10, 0}, {20, 0}});
        // A record holds one word for each node, so it fits one node count only. Three forced
        // records make sure there is a table to lose.
        for (int i = 0; i < 3; ++i) d->states()->SaveState(true);
        c.run(*d);
        EXPECT_EQ(d->states()->get_Count(), 0);
    }
}

TEST(CommStatus, ChunkRestoresEveryRecordExactly)
{
    CommNet net;
    TMapComm *d = net.device(0, 1, {{0, 0}, {10, 0}, {20, 0}});
    d->get_Node(0)->setFlags(nfSource);
    d->SaveState();
    d->set_MarkIndex(0);
    d->get_Node(1)->setFlags(nfBound);
    d->SaveState();
    MemoryStream out;
    // A header of 8 bytes, a count of 4 and two records, each a 4-byte mark index plus 4 bytes for
    // each of the 3 nodes: 44 in all.
    ASSERT_EQ(d->states()->WriteChunk(out, 0), 8 + 4 + 2 * (4 + 4 * 3));
    TMapComm *e = net.device(0, 0, {{50, 0}, {60, 0}, {70, 0}});
    MemoryStream in(out.bytes());
    EXPECT_EQ(e->states()->ReadChunk(in, 0), std::int64_t(out.bytes().size()));
    ASSERT_EQ(e->states()->get_Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e->states()->record(i)->markIndex, d->states()->record(i)->markIndex);
        EXPECT_EQ(e->states()->record(i)->nodeWords, d->states()->record(i)->nodeWords);
    }
    // A count the bytes cannot hold reads nothing, and the chunk fails.
    Bytes bad = Fixture().chunk(chunktag::CommStatus, Fixture().i32(3).i32(0).i32(0).bytes).bytes;
    // The count says 3, but only 8 bytes follow it, where three records of a three-node comm need
    // 48. The two records read before are gone as well.
    MemoryStream damaged(bad);
    EXPECT_EQ(e->states()->ReadChunk(damaged, 0), 0);
    EXPECT_EQ(e->states()->get_Count(), 0);
}

TEST(CommStatus, ATableWhoseCommIsGoneAnswersEmpty)
{
    CommNet net;
    TMapComm *d = net.device(0, 1, {{0, 0}});
    d->SaveState();
    TMapCommStatus *st = d->states();
    // Deleting the comm drops the model's hold on the table, so this reference is what keeps st
    // usable until the Release at the end.
    st->AddRef();
    net.layer(0)->Delete(0);
    EXPECT_EQ(st->get_CurrentState(), -1);
    EXPECT_EQ(st->SaveState(true), -1);
    st->ApplyState(0);
    st->Release();
}

} // namespace
