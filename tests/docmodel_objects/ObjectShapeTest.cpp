// Colours and states of the four object types, library prototypes, and the vertex
// operations of polylines.
#include "ObjectFixture.h"
#include "docmodel/InlineVector.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <tuple>
#include <vector>

using V = TMapObject::Vertex;

class ObjectShape : public ::testing::Test {
protected:
    // A new fixture is built for each test, so no test sees a schema another one has used; the
    // objects a test makes all share this one.
    ObjectSchema s;
};

TEST_F(ObjectShape, ColourPackingOfEveryType)
{
    struct Case {
        std::int32_t type;
        // `fresh` is the colour before any set, `afterSet` the one read back after 0x12345678 was
        // stored.
        std::uint32_t fresh, afterSet;
    } cases[] = {
        {TMapObject::Raster, 0x00FFFFFF, 0x00345678},
        {TMapObject::Polyline, 0x00FFFFFF, 0x00345678},
        {TMapObject::LibraryMark, 0xFFFFFFFF, 0x12345678},
        // No state picture: the state byte 0x12 names none and the state stays -1.
        {TMapObject::MultiState, 0xFF000000, 0xFF000000},
    };
    for (const Case &c : cases) {
        ComPtr<TMapObject> o = makeObject(s, c.type);
        EXPECT_EQ(o->get_Color(), c.fresh) << c.type;
        // One value goes into all four types, so the results differ by type alone. Raster and
        // polyline drop the top byte and give 0x00345678, and a library mark keeps all four bytes.
        // A multi-state object gives back only its state in the top byte, and -1 reads there as
        // 0xFF.
        o->set_Color(0x12345678);
        EXPECT_EQ(o->get_Color(), c.afterSet) << c.type;
        o->set_CaptionColor(0xAB010203);
        EXPECT_EQ(o->get_CaptionColor(), 0x00010203u);
    }
}

TEST_F(ObjectShape, MultiStateColourSelectsAStateThatExists)
{
    // The top byte of the colour is the picture's index and the low 24 bits are not kept:
    // 0x02ABCDEF asks for state 2 and, once that exists, reads back as 0x02000000.
    ComPtr<TMapObject> o = makeObject(s, TMapObject::MultiState);
    addState(o->stateMarks(), 10, 4);
    addState(o->stateMarks(), 20, 5);
    o->set_Color(0x02ABCDEF);
    EXPECT_EQ(o->currentState(), -1); // only two pictures: state 2 does not exist
    o->set_Color(0x01000000);
    EXPECT_EQ(o->currentState(), 1);
    EXPECT_EQ(o->width(), 20);
    EXPECT_EQ(o->height(), 5);

    // The third picture makes index 2 valid, so the very colour refused above is now taken and the
    // size follows that picture, 30 by 7.
    addState(o->stateMarks(), 30, 7);
    o->set_Color(0x02ABCDEF);
    EXPECT_EQ(o->currentState(), 2);
    EXPECT_EQ(o->get_Color(), 0x02000000u);
    EXPECT_EQ(o->width(), 30);
    EXPECT_EQ(o->height(), 7);
    o->set_Color(0x02000000);
    o->set_Color(0x05000000); // beyond the pictures: kept
    EXPECT_EQ(o->currentState(), 2);
    // 0x05 above names a missing picture and changes nothing, while 0xFF is the way to ask for no
    // state and does reset it to -1.
    o->set_Color(0xFF000000); // none; the size stays
    EXPECT_EQ(o->currentState(), -1);
    EXPECT_EQ(o->get_Color(), 0xFF000000u);
    EXPECT_EQ(o->width(), 30);
}

