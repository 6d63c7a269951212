#include "docmodel/TParams.h"

#include "docmodel/Chunk.h"

#include <algorithm>
#include <vector>

// ---- TParam --------------------------------------------------------------------------------

TParam::TParam(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText)
    : id_(id), type_(type), nameLength_(std::uint32_t(name.size())), text_(name)
{
    set_Default(defaultText);
}

void TParam::set_Name(std::string_view name)
{
    text_.replace(0, nameLength_, name);
    nameLength_ = std::uint32_t(name.size());
}

void TParam::set_Default(std::string_view text)
{
    hasDefault_ = !text.empty();
    text_.replace(nameLength_, std::string::npos, text);
}

std::int64_t TParam::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Param);
    w.writeInt32(id_);
    w.writeInt32(type_);
    w.writeByte(flag_);
    w.writeZText(get_Name());
    if (const std::optional<std::string_view> text = defaultText()) w.writeZText(*text);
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
        r.readZText(text_);
        nameLength_ = std::uint32_t(text_.size());
        std::int32_t size = 0;
        std::string buffer;
        std::string_view bytes;
        if (r.readInt32(size) && size != 0 && r.readView(size, buffer, bytes)) {
            // A stored default is one even when it holds no text before its zero.
            hasDefault_ = true;
            text_.append(textBeforeZero(bytes));
        }
    }
    return r.finish();
}

// ---- TParams -------------------------------------------------------------------------------

TParams::TParams() : alive_(this) {}

TParams::~TParams()
{
    alive_.set(nullptr);
}

TParams &TParams::top()
{
    TParams *at = this;
    while (at->above_ && *at->above_) at = *at->above_;
    return *at;
}

const TParam *TParams::Find(std::int32_t id) const
{
    if (const TParam *p = get_Items(id); p && p->id() == id) return p;
    for (const TParam &p : entries_)
        if (p.id() == id) return &p;
    return nullptr;
}

int TParams::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get_Name() == name) return int(i);
    return -1;
}

int TParams::Add(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText)
{
    if (Find(id)) return -1;
    int index = 0;
    while (index < get_Count() && entries_[size_t(index)].id() <= id) ++index;
    entries_.insert(entries_.begin() + index, TParam(id, name, type, defaultText));
    changed();
    return index;
}

void TParams::Delete(std::int64_t index)
{
    if (index < 0 || index >= get_Count()) return;
    entries_.erase(entries_.begin() + index);
    changed();
}

std::int64_t TParams::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Params);
    for (const TParam &p : entries_) w.writeChild(p);
    return w.finish();
}

// Each definition is read into an entry of its own and kept in file order; a chunk of
// another tag, or a definition whose ID the schema already holds, is dropped, so the
// schema never holds an ID twice.
std::int64_t TParams::ReadChunk(ByteStream &stream, std::int64_t position)
{
    entries_.clear();
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Params) {
        std::int32_t highest = 0;
        while (r.more()) {
            if (r.nextTag() != chunktag::Param) {
                if (!r.skipChild()) break;
                continue;
            }
            TParam p;
            // A schema is written in ascending ID order: an ID above every one read so far is
            // new without a search.
            if (!r.readChild(p) || (!entries_.empty() && p.id() <= highest && Find(p.id()))) continue;
            highest = entries_.empty() ? p.id() : std::max(highest, p.id());
            entries_.push_back(std::move(p));
        }
    }
    return r.finish();
}
