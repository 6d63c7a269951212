/*
 * Pins down how marks and mark collections are stored, through ReadChunk and WriteChunk. The
 * helpers assemble the expected bytes field by field, without the writing code under test, so an
 * error shared by reader and writer cannot cancel itself out. They nest: figures and values go
 * into a mark chunk, and mark chunks, after a schema chunk, into a collection chunk. A chunk is a
 * tag, a length and a body, with 8 bytes in front of the body. ReadChunk answers the position
 * after the chunk, and for a mark that cannot be read, 0.
 */
#include "MarkFixture.h"

#include "docmodel/ByteStream.h"
#include "docmodel/ChunkTags.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "tests/docmodel/ByteFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A figure takes 48 bytes whatever its type: 4 for the type, four points of 8, and 12 for the two
// colours and the width. Positions in the bad-frame cases rest on this, such as 8 + 48 = 56.
Bytes figureBytes(const TMapFigure &f)
{
    Fixture b;
    b.i32(f.type);
    for (const FigurePoint &p : f.p) b.i32(p.x).i32(p.y);
    b.i32(f.borderColor).i32(f.fillColor).i32(f.borderWidth);
    return b.bytes;
}

Bytes stringDefinition(std::int32_t id, std::string_view name)
{
    return Fixture()
        .chunk(chunktag::Param, Fixture().i32(id).i32(ptString).raw({0}).ztext(name).i32(0).bytes)
        .bytes;
}

Bytes defaultSchema()
{
    return Fixture()
        .chunk(chunktag::Params, concat({stringDefinition(0, "MarkKey"), stringDefinition(1, "MarkName"),
                                         stringDefinition(2, "Caption")}))
        .bytes;
}

// A string value record: the text and its zero byte.
Bytes textValue(std::int32_t id, std::string_view text)
{
    // The length counts the zero byte, so "A" is stored with length 2 and an empty text with
    // length 1, not 0.
    return Fixture().i32(id).i32(std::int32_t(text.size() + 1)).str(text).raw({0}).bytes;
}

// Empty texts get a record as well, in the order of the IDs, because the byte-exact tests expect
// unset values to be written too.
Bytes values(std::string_view key, std::string_view name, std::string_view caption)
{
    return Fixture()
        .chunk(chunktag::ObjectParam, concat({textValue(0, key), textValue(1, name), textValue(2, caption)}))
        .bytes;
}

// The count comes from the list and so always matches it; cases with a wrong count build their
// chunk by hand. The tail goes in as it is, so it can be a values chunk, nothing, or a broken one.
Bytes markChunk(std::initializer_list<TMapFigure> figures, const Bytes &tail)
{
    Fixture body;
    body.i32(std::int32_t(figures.size()));
    for (const TMapFigure &f : figures) body.raw(figureBytes(f));
    body.raw(tail);
    return Fixture().chunk(chunktag::Mark, body.bytes).bytes;
}

Bytes written(const auto &element)
{
    MemoryStream s;
    EXPECT_GT(element.WriteChunk(s, 0), 0);
    return s.bytes();
}

const TMapFigure kRect = figure(ftRectangle, {10, 20}, {30, 40}, {}, {}, 0x0000FF, 0x00FF00, 2);
// Negative numbers and eight different coordinates make a lost sign or swapped coordinates
// visible.
const TMapFigure kSector{ftSector, {{-1, -2}, {3, 4}, {5, 6}, {7, 8}}, -1, -1, -7};

std::string nameOf(const TMapMark *mark) { return mark->values()->GetValue(TMapMarks::kMarkName); }

} // namespace

TEST(MarkChunk, IsByteExactAndRoundTrips)
{
    MarkFixture f({kRect, kSector});
    f.mark->values()->SetValue(TMapMarks::kMarkName, "Star");
    f.mark->values()->SetValue(TMapMarks::kCaption, "\xC7\xE2\xE5\xE7\xE4\xE0"); // cp1251 text
    const Bytes expected = markChunk({kRect, kSector}, values("", "Star", "\xC7\xE2\xE5\xE7\xE4\xE0"));
    EXPECT_EQ(written(*f.mark), expected);

    const int i = f.marks->Add();
    TMapMark *copy = f.marks->get_Items(i);
    // The copy gets old content, a figure and a selection, to show that reading clears both: an
    // index kept from before could point at the wrong figure.
    copy->AddFigureCopy(kRect);
    copy->setSelectedFigure(0);
    MemoryStream in(expected);
    EXPECT_EQ(copy->ReadChunk(in, 0), std::int64_t(expected.size()));
    ASSERT_EQ(copy->get_FiguresCount(), 2) << "the figures read replace the old ones";
    EXPECT_EQ(*copy->GetFigure(0), kRect);
    EXPECT_EQ(*copy->GetFigure(1), kSector);
    EXPECT_EQ(copy->selectedFigure(), -1);
    EXPECT_EQ(nameOf(copy), "Star");
    EXPECT_EQ(written(*copy), expected);
}

