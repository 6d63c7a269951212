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

std::uint32_t bitsOf(std::string_view data)
{
    return data.size() >= 4 ? le::getU32(reinterpret_cast<const unsigned char *>(data.data())) : 0;
}

// The 4 data bytes of a number.
struct NumberBytes {
    char bytes[4];
    std::string_view view() const { return {bytes, 4}; }
};
NumberBytes bytesOfBits(std::uint32_t bits)
{
    NumberBytes n;
    le::putU32(reinterpret_cast<unsigned char *>(n.bytes), bits);
    return n;
}
NumberBytes bytesOfInt(std::int32_t value) { return bytesOfBits(std::uint32_t(value)); }
NumberBytes bytesOfFloat(double value) { return bytesOfBits(le::fromFloat(num::single(value))); }
std::int32_t intOf(std::string_view data) { return std::int32_t(bitsOf(data)); }
double floatOf(std::string_view data) { return double(le::toFloat(bitsOf(data))); }

// A string value is its text and a zero byte; the text ends at its first zero.
std::string textData(std::string_view text)
{
    text = textBeforeZero(text);
    std::string value;
    value.reserve(text.size() + 1);
    value.append(text).push_back('\0');
    return value;
}
std::string_view textOf(std::string_view data) { return textBeforeZero(data); }

// The empty data a new value starts from.
std::string_view emptyData(std::int32_t type)
{
    static const char zeros[4] = {};
    switch (type) {
    case ptString: return {zeros, 1};
    case ptPicture: return {};
    default: return {zeros, 4};
    }
}

// Whether the bytes a file stores for a value of `type` are the data a record keeps: a
// number has 4 bytes, a string ends with its only zero.
bool isStoredForm(std::int32_t type, std::string_view data)
{
    switch (type) {
    case ptString: return !data.empty() && textBeforeZero(data).size() == data.size() - 1;
    case ptPicture: return true;
    default: return data.size() == 4;
    }
}

// The data a record of `type` keeps of other bytes: a number its first 4 bytes (fewer are
// padded with zeros), a string its text before the first zero and a zero.
std::string storedForm(std::int32_t type, std::string_view data)
{
    if (type == ptString) return textData(data);
    std::string number(data.substr(0, 4));
    number.resize(4, '\0');
    return number;
}

template <class Bytes>
void putInt32(Bytes &out, std::uint32_t value)
{
    const NumberBytes n = bytesOfBits(value);
    out.append(n.view());
}

std::string toText(std::int32_t type, std::string_view data)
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

TObjectParam::TObjectParam(TParams *schema, ScriptObject &element) : TObjectParam(schema)
{
    element_ = &element;
}

TObjectParam::TObjectParam(TParams::WeakRef schema, ScriptObject &element)
    : element_(&element), schema_(schema ? std::move(schema) : std::make_shared<TParams *const>(nullptr))
{
}

ULONG TObjectParam::AddRef()
{
    return element_ ? element_->AddRef() : ScriptObject::AddRef();
}

ULONG TObjectParam::Release()
{
    return element_ ? element_->Release() : ScriptObject::Release();
}

TObjectParam::Record TObjectParam::recordAt(size_t at, int index) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(packed_.data() + at);
    return {std::int32_t(le::getU32(p)), std::int32_t(std::uint8_t(packed_[recordsEnd() + size_t(index)])), index, at,
            size_t(le::getU32(p + 4))};
}

std::optional<TObjectParam::Record> TObjectParam::find(std::int32_t id) const
{
    size_t at = 0;
    for (int i = 0; i < count_; ++i) {
        const Record r = recordAt(at, i);
        if (r.id == id) return r;
        at = r.end();
    }
    return std::nullopt;
}

std::optional<TObjectParam::Record> TObjectParam::recordOfIndex(std::int64_t index) const
{
    if (index < 0 || index >= count_) return std::nullopt;
    size_t at = 0;
    for (int i = 0; i < index; ++i) at = recordAt(at, i).end();
    return recordAt(at, int(index));
}

void TObjectParam::append(std::int32_t id, std::int32_t type, std::string_view data)
{
    std::string record;
    record.reserve(kRecordHeader + data.size());
    putInt32(record, std::uint32_t(id));
    putInt32(record, std::uint32_t(data.size()));
    record.append(data);
    packed_.splice(recordsEnd(), 0, record);
    packed_.push_back(char(type));
    ++count_;
    changed();
}

