#include "docmodel/BlockStream.h"

#include <algorithm>
#include <cstring>
#include <new>

bool BlockStream::seek(std::int64_t position)
{
    if (position < 0) return false;
    position_ = position;
    return true;
}

bool BlockStream::reserve(std::int64_t end)
{
    try {
        while (std::int64_t(blocks_.size()) * kBlockSize < end)
            blocks_.emplace_back(new std::uint8_t[size_t(kBlockSize)]);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

std::int64_t BlockStream::read(void *data, std::int64_t count)
{
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, size_ - position_));
    auto *out = static_cast<std::uint8_t *>(data);
    for (std::int64_t done = 0; done < n;) {
        const std::int64_t at = position_ + done;
        const std::int64_t piece = std::min(n - done, kBlockSize - at % kBlockSize);
        std::memcpy(out + done, blocks_[size_t(at / kBlockSize)].get() + at % kBlockSize, size_t(piece));
        done += piece;
    }
    position_ += n;
    return n;
}

std::span<const std::uint8_t> BlockStream::contiguousAt(std::int64_t position) const
{
    if (position < 0 || position >= size_) return {};
    const std::int64_t offset = position % kBlockSize;
    const std::int64_t length = std::min(kBlockSize - offset, size_ - position);
    return {blocks_[size_t(position / kBlockSize)].get() + offset, size_t(length)};
}

bool BlockStream::write(const void *data, std::int64_t count)
{
    if (count < 0) return false;
    const std::int64_t end = position_ + count;
    if (!reserve(end)) return false;
    // A write past the end leaves zeros in the gap, as a file does.
    for (std::int64_t at = size_; at < position_;) {
        const std::int64_t piece = std::min(position_ - at, kBlockSize - at % kBlockSize);
        std::memset(blocks_[size_t(at / kBlockSize)].get() + at % kBlockSize, 0, size_t(piece));
        at += piece;
    }
    const auto *in = static_cast<const std::uint8_t *>(data);
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t at = position_ + done;
        const std::int64_t piece = std::min(count - done, kBlockSize - at % kBlockSize);
        std::memcpy(blocks_[size_t(at / kBlockSize)].get() + at % kBlockSize, in + done, size_t(piece));
        done += piece;
    }
    position_ = end;
    size_ = std::max(size_, end);
    return true;
}

bool BlockStream::writeTo(ByteStream &out) const
{
    for (std::int64_t at = 0; at < size_; at += kBlockSize) {
        if (!out.write(blocks_[size_t(at / kBlockSize)].get(), std::min(kBlockSize, size_ - at))) return false;
    }
    return true;
}
