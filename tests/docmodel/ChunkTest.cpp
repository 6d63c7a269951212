#include "docmodel/ByteStream.h"
#include "docmodel/Chunk.h"

#include "ByteFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::uint32_t kLeafTag = chunktag::make(0x00AA, 1);
constexpr std::uint32_t kListTag = chunktag::make(0x00BB, 1);

// The two shapes every element has: a chunk of fixed fields, and a list of child chunks.
struct Leaf {
    std::int32_t value = -1;
    std::string name;

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const
    {
        ChunkWriter w(stream, position, kLeafTag);
        w.writeInt32(value);
        w.writeText(name);
        return w.finish();
    }
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position)
    {
        ChunkReader r(stream, position);
        if (r.tag() == kLeafTag) {
            r.readInt32(value);
            r.readText(name);
        }
        return r.finish();
    }
};

struct List {
    std::vector<Leaf> items;
    std::int32_t trailer = 0; // a counted field after the children

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const
    {
        ChunkWriter w(stream, position, kListTag);
        for (const Leaf &leaf : items) w.writeChild(leaf);
        return w.finish();
    }
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position)
    {
        items.clear();
        ChunkReader r(stream, position);
        if (r.tag() == kListTag)
            readChildList(r, [] { return std::make_unique<Leaf>(); },
                          [this](std::unique_ptr<Leaf> leaf) { items.push_back(*leaf); });
        return r.finish();
    }
};

// A stream that keeps its bytes in memory in pieces of `piece` bytes (none for 0), so that
// fields straddle the pieces the readers take them from, or come through read() only.
class PieceStream final : public ByteStream {
public:
    PieceStream(Bytes bytes, std::int64_t piece) : memory_(std::move(bytes)), piece_(piece) {}

    std::int64_t size() const override { return memory_.size(); }
    std::int64_t position() const override { return memory_.position(); }
    bool seek(std::int64_t position) override { return memory_.seek(position); }
    std::int64_t read(void *data, std::int64_t count) override { return memory_.read(data, count); }
    bool write(const void *data, std::int64_t count) override
    {
        memoryMoved();
        return memory_.write(data, count);
    }
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override
    {
        const std::span<const std::uint8_t> all = memory_.contiguousAt(position);
        if (piece_ == 0) return {};
        return all.first(std::min<size_t>(all.size(), size_t(piece_ - position % piece_)));
    }

private:
    MemoryStream memory_;
    std::int64_t piece_;
};

// Piece sizes that split words and texts in every way, none, and one piece for all.
const std::int64_t kPieceSizes[] = {0, 1, 3, 4, 5, 8, 1 << 20};

Bytes leafBytes(std::int32_t value, std::string_view name, std::uint32_t tag = kLeafTag)
{
    return Fixture().chunk(tag, Fixture().i32(value).text(name).bytes).bytes;
}

Bytes listBytes(const Bytes &body)
{
    return Fixture().chunk(kListTag, body).bytes;
}

