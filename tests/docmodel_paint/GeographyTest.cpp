// Map points against latitude and longitude, degrees-minutes-seconds, the grid label texts,
// the page bounds and the current layer's hit tests.
#include "PaintFixture.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"

#include <cmath>
#include <limits>

namespace {

struct GeoPage : ::testing::Test {
    PageFixture f;
    TMapPage &page = *f.page;
    const std::int32_t h = page.halfCircumference();
};

// The decimal size of an angle from its parts.
double sizeOf(const DMS &d) { return d.degrees + d.minutes / 60.0 + d.seconds / 3600.0; }

TEST_F(GeoPage, LatitudeDegreesFoldAndLabels)
{
    ASSERT_EQ(h, 2001518720);
    struct Case {
        double y;  // as a fraction of H
        int sign;
        double degrees;
        const char *text; // none where the last second depends on rounding
    };
    const Case cases[] = {
        {0.0, 1, 0, "0\xB0" "0'0\" S"},
        {0.25, 1, 45, "45\xB0" "0'0\" S"},
        {-0.25, -1, 45, "45\xB0" "0'0\" N"},
        {95.0 / 180, -1, 85, nullptr},   // 95 folds to -85
        {-95.0 / 180, 1, 85, nullptr},   // -95 folds to 85
        {1.05, 1, 9, nullptr},           // a period of 2H back first: -0.95 H, -171, then 9
        {10.5 / 180, 1, 10.5, "10\xB0" "29'59\" S"}, // truncated: just short of 10.5
    };
    for (const Case &c : cases) {
        const std::int32_t y = std::int32_t(std::trunc(c.y * h));
        const DMS d = page.LinearToLatDMS(y);
        EXPECT_EQ(d.sign, c.sign) << c.y;
        EXPECT_NEAR(sizeOf(d), c.degrees, 1.01 / 3600) << c.y; // seconds are truncated
        if (c.text) {
            EXPECT_EQ(page.LatitudeText(y), c.text) << c.y;
        }
    }
    EXPECT_EQ(page.LinearToLatDMS(h / 4), (DMS{1, 45, 0, 0}));
    EXPECT_EQ(page.LinearToLatDMS(-h / 4), (DMS{-1, 45, 0, 0}));
}

TEST_F(GeoPage, LongitudeDegreesFoldAndLabels)
{
    struct Case {
        std::int32_t x, y;
        DMS want;
        const char *text;
    };
    const Case cases[] = {
        {h / 2, 0, {1, 90, 0, 0}, "90\xB0" "0'0\" O"},
        {-h / 2, 0, {-1, 90, 0, 0}, "90\xB0" "0'0\" W"},
        {h / 4, 0, {1, 45, 0, 0}, "45\xB0" "0'0\" O"},
        // at latitude 60 a parallel is half as long: a quarter of H is 90 degrees
        {h / 4, h / 3, {1, 90, 0, 0}, nullptr},
        // beyond the parallel's half length the point folds once round the globe
        {h + 100, 0, {-1, 180, 0, 0}, "179\xB0" "59'59\" W"},
    };
    for (const Case &c : cases) {
        const DMS d = page.LinearToLonDMS(c.x, c.y);
        EXPECT_EQ(d.sign, c.want.sign) << c.x;
        EXPECT_NEAR(sizeOf(d), c.want.degrees, 1.01 / 3600) << c.x;
        if (c.text) {
            EXPECT_EQ(page.LongitudeText(c.x, c.y), c.text) << c.x;
        }
    }
}

TEST_F(GeoPage, GeographicAndMapPointsBothWays)
{
    EXPECT_EQ(page.GeoToLinearCoord(0, 90).x, 1000759360);
    EXPECT_EQ(page.GeoToLinearCoord(0, 90).y, 0);
    EXPECT_EQ(page.LinearToGeoCoord(0, 0, 1, 1).lat, 0.0f);
    EXPECT_EQ(page.LinearToGeoCoord(0, 0, 1, 1).lon, 0.0f);
    // -190 folds to 170
    EXPECT_EQ(page.GeoToLinearCoord(0, -190).x, page.GeoToLinearCoord(0, 170).x);
    EXPECT_GT(page.GeoToLinearCoord(0, -190).x, 0);

    struct Case {
        std::int32_t lonD, lonM, lonS, latD, latM, latS;
        double lat, lon;
    };
    const Case cases[] = {
        {90, 0, 0, 0, 0, 0, 0, 90},
        {-90, 0, 0, 45, 0, 0, 45, -90},
        {37, 30, 0, 55, 45, 36, 55.76, 37.5},
        {-12, 15, 0, -33, 30, 0, -33.5, -12.25}, // the sign of the degrees covers the minutes
    };
    for (const Case &c : cases) {
        const MapPoint p = page.DMSToLinear(c.lonD, c.lonM, c.lonS, c.latD, c.latM, c.latS);
        const GeoPoint g = page.LinearToGeoCoord(p.x, p.y, 1, 1);
        EXPECT_NEAR(g.lat, c.lat, 1e-4) << c.latD;
        EXPECT_NEAR(g.lon, c.lon, 1e-4) << c.lonD;
        const MapPoint q = page.GeoToLinearCoord(float(c.lat), float(c.lon));
        EXPECT_NEAR(q.x, p.x, 300) << c.lonD;
        EXPECT_NEAR(q.y, p.y, 300) << c.latD;
    }
    EXPECT_EQ(page.DMSToLinear(90, 0, 0, 0, 0, 0).x, 1000759360);
}

TEST(Geography, KilometreTexts)
{
    struct Case {
        std::int32_t discret, v;
        const char *text;
    };
    const Case cases[] = {
        {100, 12345, "12 345"}, {100, 1000, "1 000"}, {100, -12005, "-12 005"}, {100, 500, "500"},
        {100, -5, "-5"},        {100, 0, "0"},        {100, 1050, "1 050"},     {200, 1500, "3 000"},
        {100, 2007, "2 007"},
        // the product of a far point and a coarse discreteness does not fit in 32 bits
        {100000, 2000000000, "2000000000 000"},
    };
    for (const Case &c : cases) {
        TMapPage *page = new TMapPage(nullptr, TMapPage::DefaultRadius, c.discret);
        EXPECT_EQ(page->LinearToKmText(c.v), c.text) << c.v;
        page->Release();
    }
}

TEST(Geography, DegeneratePageDoesNotFail)
{
    TMapPage *page = new TMapPage(nullptr, 0, 100);
    ASSERT_EQ(page->halfCircumference(), 0);
    page->SetViewCoord(5, 7);
    (void)page->LinearToLatDMS(12);
    (void)page->LinearToLonDMS(-3, 12);
    (void)page->LatitudeText(std::numeric_limits<std::int32_t>::min());
    (void)page->GeoToLinearCoord(45, 45);
    (void)page->LinearToGeoCoord(1, 1, 1, 1);
    (void)page->DMSToLinear(1, 2, 3, 4, 5, 6);
    page->SetWindow({nullptr, 0, 0, 64, 48});
    EXPECT_FALSE(page->PaintImage().isNull()); // grid labels and compass on a globe of no size
    page->Release();
}

// ---- Bounds --------------------------------------------------------------------------------

TEST_F(GeoPage, BoundsOfObjectsAndComms)
{
    EXPECT_EQ(page.GetSize().width, 0);
    f.block(0, 10, 20, 100, 50, 0);
    MapBounds b = page.GetSize();
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{10, 20, 100, 50}));
    f.block(1, -30, 40, 10, 40, 0);
    b = page.GetSize();
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{-30, 20, 140, 60}));
}

