// A collection of vector marks sharing one property schema: the document's comm-mark
// library, and the state pictures of a multi-state map object.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/TMapMark.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

class TParams;

class TMapMarks : public ScriptClass<TMapMarks> {
public:
    static std::span<const Member<TMapMarks>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // The fixed schema entries, all strings.
    static constexpr std::int32_t kMarkKey = 0;
    static constexpr std::int32_t kMarkName = 1;
    static constexpr std::int32_t kCaption = 2;
    // Added to the comm-mark library by the document.
    static constexpr std::int32_t kGuid = 1000000;

    TMapMarks();

    int get_Count() const { return marks_.size(); }
    // Null outside 0..count-1.
    TMapMark *get_Items(std::int64_t index) const { return marks_.at(index); }
    TParams *schema() const { return schema_; }

    // Appends a new empty mark; returns its index.
    int Add();
    // Inserts a new empty mark at 0..count (count appends); -1 for another index.
    int Insert(std::int64_t index);
    // Ignored outside 0..count-1: a script holding the mark keeps it, detached.
    void Delete(std::int64_t index);
    // Swaps the mark with the next one (0..count-2), or with the previous one (1..count-1).
    void MoveDown(std::int64_t index);
    void MoveUp(std::int64_t index);
    // The first mark whose GUID value is exactly `guid`, or -1.
    int FindByGUID(std::string_view guid) const;

    void EnsureDefaultParams();
    // Adds the entry (no default) and an empty value for it to every mark, unless the
    // schema already has the ID.
    void AddParam(std::int32_t id, std::string_view name, std::int32_t type);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // The collection keeps no back pointer of its own.
    void detach() {}
    // Exchanges the marks and their schema with `other`, without allocating; the schema
    // keeps the link it had (link it under this collection's owner again).
    void exchange(TMapMarks &other) noexcept
    {
        marks_.swap(other.marks_);
        std::swap(schema_, other.schema_);
    }
    // Whether nobody but its owner holds the collection, nor any of its marks or their
    // values: then it may be destroyed on another thread.
    bool releasesAlone() const;

    // Raises the revision of the document through the schema (TParams::changed), which the
    // document or the multi-state object links: every change of the list passes through it.
    void changed();

protected:
    ~TMapMarks() override;

private:
    TMapMark *newMark() const;
    // Marks without a name get "Mark_" and their index.
    void nameUnnamedMarks();

    void Count(Invocation &call);
    void Items(Invocation &call);
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void InsertMember(Invocation &call);

    OwnedList<TMapMark> marks_;
    TParams *schema_;
};
