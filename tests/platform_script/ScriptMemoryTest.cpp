// The memory budget of the script engines: its default from the machine's memory and the
// address-space limit, and what counts as the process's gain.
#include "platform/script/ScriptMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t kGiB = std::int64_t(1) << 30;

TEST(ScriptMemoryBudget, TheDefaultIsHalfTheMachineAndLeavesAQuarterOfTheAddressSpace)
{
    const struct {
        std::int64_t machine, addressSpaceLeft, budget;
    } cases[] = {
        {16 * kGiB, -1, 8 * kGiB},          // no limit
        {16 * kGiB, 2 * kGiB, 3 * kGiB / 2}, // the limit leaves less than the machine has
        {kGiB, 4 * kGiB, kGiB / 2},          // the machine has less than the limit leaves
        {16 * kGiB, 0, 0},                   // nothing left under the limit
    };
    for (const auto &c : cases)
        EXPECT_EQ(script::ScriptMemoryBudget::defaultBytes(c.machine, c.addressSpaceLeft), c.budget)
            << c.machine << " " << c.addressSpaceLeft;
}

TEST(ScriptMemoryBudget, TheLargerGrowthOfAddressSpaceAndResidentMemoryCounts)
{
    const script::ScriptMemoryBudget budget(100, {1000, 500});
    const struct {
        script::ProcessMemory now;
        bool passed;
    } cases[] = {
        {{1100, 500}, false}, {{1101, 500}, true}, {{1000, 601}, true},
        {{900, 600}, false},  {{0, 0}, false},     {{5000, 100}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(budget.passedBy(c.now), c.passed) << c.now.addressSpace << " " << c.now.resident;
}

TEST(ScriptMemoryBudget, TheProcessIsMeasured)
{
    const script::ProcessMemory before = script::ProcessMemory::now();
    EXPECT_GT(before.resident, 0);
    EXPECT_GE(before.addressSpace, before.resident);
    std::vector<char> block(std::size_t(64) << 20, 1);
    const script::ProcessMemory after = script::ProcessMemory::now();
    EXPECT_GE(after.gainedSince(before), std::int64_t(60) << 20);
    EXPECT_EQ(block[block.size() - 1], 1);
}

} // namespace
