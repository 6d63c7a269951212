#include "docmodel/ByteStream.h"
#include "docmodel/ChunkTags.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include "ByteFixture.h"
#include "ScriptCall.h"

#include "platform/com/ComPtr.h"
#include "platform/text/RtlText.h"
#include "platform/vcl/TBitmap.h"
#include "scriptbase/TXUMABitmap.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

Bytes definition(std::int32_t id, std::int32_t type, std::string_view name,
                 std::optional<std::string_view> defaultText = std::nullopt, std::uint8_t flag = 0)
{
    Fixture body;
    body.i32(id).i32(type).raw({flag}).ztext(name);
    if (defaultText) body.ztext(*defaultText);
    else body.i32(0);
    return Fixture().chunk(chunktag::Param, body.bytes).bytes;
}

Bytes valueRecord(std::int32_t id, const Bytes &data)
{
    return Fixture().i32(id).i32(std::int32_t(data.size())).raw(data).bytes;
}

Bytes le32(std::uint32_t v) { return Fixture().u32(v).bytes; }

// The BMP file image of a white bitmap of that size, and a script bitmap object holding it.
std::string pictureBytes(int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    return bitmap.SaveToStream();
}

VARIANT pictureVariant(int width, int height)
{
    auto *object = new TXUMABitmap;
    object->bitmap()->SetSize(width, height);
    VARIANT v;
    VariantFromDispatch(&v, object);
    return v;
}

// Pins the decimal separator for one test and restores the previous setting.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : saved_(rtl::formatSettings())
    {
        rtl::FormatSettings s = saved_;
        s.decimalSeparator = separator;
        rtl::setFormatSettings(s);
    }
    ~SeparatorScope() { rtl::setFormatSettings(saved_); }

private:
    rtl::FormatSettings saved_;
};

// A schema with one entry of every type, and a value store with a value for each.
class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        schema->Add(1, "Int", ptInteger, "");
        schema->Add(2, "Float", ptFloat, "");
        schema->Add(3, "Text", ptString, "");
        schema->Add(4, "Colour", ptColor, "");
        schema->Add(5, "Picture", ptPicture, "");
        values->EnsureValues();
    }
    ComPtr<TParams> schema = ComPtr<TParams>::adopt(new TParams);
    ComPtr<TObjectParam> values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
};

std::vector<std::int32_t> ids(const TParams &schema)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < schema.get_Count(); ++i) out.push_back(schema.get_Items(i)->id());
    return out;
}

std::vector<std::int32_t> ids(const TObjectParam &values)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < values.get_Count(); ++i) out.push_back(*values.get_ID(i));
    return out;
}

} // namespace

TEST(TParams, AddKeepsIdOrderRefusesDuplicatesAndFindsByIdOrIndex)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    EXPECT_EQ(schema->Add(3, "C", ptInteger, ""), 0);
    EXPECT_EQ(schema->Add(1, "A", ptInteger, ""), 0);
    EXPECT_EQ(schema->Add(2, "B", ptString, "x"), 1);
    EXPECT_EQ(schema->Add(2, "again", ptFloat, ""), -1);
    EXPECT_EQ(ids(*schema), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(schema->Find(2)->get_Name(), "B");
    EXPECT_EQ(*schema->Find(2)->defaultText(), "x");
    EXPECT_FALSE(schema->Find(1)->defaultText()); // the empty default is none

    // Index 1 holds ID 2, so Find(1) must search rather than trust the index.
    EXPECT_EQ(schema->Find(1)->get_Name(), "A");
    EXPECT_EQ(schema->Find(3)->get_Name(), "C");
    EXPECT_EQ(schema->Find(7), nullptr);
    EXPECT_EQ(schema->Find(-1), nullptr);
    EXPECT_EQ(schema->IndexOfName("B"), 1);
    EXPECT_EQ(schema->IndexOfName("b"), -1);
    EXPECT_EQ(schema->get_Items(3), nullptr);

    schema->Delete(5); // out of range: nothing
    schema->Delete(0);
    EXPECT_EQ(ids(*schema), (std::vector<std::int32_t>{2, 3}));

    // The name and the default change apart from each other.
    TParam *p = schema->Find(2);
    p->set_Name("A name longer than any kept inside the string");
    EXPECT_EQ(p->get_Name(), "A name longer than any kept inside the string");
    EXPECT_EQ(*p->defaultText(), "x");
    p->set_Default("another default");
    p->set_Name("B");
    EXPECT_EQ(p->get_Name(), "B");
    EXPECT_EQ(*p->defaultText(), "another default");
    p->set_Default("");
    EXPECT_FALSE(p->defaultText());
    EXPECT_EQ(p->get_Name(), "B");
}

