#include "MarkFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct Measure {
    std::int32_t w = 0, h = 0;
    bool operator==(const Measure &) const = default;
    friend void PrintTo(const Measure &m, std::ostream *os) { *os << m.w << " x " << m.h; }
};

Measure sizeOf(const TMapMark &m)
{
    Measure r;
    m.GetSize(r.w, r.h);
    return r;
}

Measure extentOf(const TMapMark &m)
{
    Measure r;
    m.GetExtent(r.w, r.h);
    return r;
}

} // namespace

TEST(MarkGeometry, SizeIsMaxPlusMinAndExtentMaxMinusMin)
{
    struct Case {
        const char *what;
        std::vector<TMapFigure> figures;
        Measure size, extent;
    } cases[] = {
        {"no figures", {}, {1, 1}, {1, 1}},
        {"one rectangle", {figure(ftRectangle, {10, 20}, {30, 40})}, {40, 60}, {20, 20}},
        // The maxima start from 0, the minima from figure 0's first point.
        {"negative coordinates", {figure(ftRectangle, {-10, -6}, {-5, -2})}, {-10, -6}, {10, 6}},
        {"zero results become one", {figure(ftLine, {0, 0}, {0, 0})}, {1, 1}, {1, 1}},
        {"symmetric about 0", {figure(ftLine, {-5, -3}, {5, 3})}, {1, 1}, {10, 6}},
        // A triangle's unused fourth point counts, as stored marks were measured with it.
        {"triangle p3", {figure(ftTriangle, {10, 10}, {20, 10}, {15, 20}, {50, 60})}, {60, 70}, {40, 50}},
        // Only p0 and p1 count for a sector, although p2 and p3 lie outside.
        {"sector rays", {figure(ftSector, {10, 10}, {20, 20}, {100, 0}, {0, 100})}, {30, 30}, {10, 10}},
        {"quadrilateral", {figure(ftQuadrilateral, {10, 5}, {20, 5}, {25, 30}, {5, 30})}, {30, 35}, {20, 25}},
        {"several figures", {figure(ftLine, {4, 8}, {6, 9}), figure(ftEllipse, {2, 12}, {10, 3})}, {12, 15}, {8, 9}},
        // 32-bit results, wrapping as the stored sizes were computed.
        {"huge coordinates", {figure(ftLine, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX})}, {-2, -1}, {1, -1}},
    };
    for (const Case &c : cases) {
        MarkFixture f;
        for (const TMapFigure &fig : c.figures) f.mark->AddFigureCopy(fig);
        EXPECT_EQ(sizeOf(*f.mark), c.size) << c.what;
        EXPECT_EQ(extentOf(*f.mark), c.extent) << c.what;
    }
}

