#include "platform/tilebridge/TileMath.h"

#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tilebridge;

TEST(TileMath, GroundSizeHalvesPerLevelAndShrinksTowardThePoles)
{
    struct Case {
        double latitude;
        int zoom;
        std::int32_t cm;
    };
    // 2 pi * 6378137 m over 256 pixels is 156543.03 m at level 0.
    const Case cases[] = {{0, 0, 15654303}, {0, 1, 7827152}, {0, 20, 15}, {60, 0, 7827152},
                          {-60, 0, 7827152}, {0, 22, 4}, {89.9, 22, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(discret(c.latitude, 30, c.zoom), c.cm) << c.latitude << " / " << c.zoom;
    for (int z = 1; z <= kMaxZoom; ++z)
        EXPECT_LT(discret(55.75, 37.6, z), discret(55.75, 37.6, z - 1)) << z;
}

TEST(TileMath, PlacesOutsideTheMapHaveNoGroundSize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(discret(nan, 0, 5), -1);
    EXPECT_EQ(discret(0, inf, 5), -1);
    EXPECT_EQ(discret(0, 0, -1), -1);
    EXPECT_EQ(discret(0, 0, kMaxZoom + 1), -1);
    EXPECT_FALSE(worldPixel(0, 0, 64));
}

TEST(TileMath, WorldPixelsCountFromTheNorthWestCorner)
{
    const auto centre = worldPixel(0, 0, 1);
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->x, 256);
    EXPECT_NEAR(centre->y, 256, 1e-9);
    const auto corner = worldPixel(90, -180, 3); // beyond the edge: taken at the edge
    ASSERT_TRUE(corner);
    EXPECT_DOUBLE_EQ(corner->x, 0);
    EXPECT_NEAR(corner->y, 0, 1e-6);
    const tiletest::Place place = tiletest::placeOf(300.25, 700.5, 2);
    const auto back = worldPixel(place.latitude, place.longitude, 2);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 300.25, 1e-6);
    EXPECT_NEAR(back->y, 700.5, 1e-6);
}
