// The four object chunks: hand-built bytes read and written back byte for byte, and
// damaged chunks that must neither crash nor allocate what the body cannot hold.
#include "ByteFixture.h"
#include "ObjectFixture.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"
#include "docmodel/TObjectParam.h"

#include <gtest/gtest.h>

namespace {

// The values chunk of an object with the four fixed entries, the caption set.
Bytes values(std::string_view caption = "")
{
    // Each entry is an id followed by its text. Ids 0 to 3 match the keys ObjectSchema registers,
    // and only id 2, the caption, gets the argument; the other three stay empty.
    Fixture body;
    for (std::int32_t id : {0, 1, 2, 3}) body.i32(id).ztext(id == 2 ? caption : "");
    return Fixture().chunk(chunktag::ObjectParam, body.bytes).bytes;
}

// Frames a body under a tag. The frame puts eight bytes before the body, which is why the tests
// below add 8 to a field's body offset when they look into a written chunk.
Bytes chunk(std::uint32_t tag, const Bytes &body)
{
    return Fixture().chunk(tag, body).bytes;
}

// Writes at position 0, where the returned value equals the chunk's length, so it can be compared
// with the bytes that reached the stream. EXPECT is used because a function returning a value
// cannot contain a gtest ASSERT.
Bytes written(const TMapObject &o)
{
    MemoryStream out;
    const std::int64_t size = o.WriteChunk(out, 0);
    EXPECT_EQ(size, std::int64_t(out.bytes().size()));
    return out.bytes();
}

// Reads `bytes` into a new object of `type`; the next position must be the chunk's end.
ComPtr<TMapObject> read(const ObjectSchema &s, std::int32_t type, const Bytes &bytes, MarkLibraryRef lib = nullptr)
{
    // makeObject has already given the object its four empty values, so a chunk that loads nothing
    // still leaves entries that can be queried.
    ComPtr<TMapObject> o = makeObject(s, type, std::move(lib));
    MemoryStream in(bytes);
    EXPECT_EQ(o->ReadChunk(in, 0), std::int64_t(bytes.size()));
    return o;
}

// A row of 33 pixels needs two 32-bit words, so two rows take 16 bytes, bottom row first. Bytes 0
// and 1 (0x80, 0x40) set columns 0 and 9 of row 1; byte 12 (0x80) sets column 32 of row 0. The
// fields before the bits take 52 bytes, so the values chunk starts at body offset 68.
const Bytes kRasterBody = Fixture()
                              .i32(7)                    // reserved
                              .i32(-100).i32(200)        // x, y
                              .i32(33).i32(2)            // width, height
                              .i32(2).i32(2)             // words per row, rows
                              .u32(0x00102030)           // colour
                              .i32(4).i32(-5).i32(900)   // caption dx, dy, angle
                              .u32(0x80000018)           // size 24, not scaled
                              .u32(0x000000FF)           // caption colour
                              .raw({0x80, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0})
                              .raw(values("Raster"))
                              .bytes;

} // namespace

// gtest builds a new fixture for each test, so schemas are not shared between tests. Objects are
// made from this schema because its keys must match the ids in the values chunks.
class ObjectChunk : public ::testing::Test {
protected:
    ObjectSchema s;
};

TEST_F(ObjectChunk, RasterChunkRoundTrips)
{
    const Bytes bytes = chunk(chunktag::ObjectRaster, kRasterBody);
    ComPtr<TMapObject> o = read(s, TMapObject::Raster, bytes);
    EXPECT_EQ(o->x(), -100);
    EXPECT_EQ(o->y(), 200);
    EXPECT_EQ(o->width(), 33);
    EXPECT_EQ(o->get_Color(), 0x00102030u);
    EXPECT_EQ(o->captionDx, 4);
    EXPECT_EQ(o->captionDy, -5);
    EXPECT_EQ(o->captionAngle, 900);
    EXPECT_EQ(o->captionSize, 24);
    EXPECT_TRUE(o->notScaled);
    EXPECT_EQ(o->get_CaptionColor(), 0xFFu);
    // Column 32 is the first bit of the row's second word and comes from byte 12 of the picture.
    // It would be lost if rows were read as one word or from the top down.
    EXPECT_TRUE(o->GetPixel(32, 0));
    EXPECT_TRUE(o->GetPixel(0, 1));
    EXPECT_TRUE(o->GetPixel(9, 1));
    EXPECT_EQ(o->values()->GetValue(2), "Raster");
    EXPECT_EQ(written(*o), bytes);
}