TEST(MarkChunk, WithoutValuesKeepsTheMarksValuesAndValuesAreCompleted)
{
    MarkFixture f;
    f.mark->values()->SetValue(TMapMarks::kMarkName, "Kept");
    MemoryStream bare(markChunk({kRect}, {}));
    EXPECT_EQ(f.mark->ReadChunk(bare, 0), bare.size());
    EXPECT_EQ(f.mark->get_FiguresCount(), 1);
    EXPECT_EQ(nameOf(f.mark), "Kept");

    // Values that lack a schema ID get an empty one for it.
    const Bytes onlyName =
        Fixture().chunk(chunktag::ObjectParam, textValue(1, "N")).bytes;
    // Unlike the chunk without values, one with values replaces the whole set: "Kept" gives way to
    // "N", and the two IDs not stored are filled in, which makes 3.
    MemoryStream partial(markChunk({}, onlyName));
    EXPECT_EQ(f.mark->ReadChunk(partial, 0), partial.size());
    EXPECT_EQ(f.mark->get_FiguresCount(), 0);
    EXPECT_EQ(nameOf(f.mark), "N");
    EXPECT_EQ(f.mark->values()->get_Count(), 3);
    EXPECT_TRUE(f.mark->values()->HasValue(TMapMarks::kCaption));
}

TEST(MarkChunk, BadFramesAndCountsEndAtTheChunkWithoutReadingPastIt)
{
    struct Case {
        const char *what;
        Bytes bytes;
        std::int64_t next; // what ReadChunk returns
        int figures;
    } cases[] = {
        {"another tag is skipped whole", Fixture().chunk(chunktag::Marks, figureBytes(kRect)).bytes, 56, 0},
        // A count the body cannot hold fails the chunk (its collection drops the mark).
        {"count above the bytes left",
         Fixture().chunk(chunktag::Mark, concat({Fixture().i32(2).bytes, figureBytes(kRect)})).bytes, 0, 0},
        {"huge count", Fixture().chunk(chunktag::Mark, Fixture().i32(0x7FFFFFFF).bytes).bytes, 0, 0},
        {"negative count", Fixture().chunk(chunktag::Mark, Fixture().i32(-1).bytes).bytes, 0, 0},
        {"no count", Fixture().chunk(chunktag::Mark, {}).bytes, 0, 0},
        {"length past the stream", Fixture().u32(chunktag::Mark).i32(1000).i32(0).bytes, 0, 0},
        {"negative length", Fixture().u32(chunktag::Mark).i32(-8).i32(0).bytes, 0, 0},
        // A broken values chunk after good figures: the figures stay, the values are empty.
        {"values past the body",
         markChunk({kRect}, Fixture().u32(chunktag::ObjectParam).i32(500).bytes), 68, 1},
    };
    for (const Case &c : cases) {
        // The mark starts with one figure and a name, so a count of 0 shows that the old figures
        // go even when the chunk is skipped or refused. In the second case a count of 2 would need
        // 96 bytes where 48 are left.
        MarkFixture f({kSector});
        f.mark->values()->SetValue(TMapMarks::kMarkName, "Old");
        MemoryStream s(c.bytes);
        EXPECT_EQ(f.mark->ReadChunk(s, 0), c.next) << c.what;
        EXPECT_EQ(f.mark->get_FiguresCount(), c.figures) << c.what;
        EXPECT_EQ(f.mark->values()->get_Count(), 3) << c.what;
    }
}

TEST(MarksChunk, CurrentVersionIsByteExactAndRoundTrips)
{
    MarkFixture f({kRect});
    f.mark->values()->SetValue(TMapMarks::kMarkName, "A");
    // This mark stays unnamed and is written with an empty name; "Mark_1" appears only on reading.
    f.marks->get_Items(f.marks->Add())->AddFigureCopy(kSector);
    f.marks->get_Items(1)->values()->SetValue(TMapMarks::kMarkKey, "k");

    const Bytes expected = Fixture()
        .chunk(chunktag::Marks, concat({defaultSchema(), markChunk({kRect}, values("", "A", "")),
                                        markChunk({kSector}, values("k", "", ""))}))
        .bytes;
    EXPECT_EQ(written(*f.marks), expected);

    auto loaded = ComPtr<TMapMarks>::adopt(new TMapMarks);
    loaded->Add();
    MemoryStream in(expected);
    EXPECT_EQ(loaded->ReadChunk(in, 0), std::int64_t(expected.size()));
    ASSERT_EQ(loaded->get_Count(), 2) << "the marks read replace the old ones";
    EXPECT_EQ(*loaded->get_Items(0)->GetFigure(0), kRect);
    EXPECT_EQ(*loaded->get_Items(1)->GetFigure(0), kSector);
    EXPECT_EQ(nameOf(loaded->get_Items(0)), "A");
    EXPECT_EQ(nameOf(loaded->get_Items(1)), "Mark_1") << "an unnamed mark is named by its index";
    EXPECT_EQ(loaded->get_Items(1)->values()->GetValue(TMapMarks::kMarkKey), "k");
}

