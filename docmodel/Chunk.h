// Reading and writing the chunks of the document file.
//
// Every stored element has `WriteChunk(stream, position) -> size` (0 on failure) and
// `ReadChunk(stream, position) -> next position` (0 on failure). They are written with
// these classes in a few lines:
//
//     std::int64_t TThing::WriteChunk(ByteStream &stream, std::int64_t position) const
//     {
//         ChunkWriter w(stream, position, chunktag::Thing);
//         w.writeInt32(count_);
//         w.writeText(name_);
//         for (TChild *child : children_) w.writeChild(*child);
//         return w.finish();
//     }
//
//     std::int64_t TThing::ReadChunk(ByteStream &stream, std::int64_t position)
//     {
//         clear();
//         ChunkReader r(stream, position);
//         if (r.tag() == chunktag::Thing) {
//             r.readInt32(count_);
//             r.readText(name_);
//             readChildList(r, [] { return ComPtr<TChild>::adopt(new TChild); },
//                           [this](ComPtr<TChild> child) { children_.append(child.detach()); });
//         }
//         return r.finish();
//     }
//
// The reader is bounded in one place: a chunk's frame must lie inside the chunk that
// contains it (the stream keeps a stack of their ends) and inside the stream, and a length
// that is negative or runs past that end makes the frame invalid. Field reads never cross
// the chunk's end; counts and text lengths are checked against the bytes left before
// anything is allocated; a child must end after it starts and inside its parent.
//
// Damage is absorbed by the nearest chunk whose frame is sound. A field, count or text that
// does not fit its body ends the reader and makes the chunk fail (finish() answers 0), so
// its element is dropped where it stands in a list. The parent counts the failed child on
// the stream (ByteStream::damage()), passes over its bytes and reads on: the rest of a list
// survives a bad element. A child whose frame does not fit the parent is counted too, but
// nothing after it can be found, so it ends the parent's reading, which keeps what it read.
// A chunk whose tag a reader does not accept is skipped whole by finish(). The elements that
// follow a frame that does not fit are counted as lost with it: by the row of sound frames
// found after the bad one that fills the rest of the list; when none does, the rest is told
// as lost (LoadDamage::restLost) and counted by the list's stored count where it has one,
// never below the frames of the list's kind found there. The search reads the bytes behind
// the bad frame once, however long the list.
//
// A file cut short (an interrupted copy) ends inside chunks whose frames fit their parents
// but not the file. Such a chunk is read as far as the file goes: one that holds a list
// (chunktag::holdsList) keeps the elements that lie wholly before the cut and ends there
// without failing; any other is one element and fails, so it is dropped whole. The stream's
// damage then says that the file was cut (LoadDamage::cut).
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/ChunkTags.h"
#include "docmodel/LittleEndian.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// A bounded cursor over part of a stream; the base of ChunkReader, and on its own the
// reader of the file header and of the top-level chunks that follow it.
// A chunk's frame as a reader found it: its tag and where its body lies.
struct ChunkFrame {
    std::uint32_t tag = 0;
    std::int64_t bodyBegin = 0;
    std::int64_t bodyEnd = 0; // by the frame: past the stream's end when `cut`
    bool cut = false;
};

class ByteReader {
public:
    // Reads [begin, end), clipped to the stream's current read limit. An `end` past the end
    // of the stream (ToEndOfFile for the top level of a document) lets the chunks at the
    // end run past the file: the file was cut short there.
    ByteReader(ByteStream &stream, std::int64_t begin, std::int64_t end);
    static constexpr std::int64_t ToEndOfFile = std::numeric_limits<std::int64_t>::max();
    ~ByteReader();
    ByteReader(const ByteReader &) = delete;
    ByteReader &operator=(const ByteReader &) = delete;

    std::int64_t position() const { return cursor_; }
    std::int64_t end() const { return end_; }
    std::int64_t bytesLeft() const { return ok_ ? end_ - cursor_ : 0; }
    bool ok() const { return ok_; }
    // True while nothing failed and bytes are left: the condition of every list loop.
    bool more() const { return bytesLeft() > 0; }

    // Each read fails (false, `out` unchanged, the reader ended) when the bytes are not there.
    // The words are taken here from the window when they lie in it (most do).
    bool readUInt32(std::uint32_t &out)
    {
        if (!ok_ || cursor_ < windowBegin_ || windowEnd_ - cursor_ < 4 || windowMoves_ != stream_.memoryMoves())
            return readUInt32Slow(out);
        out = le::getU32(window_ + (cursor_ - windowBegin_));
        cursor_ += 4;
        return true;
    }
    bool readInt32(std::int32_t &out)
    {
        std::uint32_t bits;
        if (!readUInt32(bits)) return false;
        out = std::int32_t(bits);
        return true;
    }
    bool readFloat(float &out)
    {
        std::uint32_t bits;
        if (!readUInt32(bits)) return false;
        out = le::toFloat(bits);
        return true;
    }
    bool readByte(std::uint8_t &out);
    // `count` raw bytes; a negative count or one above bytesLeft() fails before allocating.
    bool readBytes(std::int64_t count, std::string &out);
    // `count` raw bytes into the caller's buffer; fails as readBytes does.
    bool readInto(void *data, std::int64_t count);
    // `count` raw bytes without a copy where the stream keeps them in memory, else copied
    // into `buffer`; fails as readBytes does. `out` is valid until the next read.
    bool readView(std::int64_t count, std::string &buffer, std::string_view &out);
    bool skip(std::int64_t count);
    // A text stored as an int32 length and that many bytes.
    bool readText(std::string &out);
    // A text of the property chunks: an int32 length that counts a terminating zero, then
    // the bytes; the text ends at the first zero (or takes all bytes when there is none).
    bool readZText(std::string &out);
    // An element count: fails when negative or when `count * minBytesEach` exceeds the
    // bytes left, so a hostile count never drives an allocation or a long loop.
    bool readCount(std::int32_t &out, std::int64_t minBytesEach);