TEST(TParams, SchemaChunkIsByteExactAndRoundTrips)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(1000000, "GUID", ptString, "");
    schema->Add(1, "ObjectName", ptString, "\xcd\xee\xe2\xfb\xe9"); // cp1251 text
    const Bytes expected = Fixture()
                               .chunk(chunktag::Params, concat({definition(1, ptString, "ObjectName", "\xcd\xee\xe2\xfb\xe9"),
                                                                definition(1000000, ptString, "GUID")}))
                               .bytes;
    MemoryStream s;
    EXPECT_EQ(schema->WriteChunk(s, 0), std::int64_t(expected.size()));
    EXPECT_EQ(s.bytes(), expected);
    // A definition with no default has d = 0 and a body of 18 + n bytes.
    EXPECT_EQ(definition(1000000, ptString, "GUID").size(), 8u + 18 + 4);

    auto back = ComPtr<TParams>::adopt(new TParams);
    back->Add(9, "dropped on read", ptInteger, "");
    EXPECT_EQ(back->ReadChunk(s, 0), std::int64_t(expected.size()));
    EXPECT_EQ(ids(*back), (std::vector<std::int32_t>{1, 1000000}));
    MemoryStream again;
    back->WriteChunk(again, 0);
    EXPECT_EQ(again.bytes(), expected);
}

TEST(TParams, ReadingKeepsFileOrderAndDropsForeignChunksAndRepeatedIds)
{
    const Bytes flagged = definition(2, ptColor, "Flagged", "", 7); // a stored empty default (d = 1)
    const Bytes body = concat({
        definition(5, ptInteger, "Five"),
        Fixture().chunk(chunktag::make(0x0001, 2), Bytes{1, 2, 3}).bytes, // newer definition layout
        Fixture().chunk(chunktag::Marks, {}).bytes,
        definition(16777215, ptInteger, "Real id"),
        definition(5, ptString, "Five again"),
        flagged,
        definition(16777215, ptString, "The highest again, after a lower one"),
        Fixture().chunk(chunktag::Param, Fixture().i32(8).i32(ptInteger).raw({0}).i32(0x7FFFFFFF).bytes).bytes,
    });
    MemoryStream s(Fixture().chunk(chunktag::Params, body).bytes);
    auto schema = ComPtr<TParams>::adopt(new TParams);
    EXPECT_EQ(schema->ReadChunk(s, 0), s.size());
    // The last definition's name length runs past its chunk: it is dropped.
    EXPECT_EQ(ids(*schema), (std::vector<std::int32_t>{5, 16777215, 2}));
    EXPECT_EQ(s.damage().count(chunktag::kindOf(chunktag::Param)), 1);
    EXPECT_EQ(schema->Find(5)->get_Name(), "Five");
    EXPECT_EQ(schema->Find(2)->flag(), 7);
    EXPECT_EQ(schema->Find(2)->defaultText(), std::string());
    EXPECT_EQ(schema->Find(8), nullptr);

    // The stored empty default and the flag are written back as they were read.
    MemoryStream out;
    schema->Find(2)->WriteChunk(out, 0);
    EXPECT_EQ(out.bytes(), flagged);

    // A schema chunk of another tag leaves the schema empty and is skipped whole.
    MemoryStream other(Fixture().chunk(chunktag::ObjectParam, definition(1, 1, "x")).bytes);
    EXPECT_EQ(schema->ReadChunk(other, 0), other.size());
    EXPECT_EQ(schema->get_Count(), 0);
}

// Reading a schema again gives exactly the file's entries, whatever the schema held before.
TEST(TParams, ReadingAgainReplacesEveryEntry)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(1, "One", ptInteger, "first default");
    schema->Add(2, "Two", ptString, "second default");
    schema->Add(3, "Three", ptColor, "");
    MemoryStream s(Fixture()
                       .chunk(chunktag::Params, concat({definition(7, ptString, "Seven"),
                                                        definition(8, ptFloat, "Eight", std::nullopt, 3)}))
                       .bytes);
    EXPECT_EQ(schema->ReadChunk(s, 0), s.size());
    EXPECT_EQ(ids(*schema), (std::vector<std::int32_t>{7, 8}));
    for (const std::int32_t id : {7, 8}) {
        const TParam *p = schema->Find(id);
        EXPECT_EQ(p->defaultText(), std::nullopt) << id; // nothing left from an earlier entry
    }
    EXPECT_EQ(schema->Find(7)->get_Name(), "Seven");
    EXPECT_EQ(schema->Find(7)->flag(), 0);
    EXPECT_EQ(schema->Find(8)->flag(), 3);
    EXPECT_EQ(schema->Find(1), nullptr);
}

