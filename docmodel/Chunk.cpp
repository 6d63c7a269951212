#include "docmodel/Chunk.h"

#include "docmodel/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

// ---- ByteReader ----------------------------------------------------------------------------

ByteReader::ByteReader(ByteStream &stream, std::int64_t begin, std::int64_t end)
    : ByteReader(stream, begin, end, true, true)
{
}

ByteReader::ByteReader(ByteStream &stream, std::int64_t begin, std::int64_t end, bool ok, bool holdsList)
    : stream_(stream), ok_(ok), holdsList_(holdsList)
{
    end_ = std::clamp<std::int64_t>(end, 0, stream.readLimit());
    declaredEnd_ = std::clamp<std::int64_t>(end, end_, std::max(end_, stream.declaredLimit()));
    cursor_ = std::clamp<std::int64_t>(begin, 0, end_);
    stream_.readLimits_.push_back({end_, declaredEnd_});
    if (ok_) inWindow(0); // most readers find all their fields in this first window
}

ByteReader::~ByteReader()
{
    stream_.readLimits_.pop_back();
    if (stream_.readLimits_.empty()) stream_.endedFrame_ = {};
}

void ByteReader::stop()
{
    ok_ = false;
}

void ByteReader::fail()
{
    // Reads after the reader ended (stop()) fail without making the chunk fail.
    if (ok_) failed_ = true;
    stop();
}

bool ByteReader::inWindow(std::int64_t count)
{
    if (cursor_ < windowBegin_ || count > windowEnd_ - cursor_ || windowMoves_ != stream_.memoryMoves()) {
        const std::span<const std::uint8_t> piece = stream_.contiguousAt(cursor_);
        windowMoves_ = stream_.memoryMoves();
        window_ = piece.data();
        windowBegin_ = cursor_;
        windowEnd_ = cursor_ + std::min<std::int64_t>(std::int64_t(piece.size()), end_ - cursor_);
    }
    return count <= windowEnd_ - cursor_;
}

void ByteReader::missing(std::int64_t count)
{
    if (cutShort() && count >= 0 && count <= declaredEnd_ - cursor_) stop();
    else fail();
}

bool ByteReader::readRaw(void *data, std::int64_t count)
{
    if (count < 0 || count > bytesLeft()) {
        missing(count);
        return false;
    }
    if (count == 0) return ok_;
    if (inWindow(count)) {
        std::memcpy(data, window_ + (cursor_ - windowBegin_), size_t(count));
        cursor_ += count;
        return true;
    }
    if ((stream_.position() != cursor_ && !stream_.seek(cursor_)) ||
        stream_.read(data, count) != count) {
        fail();
        return false;
    }
    cursor_ += count;
    return true;
}

bool ByteReader::readUInt32Slow(std::uint32_t &out)
{
    unsigned char bytes[4];
    if (!readRaw(bytes, 4)) return false;
    out = le::getU32(bytes);
    return true;
}

bool ByteReader::readByte(std::uint8_t &out)
{
    return readRaw(&out, 1);
}

bool ByteReader::readBytes(std::int64_t count, std::string &out)
{
    if (count < 0 || count > bytesLeft()) {
        missing(count);
        return false;
    }
    std::string bytes(size_t(count), '\0');
    if (!readRaw(bytes.data(), count)) return false;
    out = std::move(bytes);
    return true;
}

bool ByteReader::readView(std::int64_t count, std::string &buffer, std::string_view &out)
{
    if (count < 0 || count > bytesLeft()) {
        missing(count);
        return false;
    }
    if (count > 0 && inWindow(count)) {
        out = {reinterpret_cast<const char *>(window_ + (cursor_ - windowBegin_)), size_t(count)};
        cursor_ += count;
        return true;
    }
    buffer.resize(size_t(count));
    if (!readRaw(buffer.data(), count)) return false;
    out = buffer;
    return true;
}

bool ByteReader::readInto(void *data, std::int64_t count)
{
    return readRaw(data, count);
}