    // The tag of the chunk at the cursor without moving; nullopt when no frame fits.
    std::optional<std::uint32_t> nextTag();
    // Lets `element.ReadChunk(stream, position)` read the chunk at the cursor and moves
    // past it. False when the child failed or did not end after its start and inside this
    // reader: the child is counted as skipped, and the cursor moves past it by its frame
    // when that fits; otherwise this reader ends (a missing child at the end of the body
    // makes this chunk fail).
    template <class Element>
    bool readChild(Element &element)
    {
        return ok_ && takeChild(element.ReadChunk(stream_, cursor_));
    }
    // The same for a reader that is not a ReadChunk member: f(stream, position) -> next.
    template <class ReadFn>
    bool readChildWith(ReadFn &&read)
    {
        return ok_ && takeChild(read(stream_, cursor_));
    }
    // Moves past the chunk at the cursor without reading it.
    bool skipChild();
    // A counted list of children of `kind` ended with `unread` of its elements not read
    // (after a child whose frame did not fit, or at the end of a file cut short): they are
    // counted as skipped, less those already found after the bad frame.
    void countUnread(std::uint16_t kind, std::int64_t unread);

    // Ends the reader: later reads fail and more() is false.
    void stop();
    // Ends the reader because the bytes were not what it reads: stop(), and the chunk fails.
    void fail();
    bool failed() const { return failed_; }

protected:
    // `ok` false gives a reader that has nothing to read (an invalid chunk frame);
    // `holdsList` tells whether the chunk keeps what it read when the file ends inside it.
    ByteReader(ByteStream &stream, std::int64_t begin, std::int64_t end, bool ok, bool holdsList);

    // Whether the file ends before this reader's end by its frame.
    bool cutShort() const { return declaredEnd_ > end_; }
    // Whether what this reader passes over is counted: not inside an element that the cut
    // runs through, which is counted as one when it is dropped.
    bool countsLosses() const { return holdsList_ || !cutShort(); }
    bool holdsList() const { return holdsList_; }
    // Where this reader ends by its frame (past end() when the file was cut short inside it).
    std::int64_t declaredEnd() const { return declaredEnd_; }
    // Counts `count` elements of `kind` as skipped, unless they lie inside an element that
    // the cut of the file runs through.
    void skipped(std::uint16_t kind, std::int64_t count);

    ByteStream &stream_;

private:
    bool readRaw(void *data, std::int64_t count);
    bool readUInt32Slow(std::uint32_t &out);
    // Whether the `count` bytes at the cursor lie in the window, taken anew when needed.
    bool inWindow(std::int64_t count);
    bool takeChild(std::int64_t next);
    // After a child failed: counts it as skipped and moves past it when its frame fits.
    bool passFailedChild();
    // A read of `count` bytes that are not there: the reader stops where the file was cut
    // short, and fails otherwise.
    void missing(std::int64_t count);
    // Counts as skipped the elements that followed the bad frame at `badAt`.
    void countLostAfter(std::int64_t badAt, std::uint16_t kind);
    // The frame of the child at the cursor, as the child's own reader found it when it is
    // the one that ended last.
    std::optional<ChunkFrame> childFrame();

    std::int64_t cursor_ = 0;
    std::int64_t end_ = 0;
    std::int64_t declaredEnd_ = 0;
    bool ok_ = true;
    bool failed_ = false;
    bool holdsList_ = true;
    // After a bad frame of kind lostKind_: how many frames of that kind countLostAfter()
    // found behind it.
    std::uint16_t lostKind_ = 0;
    std::int64_t lostFound_ = 0;
    // The piece of stream memory that fields are copied from without a read() call each:
    // the bytes [windowBegin_, windowEnd_) at window_, taken when the stream's memory had
    // moved windowMoves_ times. Kept across children while the stream keeps that memory, so
    // the fields and tags between them come from it without asking the stream again.
    const std::uint8_t *window_ = nullptr;
    std::int64_t windowBegin_ = 0;
    std::int64_t windowEnd_ = 0;
    std::uint64_t windowMoves_ = 0;
};

// The reader of one chunk: validates the frame at `position` and reads its body.
class ChunkReader : public ByteReader {
public:
    ChunkReader(ByteStream &stream, std::int64_t position);