TEST_F(ValuesTest, TextConversions)
{
    struct Case {
        std::int32_t id;
        const char *before; // set first ("" stores the empty value)
        const char *text;
        char separator;
        const char *expected;
    };
    const Case cases[] = {
        {1, "5", "abc", '.', "5"},
        {1, "5", "", '.', "0"},
        {1, "", "$1F", '.', "31"},
        {1, "", "0x1F", '.', "31"},
        {1, "", "-$10", '.', "-16"},
        {1, "", "$FFFFFFFF", '.', "-1"},
        {1, "5", "$1G", '.', "5"},
        {1, "5", "$", '.', "5"},
        {1, "", "  -2147483648", '.', "-2147483648"},
        {1, "5", "2147483648", '.', "5"},
        {1, "5", "12 ", '.', "5"},
        {4, "", "255", '.', "255"},
        {2, "", "0.5", '.', "0.5"},
        {2, "", "0.1", '.', "0.100000001490116"},
        {2, "", "0,1", ',', "0,100000001490116"},
        {2, "", "1E20", '.', "1.00000002004088E20"},
        {2, "3", "x", '.', "3"},
        {2, "3", "", '.', "0"},
        {3, "", "abc", '.', "abc"},
        {3, "abc", "", '.', ""},
        {5, "", "abc", '.', "[BITMAP]"},
        {5, "", "", '.', "[BITMAP]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " for ID " + std::to_string(c.id));
        SeparatorScope separator(c.separator);
        values->SetValue(c.id, c.before);
        values->SetValue(c.id, c.text);
        EXPECT_EQ(values->GetValue(c.id), c.expected);
        // The text without a copy is the same text, for every type.
        std::string scratch = "stale";
        EXPECT_EQ(values->ValueText(c.id, scratch), c.expected);
    }
    EXPECT_EQ(values->GetValue(99), "");
    std::string scratch = "stale";
    EXPECT_EQ(values->ValueText(99, scratch), "");
    values->SetValue(99, "1"); // no record: nothing
    EXPECT_EQ(values->get_Count(), 5);
}

TEST_F(ValuesTest, ValuesChunkIsByteExactAndRoundTrips)
{
    SeparatorScope separator('.');
    values->SetValue(1, "-2");
    values->SetValue(2, "0.5");
    values->SetValue(3, "a longer text");
    values->SetValue(3, "ab"); // the size follows the text after any set
    values->SetValue(4, "$FF");
    const std::string bmp = pictureBytes(2, 1);
    VARIANT picture = pictureVariant(2, 1);
    values->SetVariant(5, picture);
    VariantRelease(&picture);
    const Bytes expected = Fixture()
                               .chunk(chunktag::ObjectParam,
                                      concat({valueRecord(1, le32(0xFFFFFFFE)), valueRecord(2, le32(0x3F000000)),
                                              valueRecord(3, {'a', 'b', 0}), valueRecord(4, le32(255)),
                                              valueRecord(5, Bytes(bmp.begin(), bmp.end()))}))
                               .bytes;
    MemoryStream s;
    EXPECT_EQ(values->WriteChunk(s, 0), std::int64_t(expected.size()));
    EXPECT_EQ(s.bytes(), expected);

    auto back = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
    EXPECT_EQ(back->ReadChunk(s, 0), s.size());
    EXPECT_EQ(back->GetValue(3), "ab");
    EXPECT_EQ(back->GetPicture(5), bmp);
    MemoryStream again;
    back->WriteChunk(again, 0);
    EXPECT_EQ(again.bytes(), expected);
}

// Values changed, deleted and added between others leave every other value as it was, and
// the chunk written afterwards holds the records in their order; a record keeps the type
// it was made with when its schema entry is later made again with another type.
TEST_F(ValuesTest, EditsBetweenOtherValuesKeepThem)
{
    SeparatorScope separator('.');
    values->SetValue(1, "7");
    values->SetValue(2, "0.5");
    values->SetValue(3, "short");
    values->SetValue(4, "$10");
    const std::string longText(300, 'L');
    values->SetValue(3, longText);
    EXPECT_EQ(values->GetValue(3), longText);
    EXPECT_EQ(values->GetValue(4), "16");
    values->SetValue(3, "x");
    values->Delete(1); // the float
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(values->Add(2, "0.25"), 4);
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1, 3, 4, 5, 2}));
    EXPECT_EQ(values->GetValue(1), "7");
    EXPECT_EQ(values->GetValue(3), "x");
    EXPECT_EQ(values->GetValue(2), "0.25");
    EXPECT_EQ(values->GetValue(5), "[BITMAP]");
    values->SetValue(3, values->GetValue(3) + "yz"); // a text made from the value it replaces

    const Bytes expected = Fixture()
                               .chunk(chunktag::ObjectParam,
                                      concat({valueRecord(1, le32(7)), valueRecord(3, {'x', 'y', 'z', 0}),
                                              valueRecord(4, le32(16)), valueRecord(5, {}),
                                              valueRecord(2, le32(0x3E800000))}))
                               .bytes;
    MemoryStream s;
    EXPECT_EQ(values->WriteChunk(s, 0), std::int64_t(expected.size()));
    EXPECT_EQ(s.bytes(), expected);

    schema->Delete(0);
    schema->Add(1, "Now a text", ptString, "");
    EXPECT_EQ(values->GetValue(1), "7");
    values->SetValue(1, "8");
    EXPECT_EQ(values->GetValue(1), "8");
}