TEST(MarkGeometry, FigureBoundsWidenTheCallersMaximaAndLeaveAnEmptyMarkAlone)
{
    MarkFixture f({figure(ftRectangle, {10, 20}, {30, 40})});
    std::int32_t minX = 0, minY = 0, maxX = 100, maxY = 5;
    EXPECT_TRUE(f.mark->GetFigureBounds(minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(minY, 20);
    EXPECT_EQ(maxX, 100);
    EXPECT_EQ(maxY, 40);

    MarkFixture empty;
    minX = 7, minY = 8, maxX = 9, maxY = 10;
    EXPECT_FALSE(empty.mark->GetFigureBounds(minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 7);
    EXPECT_EQ(maxY, 10);
}

TEST(MarkGeometry, FiguresAreKeptInOrderAndIndicesOutOfRangeAreSafe)
{
    MarkFixture f;
    EXPECT_EQ(f.mark->GetFigure(0), nullptr);
    EXPECT_EQ(f.mark->AddFigure(99, 1, 2, 3, 4, 5, 6, 7, 8, 0x112233, -1, 4), 0);
    const TMapFigure expected{99, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, 0x112233, -1, 4};
    ASSERT_NE(f.mark->GetFigure(0), nullptr);
    EXPECT_EQ(*f.mark->GetFigure(0), expected);
    EXPECT_EQ(f.mark->AddFigureCopy(figure(ftLine, {0, 0}, {1, 1})), 1);
    EXPECT_EQ(f.mark->GetFigure(2), nullptr);
    EXPECT_EQ(f.mark->GetFigure(-1), nullptr);

    f.mark->setSelectedFigure(1);
    f.mark->DeleteFigure(2);
    f.mark->DeleteFigure(-1);
    EXPECT_EQ(f.mark->selectedFigure(), 1) << "an ignored delete keeps the selection";
    f.mark->DeleteFigure(0);
    EXPECT_EQ(f.mark->selectedFigure(), -1);
    ASSERT_EQ(f.mark->get_FiguresCount(), 1);
    EXPECT_EQ(f.mark->GetFigure(0)->type, ftLine);
    f.mark->setSelectedFigure(0);
    f.mark->AddFigure(ftLine, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(f.mark->selectedFigure(), -1) << "adding clears the selection";
}

TEST(MarkGeometry, FigureAtUsesHalfOpenRegionsAndPrefersTheTopMostFigure)
{
    MarkFixture f({
        figure(ftRectangle, {0, 0}, {20, 10}),                         // 0
        figure(ftLine, {40, 40}, {60, 40}),                            // 1
        figure(ftRectangle, {10, 5}, {30, 15}),                        // 2
        figure(ftEllipse, {100, 0}, {120, 20}),                        // 3
        figure(ftTriangle, {0, 100}, {20, 100}, {0, 120}, {500, 500}), // 4
        figure(ftQuadrilateral, {200, 0}, {220, 0}, {220, 20}, {200, 20}),
        figure(ftSector, {300, 0}, {320, 20}, {400, 10}, {300, -50}),
        figure(ftRectangle, {530, 10}, {500, 0}), // corners given the other way round
        figure(77, {600, 0}, {700, 100}),
    });
    struct Case {
        std::int32_t x, y;
        int expected;
    } cases[] = {
        {15, 7, 2},     // covered by 0 and 2: the later one wins
        {5, 5, 0},      {0, 0, 0}, {9, 9, 0},
        {20, 0, -1},    // right edge of 0 excluded
        {5, 10, -1},    // bottom edge excluded
        {29, 14, 2},    {30, 14, -1},
        {37, 37, 1},    {42, 42, 1}, {43, 40, -1}, {50, 40, -1}, // a line's region is its end squares
        {110, 10, 3},   {100, 0, -1}, {119, 10, 3}, {120, 10, -1},
        {2, 102, 4},    {15, 115, -1}, {400, 400, -1}, // the triangle ignores its fourth point
        {210, 10, 5},   {219, 19, 5}, {220, 10, -1},
        {310, 10, 6},   {301, 1, -1}, // a sector's region is its whole ellipse
        {500, 0, 7},    {529, 9, 7}, {530, 5, -1},
        {650, 50, -1},  // unknown types never match
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.mark->FigureAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(MarkGeometry, HandleAtUsesEachTypesDefiningPoints)
{
    MarkFixture f({
        figure(ftRectangle, {0, 0}, {100, 100}),                                // 0
        figure(ftTriangle, {200, 0}, {220, 0}, {210, 20}, {300, 300}),          // 1
        figure(ftQuadrilateral, {400, 0}, {420, 0}, {420, 20}, {400, 20}),      // 2
        figure(ftSector, {500, 0}, {520, 20}, {600, 10}, {500, -40}),           // 3
        figure(ftEllipse, {700, 0}, {720, 20}, {800, 0}, {900, 0}),             // 4
    });
    struct Case {
        std::int32_t x, y;
        int expected;
    } cases[] = {
        {-3, 0, 0}, {3, 0, -1}, {0, -3, 0}, {0, 3, -1}, {2, 2, 0}, // 3 left hits, 3 right misses
        {97, 97, 0}, {50, 50, -1}, {100, 103, -1},
        {210, 20, 1}, {300, 300, -1},            // a triangle: p2 yes, p3 no
        {420, 20, 2}, {400, 20, 2},              // a quadrilateral: all four
        {600, 10, 3}, {500, -40, 3},             // a sector: its ray points too
        {800, 0, -1}, {720, 20, 4},              // an ellipse: p0 and p1 only
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.mark->HandleAt(c.x, c.y), c.expected) << c.x << ", " << c.y;

    // The top-most figure wins where handle squares overlap; coordinates at the limits
    // are compared without overflow.
    MarkFixture g({figure(ftLine, {10, 10}, {INT_MAX, INT_MIN}), figure(ftLine, {12, 12}, {0, 0})});
    EXPECT_EQ(g.mark->HandleAt(11, 11), 1);
    EXPECT_EQ(g.mark->HandleAt(8, 8), 0);
    EXPECT_EQ(g.mark->HandleAt(INT_MAX, INT_MIN), 0);
    EXPECT_EQ(g.mark->FigureAt(INT_MAX - 3, INT_MIN), 0);
    EXPECT_EQ(g.mark->HandleAt(INT_MIN, INT_MAX), -1);
}

TEST(MarkGeometry, RotateTurnsEveryPointInsideTheSizeBox)
{
    // Size 40 x 60: (x, y) becomes (y, 40 - x).
    MarkFixture f({figure(ftRectangle, {10, 20}, {30, 40}),
                   figure(ftLine, {10, 20}, {30, 40}),
                   figure(ftTriangle, {10, 20}, {30, 20}, {20, 40}, {10, 20}),
                   figure(ftEllipse, {30, 20}, {10, 40})});
    std::int32_t w, h;
    f.mark->GetSize(w, h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 60);
    f.mark->Rotate();

    // Rectangles and ellipses get their corners ordered again.
    EXPECT_EQ(f.mark->GetFigure(0)->p[0], (FigurePoint{20, 10}));
    EXPECT_EQ(f.mark->GetFigure(0)->p[1], (FigurePoint{40, 30}));
    EXPECT_EQ(f.mark->GetFigure(3)->p[0], (FigurePoint{20, 10}));
    EXPECT_EQ(f.mark->GetFigure(3)->p[1], (FigurePoint{40, 30}));
    // Other figures keep the order of their points; every point turns, used or not.
    EXPECT_EQ(f.mark->GetFigure(1)->p[0], (FigurePoint{20, 30}));
    EXPECT_EQ(f.mark->GetFigure(1)->p[1], (FigurePoint{40, 10}));
    const TMapFigure &t = *f.mark->GetFigure(2);
    EXPECT_EQ(t.p[0], (FigurePoint{20, 30}));
    EXPECT_EQ(t.p[1], (FigurePoint{20, 10}));
    EXPECT_EQ(t.p[2], (FigurePoint{40, 20}));
    EXPECT_EQ(t.p[3], (FigurePoint{20, 30}));
    EXPECT_EQ(t.borderColor, 0);

    // Four quarter turns of a mark that stays in its box bring it back.
    MarkFixture g({figure(ftLine, {10, 10}, {30, 30})});
    const TMapFigure before = *g.mark->GetFigure(0);
    for (int i = 0; i < 4; ++i) g.mark->Rotate();
    EXPECT_EQ(*g.mark->GetFigure(0), before);

    MarkFixture empty;
    empty.mark->Rotate();
    EXPECT_EQ(empty.mark->get_FiguresCount(), 0);
}
