// The bytes of a whole stream that cannot seek (a pipe, a device) in one piece of memory,
// as a read-only stream: what a document is read from when its file cannot be read through
// a window. One piece lets every chunk reader take its fields straight from memory, and the
// image goes back to the system as soon as the stream is dropped.
#pragma once

#include "docmodel/ByteStream.h"
#include "platform/memory/PageBuffer.h"

#include <cstdint>

class FileImage final : public MemoryView {
public:
    FileImage() = default;

    // Reads everything `source` has left, taking its size as a hint (a pipe says 0); false
    // when memory runs out.
    bool readFrom(ByteStream &source);

private:
    std::int64_t capacity() const { return std::int64_t(bytes_.size()); }
    // Makes room for `room` bytes, keeping the ones read; false when memory runs out.
    bool grow(std::int64_t room);
    // The bytes read so far are the stream's.
    void taken(std::int64_t count);

    PageBuffer bytes_;
};
