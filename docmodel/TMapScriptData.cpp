/*
 * Stores menus, functions and forms as children of one chunk and reads them back in the same
 * order, which therefore must not change on one side only. LoadFromFile opens a file and has
 * loadFrom check the header and scan the top-level chunks, handing the first script chunk to
 * ReadChunk. All three lists share one revision.
 */
#include "docmodel/TMapScriptData.h"

#include "docmodel/Chunk.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"

#include <optional>

TMapScriptData::TMapScriptData(SharedRevision revision)
    : revision_(std::move(revision)), menus_(new TMapMenus(revision_)), functions_(std::make_unique<TMapFunctions>(revision_)),
      forms_(new TMapForms(revision_))
{
}

TMapScriptData::~TMapScriptData()
{
    // Gives up this object's own reference only; another holder can keep the menus or forms alive.
    menus_->Release();
    forms_->Release();
}

std::int64_t TMapScriptData::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::ScriptData);
    w.writeChild(*menus_);
    w.writeChild(*functions_);
    w.writeChild(*forms_);
    return w.finish();
}

void TMapScriptData::Clear()
{
    menus_->Clear();
    functions_->Clear();
    forms_->Clear();
}

void TMapScriptData::TakeOver(TMapScriptData &other)
{
    forms_->TakeOver(*other.forms_); // the only one that may throw, before it changes
    menus_->TakeOver(*other.menus_);
    functions_->TakeOver(*other.functions_);
}

std::int64_t TMapScriptData::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::ScriptData || r.tag() == chunktag::ScriptDataV1) {
        Clear();
        // A list missing at the end of the body reads as empty.
        if (r.more()) r.readChild(*menus_);
        if (r.more()) r.readChild(*functions_);
        // A version-1 tag skips this step, so the forms stay empty from the Clear above.
        if (r.tag() == chunktag::ScriptData && r.more()) r.readChild(*forms_);
        revision_->raise();
    }
    return r.finish();
}

int TMapScriptData::LoadFromFile(const QString &fileName)
{
    auto file = FileStream::openForReading(fileName);
    const int result = file ? loadFrom(*file) : LoadOpenFailed;
    if (result != LoadOk && ShowLoadErrors) ShowMessage(LoadErrorMessage(result));
    return result;
}

int TMapScriptData::loadFrom(ByteStream &stream)
{
    std::optional<std::int32_t> version;
    {
        ByteReader header(stream, 0, docfile::HeaderSize);
        version = ReadFileHeader(header);
    }
    if (!version) return LoadUnknownFormat;
    // Version 2 is refused here, version 3 goes on to the scan.
    if (*version < 3) return LoadUnsupportedVersion;

    ByteReader top(stream, docfile::HeaderSize, stream.size());
    // nextTag has to leave `top` at the start of the chunk, because ReadChunk opens its own reader
    // at top.position().
    for (auto tag = top.nextTag(); tag; tag = top.nextTag()) {
        if (chunktag::kindOf(*tag) != chunktag::ScriptDataKind) {
            if (!top.skipChild()) break; // a length that does not lead on ends the scan
            continue;
        }
        // Damage inside the chunk is absorbed there, and what was read stays.
        ReadChunk(stream, top.position());
        break;
    }
    return LoadOk;
}
