// The slots of a pool: each one whole and apart from the others, freed slots used again,
// emptied blocks handed back but for one kept, runs of slots taken on several threads.
#include "docmodel/SlotPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSlotBytes = 40;

// Fills every byte of the slot from its number, so that overlapping slots show.
void mark(void *slot, size_t number)
{
    std::memset(slot, int(number % 251), kSlotBytes);
}
bool marked(const void *slot, size_t number)
{
    const auto *bytes = static_cast<const unsigned char *>(slot);
    return std::all_of(bytes, bytes + kSlotBytes, [&](unsigned char b) { return b == number % 251; });
}

} // namespace

TEST(SlotPool, SlotsAreApartAlignedUsedAgainAndEmptiedBlocksGoBack)
{
    SlotPool pool(36, 8, SlotPool::Mode::Blocks); // a size that rounds up to the alignment
    EXPECT_EQ(pool.blocks(), 0u);
    const size_t perBlock = (SlotPool::kBlockBytes - 64) / kSlotBytes;
    std::vector<void *> slots;
    for (size_t i = 0; i < 2 * perBlock + 10; ++i) {
        slots.push_back(pool.allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slots.back()) % 8, 0u);
        mark(slots.back(), i);
    }
    EXPECT_EQ(pool.blocks(), 3u);
    for (size_t i = 0; i < slots.size(); ++i) ASSERT_TRUE(marked(slots[i], i)) << i;

    // A freed slot is the next one handed out.
    void *freed = slots[5];
    pool.release(freed);
    slots[5] = pool.allocate();
    EXPECT_EQ(slots[5], freed);

    // Emptying every block hands all but one back.
    for (void *slot : slots) pool.release(slot);
    EXPECT_EQ(pool.blocks(), 1u);
    pool.release(nullptr);

    // The kept block serves again, and its slots are whole once more.
    std::vector<void *> again;
    for (size_t i = 0; i < perBlock + 1; ++i) {
        again.push_back(pool.allocate());
        mark(again.back(), i);
    }
    EXPECT_EQ(pool.blocks(), 2u);
    for (size_t i = 0; i < again.size(); ++i) ASSERT_TRUE(marked(again[i], i)) << i;
    for (void *slot : again) pool.release(slot);
    EXPECT_EQ(pool.blocks(), 1u);
}

// Threads that take their slots a run at a time get slots apart from each other's, and the
// slots a run did not hand out go back with it: the blocks empty as before.
TEST(SlotPool, RunsOnSeveralThreadsGetSlotsApartAndGiveTheRestBack)
{
    SlotPool pool(kSlotBytes, 8, SlotPool::Mode::Blocks);
    constexpr size_t kThreads = 4;
    const size_t perThread = (SlotPool::kBlockBytes - 64) / kSlotBytes + 77; // more than a block each
    std::vector<std::vector<void *>> taken(kThreads);
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                SlotPool::Run run(pool);
                for (size_t i = 0; i < perThread; ++i) {
                    taken[t].push_back(run.allocate());
                    mark(taken[t].back(), t * perThread + i);
                }
            });
        }
        for (std::thread &thread : threads) thread.join();
    }
    for (size_t t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < perThread; ++i) ASSERT_TRUE(marked(taken[t][i], t * perThread + i)) << t << " " << i;
    for (const std::vector<void *> &slots : taken)
        for (void *slot : slots) pool.release(slot);
    EXPECT_EQ(pool.blocks(), 1u);
}
