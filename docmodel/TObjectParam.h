// The property values of one element: one record per ID of the schema it is bound to,
// read and written as text (inspectors, scripts), as VARIANTs (property editor) and as
// the values chunk of the document file.
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/InlineBytes.h"
#include "docmodel/TParams.h"
#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class TObjectParam : public ScriptClass<TObjectParam> {
public:
    static std::span<const Member<TObjectParam>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // Bound to `schema` without a reference: the collection that owns the schema keeps it.
    explicit TObjectParam(TParams *schema);
    // Values that lie inside the element they belong to: they count their references on the
    // element, so a script that holds them keeps the element and with it the values, and
    // they cost no allocation of their own. The element destroys them with itself.
    TObjectParam(TParams *schema, ScriptObject &element);
    TObjectParam(TParams::WeakRef schema, ScriptObject &element);
    TObjectParam(const TObjectParam &) = delete;
    TObjectParam &operator=(const TObjectParam &) = delete;
    ~TObjectParam() override = default;

    ULONG AddRef() override;
    ULONG Release() override;
    // Null once the schema has been destroyed; the records still answer by ID then.
    TParams *schema() const { return *schema_; }

    int get_Count() const { return count_; }
    // None for an index out of range.
    std::optional<std::int32_t> get_ID(std::int64_t index) const;
    // Appends a record for the schema's type of `id`, set from `text`; -1 when the schema
    // has no such entry or its type is not a property type.
    int Add(std::int32_t id, std::string_view text);
    // No effect for an index out of range.
    void Delete(std::int64_t index);
    bool HasValue(std::int32_t id) const { return find(id).has_value(); }
    // Gives the element an empty value for every schema ID it lacks, in schema order.
    void EnsureValues();
    // Exchanges the values with `other`, whose schema holds the definitions this one's does
    // once the schemas have swapped theirs (TParams::swapEntries).
    void swapValues(TObjectParam &other) noexcept
    {
        std::swap(count_, other.count_);
        packed_.swap(other.packed_);
    }

    // The value of the first record with `id` as text; empty when there is none.
    std::string GetValue(std::int32_t id) const;
    // The same text without a copy for a string value: a view of the values, or of `scratch`
    // for a value of another type, valid until either changes.
    std::string_view ValueText(std::int32_t id, std::string &scratch) const;
    // Sets the first record with `id` from text; a text that does not convert leaves it.
    void SetValue(std::int32_t id, std::string_view text);
    // The value as a VARIANT the caller owns (VT_NULL for no record or an empty picture).
    VARIANT GetVariant(std::int32_t id) const;
    void SetVariant(std::int32_t id, const VARIANT &value);
    std::string GetValueByName(std::string_view name) const;
    void SetValueByName(std::string_view name, std::string_view text);
    // The schema's name and type for the first record with `id`; "" and 0 when none.
    std::string get_Name(std::int32_t id) const;
    std::int32_t GetType(std::int32_t id) const;

    // A picture value's stored bytes (BMP file form; empty for no picture or another type),
    // valid until the values change.
    std::string_view GetPicture(std::int32_t id) const;

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    // Reading is no change: whoever reads the values tells the document once for all.
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

    // Raises the revision of the document through the schema (TParams::changed); every
    // change of a value, and nothing else, passes through it.
    void changed();

private:
    // The records lie one after another in one buffer, as the values chunk stores them,
    // so that an element's values cost one allocation and are read and written with one
    // copy: each is its ID (4 bytes), the size of its data (4 bytes) and the data, which
    // holds the bytes the file stores (4 for integer, float and colour, the text and a zero
    // for a string, the picture bytes or nothing for a picture). After the last record
    // follows one byte per record: the schema type at the time the record was made.
    struct Record {
        std::int32_t id;
        std::int32_t type;
        int index;
        size_t at; // where the record starts in the buffer
        size_t size;
        size_t dataAt() const { return at + kRecordHeader; }
        size_t end() const { return dataAt() + size; }
    };
    static constexpr size_t kRecordHeader = 8;
    size_t recordsEnd() const { return packed_.size() - size_t(count_); }
    // The record at `index` that starts at `at`, which must be the start of one.
    Record recordAt(size_t at, int index) const;
    std::string_view dataOf(const Record &r) const { return packed_.view().substr(r.dataAt(), r.size); }
    std::optional<Record> find(std::int32_t id) const;
    std::optional<Record> recordOfIndex(std::int64_t index) const;
    // Appends a record with the data.
    void append(std::int32_t id, std::int32_t type, std::string_view data);
    // Replaces the record's data.
    void replaceData(const Record &r, std::string_view data);
    void setFromText(const Record &r, std::string_view text);
    // The schema ID of `name`, none when the schema lacks it.
    std::optional<std::int32_t> idOfName(std::string_view name) const;

    void Count(Invocation &call);
    void ID(Invocation &call);
    void Name(Invocation &call);
    void Value(Invocation &call);

    int count_ = 0; // first, where it fills the base's last bytes
    ScriptObject *element_ = nullptr; // the element whose count these values share
    TParams::WeakRef schema_;
    InlineBytes packed_;
};