void TObjectParam::replaceData(const Record &r, std::string_view data)
{
    if (dataOf(r) == data) return;
    changed();
    const NumberBytes size = bytesOfBits(std::uint32_t(data.size()));
    packed_.splice(r.at + 4, 4, size.view());
    packed_.splice(r.dataAt(), r.size, data);
}

// Sets a value from its text form; a text that does not convert leaves the value.
void TObjectParam::setFromText(const Record &r, std::string_view text)
{
    switch (r.type) {
    case ptInteger:
    case ptColor: {
        std::int32_t value = 0;
        if (text.empty()) {
            replaceData(r, bytesOfInt(value).view());
        } else if (const std::optional<std::int32_t> parsed = rtl::parseInt32(text)) {
            replaceData(r, bytesOfInt(*parsed).view());
        }
        break;
    }
    case ptFloat: {
        double value = 0;
        if (text.empty() || rtl::parseReal(text, value)) replaceData(r, bytesOfFloat(value).view());
        break;
    }
    case ptString:
        // A copy first: `text` may lie in the buffer that changes.
        replaceData(r, textData(text));
        break;
    default: // pictures are never set from text
        break;
    }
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
    const std::optional<Record> r = recordOfIndex(index);
    if (!r) return std::nullopt;
    return r->id;
}

int TObjectParam::Add(std::int32_t id, std::string_view text)
{
    const TParams *params = schema();
    const TParam *p = params ? params->Find(id) : nullptr;
    if (!p || !isParamType(p->type())) return -1;
    const size_t at = recordsEnd();
    append(id, p->type(), emptyData(p->type()));
    setFromText(recordAt(at, count_ - 1), text);
    return count_ - 1;
}

void TObjectParam::Delete(std::int64_t index)
{
    const std::optional<Record> r = recordOfIndex(index);
    if (!r) return;
    packed_.splice(r->at, r->end() - r->at, {});
    packed_.splice(recordsEnd() + size_t(index), 1, {});
    --count_;
    changed();
}

void TObjectParam::changed()
{
    if (TParams *params = schema()) params->changed();
}

void TObjectParam::EnsureValues()
{
    const TParams *params = schema();
    if (!params) return;
    // Usually the records are the schema's IDs in its order: then none is missing.
    const int count = params->get_Count();
    int same = 0;
    for (size_t at = 0; same < count && same < count_; ++same) {
        const Record r = recordAt(at, same);
        if (r.id != params->get_Items(same)->id()) break;
        at = r.end();
    }
    if (same == count) return;
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = params->get_Items(i)->id();
        if (!HasValue(id)) Add(id, "");
    }
}

std::string TObjectParam::GetValue(std::int32_t id) const
{
    const std::optional<Record> r = find(id);
    return r ? toText(r->type, dataOf(*r)) : std::string();
}

std::string_view TObjectParam::ValueText(std::int32_t id, std::string &scratch) const
{
    const std::optional<Record> r = find(id);
    if (!r) return {};
    if (r->type == ptString) return textOf(dataOf(*r));
    scratch = toText(r->type, dataOf(*r));
    return scratch;
}

void TObjectParam::SetValue(std::int32_t id, std::string_view text)
{
    if (const std::optional<Record> r = find(id)) setFromText(*r, text);
}

VARIANT TObjectParam::GetVariant(std::int32_t id) const
{
    VARIANT v;
    VariantRelease(&v); // VT_NULL
    const std::optional<Record> r = find(id);
    if (!r) return v;
    const std::string_view data = dataOf(*r);
    switch (r->type) {
    case ptInteger:
    case ptColor: VariantFromInt(&v, intOf(data)); break;
    case ptFloat: VariantFromDouble(&v, floatOf(data)); break;
    case ptString: VariantFromString(&v, textOf(data)); break;
    case ptPicture:
        // A new bitmap object with the only reference; VT_NULL when the bytes do not load.
        if (!data.empty())
            if (TXUMABitmap *picture = TXUMABitmap::fromBmpBytes(data)) VariantFromDispatch(&v, picture);
        break;
    }
    return v;
}