// Comparing two writes shows that reading loses nothing the writer stores, but it would miss a
// default that is wrong in both. The literal raster at the end therefore fixes the defaults
// themselves: white colour, caption size 16, every other number 0 and four empty values.
TEST_F(ObjectChunk, NewObjectsOfEveryTypeRoundTrip)
{
    for (std::int32_t type : {0, 1, 2, 3}) {
        ComPtr<TMapObject> o = makeObject(s, type);
        const Bytes bytes = written(*o);
        EXPECT_EQ(read(s, type, bytes)->get_Color(), o->get_Color());
        EXPECT_EQ(written(*read(s, type, bytes)), bytes) << type;
    }
    // A new raster: no bits, sizes 0.
    const Bytes raster = written(*makeObject(s, TMapObject::Raster));
    EXPECT_EQ(raster, chunk(chunktag::ObjectRaster, Fixture()
                                                        .i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
                                                        .u32(0x00FFFFFF).i32(0).i32(0).i32(0).u32(16).u32(0)
                                                        .raw(values())
                                                        .bytes));
}

TEST_F(ObjectChunk, PolylineChunkRoundTripsAndKeepsTheLineWordsUpperBytes)
{
    // The size word 0x00010010 and the line word 0x12345602 both carry bits above the number they
    // hold. The reader must take 16 and 2 from them, yet the writer treats the leftovers
    // differently: the line word keeps its upper bytes, the size word does not.
    const Bytes bytes = chunk(chunktag::ObjectPolyline, Fixture()
                                                            .i32(0)
                                                            .u32(0x000000FF) // colour
                                                            .i32(0).i32(0).i32(0).u32(0x00010010).u32(0)
                                                            .u32(0x00ABCDEF) // ColorA
                                                            .i32(3)          // library index
                                                            .u32(0x12345602) // width 2
                                                            .i32(3)
                                                            .i32(10).i32(20).i32(-4).i32(25).i32(6).i32(-1)
                                                            .raw(values("Line"))
                                                            .bytes);
    ComPtr<TMapObject> o = read(s, TMapObject::Polyline, bytes);
    EXPECT_EQ(o->TopsCount(), 3);
    // The box comes from the vertices (10,20), (-4,25) and (6,-1) and has no field in the chunk.
    // The smallest x is -4 and the smallest y is -1, so the width is 10 - (-4) = 14 and the height
    // 25 - (-1) = 26.
    EXPECT_EQ(o->x(), -4);
    EXPECT_EQ(o->y(), -1);
    EXPECT_EQ(o->width(), 14);
    EXPECT_EQ(o->height(), 26);
    EXPECT_EQ(o->LineWidth(), 2);
    EXPECT_EQ(o->colorA(), 0x00ABCDEFu);
    EXPECT_EQ(o->markIndex(), 3);
    EXPECT_EQ(o->captionSize, 16); // the upper half of the size word is not the size
    EXPECT_EQ(o->values()->GetValue(2), "Line");
    EXPECT_EQ(written(*o).size(), bytes.size());
    // The size word is written back from the size alone.
    Bytes expected = bytes;
    // The size word starts 20 bytes into the body, after the reserved word, the colour and the
    // three caption numbers. Its byte 2 holds the 0x01 of 0x00010010 in little-endian order, so
    // clearing it leaves plain 16.
    expected[8 + 20 + 2] = 0;
    EXPECT_EQ(written(*o), expected);

    o->setLineWidth(0);
    const Bytes polygon = written(*o);
    // The line word lies 36 bytes into the body. Setting the width replaces its lowest byte only,
    // turning 0x12345602 into 0x12345600.
    EXPECT_EQ(le::getU32(polygon.data() + 8 + 36), 0x12345600u);
}

