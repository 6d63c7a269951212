// Copying map objects, comms and marks between documents the way the map editor places
// templates: the template writes its chunk into a memory stream and the new element reads
// it back; a template's entry in a library is found in the other document's library by its
// GUID, or added there as a copy.
#pragma once

#include "docmodel/ByteStream.h"

class TMapDocument;

namespace editcopy {

// Writes `from` and reads the bytes into `to`; false when they did not read back whole.
template <class T>
bool CopyByStream(const T &from, T &to)
{
    MemoryStream stream;
    return from.WriteChunk(stream, 0) > 0 && to.ReadChunk(stream, 0) > 0 && !stream.damaged();
}

// The index in `to`'s library of cartographic marks of the entry `index` of `from`'s:
// the entry with the same GUID, else a new copy. -1 for an index that names no entry.
int MapMarkByGuid(const TMapDocument &from, int index, TMapDocument &to);
// The same for the libraries of comm marks.
int MapCommMarkByGuid(const TMapDocument &from, int index, TMapDocument &to);

} // namespace editcopy