TEST(MarksChunk, TheSchemaReadReplacesTheCollectionsAndGetsTheFixedEntries)
{
    // A stored schema with a user property and without "Caption".
    const Bytes schema = Fixture()
        .chunk(chunktag::Params, concat({stringDefinition(0, "MarkKey"), stringDefinition(1, "MarkName"),
                                         stringDefinition(100000, "Note")}))
        .bytes;
    const Bytes mark = markChunk(
        {}, Fixture().chunk(chunktag::ObjectParam, concat({textValue(1, "M"), textValue(100000, "n")})).bytes);
    MemoryStream in(Fixture().chunk(chunktag::Marks, concat({schema, mark})).bytes);

    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    // Added before reading, so that its absence afterwards shows the stored schema replacing the
    // old one instead of being merged with it. The 4 entries expected below are the three stored
    // ones plus "Caption", which is put back as a fixed entry.
    marks->AddParam(TMapMarks::kGuid, "GUID", ptString);
    EXPECT_EQ(marks->ReadChunk(in, 0), in.size());
    TParams *read = marks->schema();
    ASSERT_EQ(read->get_Count(), 4);
    EXPECT_EQ(read->Find(100000)->get_Name(), "Note");
    EXPECT_EQ(read->Find(TMapMarks::kCaption)->get_Name(), "Caption");
    EXPECT_EQ(read->Find(TMapMarks::kGuid), nullptr);
    ASSERT_EQ(marks->get_Count(), 1);
    EXPECT_EQ(marks->get_Items(0)->values()->GetValue(100000), "n");
    EXPECT_EQ(nameOf(marks->get_Items(0)), "M");
}

TEST(MarksChunk, OlderVersionHoldsOnlyMarksAndKeepsTheSchema)
{
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    // The older form brings no schema, so this entry has to exist beforehand. It makes the count
    // 4, and the value with ID 1000000 in the second mark is found through it.
    marks->AddParam(TMapMarks::kGuid, "GUID", ptString);
    const Bytes guidValues =
        Fixture().chunk(chunktag::ObjectParam, concat({textValue(1, "Named"), textValue(1000000, "{G}")})).bytes;
    const Bytes chunk = Fixture()
        .chunk(chunktag::MarksV1, concat({markChunk({kRect}, values("", "", "")),
                                          markChunk({}, guidValues), markChunk({kSector}, {})}))
        .bytes;
    MemoryStream in(chunk);
    EXPECT_EQ(marks->ReadChunk(in, 0), in.size());
    EXPECT_EQ(marks->schema()->get_Count(), 4);
    ASSERT_EQ(marks->get_Count(), 3);
    EXPECT_EQ(nameOf(marks->get_Items(0)), "Mark_0");
    EXPECT_EQ(nameOf(marks->get_Items(1)), "Named");
    EXPECT_EQ(nameOf(marks->get_Items(2)), "Mark_2");
    EXPECT_EQ(marks->FindByGUID("{G}"), 1);
    EXPECT_EQ(marks->get_Items(2)->values()->get_Count(), 4) << "a mark without values has empty ones";

    // Written back, it takes the current form with the schema in front.
    const Bytes rewritten = written(*marks);
    // Ends the test before begin() + 4 could run past the end.
    ASSERT_GE(rewritten.size(), 4u);
    EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 4), Fixture().u32(chunktag::Marks).bytes);
}

TEST(MarksChunk, ForeignTagsAndBrokenMarksEndTheList)
{
    const Bytes good = markChunk({kRect}, values("", "G", ""));
    struct Case {
        const char *what;
        Bytes bytes;
        std::int64_t next;
        int marks;
    } cases[] = {
        {"another tag", Fixture().chunk(chunktag::Layer, good).bytes, std::int64_t(good.size() + 8), 0},
        // A child whose length runs past its parent ends the list; the parent still ends
        // at its own end.
        {"broken mark", Fixture().chunk(chunktag::MarksV1, concat({good, Fixture().u32(chunktag::Mark).i32(400).i32(0).bytes})).bytes,
         std::int64_t(8 + good.size() + 12), 1},
        {"foreign child", Fixture().chunk(chunktag::MarksV1, concat({Fixture().chunk(chunktag::Layer, {}).bytes, good})).bytes,
         std::int64_t(8 + 8 + good.size()), 2},
        {"truncated schema", Fixture().chunk(chunktag::Marks, Fixture().u32(chunktag::Params).i32(99).bytes).bytes, 16, 0},
    };
    for (const Case &c : cases) {
        auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
        // A mark from before, which must be gone even when the tag is foreign and nothing is
        // loaded.
        marks->Add();
        MemoryStream s(c.bytes);
        // A broken mark is dropped, yet the position is the parent's end: 8, the good mark and the
        // 12 bytes of the broken one. A complete foreign child does not stop the list but takes a
        // place in it, hence 2 marks. With the truncated schema the end is 8 + 8 = 16 and the
        // three fixed entries remain.
        EXPECT_EQ(marks->ReadChunk(s, 0), c.next) << c.what;
        EXPECT_EQ(marks->get_Count(), c.marks) << c.what;
        EXPECT_EQ(marks->schema()->get_Count(), 3) << c.what;
    }
}