TEST_F(ObjectShape, LibraryMarkTakesSizeAndStateFromItsPrototype)
{
    Library lib;
    TMapObject *raster = lib.add(TMapObject::Raster);
    ASSERT_EQ(raster->AllocRaster(12, 9), 0);
    TMapObject *states = lib.add(TMapObject::MultiState);
    // The states measure 10x20, 11x21 and 12x22, so a width or height alone tells which one was
    // taken.
    for (int i = 0; i < 3; ++i) addState(states->stateMarks(), 10 + i, 20 + i);

    ComPtr<TMapObject> o = makeObject(s, TMapObject::LibraryMark, lib.ref());
    o->set_MarkIndex(0);
    EXPECT_EQ(o->prototype(), raster);
    EXPECT_EQ(o->width(), 12);
    EXPECT_EQ(o->height(), 9);

    o->set_MarkIndex(1);
    // The top byte 1 picks the prototype's state 1, hence 11 by 21. The low bytes stay in the
    // colour, unlike in a multi-state object.
    o->set_Color(0x01000080);
    EXPECT_EQ(o->currentState(), 1);
    EXPECT_EQ(o->width(), 11);
    EXPECT_EQ(o->height(), 21);
    EXPECT_EQ(o->get_Color(), 0x01000080u);
    // State 7 of three does not exist: the state becomes -1 instead of staying at 1 as a
    // multi-state object's would, and the colour is still stored whole.
    o->set_Color(0x07000080); // beyond the prototype's states: none
    EXPECT_EQ(o->currentState(), -1);
    EXPECT_EQ(o->get_Color(), 0x07000080u);

    // An index naming no library object means none.
    for (std::int32_t bad : {2, -1, 1 << 30}) {
        // The library holds indices 0 and 1, so 2 is the first one past its end. The size falls to
        // 0 by 0 each time instead of keeping that of the former prototype.
        o->set_MarkIndex(bad);
        EXPECT_EQ(o->prototype(), nullptr);
        EXPECT_EQ(o->width(), 0);
        EXPECT_EQ(o->height(), 0);
    }
    // Another type keeps its size when the index changes.
    ComPtr<TMapObject> line = makeObject(s, TMapObject::Polyline, lib.ref());
    // These vertices span 5 by 6. Had the polyline taken the size of prototype 0, its width would
    // be 12.
    line->AddTop(0, 0);
    line->AddTop(5, 6);
    line->set_MarkIndex(0);
    EXPECT_EQ(line->markIndex(), 0);
    EXPECT_EQ(line->width(), 5);
}

TEST_F(ObjectShape, ObjectsOutliveTheirLibrary)
{
    // Declared outside the inner block so that the object is still alive when the library is
    // destroyed at the block's end.
    ComPtr<TMapObject> o;
    {
        Library lib;
        lib.add(TMapObject::Raster)->AllocRaster(3, 3);
        o = makeObject(s, TMapObject::LibraryMark, lib.ref());
        o->set_MarkIndex(0);
        EXPECT_EQ(o->width(), 3);
    }
    // The object still has index 0, but its lookup must notice that the library is gone rather
    // than follow a pointer into it.
    EXPECT_EQ(o->prototype(), nullptr);
    // Setting the index again takes the size anew, and without a prototype the 3 from before
    // becomes 0.
    o->set_MarkIndex(0);
    EXPECT_EQ(o->width(), 0);
}

