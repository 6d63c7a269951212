// The bytes of a whole stream that cannot seek (a pipe, a device) in one piece of memory,
// as a read-only stream: what a document is read from when its file cannot be read through
// a window. One piece lets every chunk reader take its fields straight from memory, and the
// image goes back to the system as soon as the stream is dropped.
#pragma once

#include "docmodel/ByteStream.h"
#include "platform/memory/PageBuffer.h"

#include <cstdint>

class FileImage final : public ByteStream {
public:
    FileImage() = default;

    // Reads everything `source` has left, taking its size as a hint (a pipe says 0); false
    // when memory runs out.
    bool readFrom(ByteStream &source);

    std::int64_t size() const override { return size_; }
    std::int64_t position() const override { return position_; }
    bool seek(std::int64_t position) override;
    std::int64_t read(void *data, std::int64_t count) override;
    // The image is read-only: every write fails.
    bool write(const void *data, std::int64_t count) override;
    std::span<const std::uint8_t> contiguousAt(std::int64_t position) const override;

private:
    std::int64_t capacity() const { return std::int64_t(bytes_.size()); }
    // Makes room for `room` bytes, keeping the ones read; false when memory runs out.
    bool grow(std::int64_t room);

    PageBuffer bytes_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};
