#include "docmodel/FileImage.h"

#include <algorithm>
#include <cstring>

bool FileImage::grow(std::int64_t room)
{
    PageBuffer bytes{size_t(room)};
    if (!bytes.data()) return false;
    memoryMoved();
    if (size_ > 0) std::memcpy(bytes.data(), bytes_.data(), size_t(size_));
    bytes_ = std::move(bytes);
    return true;
}

bool FileImage::readFrom(ByteStream &source)
{
    // A stream that says its size is read into memory of exactly that size; one that does
    // not (or one that grew) is read in pieces of growing size.
    constexpr std::int64_t kMinPiece = std::int64_t(1) << 16;
    const std::int64_t expected = std::max<std::int64_t>(0, source.size() - source.position());
    if (size_ + expected > capacity() && !grow(size_ + expected)) return false;
    for (;;) {
        if (size_ == capacity()) {
            // Full: one byte more tells whether the source has more before memory grows.
            std::uint8_t probe;
            if (source.read(&probe, 1) == 0) return true;
            if (!grow(std::max(kMinPiece, capacity() * 2))) return false;
            bytes_.data()[size_++] = probe;
            continue;
        }
        const std::int64_t n = source.read(bytes_.data() + size_, capacity() - size_);
        if (n == 0) return true;
        size_ += n;
    }
}

bool FileImage::seek(std::int64_t position)
{
    if (position < 0) return false;
    position_ = position;
    return true;
}

std::int64_t FileImage::read(void *data, std::int64_t count)
{
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, size_ - position_));
    if (n > 0) std::memcpy(data, bytes_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

bool FileImage::write(const void *, std::int64_t)
{
    return false;
}

std::span<const std::uint8_t> FileImage::contiguousAt(std::int64_t position) const
{
    if (position < 0 || position >= size_) return {};
    return {bytes_.data() + position, size_t(size_ - position)};
}