void TObjectParam::SetVariant(std::int32_t id, const VARIANT &value)
{
    const std::optional<Record> r = find(id);
    if (!r) return;
    switch (r->type) {
    case ptInteger:
    case ptColor: {
        std::int32_t x = 0;
        if (value.vt == VT_NULL || VariantToInt(&value, x)) replaceData(*r, bytesOfInt(x).view());
        break;
    }
    case ptFloat: {
        double x = 0;
        if (value.vt == VT_NULL || VariantToDouble(&value, x)) replaceData(*r, bytesOfFloat(x).view());
        break;
    }
    case ptString:
        if (value.vt == VT_BSTR) replaceData(*r, textData(cp1251::fromUtf16(BstrView(value.bstrVal))));
        break;
    case ptPicture:
        // Only one of our bitmap objects is taken, as its bitmap's BMP file image.
        if (value.vt == VT_DISPATCH)
            if (const TXUMABitmap *picture = TXUMABitmap::fromDispatch(value.pdispVal); picture && picture->bitmap())
                replaceData(*r, picture->bitmap()->SaveToStream());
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
    return p ? std::string(p->get_Name()) : std::string();
}

std::int32_t TObjectParam::GetType(std::int32_t id) const
{
    const TParams *params = schema();
    const TParam *p = params && HasValue(id) ? params->Find(id) : nullptr;
    return p ? p->type() : 0;
}

std::string_view TObjectParam::GetPicture(std::int32_t id) const
{
    const std::optional<Record> r = find(id);
    return r && r->type == ptPicture ? dataOf(*r) : std::string_view();
}

// ---- File ----------------------------------------------------------------------------------

std::int64_t TObjectParam::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::ObjectParam);
    w.writeBytes(packed_.view().substr(0, recordsEnd()));
    return w.finish();
}

// Records whose ID the schema lacks (or whose schema type is not a property type) are
// dropped. A record always consumes its stored size: an integer, float or colour keeps
// the first 4 of its bytes (fewer are padded with zeros), a string ends at its first
// zero or at its size. A record that does not fit the body ends the chunk as a failure,
// keeping the records before it. Records kept as they are stored are copied in runs.
std::int64_t TObjectParam::ReadChunk(ByteStream &stream, std::int64_t position)
{
    packed_.clear();
    count_ = 0;
    ChunkReader r(stream, position);
    const TParams *params = schema();
    std::string buffer;
    std::string_view body;
    if (r.tag() != chunktag::ObjectParam || !r.readView(r.bytesLeft(), buffer, body)) return r.finish();
    // The records that fit, counted first so that the buffer is allocated once.
    size_t fitting = 0, fitEnd = 0;
    while (body.size() - fitEnd >= kRecordHeader) {
        const std::int64_t size = std::int32_t(le::getU32(reinterpret_cast<const unsigned char *>(body.data() + fitEnd + 4)));
        if (size < 0 || size > std::int64_t(body.size() - fitEnd - kRecordHeader)) break;
        fitEnd += kRecordHeader + size_t(size);
        ++fitting;
    }
    packed_.reserve(fitEnd + fitting);
    std::string types;
    types.reserve(fitting);
    size_t run = 0; // the start of the records not yet copied, all kept as stored
    for (size_t at = 0; at < fitEnd;) {
        const auto *p = reinterpret_cast<const unsigned char *>(body.data() + at);
        const std::int32_t id = std::int32_t(le::getU32(p));
        const std::string_view data = body.substr(at + kRecordHeader, le::getU32(p + 4));
        const size_t next = at + kRecordHeader + data.size();
        const TParam *param = params ? params->Find(id) : nullptr;
        const std::int32_t type = param && isParamType(param->type()) ? param->type() : 0;
        if (type && isStoredForm(type, data)) {
            types.push_back(char(type));
            at = next;
            continue;
        }
        packed_.append(body.substr(run, at - run));
        if (type) {
            const std::string stored = storedForm(type, data);
            putInt32(packed_, std::uint32_t(id));
            putInt32(packed_, std::uint32_t(stored.size()));
            packed_.append(stored);
            types.push_back(char(type));
        }
        at = run = next;
    }
    packed_.append(body.substr(run, fitEnd - run));
    packed_.append(types);
    count_ = int(types.size());
    if (fitEnd != body.size()) r.fail();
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
