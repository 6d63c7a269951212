// Property schemas and values as the document file stores them: a TParams chunk and the
// TObjectParam chunk bound to it that follows. Every value is read as text and as a VARIANT,
// and what was read must survive a save and a second read unchanged.
#include "FuzzSupport.h"

#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"

namespace {

struct Element {
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    ComPtr<TObjectParam> values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));

    // Reads the two chunks; the position after them, 0 when the schema failed.
    std::int64_t read(ByteStream &stream)
    {
        const std::int64_t next = schema->ReadChunk(stream, 0);
        if (next > 0 && next < stream.size()) values->ReadChunk(stream, next);
        return next;
    }
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out = fuzz::chunkBytes(*schema);
        const std::vector<std::uint8_t> v = fuzz::chunkBytes(*values);
        out.insert(out.end(), v.begin(), v.end());
        return out;
    }
};

void useValues(const TObjectParam &values)
{
    for (int i = 0; i < values.get_Count(); ++i) {
        const std::int32_t id = values.get_ID(i).value_or(0);
        (void)values.GetValue(id);
        (void)values.get_Name(id);
        (void)values.GetPicture(id);
        VARIANT v = values.GetVariant(id);
        VariantClear(&v);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MemoryStream stream(fuzz::bytesOf(data, size));
    Element first;
    if (first.read(stream) <= 0) return 0;
    useValues(*first.values);

    const std::vector<std::uint8_t> saved = first.bytes();
    MemoryStream again(saved);
    Element second;
    fuzz::check(second.read(again) > 0, "a saved schema reads again");
    fuzz::check(second.bytes() == saved, "a saved schema and its values read back unchanged");
    return 0;
}