TEST(MemoryStream, SeeksReadsShortAndFillsGapsWithZeros)
{
    MemoryStream s;
    EXPECT_FALSE(s.seek(-1));
    ASSERT_TRUE(s.seek(3));
    ASSERT_TRUE(s.write("ab", 2));
    EXPECT_EQ(s.bytes(), (Bytes{0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(s.position(), 5);

    char buf[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(s.seek(4));
    EXPECT_EQ(s.read(buf, 4), 1);
    EXPECT_EQ(buf[0], 'b');
    ASSERT_TRUE(s.seek(100));
    EXPECT_EQ(s.read(buf, 4), 0);
}

TEST(ChunkWriter, EmptyChunkIsEightBytes)
{
    MemoryStream s;
    ChunkWriter w(s, 0, kListTag);
    EXPECT_EQ(w.finish(), 8);
    EXPECT_EQ(s.bytes(), Fixture().u32(kListTag).i32(0).bytes);
    EXPECT_EQ(s.position(), 8);
}

TEST(ChunkWriter, ParentLengthIsSumOfChildrenAndStreamEndsAtParentEnd)
{
    List list;
    list.items = {{7, "ab"}, {-2, ""}};
    MemoryStream s;
    ASSERT_TRUE(s.seek(5)); // chunks are written at the position given, not at 0
    const std::int64_t size = list.WriteChunk(s, 5);

    const Bytes expected = concat({Bytes(5, 0), listBytes(concat({leafBytes(7, "ab"), leafBytes(-2, "")}))});
    EXPECT_EQ(s.bytes(), expected);
    EXPECT_EQ(size, std::int64_t(expected.size()) - 5);
    EXPECT_EQ(s.position(), 5 + size);
}

TEST(ChunkWriter, ChildFailureFailsParent)
{
    MemoryStream s;
    ChunkWriter w(s, 0, kListTag);
    w.writeChildWith([](ByteStream &, std::int64_t) { return std::int64_t(0); });
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.finish(), 0);
}

TEST(ChunkReader, RoundTripAndCountedFieldAfterChild)
{
    List list;
    list.items = {{1, "one"}, {2, "\xc0\xff"}};
    MemoryStream s;
    const std::int64_t size = list.WriteChunk(s, 0);
    ASSERT_GT(size, 0);

    List back;
    EXPECT_EQ(back.ReadChunk(s, 0), size);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[1].value, 2);
    EXPECT_EQ(back.items[1].name, "\xc0\xff");
    EXPECT_EQ(s.position(), size);

    // A field that directly follows a child chunk is read where the child ended.
    MemoryStream t(concat({Fixture().u32(kListTag).i32(12 + 4 + 4).bytes, leafBytes(9, ""),
                           Fixture().i32(77).bytes}));
    ChunkReader r(t, 0);
    Leaf leaf;
    ASSERT_TRUE(r.readChild(leaf));
    std::int32_t after = 0;
    ASSERT_TRUE(r.readInt32(after));
    EXPECT_EQ(after, 77);
    EXPECT_FALSE(r.more());
}

TEST(ChunkReader, SkipsUnknownTagsAndHigherVersionsWhole)
{
    // A list whose children are all of unknown tags reads as empty, and reading goes on
    // exactly after the list.
    const Bytes body = concat({leafBytes(1, "x", chunktag::make(0x00CC, 1)),
                               leafBytes(2, "y", chunktag::make(0x00AA, 2))});
    MemoryStream s(concat({listBytes(body), leafBytes(5, "next")}));
    List list;
    const std::int64_t next = list.ReadChunk(s, 0);
    EXPECT_EQ(next, std::int64_t(8 + body.size()));
    EXPECT_EQ(list.items.size(), 2u); // read as leaves that accepted nothing
    EXPECT_EQ(list.items[0].value, -1);
    EXPECT_EQ(list.items[1].name, "");

    Leaf following;
    EXPECT_GT(following.ReadChunk(s, next), 0);
    EXPECT_EQ(following.name, "next");

    // A list of a higher body version is skipped whole.
    Bytes v2 = listBytes(leafBytes(1, "x"));
    v2[0] = 2;
    MemoryStream t(v2);
    EXPECT_EQ(list.ReadChunk(t, 0), std::int64_t(v2.size()));
    EXPECT_TRUE(list.items.empty());
}

TEST(ChunkReader, NextTagPeeksAndSkipChildMovesPast)
{
    MemoryStream s(listBytes(concat({leafBytes(1, "a"), leafBytes(2, "b")})));
    ChunkReader r(s, 0);
    EXPECT_EQ(r.nextTag(), kLeafTag);
    EXPECT_TRUE(r.skipChild());
    Leaf leaf;
    ASSERT_TRUE(r.readChild(leaf));
    EXPECT_EQ(leaf.name, "b");
    EXPECT_EQ(r.nextTag(), std::nullopt);
}

// Each hostile frame must end quickly with the right result.
struct HostileCase {
    const char *what;
    Bytes stream;
    std::int64_t expectedNext; // what List::ReadChunk(stream, 0) returns
    size_t expectedItems;
    int expectedSkipped; // children counted on the stream's damage
};

TEST(ChunkReader, HostileFramesEndQuicklyWithTheRightResult)
{
    const Bytes good = leafBytes(1, "a"); // 17 bytes
    const std::int64_t goodSize = std::int64_t(good.size());
    const std::vector<HostileCase> cases = {
        {"negative length", Fixture().u32(kListTag).i32(-1).bytes, 0, 0, 0},
        {"length -8 (points back at its own start)", Fixture().u32(kListTag).i32(-8).bytes, 0, 0, 0},
        {"length past the end of the stream", Fixture().u32(kListTag).i32(100).i32(0).bytes, 0, 0, 0},
        {"largest length", Fixture().u32(kListTag).i32(0x7FFFFFFF).bytes, 0, 0, 0},
        {"frame cut short", Fixture().u32(kListTag).raw({1, 0}).bytes, 0, 0, 0},
        // A child frame that does not fit ends the list: where a next child would begin is
        // unknown. The parent keeps what it read.
        {"child runs past its parent",
         concat({listBytes(concat({good, Fixture().u32(kLeafTag).i32(9).bytes})), Bytes(20, 0)}),
         8 + goodSize + 8, 1, 1},
        {"child with a negative length",
         listBytes(concat({good, Fixture().u32(kLeafTag).i32(-8).bytes, good})), 8 + 2 * goodSize + 8, 1, 1},
        // A child whose fields do not fit its sound frame is dropped, and the list goes on.
        {"child text length 2^31-1",
         listBytes(Fixture().u32(kLeafTag).i32(8).i32(1).i32(0x7FFFFFFF).bytes), 8 + 16, 0, 1},
        {"damaged child between two sound ones",
         listBytes(concat({good, Fixture().u32(kLeafTag).i32(8).i32(1).i32(0x7FFFFFFF).bytes, good})),
         8 + 2 * goodSize + 16, 2, 1},
        {"trailing bytes too few for a frame", listBytes(concat({good, Bytes{1, 2, 3}})), 8 + goodSize + 3, 1, 1},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream s(c.stream);
        List list;
        EXPECT_EQ(list.ReadChunk(s, 0), c.expectedNext);
        EXPECT_EQ(list.items.size(), c.expectedItems);
        int skipped = 0;
        for (const auto &[kind, count] : s.damage().skipped) skipped += count;
        EXPECT_EQ(skipped, c.expectedSkipped);
        for (const std::int64_t piece : kPieceSizes) {
            SCOPED_TRACE(piece);
            PieceStream p(c.stream, piece);
            EXPECT_EQ(list.ReadChunk(p, 0), c.expectedNext);
            EXPECT_EQ(list.items.size(), c.expectedItems);
            EXPECT_EQ(p.damage().skipped, s.damage().skipped);
        }
    }
}

TEST(ChunkReader, ReadsTheSameWhateverPiecesTheStreamKeepsInMemory)
{
    List list;
    list.items = {{1, "one"}, {-7, ""}, {0x12345678, std::string(40, 'x')}, {2, "\xc0\xff"}};
    MemoryStream written;
    const std::int64_t size = list.WriteChunk(written, 0);
    // A field after the list, and texts in both forms, one cut short by its chunk.
    const Bytes bytes = concat({written.bytes(), Fixture().i32(77).ztext("abc").text("tail").bytes});
    for (const std::int64_t piece : kPieceSizes) {
        SCOPED_TRACE(piece);
        PieceStream s(bytes, piece);
        List back;
        ASSERT_EQ(back.ReadChunk(s, 0), size);
        ASSERT_EQ(back.items.size(), list.items.size());
        for (size_t i = 0; i < list.items.size(); ++i) {
            EXPECT_EQ(back.items[i].value, list.items[i].value);
            EXPECT_EQ(back.items[i].name, list.items[i].name);
        }
        ByteReader r(s, size, std::int64_t(bytes.size()) - 2);
        std::int32_t after = 0;
        std::string z, tail = "kept";
        EXPECT_TRUE(r.readInt32(after));
        EXPECT_EQ(after, 77);
        EXPECT_TRUE(r.readZText(z));
        EXPECT_EQ(z, "abc");
        EXPECT_FALSE(r.readText(tail)); // two of its bytes lie past the reader's end
        EXPECT_EQ(tail, "kept");
        EXPECT_TRUE(r.failed());

        // A word cut by the reader's end is not read, though the stream holds its bytes.
        ByteReader cut(s, 0, 6);
        std::uint32_t word = 0;
        EXPECT_TRUE(cut.readUInt32(word));
        EXPECT_FALSE(cut.readUInt32(word));
        EXPECT_EQ(cut.position(), 4);
    }
}

TEST(ChunkReader, ChildThatDoesNotProgressIsPassedOverByItsFrame)
{
    MemoryStream s(listBytes(concat({leafBytes(1, "a"), leafBytes(2, "b")})));
    ChunkReader r(s, 0);
    int calls = 0;
    while (r.more()) {
        ++calls;
        EXPECT_FALSE(r.readChildWith([](ByteStream &, std::int64_t position) { return position; }));
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.damage().count(0x00AA), 2);
    EXPECT_EQ(r.finish(), s.size()); // the parent still ends at its own end
}

TEST(ByteReader, CountsAndLengthsAreCheckedAgainstBytesLeft)
{
    MemoryStream s(Fixture().i32(0x7FFFFFFF).i32(3).i32(1).i32(2).i32(3).bytes);
    {
        ByteReader r(s, 0, s.size());
        std::int32_t n = -5;
        EXPECT_FALSE(r.readCount(n, 1));
        EXPECT_EQ(n, -5);
        EXPECT_FALSE(r.more()); // the reader has ended
    }
    {
        ByteReader r(s, 4, s.size());
        std::int32_t n = 0;
        EXPECT_TRUE(r.readCount(n, 4));
        EXPECT_EQ(n, 3);
    }
    {
        ByteReader r(s, 4, s.size());
        std::int32_t n = 0;
        EXPECT_FALSE(r.readCount(n, 5)); // 3 elements of 5 bytes do not fit in 12
    }
    {
        ByteReader r(s, 0, s.size());
        std::string text = "kept";
        EXPECT_FALSE(r.readText(text));
        EXPECT_EQ(text, "kept");
    }
}

TEST(ByteReader, ZeroTerminatedTexts)
{
    MemoryStream s(Fixture().i32(4).raw({'a', 'b', 'c', 0}).i32(2).raw({'x', 'y'}).i32(3).raw({'p', 0, 'q'}).bytes);
    ByteReader r(s, 0, s.size());
    std::string a, b, c;
    ASSERT_TRUE(r.readZText(a));
    ASSERT_TRUE(r.readZText(b));
    ASSERT_TRUE(r.readZText(c));
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "xy"); // no zero: the bytes are taken as they are
    EXPECT_EQ(c, "p");

    MemoryStream out;
    ByteWriter w(out, 0);
    w.writeZText("abc");
    EXPECT_EQ(out.bytes(), Fixture().i32(4).raw({'a', 'b', 'c', 0}).bytes);
}

TEST(FileHeader, WritesAndReadsVersionAndRefusesBadMagicOrNoVersion)
{
    MemoryStream s;
    ByteWriter w(s, 0);
    WriteFileHeader(w);
    EXPECT_EQ(s.bytes(), (Bytes{0x20, 0x64, 0x6D, 0x76, 3, 0, 0, 0, 0, 0, 0, 0}));
    ByteReader r(s, 0, s.size());
    EXPECT_EQ(ReadFileHeader(r), 3);
    EXPECT_EQ(r.position(), 12);

    // The reserved word is never read: a header of magic and version alone is enough.
    MemoryStream eight(Bytes(s.bytes().begin(), s.bytes().begin() + 8));
    ByteReader r8(eight, 0, eight.size());
    EXPECT_EQ(ReadFileHeader(r8), 3);

    Bytes bad = s.bytes();
    bad[0] = 0x21;
    for (const Bytes &b : {bad, Bytes(s.bytes().begin(), s.bytes().begin() + 6), Bytes{}}) {
        MemoryStream t(b);
        ByteReader rb(t, 0, t.size());
        EXPECT_EQ(ReadFileHeader(rb), std::nullopt);
    }
}

TEST(FileStream, WritesChunksThroughATemporaryFileAndReadsThemBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("doc.vmd");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    List list;
    list.items = {{3, "file"}};
    {
        auto out = FileStream::createForWriting(path);
        ASSERT_TRUE(out);
        ASSERT_GT(list.WriteChunk(*out, 0), 0);
        // Dropped without commit: the old file stays.
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    {
        auto out = FileStream::createForWriting(path);
        ASSERT_TRUE(out);
        ASSERT_GT(list.WriteChunk(*out, 0), 0);
        EXPECT_TRUE(out->commit());
    }
    auto in = FileStream::openForReading(path);
    ASSERT_TRUE(in);
    const Bytes expected = listBytes(leafBytes(3, "file"));
    EXPECT_EQ(in->size(), std::int64_t(expected.size()));
    List back;
    EXPECT_EQ(back.ReadChunk(*in, 0), std::int64_t(expected.size()));
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].name, "file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.vmd"});

    EXPECT_FALSE(FileStream::openForReading(dir.filePath("missing.vmd")));
}

} // namespace
