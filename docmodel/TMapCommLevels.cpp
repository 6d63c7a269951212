#include "docmodel/TMapCommLevels.h"

#include "docmodel/Chunk.h"

TMapCommLevels::TMapCommLevels(TMapMarks *commMarks, TMapPage *page) : commMarks_(commMarks)
{
    page_.attach(page);
}

void TMapCommLevels::RenumberBoundLayer(int, int, int, int, int)
{
    // Bindings are held by comm nodes; a collection without comm layers holds none.
}

void TMapCommLevels::RenumberBoundObject(const ObjectRenumbering &)
{
    // Each comm node applies the pass to its binding; without comm layers there is none.
}

std::int64_t TMapCommLevels::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::CommLevels); // one chunk per comm layer
    return w.finish();
}

std::int64_t TMapCommLevels::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // The comm layers' chunks are skipped whole until the comm network reads them.
    ChunkReader r(stream, position);
    return r.finish();
}

void TMapCommLevels::detach()
{
    page_.detach();
    layersEditor_ = nullptr;
    commMarks_ = nullptr;
}
