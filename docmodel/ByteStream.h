// Seekable byte streams that the document file is read from and written to: one interface,
// a growable memory stream and a file stream. Chunk readers (Chunk.h) keep the stack of
// read limits on the stream itself, so a nested reader called with only (stream, position)
// still cannot read past the end of the chunk that contains it.
#pragma once

#include "platform/memory/PageBuffer.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

class QFileDevice;
namespace files {
class AtomicFileWriter;
}

// What a load left out: per chunk kind (the high 16 bits of the tag, 0 where not even a tag
// could be read), how many elements were skipped because their bytes did not read or lay
// beyond a frame that did not fit; the kinds of the lists whose rest could not be placed
// after such a frame (no row of sound frames fills it, so the count is an estimate: the
// list's stored count where it has one, else the sound frames found behind the bad one);
// and whether the file ended inside a chunk (it was cut short, so everything after the
// cut is missing too).
struct LoadDamage {
    std::map<std::uint16_t, int> skipped;
    std::set<std::uint16_t> restLost{};
    bool cut = false;

    bool empty() const { return skipped.empty() && restLost.empty() && !cut; }
    int count(std::uint16_t kind) const
    {
        const auto it = skipped.find(kind);
        return it == skipped.end() ? 0 : it->second;
    }
    // Adds what `other` counted (a part of a list read apart).
    void add(const LoadDamage &other)
    {
        for (const auto &[kind, count] : other.skipped) skipped[kind] += count;
        restLost.insert(other.restLost.begin(), other.restLost.end());
        cut = cut || other.cut;
    }
};

class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream &) = delete;
    ByteStream &operator=(const ByteStream &) = delete;
    virtual ~ByteStream() = default;

    virtual std::int64_t size() const = 0;
    virtual std::int64_t position() const = 0;
    // Absolute seek; false for a negative position or a failed seek. A position past the
    // end is allowed: a write there fills the gap with zeros.
    virtual bool seek(std::int64_t position) = 0;
    // Reads up to `count` bytes at the position and returns how many were read.
    virtual std::int64_t read(void *data, std::int64_t count) = 0;
    // Writes `count` bytes at the position; false when not all of them were written.
    virtual bool write(const void *data, std::int64_t count) = 0;
    // The bytes from `position` on that lie in one piece of memory, up to the end of that
    // piece or of the stream; empty when the stream keeps no such piece or the position is
    // outside it. Readers take fields from here instead of a read() call each. Valid while
    // memoryMoves() stays the same: a write may move the memory, and a file read through a
    // window moves the window in contiguousAt().
    virtual std::span<const std::uint8_t> contiguousAt(std::int64_t position) const;
    // A read-only stream over the same bytes at the same positions that another thread may
    // read while this one is read (with read limits and damage of its own), valid while
    // this stream lives and holds the same bytes; null when there is none. A stream that
    // keeps all its bytes in one piece answers a view of them.
    virtual std::unique_ptr<ByteStream> concurrentReader() const;
    // How often the memory of earlier contiguousAt() answers was moved or refilled; a reader
    // keeps its piece across the children it reads while this stays the same.
    std::uint64_t memoryMoves() const { return memoryMoves_; }

    // Where reading must stop: the end of the innermost chunk being read, else the size.
    std::int64_t readLimit() const;
    // Where the innermost chunk being read ends by its frame, which lies past readLimit()
    // when the file was cut short inside it; unbounded while no chunk is being read.
    std::int64_t declaredLimit() const;

    // The chunks that readers skipped since the last clearDamage(): a chunk whose fields,
    // counts or children did not fit its body, or whose frame did not fit where it stood.
    // Every such reader still ends in bounds, and its parent reads on (Chunk.h).
    const LoadDamage &damage() const { return damage_; }
    bool damaged() const { return !damage_.empty(); }
    void clearDamage() { damage_ = {}; }
    // Takes in the damage that a part of a list, read from a stream of its own, counted.
    void addDamage(const LoadDamage &damage) { damage_.add(damage); }

protected:
    // Every stream calls this before it moves, refills or frees memory that contiguousAt()
    // answered with.
    void memoryMoved() const { ++memoryMoves_; }

private:
    friend class ByteReader;
    friend class ChunkReader;
    struct ReadLimit {
        std::int64_t end;      // within the stream
        std::int64_t declared; // as the frame gives it
    };
    // The limits of the reader below the innermost one: those its chunk was read under.
    ReadLimit outerLimit() const;
    std::vector<ReadLimit> readLimits_;
    // The sound frame of the chunk reader that ended last and the limits it was read under:
    // a list that passes over a failed child takes the child's frame from here instead of
    // reading it again, which on the way up a deep tree would read every level once more.
    // Forgotten when the outermost reader ends, so it never outlives the bytes it describes.
    struct EndedFrame {
        std::int64_t position = -1;
        ReadLimit limit{};
        std::uint32_t tag = 0;
        std::int64_t bodyEnd = 0;
    };
    EndedFrame endedFrame_;
    LoadDamage damage_;
    mutable std::uint64_t memoryMoves_ = 0;
};