    // False when the frame does not lie inside the containing chunk and the stream.
    bool valid() const { return valid_; }
    // The chunk's tag; 0 for an invalid frame, which no reader accepts.
    std::uint32_t tag() const { return tag_; }
    std::int64_t chunkEnd() const { return chunkEnd_; }
    ~ChunkReader();
    // What ReadChunk returns: seeks the stream to the chunk's end and returns that
    // position; 0 for an invalid frame and for a body that failed (fail()).
    std::int64_t finish();
    // The frame is sound but the element cannot read the chunk as what its tag claims (a
    // tag of another kind, or a version it does not know), so it stays a stand-in at its
    // place: counted as an element of `kind` not opened.
    void countNotOpened(std::uint16_t kind);

    using Frame = ChunkFrame;
    // The frame at `position` when it lies inside the stream's current read limit, or runs
    // past the end of a file cut short but not past the frame of its parent (`cut`).
    static std::optional<Frame> readFrame(ByteStream &stream, std::int64_t position);
    // The same for the frame's 8 bytes taken from elsewhere, read under those limits.
    static std::optional<Frame> frameFrom(const std::uint8_t *bytes, std::int64_t position, std::int64_t limit,
                                          std::int64_t declaredLimit);

private:
    ChunkReader(ByteStream &stream, std::int64_t position, const std::optional<Frame> &frame);

    std::int64_t position_;
    bool valid_;
    std::uint32_t tag_;
    std::int64_t chunkEnd_;
};

// A cursor that writes from a start position; the base of ChunkWriter, and on its own the
// writer of the file header and the top-level chunks. The first failure is kept: ok()
// turns false and later writes do nothing.
class ByteWriter {
public:
    ByteWriter(ByteStream &stream, std::int64_t position);
    ByteWriter(const ByteWriter &) = delete;
    ByteWriter &operator=(const ByteWriter &) = delete;

    // Where the next byte goes.
    std::int64_t position() const { return cursor_; }
    // Bytes written since the start position.
    std::int64_t written() const { return cursor_ - start_; }
    bool ok() const { return ok_; }

    void writeInt32(std::int32_t value);
    void writeUInt32(std::uint32_t value);
    void writeByte(std::uint8_t value);
    void writeFloat(float value);
    void writeBytes(std::string_view bytes);
    // An int32 length and the bytes.
    void writeText(std::string_view text);
    // The property chunks' form: an int32 length + 1, the bytes, a zero byte.
    void writeZText(std::string_view text);

    // Lets `element.WriteChunk(stream, position)` write its chunk at the cursor and moves
    // past it; a child that returns 0 fails this writer.
    template <class Element>
    void writeChild(Element &&element)
    {
        if (ok_) takeChild(element.WriteChunk(stream_, cursor_));
    }
    template <class WriteFn>
    void writeChildWith(WriteFn &&write)
    {
        if (ok_) takeChild(write(stream_, cursor_));
    }

    // Marks the writing as failed (for a caller's own checks).
    void fail() { ok_ = false; }

protected:
    ByteStream &stream_;
    std::int64_t start_;

private:
    void writeRaw(const void *data, std::int64_t count);
    void takeChild(std::int64_t size);

    std::int64_t cursor_;
    bool ok_ = true;
};

// The writer of one chunk: writes the tag and a length of 0, then the body; finish()
// patches the length.
class ChunkWriter : public ByteWriter {
public:
    ChunkWriter(ByteStream &stream, std::int64_t position, std::uint32_t tag);
    // What WriteChunk returns: patches the body length, leaves the stream at the chunk's
    // end and returns 8 + length; 0 when any write failed or the body is too long.
    std::int64_t finish();
};

// Reads child chunks until the body ends: `make()` gives a new element (an owning
// pointer), `keep(element)` takes it once it has read its chunk; an element whose read
// failed is dropped with its pointer, and the list goes on after it where it can.
template <class Make, class Keep>
void readChildList(ByteReader &reader, Make &&make, Keep &&keep)
{
    while (reader.more()) {
        auto element = make();
        if (reader.readChild(*element)) keep(std::move(element));
    }
}

// The same for a list of `count` children of `kind`, as a counted list stores them.
template <class Make, class Keep>
void readCountedChildList(ByteReader &reader, std::uint16_t kind, std::int32_t count, Make &&make, Keep &&keep)
{
    std::int32_t i = 0;
    for (; i < count && reader.more(); ++i) {
        auto element = make();
        if (reader.readChild(*element)) keep(std::move(element));
    }
    reader.countUnread(kind, count - i);
}

// The 12-byte file header: magic, format version, a reserved word.
void WriteFileHeader(ByteWriter &writer, std::int32_t version = docfile::VersionWritten);
// The version when the magic and the version are there and the magic is right; nullopt
// otherwise. The reserved word is passed over when present, never required.
std::optional<std::int32_t> ReadFileHeader(ByteReader &reader);

// The text before the first zero byte (all of `bytes` when there is none).
std::string_view textBeforeZero(std::string_view bytes);
