#include "platform/text/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Numeric, TruncToI32IsDefinedForEveryDouble)
{
    struct Case { double x; std::int32_t v; };
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {-0.5, 0},
        {2147483647.9, 2147483647}, {-2147483648.5, -2147483647 - 1},
        {2147483648.0, -2147483647 - 1},          // low 32 bits of 2^31
        {4294967296.0 + 5, 5},                     // low 32 bits of 2^32 + 5
        {-4294967297.0, -1},                       // low 32 bits of -(2^32 + 1)
        {1e20, 1661992960},                        // 10^20 mod 2^32
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(num::truncToI32(c.x), c.v) << c.x;
}

TEST(Numeric, SixtyFourBitHelpers)
{
    EXPECT_EQ(num::truncToI64(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(num::truncToI64(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(num::truncToI64(std::nan("")), 0);
    EXPECT_EQ(num::clampToI32(5000000000LL), 2147483647);
    EXPECT_EQ(num::clampToI32(-5000000000LL), -2147483647 - 1);
    EXPECT_EQ(num::low32(0x1'0000'0007LL), 7);
    // Multiplies before it divides, without overflowing the product.
    EXPECT_EQ(num::mulDiv(2000000000, 2000000000, 1000000000), 4000000000LL);
    EXPECT_EQ(num::mulDiv(-7, 3, 2), -10); // toward zero
    EXPECT_EQ(num::mulDiv(5, 5, 0), 0);
}

TEST(Numeric, SingleRoundsToNearestAndSaturatesToInfinity)
{
    EXPECT_EQ(num::single(0.1), 0.1f);
    EXPECT_EQ(num::single(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(num::single(-1e39), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(num::single(std::nan(""))));
    EXPECT_EQ(num::single(double(std::numeric_limits<float>::max())), std::numeric_limits<float>::max());
}