TEST_F(GeoPage, BoundsOfCommsAloneIncludeTheOrigin)
{
    TMapCommLevels &levels = *page.commLevels();
    TMapComms *layer = levels.get_Layer(levels.Add());
    TMapComm *comm = layer->get_CommObject(layer->Add());
    comm->AddNode(50, 60);
    comm->AddNode(80, 95);
    const MapBounds b = page.GetSize();
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{0, 0, 80, 95}));
    f.block(0, 100, 100, 10, 10, 0);
    const MapBounds c = page.GetSize();
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.width, c.height}), (std::vector<int>{50, 60, 60, 50}));
}

// ---- Hit tests on the current layer ----------------------------------------------------------

TEST_F(GeoPage, ObjectAtUsesTheLastPaintInsideTheView)
{
    TMapObject *inside = f.block(0, 10, 10, 20, 20, 0);
    TMapObject *outside = f.block(0, 1000, 1000, 20, 20, 0);
    EXPECT_EQ(page.ObjectAt(15, 15), nullptr); // no current layer
    page.setCurrentLayerIndex(0);
    page.PaintImage();
    EXPECT_EQ(page.get_Layer(0)->drawnObjects(), std::vector<TMapObject *>{inside});
    EXPECT_EQ(page.ObjectAt(15, 15), inside);
    EXPECT_EQ(page.ObjectAt(1005, 1005), outside); // outside the view: all the objects
    EXPECT_EQ(page.ObjectAt(50, 50), nullptr);

    // An object put on the view after the paint is found once it has been painted.
    TMapObject *later = f.block(0, 40, 40, 20, 20, 0);
    EXPECT_EQ(page.ObjectAt(45, 45), nullptr);
    page.PaintImage();
    EXPECT_EQ(page.ObjectAt(45, 45), later);

    // The top-most wins.
    TMapObject *above = f.block(0, 12, 12, 5, 5, 0);
    page.PaintImage();
    EXPECT_EQ(page.ObjectAt(14, 14), above);

    page.get_Layer(0)->setVisible(false);
    EXPECT_EQ(page.ObjectAt(14, 14), nullptr);
    EXPECT_EQ(page.ObjectAt(1005, 1005), nullptr);
    page.setCurrentLayerIndex(5);
    EXPECT_EQ(page.ObjectAt(14, 14), nullptr);
}

TEST_F(GeoPage, DeletedObjectsLeaveTheDrawnList)
{
    f.block(0, 10, 10, 20, 20, 0);
    page.setCurrentLayerIndex(0);
    page.PaintImage();
    page.get_Layer(0)->Delete(0);
    EXPECT_EQ(page.ObjectAt(15, 15), nullptr);
}

TEST_F(GeoPage, VertexAtFindsPolylineVertices)
{
    f.block(0, 0, 0, 200, 200, 0);
    TMapObject *line = f.polyline(0, {{50, 50}, {100, 60}, {150, 50}});
    page.setCurrentLayerIndex(0);
    page.PaintImage();
    int vertex = -1;
    EXPECT_EQ(page.VertexAt(101, 58, vertex), line);
    EXPECT_EQ(vertex, 1);
    vertex = -1;
    EXPECT_EQ(page.VertexAt(120, 120, vertex), nullptr); // only the raster lies there
    EXPECT_EQ(vertex, -1);
    EXPECT_EQ(page.VertexAt(1049, 1050, vertex), nullptr);
}

} // namespace
