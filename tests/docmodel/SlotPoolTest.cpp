// The slots of a pool: each one whole and apart from the others, freed slots used again,
// emptied blocks handed back but for one kept, runs of slots taken on several threads, and
// the pages without a slot in use handed back while the slots in use stay whole.
#include "docmodel/SlotPool.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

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

// Whether the system holds the page at `address` in memory.
bool resident(const void *address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(SlotPool::kPageBytes - 1);
    unsigned char in = 0;
    EXPECT_EQ(mincore(reinterpret_cast<void *>(page), SlotPool::kPageBytes, &in), 0);
    return in & 1;
}

} // namespace

TEST(SlotPool, SlotsAreApartAlignedUsedAgainAndEmptiedBlocksGoBack)
{
    SlotPool pool(36, 8, SlotPool::Mode::Blocks); // a size that rounds up to the alignment
    EXPECT_EQ(pool.blocks(), 0u);
    const size_t perBlock = pool.slotsPerBlock();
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
    const size_t perThread = pool.slotsPerBlock() + 77; // more than a block each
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

// A few slots still in use keep only the pages they lie on: the other pages of their block
// go back to the system, those of the block kept empty too, and every slot still in use
// keeps its bytes. Slots handed out again afterwards are whole, on pages made anew.
TEST(SlotPool, PagesWithoutASlotInUseGoBackAndTheSlotsInUseStayWhole)
{
    if (sysconf(_SC_PAGESIZE) != long(SlotPool::kPageBytes)) GTEST_SKIP() << "pages of another size";
    SlotPool pool(kSlotBytes, 8, SlotPool::Mode::Blocks);
    const size_t perBlock = pool.slotsPerBlock();
    std::vector<void *> slots;
    for (size_t i = 0; i < 3 * perBlock; ++i) {
        slots.push_back(pool.allocate());
        mark(slots.back(), i);
    }
    // Every 1000th slot of the first block stays in use, one of the second; the third empties
    // and is kept.
    constexpr size_t kApart = 1000;
    std::vector<size_t> held;
    void *inKeptBlock = slots[2 * perBlock + perBlock / 2];
    for (size_t i = 0; i < slots.size(); ++i) {
        if ((i < perBlock && i % kApart == 0) || i == perBlock + 1) held.push_back(i);
        else pool.release(slots[i]);
    }
    EXPECT_EQ(pool.blocks(), 3u);
    for (size_t i : held) ASSERT_TRUE(resident(slots[i]));
    pool.handBackFreePages();
    for (size_t i : held) {
        ASSERT_TRUE(marked(slots[i], i)) << i;
        EXPECT_TRUE(resident(slots[i])) << i;
    }
    // Halfway between two held slots lies a page without one in use.
    size_t stayed = 0;
    for (size_t h = 0; h + 1 < held.size() && held[h + 1] < perBlock; ++h)
        stayed += resident(static_cast<const char *>(slots[held[h]]) + (held[h + 1] - held[h]) / 2 * kSlotBytes);
    EXPECT_EQ(stayed, 0u);
    EXPECT_FALSE(resident(static_cast<const char *>(slots[perBlock + 1]) + 300 * kSlotBytes));
    EXPECT_FALSE(resident(inKeptBlock));

    // Handed out again, slots are whole; the held ones are untouched.
    std::vector<void *> again;
    for (size_t i = 0; i < 2 * perBlock; ++i) {
        again.push_back(pool.allocate());
        mark(again.back(), i + 7);
    }
    for (size_t i = 0; i < again.size(); ++i) ASSERT_TRUE(marked(again[i], i + 7)) << i;
    for (size_t i : held) ASSERT_TRUE(marked(slots[i], i)) << i;
    for (void *slot : again) pool.release(slot);
    for (size_t i : held) pool.release(slots[i]);
    EXPECT_EQ(pool.blocks(), 1u);
}
