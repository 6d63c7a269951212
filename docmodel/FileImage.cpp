#include "docmodel/FileImage.h"

#include <algorithm>
#include <cstring>

bool FileImage::grow(std::int64_t room)
{
    PageBuffer bytes{size_t(room)};
    if (!bytes.data()) return false;
    memoryMoved();
    const std::int64_t held = size();
    if (held > 0) std::memcpy(bytes.data(), bytes_.data(), size_t(held));
    bytes_ = std::move(bytes);
    taken(held);
    return true;
}

void FileImage::taken(std::int64_t count)
{
    setBytes({bytes_.data(), size_t(count)});
}

bool FileImage::readFrom(ByteStream &source)
{
    // A stream that says its size is read into memory of exactly that size; one that does
    // not (or one that grew) is read in pieces of growing size.
    constexpr std::int64_t kMinPiece = std::int64_t(1) << 16;
    const std::int64_t expected = std::max<std::int64_t>(0, source.size() - source.position());
    if (size() + expected > capacity() && !grow(size() + expected)) return false;
    for (;;) {
        const std::int64_t held = size();
        if (held == capacity()) {
            // Full: one byte more tells whether the source has more before memory grows.
            std::uint8_t probe;
            if (source.read(&probe, 1) == 0) return true;
            if (!grow(std::max(kMinPiece, capacity() * 2))) return false;
            bytes_.data()[held] = probe;
            taken(held + 1);
            continue;
        }
        const std::int64_t n = source.read(bytes_.data() + held, capacity() - held);
        if (n == 0) return true;
        taken(held + n);
    }
}
