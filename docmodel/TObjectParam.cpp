#include "docmodel/TObjectParam.h"

#include "docmodel/Chunk.h"
#include "docmodel/LittleEndian.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"
#include "platform/text/RtlText.h"
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>

namespace {

const char kPictureText[] = "[BITMAP]";

std::uint32_t bitsOf(const std::string &data)
{
    return data.size() >= 4 ? le::getU32(reinterpret_cast<const unsigned char *>(data.data())) : 0;
}

void setBits(std::string &data, std::uint32_t bits)
{
    data.assign(4, '\0');
    le::putU32(reinterpret_cast<unsigned char *>(data.data()), bits);
}

void setInt(std::string &data, std::int32_t value) { setBits(data, std::uint32_t(value)); }
void setFloat(std::string &data, double value) { setBits(data, le::fromFloat(num::single(value))); }
std::int32_t intOf(const std::string &data) { return std::int32_t(bitsOf(data)); }
double floatOf(const std::string &data) { return double(le::toFloat(bitsOf(data))); }

// A string value is its text and a zero byte; the text ends at its first zero.
void setText(std::string &data, std::string_view text)
{
    text = textBeforeZero(text);
    std::string value;
    value.reserve(text.size() + 1); // one allocation, and `text` may lie in `data`
    value.append(text).push_back('\0');
    data = std::move(value);
}
std::string_view textOf(const std::string &data) { return textBeforeZero(data); }

// The empty record a new value starts from.
std::string emptyData(std::int32_t type)
{
    switch (type) {
    case ptString: return std::string(1, '\0');
    case ptPicture: return {};
    default: return std::string(4, '\0');
    }
}

// Sets a value from its text form; a text that does not convert leaves the value.
void setFromText(std::int32_t type, std::string &data, std::string_view text)
{
    switch (type) {
    case ptInteger:
    case ptColor: {
        std::int32_t value = 0;
        if (text.empty()) {
            setInt(data, value);
        } else if (const std::optional<std::int32_t> parsed = rtl::parseInt32(text)) {
            setInt(data, *parsed);
        }
        break;
    }
    case ptFloat: {
        double value = 0;
        if (text.empty() || rtl::parseReal(text, value)) setFloat(data, value);
        break;
    }
    case ptString:
        setText(data, text);
        break;
    default: // pictures are never set from text
        break;
    }
}

std::string toText(std::int32_t type, const std::string &data)
{
    switch (type) {
    case ptInteger:
    case ptColor: return rtl::IntToStr(intOf(data));
    case ptFloat: return rtl::FloatToStr(floatOf(data));
    case ptString: return std::string(textOf(data));
    case ptPicture: return kPictureText;
    default: return {};
    }
}

} // namespace

TObjectParam::TObjectParam(TParams *schema)
    : schema_(schema ? schema->weakRef() : std::make_shared<TParams *const>(nullptr))
{
}

TObjectParam::Record *TObjectParam::find(std::int32_t id)
{
    for (Record &r : records_)
        if (r.id == id) return &r;
    return nullptr;
}

const TObjectParam::Record *TObjectParam::find(std::int32_t id) const
{
    return const_cast<TObjectParam *>(this)->find(id);
}

std::optional<std::int32_t> TObjectParam::idOfName(std::string_view name) const
{
    const TParams *params = schema();
    const TParam *p = params ? params->get_Items(params->IndexOfName(name)) : nullptr;
    if (!p) return std::nullopt;
    return p->id();
}

std::optional<std::int32_t> TObjectParam::get_ID(std::int64_t index) const
{
    if (index < 0 || index >= std::int64_t(records_.size())) return std::nullopt;
    return records_[size_t(index)].id;
}

int TObjectParam::Add(std::int32_t id, std::string_view text)
{
    const TParams *params = schema();
    const TParam *p = params ? params->Find(id) : nullptr;
    if (!p || !isParamType(p->type())) return -1;
    records_.push_back({id, p->type(), emptyData(p->type())});
    setFromText(p->type(), records_.back().data, text);
    return int(records_.size()) - 1;
}

void TObjectParam::Delete(std::int64_t index)
{
    if (index >= 0 && index < std::int64_t(records_.size())) records_.erase(records_.begin() + index);
}

void TObjectParam::EnsureValues()
{
    const TParams *params = schema();
    if (!params) return;
    // Usually the records are the schema's IDs in its order: then none is missing.
    const int count = params->get_Count();
    int same = 0;
    while (same < count && same < get_Count() && records_[size_t(same)].id == params->get_Items(same)->id()) ++same;
    if (same == count) return;
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = params->get_Items(i)->id();
        if (!HasValue(id)) Add(id, "");
    }
}

std::string TObjectParam::GetValue(std::int32_t id) const
{
    const Record *r = find(id);
    return r ? toText(r->type, r->data) : std::string();
}

void TObjectParam::SetValue(std::int32_t id, std::string_view text)
{
    if (Record *r = find(id)) setFromText(r->type, r->data, text);
}

VARIANT TObjectParam::GetVariant(std::int32_t id) const
{
    VARIANT v;
    VariantRelease(&v); // VT_NULL
    const Record *r = find(id);
    if (!r) return v;
    switch (r->type) {
    case ptInteger:
    case ptColor: VariantFromInt(&v, intOf(r->data)); break;
    case ptFloat: VariantFromDouble(&v, floatOf(r->data)); break;
    case ptString: VariantFromString(&v, textOf(r->data)); break;
    case ptPicture:
        // A new bitmap object with the only reference; VT_NULL when the bytes do not load.
        if (!r->data.empty())
            if (TXUMABitmap *picture = TXUMABitmap::fromBmpBytes(r->data)) VariantFromDispatch(&v, picture);
        break;
    }
    return v;
}