class MemoryStream final : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t size() const override { return std::int64_t(bytes_.size()); }
    std::int64_t position() const override { return position_; }
    bool seek(std::int64_t position) override;
    std::int64_t read(void *data, std::int64_t count) override;
    bool write(const void *data, std::int64_t count) override;
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override;

    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Bytes in one piece of memory as a read-only stream: what another thread reads a stream
// that holds its bytes in one piece through (ByteStream::concurrentReader), and the base of
// a stream that keeps its own bytes (FileImage).
class MemoryView : public ByteStream {
public:
    explicit MemoryView(std::span<const std::uint8_t> bytes = {}) : bytes_(bytes) {}

    std::int64_t size() const final { return std::int64_t(bytes_.size()); }
    std::int64_t position() const final { return position_; }
    bool seek(std::int64_t position) final;
    std::int64_t read(void *data, std::int64_t count) final;
    // The view is read-only: every write fails.
    bool write(const void *data, std::int64_t count) final;
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const final;

protected:
    // The bytes read from here on; a stream that moves its bytes calls memoryMoved() first.
    void setBytes(std::span<const std::uint8_t> bytes) { bytes_ = bytes; }

private:
    std::span<const std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// The bytes of a file that can seek, read through a window of memory with pread(), so that
// several windows over one open file may be read on several threads at once. The file's
// size is taken when the window is made. The window is read-only.
class FileWindow final : public ByteStream {
public:
    // Null when memory for the window runs out; `descriptor` stays open while it is read.
    static std::unique_ptr<FileWindow> over(int descriptor, std::int64_t size);

    std::int64_t size() const override { return size_; }
    std::int64_t position() const override { return position_; }
    bool seek(std::int64_t position) override;
    std::int64_t read(void *data, std::int64_t count) override;
    bool write(const void *data, std::int64_t count) override;
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override;
    std::unique_ptr<ByteStream> concurrentReader() const override { return over(descriptor_, size_); }

    // What this window read from the file so far: pread() calls and bytes. Tests and
    // benchmarks tell from these what a read cost, whatever the machine's speed.
    std::int64_t preads() const { return preads_; }
    std::int64_t bytesRead() const { return bytesRead_; }

private:
    FileWindow(int descriptor, std::int64_t size, PageBuffer window);
    // Reads the window at `position`; false when nothing could be read there.
    bool fillWindow(std::int64_t position) const;
    // Up to `count` bytes at `offset`, as many as the file gives before its end or an error.
    std::int64_t readAt(void *data, std::int64_t count, std::int64_t offset) const;

    const int descriptor_;
    const std::int64_t size_;
    std::int64_t position_ = 0;
    // The bytes [windowBegin_, windowBegin_ + windowSize_) of the file, read in one piece.
    // Reads never move the window, so only contiguousAt() changes what an earlier answer
    // pointed at. Its memory goes back to the system with the window.
    PageBuffer window_;
    mutable std::int64_t windowBegin_ = 0;
    mutable std::int64_t windowSize_ = 0;
    mutable std::int64_t preads_ = 0;
    mutable std::int64_t bytesRead_ = 0;
};

class FileStream final : public ByteStream {
public:
    // Null when the file cannot be opened for reading. A file that can seek is read
    // through a window of memory (windowed()); a pipe or device is read as it comes.
    static std::unique_ptr<FileStream> openForReading(const QString &path);
    // Writes go to a new file beside `path`, each one checked; commit() puts it in place of
    // `path`, and a stream dropped without commit() leaves `path` as it was. Null (and
    // `error`, when given, says why) when that file cannot be made.
    static std::unique_ptr<FileStream> createForWriting(const QString &path, QString *error = nullptr);
    ~FileStream() override;

    std::int64_t size() const override;
    std::int64_t position() const override;
    bool seek(std::int64_t position) override;
    std::int64_t read(void *data, std::int64_t count) override;
    bool write(const void *data, std::int64_t count) override;

    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override;
    std::unique_ptr<ByteStream> concurrentReader() const override;

    // Writing streams only: false when any write failed or the file could not be replaced.
    bool commit();
    // Why the first failed write or commit failed, in words for the user; empty before.
    QString writeError() const;
    // Whether reading goes through a window of memory; a stream that cannot seek is read
    // byte by byte as the file hands them.
    bool windowed() const { return window_ != nullptr; }

private:
    explicit FileStream(std::unique_ptr<QFileDevice> file);
    explicit FileStream(std::unique_ptr<files::AtomicFileWriter> writer);

    std::unique_ptr<QFileDevice> file_;     // a reading stream
    std::unique_ptr<files::AtomicFileWriter> writer_; // a writing stream
    std::unique_ptr<FileWindow> window_;    // how a reading stream that can seek is read
};