TEST_F(ObjectShape, VertexEditingKeepsTheBounds)
{
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
    // AddTop() returns the index of the new vertex. Sizes are the largest coordinate minus the
    // smallest, with no one added, so a single vertex has width 0; the four below run from -5 to
    // 30, which gives 35.
    EXPECT_EQ(o->AddTop(10, 20), 0);
    EXPECT_EQ(o->x(), 10);
    EXPECT_EQ(o->width(), 0);
    o->AddTop(-5, 40);
    o->AddTop(30, 25);
    o->AddTop(0, 0);
    EXPECT_EQ(o->x(), -5);
    EXPECT_EQ(o->y(), 0);
    EXPECT_EQ(o->width(), 35);
    EXPECT_EQ(o->height(), 40);

    // Index 3 of 4 goes before the old last vertex; index 4 appends; 5 and -1 are refused.
    EXPECT_EQ(o->InsertTop(3, 1, 1), 3);
    EXPECT_EQ(o->InsertTop(5, 2, 2), 5);
    EXPECT_EQ(o->InsertTop(7, 9, 9), -1);
    EXPECT_EQ(o->InsertTop(-1, 9, 9), -1);
    EXPECT_EQ(std::vector<V>(o->vertices().begin(), o->vertices().end()),
              (std::vector<V>{{10, 20}, {-5, 40}, {30, 25}, {1, 1}, {0, 0}, {2, 2}}));

    // This removes (-5, 40), which alone held the left edge and the greatest y, so the box has to
    // shrink. Five vertices remain, so index 6 here and index 5 in the second SetTopCoord() lie
    // past the end and change nothing.
    o->DeleteTop(1);
    o->DeleteTop(6);
    o->SetTopCoord(0, 100, 1);
    o->SetTopCoord(5, 7, 7);
    EXPECT_EQ(std::vector<V>(o->vertices().begin(), o->vertices().end()),
              (std::vector<V>{{100, 1}, {30, 25}, {1, 1}, {0, 0}, {2, 2}}));
    EXPECT_EQ(o->x(), 0);
    EXPECT_EQ(o->width(), 100);
    EXPECT_EQ(o->height(), 25);

    // The odd start values show that a refused GetTopCoord() leaves its outputs untouched.
    std::int32_t x = -7, y = -7;
    EXPECT_FALSE(o->GetTopCoord(5, x, y));
    EXPECT_EQ(x, -7);
    EXPECT_TRUE(o->GetTopCoord(1, x, y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 25);

    o->Move(-10, 5);
    EXPECT_EQ(o->vertices()[0], (V{90, 6}));
    EXPECT_EQ(o->x(), -10);
    EXPECT_EQ(o->y(), 5);
    o->SetPosition(500, 500); // ignored for polylines
    EXPECT_EQ(o->x(), -10);

    // Deleting every vertex keeps the last bounds.
    o->Clear();
    EXPECT_EQ(o->TopsCount(), 0);
    EXPECT_EQ(o->width(), 100);
}

// The bounds kept up vertex by vertex match the box of all vertices after every edit,
// small coordinates (edges shared by many vertices) and extreme ones (clamped sizes) alike.
TEST_F(ObjectShape, BoundsFollowRandomVertexEdits)
{
    // The fixed seed repeats the same random numbers in each run, so a reported step can be
    // reproduced.
    std::mt19937 random(7);
    for (const std::int32_t range : {8, std::numeric_limits<std::int32_t>::max()}) {
        std::uniform_int_distribution<std::int32_t> coord(-range, range);
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
        for (int step = 0; step < 4000; ++step) {
            const int count = o->TopsCount();
            // An empty polyline has no index to draw, and a remainder by zero is undefined, so 0
            // is used: an insert there appends, and a delete or a set has no vertex to act on.
            const std::int64_t at = count ? std::int64_t(random() % unsigned(count)) : 0;
            // Three of the five cases add a vertex and one deletes, so the polyline tends to grow
            // while edits go on hitting vertices at its edges.
            switch (random() % 5) {
            case 0:
            case 1: o->AddTop(coord(random), coord(random)); break;
            case 2: o->InsertTop(at, coord(random), coord(random)); break;
            case 3: o->DeleteTop(at); break;
            default: o->SetTopCoord(at, coord(random), coord(random)); break;
            }
            // An emptied polyline keeps its last bounds, which belong to no vertex any more, so
            // there is nothing to compare.
            if (o->TopsCount() == 0) continue;
            // Read before UpdateBounds(), which replaces them with freshly computed ones. Each
            // step thus starts from recomputed bounds, and a mismatch points at the edit that
            // caused it.
            const int x = o->x(), y = o->y(), width = o->width(), height = o->height();
            o->UpdateBounds();
            ASSERT_EQ(std::tuple(x, y, width, height), std::tuple(o->x(), o->y(), o->width(), o->height()))
                << "range " << range << " step " << step;
        }
    }
}

// Short polylines keep their vertices inside the object and longer ones on the heap: edits
// that cross that limit again and again keep every vertex, checked against a plain array.
TEST_F(ObjectShape, VerticesSurviveEditsAcrossTheInlineLimit)
{
    std::mt19937 random(11);
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
    std::vector<V> expected;
    for (int step = 0; step < 3000; ++step) {
        const std::int32_t x = std::int32_t(random() % 1000), y = std::int32_t(random() % 1000);
        const size_t at = expected.empty() ? 0 : random() % expected.size();
        // Grows towards 16 vertices and shrinks towards 4 in turns of 200 steps.
        const bool growing = (step / 200) % 2 == 0;
        const unsigned op = random() % 6;
        // A set on an empty list falls through to the insert below. When the list is at its limit,
        // inserts and adds fall through to the delete: at 16 while growing, or at 4 and more while
        // shrinking, whatever is not a set removes a vertex.
        if (op == 0 && !expected.empty()) {
            o->SetTopCoord(std::int64_t(at), x, y);
            expected[at] = {x, y};
        } else if (op <= 2 && (growing ? expected.size() < 16 : expected.size() < 4)) {
            o->InsertTop(std::int64_t(at), x, y);
            expected.insert(expected.begin() + std::ptrdiff_t(at), {x, y});
        } else if (op <= 3 && (growing ? expected.size() < 16 : expected.size() < 4)) {
            o->AddTop(x, y);
            expected.push_back({x, y});
        } else if (!expected.empty()) {
            o->DeleteTop(std::int64_t(at));
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        }
        // The whole list is compared after each step, so a vertex lost in a move between the two
        // places shows at once.
        ASSERT_EQ(std::vector<V>(o->vertices().begin(), o->vertices().end()), expected) << "step " << step;
    }
    o->Clear();
    EXPECT_EQ(o->TopsCount(), 0);
    // Goes well past the 16 vertices the loop can reach, starting from a polyline that was used
    // and cleared.
    for (int i = 0; i < 40; ++i) o->AddTop(i, -i);
    ASSERT_EQ(o->TopsCount(), 40);
    EXPECT_EQ(o->vertices()[39], (V{39, -39}));
}

// A value of the array itself, added while the array moves to a larger place, is copied
// before its old place is freed.
TEST(InlineVectorGrowth, AValueOfTheArrayItselfSurvivesTheMove)
{
    for (const size_t count : {size_t(4), size_t(8), size_t(16)}) {
        InlineVector<int, 4> values;
        for (size_t i = 0; i < count; ++i) values.push_back(int(i) + 1);
        // The argument refers into the array. For count 4, {1, 2, 3, 4} outgrows its inline room
        // here and becomes {1, 2, 3, 4, 1}.
        values.push_back(values[0]);
        // Inserting at the front shifts the element the argument refers to, so its value must be
        // taken first: for count 4 the 4 at index 3 goes in front and gives {4, 1, 2, 3, 4, 1}.
        values.insert(values.begin(), values[count - 1]);
        ASSERT_EQ(values.size(), count + 2) << count;
        EXPECT_EQ(values[count + 1], 1) << count;
        EXPECT_EQ(values[0], int(count)) << count;
    }
}

TEST_F(ObjectShape, TopAtUsesAStrictBoundOfThree)
{
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
    o->AddTop(0, 0);
    o->AddTop(10, 10);
    o->AddTop(11, 11);
    // An offset of 2 on both axes still hits, while 3 on a single axis misses.
    EXPECT_EQ(o->TopAt(2, -2), 0);
    EXPECT_EQ(o->TopAt(3, 0), -1);
    EXPECT_EQ(o->TopAt(0, -3), -1);
    EXPECT_EQ(o->TopAt(12, 12), 1); // the first of two in reach
    EXPECT_EQ(o->TopAt(13, 13), 2);
    // The smallest 32-bit value, written as a difference because 2147483648 does not fit an int.
    // Its distance to x = 10 does not fit 32 bits either and must not wrap into a hit.
    EXPECT_EQ(o->TopAt(-2147483647 - 1, 0), -1);
}

TEST_F(ObjectShape, OrthogonalAndRectangleVertices)
{
    struct Case {
        V to, expected;
    } cases[] = {{{20, 14}, {20, 10}}, {{12, 30}, {10, 30}}, {{15, 10}, {15, 10}}, {{14, 6}, {14, 10}}};
    // The new vertex keeps the larger of the two offsets from (10, 10) and drops the other: (20,
    // 14) is 10 across and 4 down, so y stays 10. At a tie, as with (14, 6), the horizontal one
    // wins.
    for (const Case &c : cases) {
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
        EXPECT_EQ(o->AddOrthogonalTop(10, 10), 0); // the first vertex goes where asked
        EXPECT_EQ(o->AddOrthogonalTop(c.to.x, c.to.y), 1);
        EXPECT_EQ(o->vertices()[1], c.expected);
    }

    struct Rect {
        V a, b, p;
        std::vector<V> expected;
    } rects[] = {
        {{0, 0}, {10, 0}, {4, 6}, {{0, 0}, {10, 0}, {10, 6}, {0, 6}}},
        {{0, 0}, {10, 0}, {4, -6}, {{0, 0}, {10, 0}, {10, -6}, {0, -6}}},
        {{0, 0}, {0, 8}, {5, 3}, {{0, 0}, {0, 8}, {5, 8}, {5, 0}}},
        {{0, 0}, {3, 4}, {3, 4}, {{0, 0}, {3, 4}, {3, 4}, {0, 0}}},
        // Equal vertices make no rectangle.
        {{5, 5}, {5, 5}, {9, 9}, {{5, 5}, {5, 5}}},
    };
    // a and b form one side, and the opposite side is laid through p. For (0,0), (10,0) and p
    // (4,6) the offset is 6 down, which adds (10,6) and then (0,6). With p on the side itself the
    // offset is zero, and the two added vertices repeat b and a.
    for (const Rect &r : rects) {
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
        o->AddTop(r.a.x, r.a.y);
        o->AddTop(r.b.x, r.b.y);
        o->AddRectangleTops(r.p.x, r.p.y);
        EXPECT_EQ(std::vector<V>(o->vertices().begin(), o->vertices().end()), r.expected);
    }
    // Only with exactly two vertices.
    ComPtr<TMapObject> three = makeObject(s, TMapObject::Polyline);
    for (int i = 0; i < 3; ++i) three->AddTop(i, 0);
    three->AddRectangleTops(5, 5);
    EXPECT_EQ(three->TopsCount(), 3);
}

TEST_F(ObjectShape, OperationsOfAnotherTypeDoNothing)
{
    for (std::int32_t type : {TMapObject::Raster, TMapObject::LibraryMark, TMapObject::MultiState}) {
        ComPtr<TMapObject> o = makeObject(s, type);
        EXPECT_EQ(o->AddTop(1, 1), -1);
        EXPECT_EQ(o->InsertTop(0, 1, 1), -1);
        EXPECT_EQ(o->AddOrthogonalTop(1, 1), -1);
        EXPECT_EQ(o->TopAt(1, 1), -1);
        EXPECT_EQ(o->TopsCount(), 0);
        // These types are placed by position, the reverse of polylines, which ignore
        // SetPosition(): 7 + 1 gives 8 and 8 - 1 gives 7.
        o->SetPosition(7, 8);
        o->Move(1, -1);
        EXPECT_EQ(o->x(), 8);
        EXPECT_EQ(o->y(), 7);
    }
}

TEST_F(ObjectShape, ContentByType)
{
    ComPtr<TMapObject> line = makeObject(s, TMapObject::Polyline);
    line->AddTop(0, 0);
    EXPECT_FALSE(line->HasContent());
    line->AddTop(1, 1);
    EXPECT_TRUE(line->HasContent());

    ComPtr<TMapObject> mark = makeObject(s, TMapObject::LibraryMark);
    EXPECT_FALSE(mark->HasContent());
    // The index alone counts as content; no library was passed here in which 4 could name an
    // object.
    mark->set_MarkIndex(4);
    EXPECT_TRUE(mark->HasContent());
    mark->Clear();
    EXPECT_EQ(mark->markIndex(), -1);

    ComPtr<TMapObject> multi = makeObject(s, TMapObject::MultiState);
    addState(multi->stateMarks(), 2, 2);
    // A top byte of 0 selects the first picture, so Clear() below has both a picture and a current
    // state to remove.
    multi->set_Color(0);
    EXPECT_TRUE(multi->HasContent());
    multi->Clear();
    EXPECT_FALSE(multi->HasContent());
    EXPECT_EQ(multi->currentState(), -1);
    EXPECT_EQ(multi->stateMarks()->get_Count(), 0);
}
