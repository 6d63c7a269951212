#include "ObjectDrawFixture.h"

#include <gtest/gtest.h>

namespace {

struct HitCase {
    std::vector<std::pair<int, int>> vertices;
    std::uint8_t lineWidth;
    int px, py;
    bool hit;
};

} // namespace

TEST(ObjectHitTest, PolylinesHitInTheBandsOfTheirSegments)
{
    const std::vector<std::pair<int, int>> corner = {{0, 0}, {20, 0}, {20, 20}};
    const HitCase cases[] = {
        {corner, 6, 10, 2, true},
        {corner, 6, 10, 4, false},
        {corner, 6, 10, 3, false}, // the band of half width 3 covers y in [-3, 3)
        {corner, 10, 10, 4, true}, // half width 5 from a width of 10
        {corner, 6, 18, 10, false}, // 2 from the second segment, outside its own box
        {corner, 6, 20, 10, true},
        {corner, 6, 21, 10, false}, // outside the object's box
        {{{0, 0}, {10, 0}, {10, 10}}, 1, 12, 5, false},
        {{{0, 0}, {10, 0}, {10, 10}}, 1, 10, 5, true},
        {{{0, 0}, {20, 0}}, 1, 10, 0, true}, // a box of height 0: only y = 0 can hit
        {{{0, 0}, {20, 0}}, 1, 10, 1, false},
        {{{0, 0}, {20, 0}}, 1, 21, 0, false},
        {{{5, 5}}, 1, 5, 5, false}, // one vertex
        // Segments of no length divide by nothing: a square round the point.
        {{{5, 5}, {5, 5}}, 1, 5, 5, true},
        {{{0, 0}, {0, 0}, {20, 0}}, 1, 10, 0, true},
        {{{0, 0}, {20, 0}, {20, 0}}, 1, 20, 0, true},
    };
    ObjectSchema s;
    for (const HitCase &c : cases) {
        ComPtr<TMapObject> o = polyline(s, c.vertices, c.lineWidth);
        EXPECT_EQ(o->HitTest(c.px, c.py), c.hit)
            << "width " << int(c.lineWidth) << " at " << c.px << "," << c.py;
    }
}

TEST(ObjectHitTest, PolygonsHitByTheAlternateRule)
{
    const std::vector<std::pair<int, int>> triangle = {{0, 0}, {20, 0}, {0, 20}};
    // Two squares overlapping in (10..20, 10..20), listed as one outline: the overlap is
    // inside twice, so outside.
    const std::vector<std::pair<int, int>> twice = {{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, 10},
                                                    {30, 10}, {30, 30}, {10, 30}, {10, 20}, {0, 20}};
    const HitCase cases[] = {
        {triangle, 0, 5, 5, true},
        {triangle, 0, 0, 0, true},    // the top-left corner is inside
        {triangle, 0, 15, 15, false}, // in the box, beyond the slanted edge
        {triangle, 0, 20, 0, false},  // right edges are outside
        {twice, 0, 5, 5, true},
        {twice, 0, 15, 15, false},
        {twice, 0, 25, 25, true},
        {{{5, 5}, {5, 5}, {5, 5}}, 0, 5, 5, false}, // all vertices equal
        // Two vertices of a polygon are tested as a line.
        {{{0, 0}, {20, 0}}, 0, 10, 0, true},
    };
    ObjectSchema s;
    for (const HitCase &c : cases) {
        ComPtr<TMapObject> o = polyline(s, c.vertices, c.lineWidth);
        EXPECT_EQ(o->HitTest(c.px, c.py), c.hit) << c.px << "," << c.py;
    }
}

TEST(ObjectHitTest, RastersAndLibraryMarksHitInsideTheirBoxEdgesIncluded)
{
    ObjectSchema s;
    ComPtr<TMapObject> r = raster(s, 10, 10, std::vector<std::string>(5, "....."));
    Library lib;
    TMapObject *proto = lib.add(TMapObject::MultiState);
    addState(proto->stateMarks(), 5, 5);
    proto->set_Color(0);
    ComPtr<TMapObject> mark = makeObject(lib, TMapObject::LibraryMark, lib.ref());
    mark->set_MarkIndex(0);
    mark->SetPosition(10, 10);
    for (const TMapObject *o : {r.get(), mark.get()}) {
        EXPECT_TRUE(o->HitTest(10, 10));
        EXPECT_TRUE(o->HitTest(15, 15)); // clear pixels and the far edges hit too
        EXPECT_FALSE(o->HitTest(16, 15));
        EXPECT_FALSE(o->HitTest(9, 12));
        EXPECT_FALSE(o->HitTest(12, 16));
    }
}

TEST(ObjectHitTest, MultiStateMarksHitTheirCurrentStatesFigures)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = makeObject(s, TMapObject::MultiState);
    TMapMark *mark = o->stateMarks()->get_Items(o->stateMarks()->Add());
    // A 4 x 4 square in the middle of a 10 x 10 mark.
    mark->AddFigure(ftRectangle, 3, 3, 7, 7, 0, 0, 0, 0, 0, 0, 1);
    mark->AddFigure(ftLine, 0, 0, 10, 0, 0, 0, 0, 0, -1, -1, 1);
    o->SetPosition(100, 200);
    o->set_Color(0);
    EXPECT_TRUE(o->HitTest(104, 204));
    EXPECT_FALSE(o->HitTest(101, 206)); // in the box, on no figure
    o->set_Color(0xFF000000);           // no state: never hit
    EXPECT_EQ(o->currentState(), -1);
    EXPECT_FALSE(o->HitTest(104, 204));
}

TEST(ObjectHitTest, FarCoordinatesDoNotOverflow)
{
    ObjectSchema s;
    ComPtr<TMapObject> o = polyline(s, {{2147483000, 0}, {2147483600, 0}}, 20);
    EXPECT_TRUE(o->HitTest(2147483300, 0));
    EXPECT_FALSE(o->HitTest(-2147483000, 0));
    ComPtr<TMapObject> r = raster(s, 2147483000, 0, {"#"});
    EXPECT_TRUE(r->HitTest(2147483001, 1));
    EXPECT_FALSE(r->HitTest(-2147483647, 0));
}
