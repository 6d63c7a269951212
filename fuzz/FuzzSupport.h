// What the document-file fuzz targets share: the input as a memory stream and an element
// written back as a chunk.
#pragma once

#include "FuzzCheck.h"

#include "docmodel/ByteStream.h"

#include <cstdint>
#include <vector>

namespace fuzz {

inline std::vector<std::uint8_t> bytesOf(const std::uint8_t *data, std::size_t size)
{
    return std::vector<std::uint8_t>(data, data + size);
}

// The bytes `element` writes as a chunk at position 0 of a new stream.
template <class Element>
std::vector<std::uint8_t> chunkBytes(const Element &element)
{
    MemoryStream out;
    const std::int64_t size = element.WriteChunk(out, 0);
    check(size > 0 && size == out.size(), "a chunk that was read writes back whole");
    return out.bytes();
}

} // namespace fuzz