void TObjectParam::SetVariant(std::int32_t id, const VARIANT &value)
{
    Record *r = find(id);
    if (!r) return;
    switch (r->type) {
    case ptInteger:
    case ptColor: {
        std::int32_t x = 0;
        if (value.vt == VT_NULL || VariantToInt(&value, x)) setInt(r->data, x);
        break;
    }
    case ptFloat: {
        double x = 0;
        if (value.vt == VT_NULL || VariantToDouble(&value, x)) setFloat(r->data, x);
        break;
    }
    case ptString:
        if (value.vt == VT_BSTR) setText(r->data, cp1251::fromUtf16(BstrView(value.bstrVal)));
        break;
    case ptPicture:
        // Only one of our bitmap objects is taken, as its bitmap's BMP file image.
        if (value.vt == VT_DISPATCH)
            if (const TXUMABitmap *picture = TXUMABitmap::fromDispatch(value.pdispVal); picture && picture->bitmap())
                r->data = picture->bitmap()->SaveToStream();
        break;
    }
}

std::string TObjectParam::GetValueByName(std::string_view name) const
{
    const std::optional<std::int32_t> id = idOfName(name);
    return id ? GetValue(*id) : std::string();
}

void TObjectParam::SetValueByName(std::string_view name, std::string_view text)
{
    if (const std::optional<std::int32_t> id = idOfName(name)) SetValue(*id, text);
}

std::string TObjectParam::get_Name(std::int32_t id) const
{
    const TParams *params = schema();
    const TParam *p = params && HasValue(id) ? params->Find(id) : nullptr;
    return p ? p->get_Name() : std::string();
}

std::int32_t TObjectParam::GetType(std::int32_t id) const
{
    const TParams *params = schema();
    const TParam *p = params && HasValue(id) ? params->Find(id) : nullptr;
    return p ? p->type() : 0;
}

std::string_view TObjectParam::GetPicture(std::int32_t id) const
{
    const Record *r = find(id);
    return r && r->type == ptPicture ? std::string_view(r->data) : std::string_view();
}

// ---- File ----------------------------------------------------------------------------------

std::int64_t TObjectParam::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::ObjectParam);
    for (const Record &r : records_) {
        w.writeInt32(r.id);
        w.writeText(r.data);
    }
    return w.finish();
}

// Records whose ID the schema lacks (or whose schema type is not a property type) are
// dropped. A record always consumes its stored size: an integer, float or colour keeps
// the first 4 of its bytes (fewer are padded with zeros), a string ends at its first
// zero or at its size.
std::int64_t TObjectParam::ReadChunk(ByteStream &stream, std::int64_t position)
{
    records_.clear();
    ChunkReader r(stream, position);
    const TParams *params = schema();
    if (params) records_.reserve(size_t(params->get_Count())); // one record per entry, usually
    if (r.tag() == chunktag::ObjectParam) {
        std::string buffer;
        while (r.more()) {
            std::int32_t id = 0, size = 0;
            std::string_view data;
            if (!r.readInt32(id) || !r.readInt32(size) || !r.readView(size, buffer, data)) break;
            const TParam *p = params ? params->Find(id) : nullptr;
            if (!p || !isParamType(p->type())) continue;
            Record &record = records_.emplace_back(Record{id, p->type(), {}});
            switch (record.type) {
            case ptString: setText(record.data, data); break;
            case ptPicture: record.data.assign(data); break;
            default:
                record.data.assign(data.substr(0, 4));
                record.data.resize(4, '\0');
                break;
            }
        }
    }
    return r.finish();
}

// ---- Script members ------------------------------------------------------------------------

std::span<const Member<TObjectParam>> TObjectParam::members()
{
    static const Member<TObjectParam> table[] = {
        {1, "Count", MemberKind::Get, "", &TObjectParam::Count},
        {2, "ID", MemberKind::Method, "i", &TObjectParam::ID},
        {3, "Name", MemberKind::Method, "i", &TObjectParam::Name},
        {4, "Value", MemberKind::GetPut, "vv", &TObjectParam::Value},
    };
    return table;
}

// A key that does not convert fails inside the handler, after the common checks; the
// argument-error index is set for it as for any other argument that does not convert.
void TObjectParam::Count(Invocation &call)
{
    call.returnInt(get_Count());
}

void TObjectParam::ID(Invocation &call)
{
    if (const std::optional<std::int32_t> id = get_ID(call.intArg(0))) call.returnInt(*id);
    else call.returnNull();
}

void TObjectParam::Name(Invocation &call)
{
    call.returnText(get_Name(call.intArg(0)));
}

void TObjectParam::Value(Invocation &call)
{
    const VARIANT &key = call.variantArg(0);
    const bool byName = key.vt == VT_BSTR;
    const std::string name = byName ? cp1251::fromUtf16(BstrView(key.bstrVal)) : std::string();
    std::int32_t id = 0;
    if (!byName && !VariantToInt(&key, id)) {
        call.fail(DISP_E_TYPEMISMATCH);
        return;
    }
    if (!call.isPut()) {
        call.returnText(byName ? GetValueByName(name) : GetValue(id));
        return;
    }
    const std::string text = VariantToText(&call.variantArg(1));
    if (byName) SetValueByName(name, text);
    else SetValue(id, text);
}
