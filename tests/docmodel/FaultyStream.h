// A stream over bytes in memory with the faults a test chooses: how many views other threads
// may have of it, after how many bytes a view runs out of memory, and from which position on
// a read of the stream itself runs out of memory, as an allocation in the middle of an open
// throws std::bad_alloc. Nothing is read from one piece of memory, so every read passes here.
#pragma once

#include "docmodel/ByteStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

class FaultyStream final : public ByteStream {
public:
    struct Faults {
        int views = -1;                  // views that may be open at once; -1 any number
        std::int64_t viewBytes = -1;     // bytes each view reads before its memory runs out
        std::int64_t outOfMemoryAt = -1; // a read of this stream reaching here runs out
    };

    FaultyStream(const std::vector<std::uint8_t> &bytes, Faults faults)
        : bytes_(std::make_shared<const std::vector<std::uint8_t>>(bytes)), faults_(faults),
          viewsFree_(std::make_shared<int>(faults.views))
    {
    }
    ~FaultyStream() override
    {
        if (isView_ && *viewsFree_ >= 0) ++*viewsFree_;
    }

    std::int64_t size() const override { return std::int64_t(bytes_->size()); }
    std::int64_t position() const override { return position_; }
    bool seek(std::int64_t position) override
    {
        if (position < 0) return false;
        position_ = position;
        return true;
    }
    std::int64_t read(void *data, std::int64_t count) override
    {
        const std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, size() - position_));
        if (faults_.outOfMemoryAt >= 0 && n > 0 && position_ + n > faults_.outOfMemoryAt) throw std::bad_alloc();
        if (bytesLeft_ >= 0 && (bytesLeft_ -= n) < 0) throw std::bad_alloc();
        if (n > 0) std::memcpy(data, bytes_->data() + position_, size_t(n));
        position_ += n;
        return n;
    }
    bool write(const void *, std::int64_t) override { return false; }
    // Views are made on the calling thread, before the parts are read.
    std::unique_ptr<ByteStream> concurrentReader() const override
    {
        if (*viewsFree_ == 0) return nullptr;
        if (*viewsFree_ > 0) --*viewsFree_;
        return std::unique_ptr<ByteStream>(new FaultyStream(*this));
    }

private:
    // A view of `stream`: its memory runs out after the bytes the faults give.
    explicit FaultyStream(const FaultyStream &stream)
        : bytes_(stream.bytes_), faults_{0, -1, -1}, viewsFree_(stream.viewsFree_), isView_(true),
          bytesLeft_(stream.faults_.viewBytes)
    {
    }

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    Faults faults_;
    std::shared_ptr<int> viewsFree_; // shared with the views
    bool isView_ = false;
    std::int64_t position_ = 0;
    std::int64_t bytesLeft_ = -1; // a view's reads before its memory runs out; -1 no end
};