bool ByteReader::skip(std::int64_t count)
{
    if (count < 0 || count > bytesLeft()) {
        missing(count);
        return false;
    }
    cursor_ += count;
    return true;
}

bool ByteReader::readText(std::string &out)
{
    std::int32_t length;
    std::string buffer;
    std::string_view bytes;
    if (!readInt32(length) || !readView(length, buffer, bytes)) return false;
    out.assign(bytes);
    return true;
}

bool ByteReader::readZText(std::string &out)
{
    std::int32_t length;
    std::string buffer;
    std::string_view bytes;
    if (!readInt32(length) || !readView(length, buffer, bytes)) return false;
    out.assign(textBeforeZero(bytes));
    return true;
}

bool ByteReader::readCount(std::int32_t &out, std::int64_t minBytesEach)
{
    std::int32_t count;
    if (!readInt32(count)) return false;
    // A list cut short may count elements beyond the cut: its reading ends there. Anything
    // else allocates by its count, so the count must fit the bytes that are there.
    const std::int64_t room = holdsList_ ? declaredEnd_ - cursor_ : bytesLeft();
    if (count < 0 || count > room / std::max<std::int64_t>(minBytesEach, 1)) {
        fail();
        return false;
    }
    out = count;
    return true;
}

std::optional<std::uint32_t> ByteReader::nextTag()
{
    if (bytesLeft() < docfile::FrameSize) return std::nullopt;
    const std::int64_t at = cursor_;
    std::uint32_t tag;
    if (!readUInt32(tag)) return std::nullopt;
    cursor_ = at;
    return tag;
}

bool ByteReader::skipChild()
{
    if (!ok_) return false;
    std::int64_t next = 0;
    {
        const ChunkReader child(stream_, cursor_);
        if (child.valid()) next = child.chunkEnd();
    }
    return takeChild(next);
}

