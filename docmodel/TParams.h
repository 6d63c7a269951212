// Property schemas: `TParam` is one definition (ID, type, name, default), `TParams` the
// ordered schema of a collection. Both are script-visible but answer no member.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/Revision.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Property types.
enum ParamType : std::int32_t {
    ptInteger = 1,
    ptFloat = 2,
    ptString = 3,
    ptColor = 4,
    ptPicture = 5,
};
inline bool isParamType(std::int32_t type) { return type >= ptInteger && type <= ptPicture; }

class TParam : public ScriptClass<TParam> {
public:
    static std::span<const Member<TParam>> members() { return {}; }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // The empty default means none.
    TParam(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText);
    // Makes the definition as TParam(0, "", 0, "") makes it, before it reads a chunk.
    struct Blank {};
    TParam &operator=(Blank)
    {
        id_ = type_ = 0;
        name_.clear();
        flag_ = 0;
        default_.reset();
        return *this;
    }

    std::int32_t id() const { return id_; }
    std::int32_t type() const { return type_; }
    std::uint8_t flag() const { return flag_; }
    const std::string &get_Name() const { return name_; }
    void set_Name(std::string_view name) { name_ = name; }
    // None when the definition has no default (stored size 0).
    const std::optional<std::string> &defaultText() const { return default_; }
    // The empty text leaves no default.
    void set_Default(std::string_view text);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // A definition keeps no back pointer (required by OwnedList).
    void detach() {}

private:
    std::int32_t id_;
    std::int32_t type_;
    std::string name_;
    std::uint8_t flag_ = 0;
    std::optional<std::string> default_;
};

class TParams : public ScriptClass<TParams> {
public:
    static std::span<const Member<TParams>> members() { return {}; }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    TParams();

    int get_Count() const { return entries_.size(); }
    // None outside 0..count-1.
    TParam *get_Items(std::int64_t index) const { return entries_.at(index); }
    // Tries list index `id` first (the fixed IDs usually sit at their own index).
    TParam *Find(std::int32_t id) const;
    // The first entry whose name equals `name` exactly, or -1.
    int IndexOfName(std::string_view name) const;
    // Inserts before the first entry with a larger ID; -1 when the ID exists.
    int Add(std::int32_t id, std::string_view name, std::int32_t type, std::string_view defaultText);
    // No effect for an index out of range.
    void Delete(std::int64_t index);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // A weak reference for value stores: it reads null once the schema is destroyed.
    using WeakRef = std::shared_ptr<TParams *const>;
    WeakRef weakRef() const { return alive_; }

    // Schemas are linked the way their owners nest (a layer's under its page's, a page's
    // under its document's), so that every part of a document reaches the document's
    // revision through the schema it or its values are bound to. The top schema keeps the
    // revision: a number that every change of what the document saves raises, never the
    // same for two states of any document in the process. A part that leaves its document
    // is linked under nothing; a link to a destroyed schema reads as none.
    void linkUnder(const TParams *above) { above_ = above ? above->alive_ : nullptr; }
    void changed() { top().revision_.raise(); }
    std::uint64_t revision() const { return const_cast<TParams *>(this)->top().revision_.value(); }

protected:
    ~TParams() override;

private:
    TParams &top();

    OwnedList<TParam> entries_;
    std::shared_ptr<TParams *> alive_;
    WeakRef above_;
    Revision revision_;
};