TEST_F(ValuesTest, BadRecordsAreClippedOrDroppedAndAlwaysConsumeTheirSize)
{
    schema->Add(6, "Odd type", 7, "");
    const Bytes body = concat({
        valueRecord(42, le32(1)),                  // an ID the schema lacks: dropped
        valueRecord(1, {9, 0}),                    // short integer: padded with zeros
        valueRecord(4, {1, 0, 0, 0, 0xEE, 0xEE}), // long colour: its first 4 bytes
        valueRecord(3, {'n', 'o', 'z'}),           // string without its zero
        valueRecord(6, le32(1)),                   // type outside 1-5: dropped
        valueRecord(2, le32(0x3F800000)),          // still read after the odd ones
        valueRecord(5, {'B', 'M', 1, 2}),          // picture bytes are kept as stored
    });
    MemoryStream s(Fixture().chunk(chunktag::ObjectParam, body).bytes);
    EXPECT_EQ(values->ReadChunk(s, 0), s.size());
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1, 4, 3, 2, 5}));
    EXPECT_EQ(values->GetValue(1), "9");
    EXPECT_EQ(values->GetValue(4), "1");
    EXPECT_EQ(values->GetValue(3), "noz");
    EXPECT_EQ(values->GetValue(2), "1");
    EXPECT_EQ(values->GetPicture(5), "BM\x01\x02");
    VARIANT undecodable = values->GetVariant(5);
    EXPECT_EQ(undecodable.vt, VT_NULL);
    // The owner then completes the values: only the missing ones are added.
    schema->Add(7, "Late", ptInteger, "");
    values->EnsureValues();
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1, 4, 3, 2, 5, 7}));

    // A size that is negative or runs past the chunk ends the list and fails the chunk;
    // the records before it stay, and the stream is left at the chunk's end.
    for (std::int32_t size : {-1, -8, 5, 0x7FFFFFFF}) {
        SCOPED_TRACE(size);
        const Bytes bad = concat({valueRecord(1, le32(3)), Fixture().i32(2).i32(size).u32(0).bytes});
        MemoryStream t(concat({Fixture().chunk(chunktag::ObjectParam, bad).bytes, Bytes(16, 0)}));
        EXPECT_EQ(values->ReadChunk(t, 0), 0);
        EXPECT_EQ(t.position(), std::int64_t(8 + bad.size()));
        EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1}));
    }
}

TEST_F(ValuesTest, EnsureAddsOnlyMissingIdsAlsoForEmptyNames)
{
    schema->Add(0, "", ptInteger, ""); // an entry whose name is empty
    values->EnsureValues();
    values->EnsureValues();
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(values->get_Name(0), "");
    EXPECT_EQ(values->GetType(0), ptInteger);
    EXPECT_EQ(values->GetType(77), 0);
    EXPECT_EQ(values->Add(77, "1"), -1);
}