void ByteReader::skipped(std::uint16_t kind, std::int64_t count)
{
    if (count > 0 && countsLosses())
        stream_.damage_.skipped[kind] += int(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

void ByteReader::countUnread(std::uint16_t kind, std::int64_t unread)
{
    skipped(kind, unread - (kind == lostKind_ ? lostFound_ : 0));
}

bool ByteReader::takeChild(std::int64_t next)
{
    if (next <= cursor_ || next > end_) return passFailedChild();
    cursor_ = next;
    return true;
}

bool ByteReader::passFailedChild()
{
    const std::int64_t left = end_ - cursor_;
    // The file ends here or inside the next child's frame: the list ends at the cut.
    if (cutShort() && left < docfile::FrameSize) {
        if (left > 0) stream_.damage_.cut = true;
        stop();
        return false;
    }
    // A child missing at the end of the body: this chunk is the damaged one.
    if (left <= 0) {
        fail();
        return false;
    }
    const std::optional<ChunkReader::Frame> frame = childFrame();
    std::uint16_t kind = 0;
    if (frame) kind = chunktag::kindOf(frame->tag);
    else if (left >= 4 && stream_.seek(cursor_)) {
        unsigned char bytes[4];
        if (stream_.read(bytes, 4) == 4) kind = chunktag::kindOf(le::getU32(bytes));
    }
    skipped(kind, 1);
    if (frame) {
        cursor_ = std::min(frame->bodyEnd, end_);
        return false;
    }
    // Where the next child would begin is unknown: the rest of the list is lost.
    if (countsLosses()) countLostAfter(cursor_, kind);
    stop();
    return false;
}

std::optional<ChunkFrame> ByteReader::childFrame()
{
    const ByteStream::EndedFrame &ended = stream_.endedFrame_;
    if (ended.position == cursor_ && ended.limit.end == stream_.readLimit() &&
        ended.limit.declared == stream_.declaredLimit())
        return ChunkFrame{ended.tag, cursor_ + docfile::FrameSize, ended.bodyEnd, ended.bodyEnd > ended.limit.end};
    return ChunkReader::readFrame(stream_, cursor_);
}

namespace {

// The bytes of [first, end) from the end to the start, in large pieces of a buffer of their
// own, so that each byte is read once (the few of a frame that straddles two pieces twice)
// and the stream's window, which the readers around go on with, stays where it is. A piece
// holds the whole frame of every position from its end - FrameSize down to its begin.
class BackwardPieces {
public:
    BackwardPieces(ByteStream &stream, std::int64_t first, std::int64_t end)
        : stream_(stream), first_(first), last_(end), begin_(end), buffer_(size_t(std::min(end - first, kPiece)))
    {
    }
    // Takes the piece before the current one; false at the range's start or a failed read.
    bool next()
    {
        if (begin_ <= first_) return false;
        end_ = std::min(last_, begin_ + docfile::FrameSize - 1);
        begin_ = std::max(first_, end_ - std::int64_t(buffer_.size()));
        return stream_.seek(begin_) && stream_.read(buffer_.data(), end_ - begin_) == end_ - begin_;
    }
    std::int64_t begin() const { return begin_; }
    std::int64_t end() const { return end_; }
    const std::uint8_t *at(std::int64_t position) const { return buffer_.data() + (position - begin_); }

private:
    static constexpr std::int64_t kPiece = std::int64_t(1) << 20;
    ByteStream &stream_;
    const std::int64_t first_;
    const std::int64_t last_;
    std::int64_t begin_;
    std::int64_t end_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// One bit for each of `count` positions.
class PositionBits {
public:
    explicit PositionBits(std::int64_t count) : count_(count), words_(size_t((count + 63) / 64)) {}
    void set(std::int64_t i) { words_[size_t(i / 64)] |= std::uint64_t(1) << (i % 64); }
    bool test(std::int64_t i) const { return (words_[size_t(i / 64)] >> (i % 64)) & 1; }
    // The first position at or after `i` whose bit is set; -1 when there is none.
    std::int64_t nextSet(std::int64_t i) const
    {
        if (i < 0 || i >= count_) return -1;
        std::uint64_t bits = words_[size_t(i / 64)] & (~std::uint64_t(0) << (i % 64));
        for (size_t w = size_t(i / 64);;) {
            if (bits) return std::int64_t(w) * 64 + std::countr_zero(bits);
            if (++w == words_.size()) return -1;
            bits = words_[w];
        }
    }

private:
    std::int64_t count_;
    std::vector<std::uint64_t> words_;
};

} // namespace

void ByteReader::countLostAfter(std::int64_t badAt, std::uint16_t kind)
{
    // The elements behind the bad frame are found as the first row of sound frames, each of a
    // kind of this file, that begins with one of the bad frame's kind and fills the rest of
    // the body exactly (or runs into the end of a file cut short). Failing that, a row that
    // begins with any kind: the bad element was the last of its list, and the row holds its
    // own children and what follows the list. Whether the row from a position fills depends
    // only on where its first frame ends, so one pass from the end to the start finds both.
    const std::int64_t first = badAt + 1;
    if (end_ - first < docfile::FrameSize) return;
    const std::int64_t limit = stream_.readLimit();
    const std::int64_t declared = stream_.declaredLimit();
    // The parts of elements (schemas, values) also lie inside the elements after them, where
    // a row that begins with one would miss those elements: a row from the earliest start.
    const bool listKind = chunktag::isKnownKind(kind) && !chunktag::isPart(kind);
    PositionBits fills(end_ - first);
    PositionBits ofKind(listKind ? end_ - first : 0);
    std::int64_t rowOfKind = -1, rowOfAny = -1;
    for (BackwardPieces piece(stream_, first, end_); piece.next();) {
        for (std::int64_t at = piece.end() - docfile::FrameSize; at >= piece.begin(); --at) {
            const std::uint8_t *bytes = piece.at(at);
            const std::uint16_t frameKind = chunktag::kindOf(le::getU32(bytes));
            if (!chunktag::isKnownKind(frameKind)) continue; // most positions
            const std::optional<ChunkReader::Frame> frame = ChunkReader::frameFrom(bytes, at, limit, declared);
            if (!frame) continue;
            if (listKind && frameKind == kind) ofKind.set(at - first);
            if (frame->bodyEnd >= end_ || fills.test(frame->bodyEnd - first)) {
                fills.set(at - first);
                rowOfAny = at;
                if (frameKind == kind) rowOfKind = at;
            }
        }
    }
    // However the rest is damaged, the elements of the list's kind that lie there one after
    // another were lost: from each one found, the next is the first that begins at its end
    // or after. Their frames are read forward, as the stream's window moves.
    std::int64_t foundOfKind = 0;
    for (std::int64_t at = ofKind.nextSet(0); at >= 0;) {
        const std::optional<ChunkReader::Frame> frame = ChunkReader::readFrame(stream_, first + at);
        if (!frame) break;
        ++foundOfKind;
        at = ofKind.nextSet(frame->bodyEnd - first);
    }
    const std::int64_t start = listKind && (rowOfKind >= 0 || foundOfKind > 0) ? rowOfKind : rowOfAny;
    std::map<std::uint16_t, std::int64_t> row;
    for (std::int64_t at = start; at >= 0 && at < end_;) {
        const std::optional<ChunkReader::Frame> frame = ChunkReader::readFrame(stream_, at);
        if (!frame) break;
        ++row[chunktag::kindOf(frame->tag)];
        at = frame->bodyEnd;
    }
    // Where no row fills the rest, its count is the list's stored count (countUnread) where
    // it has one, else the elements found: the rest is told as lost.
    if (start < 0) stream_.damage_.restLost.insert(kind);
    row[kind] = std::max(row[kind], foundOfKind);
    // Parts of elements are lost with their elements, unless they are the list.
    for (const auto &[rowKind, count] : row)
        if (rowKind == kind || !chunktag::isPart(rowKind)) skipped(rowKind, count);
    lostKind_ = kind;
    lostFound_ = row[kind];
}

// ---- ChunkReader ---------------------------------------------------------------------------

std::optional<ChunkReader::Frame> ChunkReader::readFrame(ByteStream &stream, std::int64_t position)
{
    const std::int64_t limit = stream.readLimit();
    if (position < 0 || position > limit - docfile::FrameSize) return std::nullopt;
    std::uint8_t bytes[docfile::FrameSize];
    if (const std::span<const std::uint8_t> piece = stream.contiguousAt(position);
        piece.size() >= size_t(docfile::FrameSize))
        std::memcpy(bytes, piece.data(), docfile::FrameSize);
    else if (!stream.seek(position) || stream.read(bytes, docfile::FrameSize) != docfile::FrameSize)
        return std::nullopt;
    return frameFrom(bytes, position, limit, stream.declaredLimit());
}

std::optional<ChunkReader::Frame> ChunkReader::frameFrom(const std::uint8_t *bytes, std::int64_t position,
                                                         std::int64_t limit, std::int64_t declaredLimit)
{
    if (position < 0 || position > limit - docfile::FrameSize) return std::nullopt;
    const std::int64_t length = std::int32_t(le::getU32(bytes + 4));
    const std::int64_t bodyBegin = position + docfile::FrameSize;
    if (length < 0) return std::nullopt;
    if (length <= limit - bodyBegin) return Frame{le::getU32(bytes), bodyBegin, bodyBegin + length, false};
    // Past the end of the stream but inside the parent's frame: the file was cut short here.
    if (length <= declaredLimit - bodyBegin)
        return Frame{le::getU32(bytes), bodyBegin, bodyBegin + length, true};
    return std::nullopt;
}

ChunkReader::ChunkReader(ByteStream &stream, std::int64_t position)
    : ChunkReader(stream, position, readFrame(stream, position))
{
}

ChunkReader::ChunkReader(ByteStream &stream, std::int64_t position, const std::optional<Frame> &frame)
    : ByteReader(stream, frame ? frame->bodyBegin : 0, frame ? frame->bodyEnd : 0, frame.has_value(),
                 frame && chunktag::holdsList(chunktag::kindOf(frame->tag))),
      position_(position),
      valid_(frame.has_value()),
      tag_(frame ? frame->tag : 0),
      chunkEnd_(frame ? end() : 0)
{
    if (frame && frame->cut) stream_.damage_.cut = true;
}

ChunkReader::~ChunkReader()
{
    if (valid_) stream_.endedFrame_ = {position_, stream_.outerLimit(), tag_, declaredEnd()};
}

void ChunkReader::countNotOpened(std::uint16_t kind)
{
    skipped(kind, 1);
}

std::int64_t ChunkReader::finish()
{
    if (!valid_) return 0;
    stream_.seek(chunkEnd_);
    // An element that the cut of a file runs through is dropped whole.
    const bool dropped = failed() || (cutShort() && !holdsList());
    return dropped ? 0 : chunkEnd_;
}

// ---- ByteWriter ----------------------------------------------------------------------------

ByteWriter::ByteWriter(ByteStream &stream, std::int64_t position)
    : stream_(stream), start_(position), cursor_(position), ok_(position >= 0)
{
}

void ByteWriter::writeRaw(const void *data, std::int64_t count)
{
    if (!ok_) return;
    if ((stream_.position() != cursor_ && !stream_.seek(cursor_)) || !stream_.write(data, count)) {
        ok_ = false;
        return;
    }
    cursor_ += count;
}

void ByteWriter::writeUInt32(std::uint32_t value)
{
    unsigned char bytes[4];
    le::putU32(bytes, value);
    writeRaw(bytes, 4);
}

void ByteWriter::writeInt32(std::int32_t value) { writeUInt32(std::uint32_t(value)); }

void ByteWriter::writeFloat(float value) { writeUInt32(le::fromFloat(value)); }

void ByteWriter::writeByte(std::uint8_t value) { writeRaw(&value, 1); }

void ByteWriter::writeBytes(std::string_view bytes)
{
    writeRaw(bytes.data(), std::int64_t(bytes.size()));
}

void ByteWriter::writeText(std::string_view text)
{
    if (text.size() > size_t(std::numeric_limits<std::int32_t>::max())) {
        ok_ = false;
        return;
    }
    writeInt32(std::int32_t(text.size()));
    writeBytes(text);
}

void ByteWriter::writeZText(std::string_view text)
{
    if (text.size() >= size_t(std::numeric_limits<std::int32_t>::max())) {
        ok_ = false;
        return;
    }
    writeInt32(std::int32_t(text.size() + 1));
    writeBytes(text);
    writeByte(0);
}

void ByteWriter::takeChild(std::int64_t size)
{
    if (size <= 0) ok_ = false;
    else cursor_ += size;
}

// ---- ChunkWriter ---------------------------------------------------------------------------

ChunkWriter::ChunkWriter(ByteStream &stream, std::int64_t position, std::uint32_t tag)
    : ByteWriter(stream, position)
{
    writeUInt32(tag);
    writeInt32(0);
}

std::int64_t ChunkWriter::finish()
{
    const std::int64_t length = written() - docfile::FrameSize;
    if (!ok() || length > std::numeric_limits<std::int32_t>::max()) return 0;
    unsigned char bytes[4];
    le::putU32(bytes, std::uint32_t(length));
    if (!stream_.seek(start_ + 4) || !stream_.write(bytes, 4) || !stream_.seek(position())) return 0;
    return written();
}

// ---- File header and texts -----------------------------------------------------------------

void WriteFileHeader(ByteWriter &writer, std::int32_t version)
{
    writer.writeUInt32(docfile::Magic);
    writer.writeInt32(version);
    writer.writeInt32(0);
}

std::optional<std::int32_t> ReadFileHeader(ByteReader &reader)
{
    std::uint32_t magic = 0;
    std::int32_t version = 0;
    if (!reader.readUInt32(magic) || magic != docfile::Magic || !reader.readInt32(version))
        return std::nullopt;
    reader.skip(std::min<std::int64_t>(4, reader.bytesLeft()));
    return version;
}

std::string_view textBeforeZero(std::string_view bytes)
{
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}