TEST_F(ObjectChunk, LibraryMarkChunkResolvesThePrototypeState)
{
    // The library must outlive the reads that use it: its destructor clears the pointer shared
    // with every reference it handed out, and an object reaches its prototype through that
    // reference.
    Library lib;
    lib.add(TMapObject::Raster);
    TMapObject *proto = lib.add(TMapObject::MultiState);
    // The states measure 5x9, 6x10 and 7x11. The sizes differ so that the width and height checked
    // below identify the chosen state.
    for (int i = 0; i < 3; ++i) addState(proto->stateMarks(), 5 + i, 9 + i);

    const Bytes bytes = chunk(chunktag::ObjectMark, Fixture()
                                                        .i32(0).i32(30).i32(40)
                                                        .u32(0x01FF0000) // state 1, blue
                                                        .i32(1).i32(2).i32(3).u32(16).u32(0)
                                                        .i32(1) // library index
                                                        .raw(values())
                                                        .bytes);
    ComPtr<TMapObject> o = read(s, TMapObject::LibraryMark, bytes, lib.ref());
    // The top byte of the colour word 0x01FF0000 is the state, here 1, and library index 1 names
    // the second prototype. Its state 1 measures 6x10, which becomes the size of the mark.
    EXPECT_EQ(o->currentState(), 1);
    EXPECT_EQ(o->width(), 6);
    EXPECT_EQ(o->height(), 10);
    EXPECT_EQ(o->get_Color(), 0x01FF0000u);
    EXPECT_EQ(written(*o), bytes);

    // Without a library the index is kept and the size is 0.
    ComPtr<TMapObject> alone = read(s, TMapObject::LibraryMark, bytes);
    EXPECT_EQ(alone->markIndex(), 1);
    EXPECT_EQ(alone->width(), 0);
    // The unresolved index and state must survive writing, or saving a document whose library is
    // absent would break its marks.
    EXPECT_EQ(written(*alone), bytes);
}

TEST_F(ObjectChunk, MultiStateChunkCarriesItsStatePictures)
{
    ComPtr<TMapObject> o = makeObject(s, TMapObject::MultiState);
    // The states measure 4x8, 5x9 and 6x10. The colour set next has 2 in its top byte and so
    // selects the last one.
    for (int i = 0; i < 3; ++i) addState(o->stateMarks(), 4 + i, 8 + i);
    o->set_Color(0x02000000);
    o->SetPosition(-3, 9);
    o->captionSize = 70000; // kept modulo 65536 by the file
    o->values()->SetValue(2, "Valve");
    const Bytes bytes = written(*o);
    EXPECT_EQ(le::getU32(bytes.data() + 8 + 12), 0x02000000u);
    // The size word follows the reserved word, position, colour and three caption numbers, at body
    // offset 28. Only 16 bits hold the size, so 70000 is stored as 4464 and the object read back
    // differs from the one in memory.
    EXPECT_EQ(le::getU32(bytes.data() + 8 + 28), 70000u - 65536u);

    ComPtr<TMapObject> back = read(s, TMapObject::MultiState, bytes);
    EXPECT_EQ(back->stateMarks()->get_Count(), 3);
    EXPECT_EQ(back->currentState(), 2);
    EXPECT_EQ(back->width(), 6);
    EXPECT_EQ(back->height(), 10);
    EXPECT_EQ(back->captionSize, 70000 - 65536);
    EXPECT_EQ(back->values()->GetValue(2), "Valve");
    EXPECT_EQ(written(*back), bytes);
}

// A foreign tag is skipped and is not a failure: read() still expects the position after the
// chunk, so a caller can go on with the next one. The body is a valid raster, which leaves the tag
// as the only reason for nothing being loaded.
TEST_F(ObjectChunk, ATagOfAnotherTypeReadsNothing)
{
    for (std::uint32_t tag : {chunktag::ObjectPolyline, 0x00040007u, chunktag::Layer}) {
        ComPtr<TMapObject> o = read(s, TMapObject::Raster, chunk(tag, kRasterBody));
        EXPECT_EQ(o->x(), 0);
        EXPECT_EQ(o->width(), 0);
        EXPECT_EQ(o->values()->GetValue(2), "");
    }
}

