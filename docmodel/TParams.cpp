#include "docmodel/TParams.h"

#include "docmodel/Chunk.h"

#include <algorithm>
#include <vector>

// ---- TParam --------------------------------------------------------------------------------

TParam::TParam(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText)
    : id_(id), type_(type), name_(name)
{
    set_Default(defaultText);
}

void TParam::set_Default(std::string_view text)
{
    if (text.empty()) default_.reset();
    else default_ = std::string(text);
}

std::int64_t TParam::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Param);
    w.writeInt32(id_);
    w.writeInt32(type_);
    w.writeByte(flag_);
    w.writeZText(name_);
    if (default_) w.writeZText(*default_);
    else w.writeInt32(0);
    return w.finish();
}

std::int64_t TParam::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Param) {
        r.readInt32(id_);
        r.readInt32(type_);
        r.readByte(flag_);
        r.readZText(name_);
        std::int32_t size = 0;
        std::string buffer;
        std::string_view bytes;
        if (r.readInt32(size) && size != 0 && r.readView(size, buffer, bytes))
            default_ = std::string(textBeforeZero(bytes));
    }
    return r.finish();
}

// ---- TParams -------------------------------------------------------------------------------

TParams::TParams() : alive_(std::make_shared<TParams *>(this)) {}

TParams::~TParams()
{
    *alive_ = nullptr;
}

TParams &TParams::top()
{
    TParams *at = this;
    while (at->above_ && *at->above_) at = *at->above_;
    return *at;
}

TParam *TParams::Find(std::int32_t id) const
{
    if (TParam *p = entries_.at(id); p && p->id() == id) return p;
    for (TParam *p : entries_)
        if (p->id() == id) return p;
    return nullptr;
}

int TParams::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_.at(i)->get_Name() == name) return i;
    return -1;
}

int TParams::Add(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText)
{
    if (Find(id)) return -1;
    int index = 0;
    while (index < entries_.size() && entries_.at(index)->id() <= id) ++index;
    entries_.insert(index, new TParam(id, name, type, defaultText));
    changed();
    return index;
}

void TParams::Delete(std::int64_t index)
{
    if (entries_.remove(index)) changed();
}

std::int64_t TParams::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Params);
    for (const TParam *p : entries_) w.writeChild(*p);
    return w.finish();
}

// Each definition is read into an entry of its own and kept in file order; a chunk of
// another tag, or a definition whose ID the schema already holds, is dropped, so the
// schema never holds an ID twice.
std::int64_t TParams::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // The entries that only this schema holds are read into again instead of being made
    // anew: a layer is made with its fixed entries and then reads the file's.
    std::vector<TParam *> spare;
    for (TParam *p : entries_) {
        if (p->refCount() != 1) continue;
        p->AddRef();
        spare.push_back(p);
    }
    entries_.clear();
    const auto blankEntry = [&spare]() {
        if (spare.empty()) return new TParam(0, "", 0, "");
        TParam *p = spare.back();
        spare.pop_back();
        *p = TParam::Blank{};
        return p;
    };
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Params) {
        std::int32_t highest = 0;
        while (r.more()) {
            if (r.nextTag() != chunktag::Param) {
                if (!r.skipChild()) break;
                continue;
            }
            TParam *p = blankEntry();
            // A schema is written in ascending ID order: an ID above every one read so far is
            // new without a search.
            if (!r.readChild(*p) || (!entries_.empty() && p->id() <= highest && Find(p->id()))) {
                p->Release();
                continue;
            }
            highest = entries_.empty() ? p->id() : std::max(highest, p->id());
            entries_.append(p);
        }
    }
    for (TParam *p : spare) p->Release();
    return r.finish();
}
