// Property schemas: `TParam` is one definition (ID, type, name, default), `TParams` the
// ordered schema of a collection. The schema is script-visible but answers no member; its
// definitions are plain values inside it, since a document holds them by the million.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/Revision.h"
#include "docmodel/SharedCells.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Property types.
enum ParamType : std::int32_t {
    ptInteger = 1,
    ptFloat = 2,
    ptString = 3,
    ptColor = 4,
    ptPicture = 5,
};
inline bool isParamType(std::int32_t type) { return type >= ptInteger && type <= ptPicture; }

class TParam {
public:
    // The empty default means none.
    TParam(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText);
    // Made as TParam(0, "", 0, "") makes it, before it reads a chunk.
    TParam() = default;

    std::int32_t id() const { return id_; }
    std::int32_t type() const { return type_; }
    std::uint8_t flag() const { return flag_; }
    std::string_view get_Name() const { return std::string_view(text_).substr(0, nameLength_); }
    void set_Name(std::string_view name);
    // None when the definition has no default (stored size 0).
    std::optional<std::string_view> defaultText() const
    {
        if (!hasDefault_) return std::nullopt;
        return std::string_view(text_).substr(nameLength_);
    }
    // The empty text leaves no default.
    void set_Default(std::string_view text);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

private:
    std::int32_t id_ = 0;
    std::int32_t type_ = 0;
    std::uint32_t nameLength_ = 0;
    std::uint8_t flag_ = 0;
    bool hasDefault_ = false;
    // The name followed by the default: short ones together fit inside the string.
    std::string text_;
};

class TParams : public ScriptClass<TParams> {
public:
    static std::span<const Member<TParams>> members() { return {}; }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    TParams();

    int get_Count() const { return int(entries_.size()); }
    // None outside 0..count-1. Definitions lie inside the schema: a pointer to one is valid
    // until the schema adds, deletes or reads definitions.
    const TParam *get_Items(std::int64_t index) const
    {
        return index >= 0 && index < std::int64_t(entries_.size()) ? &entries_[size_t(index)] : nullptr;
    }
    // Tries list index `id` first (the fixed IDs usually sit at their own index).
    const TParam *Find(std::int32_t id) const;
    TParam *Find(std::int32_t id) { return const_cast<TParam *>(std::as_const(*this).Find(id)); }
    // The first entry whose name equals `name` exactly, or -1.
    int IndexOfName(std::string_view name) const;
    // Inserts before the first entry with a larger ID; -1 when the ID exists.
    int Add(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText);
    // No effect for an index out of range.
    void Delete(std::int64_t index);
    // Exchanges the definitions with `other`; the links and the revision stay with each.
    void swapEntries(TParams &other) noexcept { entries_.swap(other.entries_); }

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // A weak reference for value stores: it reads null once the schema is destroyed.
    using WeakRef = std::shared_ptr<TParams *const>;
    WeakRef weakRef() const { return alive_.main(); }
    // Another weak reference, counted apart from the first: one for each thread that makes
    // value stores of this schema by the million.
    WeakRef anotherWeakRef() { return alive_.another(); }

    // Schemas are linked the way their owners nest (a layer's under its page's, a page's
    // under its document's), so that every part of a document reaches the document's
    // revision through the schema it or its values are bound to. The top schema keeps the
    // revision: a number that every change of what the document saves raises, never the
    // same for two states of any document in the process. A part that leaves its document
    // is linked under nothing; a link to a destroyed schema reads as none.
    void linkUnder(const TParams *above) { above_ = above ? above->alive_.main() : nullptr; }
    void changed() { top().revision_.raise(); }
    std::uint64_t revision() const { return const_cast<TParams *>(this)->top().revision_.value(); }

protected:
    ~TParams() override;

private:
    TParams &top();

    std::vector<TParam> entries_;
    SharedCells<TParams *> alive_;
    WeakRef above_;
    Revision revision_;
};