TEST_F(ValuesTest, Variants)
{
    auto stored = [&](std::int32_t id) {
        VARIANT v = values->GetVariant(id);
        std::string s = v.vt == VT_BSTR ? "bstr:" + VariantToText(&v) : VariantToText(&v);
        VariantRelease(&v);
        return s;
    };
    struct Case {
        std::int32_t id;
        VARIANT value;
        const char *expected;
    };
    SeparatorScope separator('.');
    values->SetValue(1, "5");
    values->SetValue(2, "5");
    values->SetValue(3, "old");
    const Case cases[] = {
        {1, R8(2.9), "2"},   {1, Text("7"), "2"}, {1, Null(), "0"},   {4, I4(0xFF00), "65280"},
        {2, R8(0.1), "0.100000001490116"},          {2, Text("1"), "0.100000001490116"},
        {2, Null(), "0"},    {3, I4(1), "bstr:old"}, {3, Null(), "bstr:old"},
        {3, Text("\xc0\xe1"), "bstr:\xc0\xe1"},
        {5, I4(1), "null"}, // an empty picture is VT_NULL
    };
    for (const Case &c : cases) {
        VARIANT value = c.value;
        values->SetVariant(c.id, value);
        EXPECT_EQ(stored(c.id), c.expected) << "ID " << c.id << " from " << VariantToText(&value);
        VariantRelease(&value);
    }
    EXPECT_EQ(stored(99), "null");
}

TEST_F(ValuesTest, PictureVariantsAreScriptBitmaps)
{
    EXPECT_EQ(values->GetValue(5), "[BITMAP]");
    VARIANT picture = pictureVariant(3, 2);
    values->SetVariant(5, picture);
    EXPECT_EQ(values->GetPicture(5), pictureBytes(3, 2));
    EXPECT_EQ(values->GetValue(5), "[BITMAP]");

    // Each read makes a new bitmap object loaded from the bytes, with the only reference.
    VARIANT out = values->GetVariant(5);
    ASSERT_EQ(out.vt, VT_DISPATCH);
    TXUMABitmap *bitmap = TXUMABitmap::fromDispatch(out.pdispVal);
    ASSERT_TRUE(bitmap);
    EXPECT_NE(bitmap, TXUMABitmap::fromDispatch(picture.pdispVal));
    EXPECT_EQ(bitmap->bitmap()->Width(), 3);
    EXPECT_EQ(bitmap->bitmap()->Height(), 2);
    EXPECT_EQ(bitmap->refCount(), 1);
    VariantRelease(&out);

    // Anything but one of our bitmap objects leaves the value.
    VARIANT other;
    schema->AddRef();
    VariantFromDispatch(&other, schema.get());
    values->SetVariant(5, other);
    VARIANT text = Text("x");
    values->SetVariant(5, text);
    EXPECT_EQ(values->GetPicture(5), pictureBytes(3, 2));

    // Pictures go only to their own type; integers ignore a bitmap object.
    values->SetValue(1, "4");
    values->SetVariant(1, picture);
    EXPECT_EQ(values->GetValue(1), "4");
    for (VARIANT *v : {&picture, &other, &text}) VariantRelease(v);
}

TEST(TObjectParam, NameAndIdLookupAgreeAfterRecordsAndSchemaDivergeInOrder)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    schema->Add(0, "ObjectKey", ptInteger, "");
    schema->Add(1, "ObjectName", ptString, "");
    schema->Add(2, "Caption", ptString, "");
    schema->Add(1000001, "DocType", ptString, "");
    auto values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
    values->EnsureValues();
    values->SetValue(2, "cap");
    values->SetValue(1000001, "map");
    // A user property goes before 1000001 in the schema and after it in the records.
    schema->Add(100000, "User", ptInteger, "");
    values->EnsureValues();
    EXPECT_EQ(ids(*values), (std::vector<std::int32_t>{0, 1, 2, 1000001, 100000}));

    Call byName(values.get(), "Value", kGet, {Text("Caption")});
    Call byId(values.get(), "Value", kGet, {I4(2)});
    EXPECT_EQ(byName.text(), "cap");
    EXPECT_EQ(byId.text(), "cap");
    Call docType(values.get(), "Value", kCallOrGet, {Text("DocType")});
    EXPECT_EQ(docType.text(), "map");
    EXPECT_EQ(values->get_Name(100000), "User");
}

