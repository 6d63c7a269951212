// Reading the long lists of a document on several threads: a layer of a million objects
// opens in a fraction of the time one thread takes. The children of a list lie one after
// another, each in a frame that says its length, so one cheap pass finds where each begins;
// then ranges of them are made and read at once, each range from a view of its own over the
// same bytes, and the list keeps them in file order. Short lists stay on the calling thread.
#pragma once

#include "docmodel/ByteStream.h"
#include "scriptbase/ScriptObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

class ByteReader;

namespace parallelread {

// The least number of children a part of a list reads (4,096): a layer is read in parts
// from 8,192 objects on, enough for two parts, and a document's pages, each of which holds
// far more, from 32 pages on (a part of 16). Tests lower it, so that small files take the
// same path as large ones, and raise it to compare.
size_t minChildren();
void setMinChildren(size_t count);
// How many rows of children were read in parts since the program started: a test tells
// from it that a read took this path.
size_t rowsReadInParts();

// Runs work(part) for every part 0..parts-1 on a small pool of threads and the calling
// thread, and returns once all have ended; the first exception a part threw is thrown
// then. Called on a pool thread, it runs every part there.
void runParts(int parts, const std::function<void(int part)> &work);
// How many threads work on the parts at most, the calling one included.
int threads();
// Has each helper thread give the system back the free memory of the heap it allocates
// from, which the elements it made lay in; returns once all have. Nothing before the first
// read in parts, nor after the threads ended.
void trimHelperHeaps();

// The children of a list chunk from a reader's cursor on, up to the first frame that does
// not fit the list (a damaged frame, or the cut of a file) or the list's end: the ones that
// may be read apart, since each one's bytes are known to lie wholly inside the list.
class ChildRow {
public:
    struct Child {
        std::int64_t position; // where its frame starts
        std::int64_t end;      // where it ends: what its ReadChunk answers when it read
        std::uint32_t tag;
    };
    // One range of the row, read on one thread from a reader of its own over the same bytes.
    class Part {
    public:
        ByteStream &stream() const { return stream_; }
        size_t index() const { return index_; }
        size_t first() const { return first_; }
        size_t last() const { return last_; }
        // The child's element did not read: counted as skipped, as a list counts it.
        void failed(const Child &child);

    private:
        friend class ChildRow;
        Part(ByteStream &stream, size_t index, size_t first, size_t last)
            : stream_(stream), index_(index), first_(first), last_(last)
        {
        }
        ByteStream &stream_;
        size_t index_;
        size_t first_;
        size_t last_;
        LoadDamage failed_;
    };

    // Empty (nothing to read apart) when too few whole frames follow the cursor to make two
    // parts of at least `least` children each, or the stream cannot be read on other threads.
    ChildRow(ByteStream &stream, ByteReader &reader, size_t least = minChildren());
    ChildRow(const ChildRow &) = delete;
    ChildRow &operator=(const ChildRow &) = delete;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // How many parts readInParts reads the row in.
    size_t parts() const;
    Child child(size_t index) const
    {
        const Frame *frames = reinterpret_cast<const Frame *>(frames_.data());
        const std::int64_t end = index + 1 < count_ ? begin_ + frames[index + 1].offset : end_;
        return {begin_ + frames[index].offset, end, frames[index].tag};
    }
    // Where the row ends: the reader goes on from here.
    std::int64_t end() const { return end_; }

    // Lets `read` make and read the elements of each part's children, the parts at once;
    // then adds to the stream the damage the parts counted. Throws what a part threw, the
    // stream's damage left as it was.
    void readInParts(const std::function<void(Part &part)> &read) const;

    // Reads the row into `list` and moves the reader past it: on each part's thread,
    // `maker(part)` gives a function that makes the element of a child (a counted pointer,
    // not yet read); the elements that read are appended in file order, the list growing
    // once. Throws what a part threw, leaving the list as it was. When memory runs out, the
    // list, the reader and the damage are left as they were, so that the caller reads the
    // row one child at a time on its own thread, as it reads a short list.
    template <class T, class Maker>
    void readInto(OwnedList<T> &list, Maker &&maker) const
    {
        try {
            list.appendFilled(size(), [&](std::span<T *> made) {
                readInParts([&](Part &part) {
                    auto make = maker(part);
                    for (size_t i = part.first(); i < part.last(); ++i) {
                        const Child c = child(i);
                        ComPtr<T> element = make(c);
                        if (element->ReadChunk(part.stream(), c.position) == c.end) made[i] = element.detach();
                        else part.failed(c);
                    }
                });
            });
        } catch (const std::bad_alloc &) {
            return;
        }
        skipToEnd();
    }

private:
    // Moves the list's reader past the row.
    void skipToEnd() const;
    // A frame's place from the row's start (a list's body is shorter than 2 GiB) and tag.
    struct Frame {
        std::uint32_t offset;
        std::uint32_t tag;
    };
    ByteStream &stream_;
    ByteReader &reader_;
    // Room for as many frames as the bytes can hold, of which only the pages written take
    // memory, all handed back with the row.
    PageBuffer frames_;
    size_t count_ = 0;
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
    size_t least_; // children a part reads at least
};

} // namespace parallelread