TEST_F(ObjectChunk, DamagedRasterSizesAllocateNothingAndFailTheChunk)
{
    struct Case {
        const char *what;
        std::int32_t width, height, words, rows;
    } cases[] = {
        {"geometry far beyond the body", 0x7FFFFFFF, 0x7FFFFFFF, 0x04000000, 0x7FFFFFFF},
        {"rows times words overflowing 32 bits", 64, 0x40000001, 2, 0x40000001},
        {"words times rows in bytes overflowing 64 bits", 64, 2, 0x62626262, 0x62626262},
        {"negative counts", 33, 2, -2, -2},
        {"stored words other than the size gives", 33, 2, 1, 4},
        {"a huge size whose stored words fit", 0x7FFFFFFF, 0x7FFFFFFF, 2, 2},
        {"a size of 0 with stored words", 0, 2, 2, 2},
    };
    // The body holds 16 bytes of bits, and several cases would pass a check of the byte count
    // alone. Both -2 x -2 and 1 x 4 give four words, exactly 16 bytes. For 2 x 0x40000001 words
    // the byte count is 2^33 + 8, which wraps to 8 in 32 bits. The counts must therefore be
    // compared with what width and height require, in arithmetic that cannot wrap.
    for (const Case &c : cases) {
        Fixture body;
        body.i32(0).i32(1).i32(2).i32(c.width).i32(c.height).i32(c.words).i32(c.rows).u32(0x123456);
        body.i32(0).i32(0).i32(0).u32(16).u32(0).raw(Bytes(16, 0xFF)).raw(values("After"));
        const Bytes bytes = chunk(chunktag::ObjectRaster, body.bytes);
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Raster);
        MemoryStream in(bytes);
        EXPECT_EQ(o->ReadChunk(in, 0), 0) << c.what; // its layer drops it
        EXPECT_TRUE(o->rasterBits().empty()) << c.what;
        EXPECT_EQ(o->rows(), 0) << c.what;
        // The position and colour precede the bits and are kept even though the chunk fails.
        // Reading stops at the bad sizes, so the caption "After" is not reached and the value
        // stays empty.
        EXPECT_EQ(o->x(), 1) << c.what;
        EXPECT_EQ(o->get_Color(), 0x123456u) << c.what;
        EXPECT_EQ(o->values()->GetValue(2), "") << c.what;
        EXPECT_EQ(o->values()->get_Count(), 4) << c.what; // every schema entry has a value
    }
    // A sound chunk reads whole.
    const Bytes sound = chunk(chunktag::ObjectRaster, kRasterBody);
    MemoryStream in(sound);
    EXPECT_EQ(makeObject(s, TMapObject::Raster)->ReadChunk(in, 0), std::int64_t(sound.size()));
}

TEST_F(ObjectChunk, DamagedVertexCountsAndTruncatedBodies)
{
    // The body has room for three vertices of 8 bytes. A count of 4 is one too many, and
    // 0x20000000 x 8 is 2^32, which becomes 0 in 32-bit arithmetic and would look as if it fitted.
    for (std::int32_t count : {-1, 4, 0x7FFFFFFF, 0x20000000}) {
        const Bytes bytes = chunk(chunktag::ObjectPolyline, Fixture()
                                                                .i32(0).u32(0).i32(0).i32(0).i32(0).u32(16).u32(0)
                                                                .u32(0).i32(-1).u32(1).i32(count)
                                                                .i32(1).i32(2).i32(3).i32(4).i32(5).i32(6)
                                                                .bytes);
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline);
        MemoryStream in(bytes);
        EXPECT_EQ(o->ReadChunk(in, 0), 0) << count; // its layer drops it
        EXPECT_EQ(o->TopsCount(), 0) << count;
    }
    // A body cut anywhere: the object reads what is there. A cut in its own fields fails
    // the chunk (its layer drops it); a cut inside its values chunk only loses the values.
    const size_t valuesAt = kRasterBody.size() - values("Raster").size();
    // The frame is rebuilt around each shortened body, so its length is correct and only the
    // contents are incomplete. Steps of 3 try 66, which still fails inside the bits, and then 69,
    // one byte into the values chunk, from where the chunk succeeds.
    for (size_t cut = 0; cut < kRasterBody.size(); cut += 3) {
        const Bytes bytes = chunk(chunktag::ObjectRaster, Bytes(kRasterBody.begin(), kRasterBody.begin() + cut));
        ComPtr<TMapObject> o = makeObject(s, TMapObject::Raster);
        MemoryStream in(bytes);
        EXPECT_EQ(o->ReadChunk(in, 0), cut <= valuesAt ? 0 : std::int64_t(bytes.size())) << cut;
        EXPECT_EQ(o->values()->get_Count(), 4) << cut;
    }
    // A frame longer than the stream fails.
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Raster);
    // Here the opposite holds: the frame keeps its full length while the stream ends one byte
    // early, so the check is on the frame and not on the fields.
    Bytes longFrame = chunk(chunktag::ObjectRaster, kRasterBody);
    longFrame.resize(longFrame.size() - 1);
    MemoryStream in(longFrame);
    EXPECT_EQ(o->ReadChunk(in, 0), 0);
}