TEST_F(ValuesTest, ScriptMembers)
{
    Call count(values.get(), "Count", kGet, {});
    EXPECT_EQ(count.result.vt, VT_I4);
    EXPECT_EQ(count.result.lVal, 5);
    Call id(values.get(), "ID", kMethod, {R8(2.9)});
    EXPECT_EQ(id.result.lVal, 3);
    Call outside(values.get(), "ID", kMethod, {I4(5)});
    EXPECT_EQ(outside.hr, S_OK);
    EXPECT_EQ(outside.result.vt, VT_NULL);
    Call name(values.get(), "Name", kMethod, {I4(4)});
    EXPECT_EQ(name.text(), "Colour");

    // Puts render the new value as text, so a real does not go into an integer.
    { Call put(values.get(), "Value", kPut, {Text("Int"), I4(12)}); EXPECT_EQ(put.hr, S_OK); }
    EXPECT_EQ(values->GetValue(1), "12");
    { Call put(values.get(), "Value", kPut, {I4(1), R8(2.5)}); EXPECT_EQ(put.result.vt, VT_NULL); }
    EXPECT_EQ(values->GetValue(1), "12");
    { Call put(values.get(), "Value", kPut, {I4(3), R8(2.5)}); }
    EXPECT_EQ(values->GetValue(3), rtl::FloatToStr(2.5));
    Call number(values.get(), "Value", kGet, {I4(1)});
    EXPECT_EQ(number.result.vt, VT_BSTR); // every value reaches scripts as text
    EXPECT_EQ(number.text(), "12");
    Call unknownName(values.get(), "Value", kGet, {Text("Nope")});
    EXPECT_EQ(unknownName.text(), "");

    struct ErrorCase {
        const char *name;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT hr;
    };
    std::vector<ErrorCase> errors;
    errors.push_back({"Count", kGet, {I4(1)}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"Count", kMethod, {}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"ID", kMethod, {}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"ID", kGet, {I4(0)}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"ID", kMethod, {Text("1")}, DISP_E_TYPEMISMATCH});
    errors.push_back({"Name", kMethod, {Null()}, DISP_E_TYPEMISMATCH});
    errors.push_back({"Value", kGet, {}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"Value", kPut, {I4(1)}, DISP_E_BADPARAMCOUNT});
    errors.push_back({"Value", kGet, {Null()}, DISP_E_TYPEMISMATCH});
    errors.push_back({"Value", kPut, {Null(), I4(1)}, DISP_E_TYPEMISMATCH});
    for (ErrorCase &e : errors) {
        const UINT argc = UINT(e.args.size());
        Call call(values.get(), e.name, e.flags, std::move(e.args));
        EXPECT_EQ(call.hr, e.hr) << e.name << " with " << argc << " arguments";
        EXPECT_EQ(call.argErr, argc) << e.name;
    }
    EXPECT_EQ(values->GetValue(1), "12"); // a refused put changed nothing

    // Unknown names yield the integer 0, here and on the schema.
    Call unknown(schema.get(), "Count", kGet, {});
    EXPECT_EQ(unknown.hr, S_OK);
    EXPECT_EQ(unknown.result.vt, VT_I4);
    EXPECT_EQ(unknown.result.lVal, 0);
    Call lowerCase(values.get(), "count", kGet, {});
    EXPECT_EQ(lowerCase.result.vt, VT_I4);
    EXPECT_EQ(lowerCase.result.lVal, 0);
}

TEST(TObjectParam, ValuesOutliveTheirSchemaSafely)
{
    auto *schema = new TParams;
    schema->Add(1, "Int", ptInteger, "");
    auto values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema));
    values->EnsureValues();
    values->SetValue(1, "4");
    schema->Release();

    EXPECT_EQ(values->schema(), nullptr);
    EXPECT_EQ(values->GetValue(1), "4");
    EXPECT_EQ(values->get_Name(1), "");
    EXPECT_EQ(values->GetValueByName("Int"), "");
    EXPECT_EQ(values->Add(1, "5"), -1);
    values->EnsureValues();
    Call byName(values.get(), "Value", kGet, {Text("Int")});
    EXPECT_EQ(byName.text(), "");
    MemoryStream s(Fixture().chunk(chunktag::ObjectParam, valueRecord(1, le32(1))).bytes);
    EXPECT_EQ(values->ReadChunk(s, 0), s.size());
    EXPECT_EQ(values->get_Count(), 0);
}
