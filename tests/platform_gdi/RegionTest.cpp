#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

using namespace gdi;

TEST(Region, RectangleEdgesAreHalfOpen)
{
    const Region r = Region::fromRect({2, 3, 5, 7});
    struct Case { int x, y; bool in; };
    const Case cases[] = {{2, 3, true}, {4, 6, true}, {5, 3, false}, {2, 7, false},
                          {1, 3, false}, {2, 2, false}};
    for (const Case &c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_TRUE(Region::fromRect({5, 5, 5, 9}).isEmpty());
    EXPECT_TRUE(Region::fromRect({5, 9, 2, 3}).contains(2, 3)) << "normalised";
}

TEST(Region, PolygonBandIncludesTopAndLeftEdgesOnly)
{
    // The band y in [-3, 3) around a horizontal segment from x 0 to 10.
    const Point band[] = {{0, -3}, {10, -3}, {10, 3}, {0, 3}};
    const Region r = Region::fromPolygon(band);
    EXPECT_TRUE(r.contains(0, -3));
    EXPECT_TRUE(r.contains(9, 2));
    EXPECT_FALSE(r.contains(5, 3));
    EXPECT_FALSE(r.contains(10, 0));
    EXPECT_FALSE(r.contains(-1, 0));
}

TEST(Region, PolygonUsesTheAlternateRule)
{
    // Two overlapping squares in one outline: the overlap is outside.
    const Point twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
    const Region r = Region::fromPolygon(twice);
    EXPECT_TRUE(r.contains(1, 1));
    EXPECT_TRUE(r.contains(5, 5));
    EXPECT_FALSE(r.contains(3, 3));
    EXPECT_TRUE(Region::fromPolygon(std::span<const Point>(twice, 2)).isEmpty());
}

TEST(Region, EllipseAndUnion)
{
    Region r = Region::fromEllipse({0, 0, 10, 6});
    EXPECT_TRUE(r.contains(5, 3));
    EXPECT_TRUE(r.contains(0, 3));
    EXPECT_TRUE(r.contains(9, 2));
    EXPECT_FALSE(r.contains(10, 3));
    EXPECT_FALSE(r.contains(0, 0));
    EXPECT_FALSE(r.contains(20, 3));
    r.unite(Region::fromRect({20, 0, 21, 10}));
    EXPECT_TRUE(r.contains(20, 3));
    EXPECT_TRUE(r.contains(5, 3));
}
