// Shared pieces of the script-data tests: a holder of a first reference, stream helpers
// and the chunks of an empty script data.
#pragma once

#include "ByteFixture.h"

#include "docmodel/ByteStream.h"
#include "docmodel/ChunkTags.h"

#include <gtest/gtest.h>

// Holds the first reference of a script object and releases it at the end of the scope.
template <class T>
struct Owned {
    T *p;
    explicit Owned(T *object) : p(object) {}
    Owned(const Owned &) = delete;
    ~Owned() { if (p) p->Release(); }
    T *operator->() const { return p; }
    T &operator*() const { return *p; }
};

// The bytes `element.WriteChunk` writes at position 0.
template <class Element>
Bytes written(const Element &element)
{
    MemoryStream stream;
    const std::int64_t size = element.WriteChunk(stream, 0);
    EXPECT_EQ(size, std::int64_t(stream.bytes().size()));
    return stream.bytes();
}

// Lets `element` read `bytes` from position 0; returns what ReadChunk returned and tells
// whether damage was met: the chunk failed, or a child of it was skipped.
template <class Element>
std::int64_t readInto(Element &element, const Bytes &bytes, bool *damaged = nullptr)
{
    MemoryStream stream(bytes);
    const std::int64_t next = element.ReadChunk(stream, 0);
    if (damaged) *damaged = next == 0 || stream.damaged();
    return next;
}

inline Bytes countedChunk(std::uint32_t tag, std::int32_t count, const Bytes &children = {})
{
    return Fixture().chunk(tag, Fixture().i32(count).raw(children).bytes).bytes;
}
