/*
 * Tests GUID text conversion, counted strings, variants and the reference-counting pointer through
 * their public calls. Strings and GUIDs are checked by value. The variant and pointer tests watch
 * ownership instead: they hand over a Counted object on the stack and read its counter after every
 * copy, move or clear. The steps within those tests build on each other, since each expected count
 * depends on the calls before it.
 */
#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

TEST(Guid, ParsesAndPrintsTheRegistryForm)
{
    const auto g = GuidFromString("{29886c69-e35e-4bf6-bb9f-a7c2e07d1b6a}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data1, 0x29886C69u);
    EXPECT_EQ(g->Data2, 0xE35Eu);
    EXPECT_EQ(g->Data3, 0x4BF6u);
    EXPECT_EQ(g->Data4[0], 0xBB);
    EXPECT_EQ(g->Data4[7], 0x6A);
    EXPECT_EQ(GuidToString(*g), "{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}");
    // Braces are optional and hex digits may be of either case, so both spellings give one value.
    EXPECT_EQ(GuidFromString("29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A"), g);
    EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

TEST(Guid, RefusesMalformedTexts)
{
    // One text drops a dash and gains a digit, keeping the valid length of 38, so a length check
    // alone can't refuse it.
    for (const char *bad : {"", "{}", "{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A",
                            "29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}", "{29886C69E35E-4BF6-BB9F-A7C2E07D1B6A0}",
                            "{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6G}", "(29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A)",
                            "{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}x"})
        EXPECT_FALSE(GuidFromString(bad)) << bad;
}

TEST(Guid, NewGuidsAreVersionFourAndDistinct)
{
    const GUID a = CoCreateGuid(), b = CoCreateGuid();
    EXPECT_NE(a, b);
    // The top four bits of Data3 hold the version; the top two bits of Data4[0] must be 10, the
    // standard variant.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_FALSE(a.isNull());
}

TEST(Bstr, KeepsLengthAndEmbeddedZeros)
{
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(BstrView(s), std::u16string_view(text, 3));
    // The terminator lies past the counted length of 3.
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(BstrView(nullptr).empty());
    SysFreeString(nullptr);
}

namespace {
// Release never deletes, which lets tests keep the object on the stack and read refs afterwards.
struct Counted : IUnknown {
    int refs = 1;
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};
} // namespace

TEST(Variant, CopyOwnsItsTextAndCountsItsObject)
{
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"hello");
    VARIANT copy;
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(BstrView(copy.bstrVal), u"hello");
    VariantClear(&text);
    EXPECT_EQ(text.vt, VT_EMPTY);
    EXPECT_EQ(BstrView(copy.bstrVal), u"hello");

    Counted object;
    VARIANT unk;
    unk.vt = VT_UNKNOWN;
    unk.punkVal = &object;
    ASSERT_EQ(VariantCopy(&copy, &unk), S_OK); // releases the old text too
    EXPECT_EQ(object.refs, 2);
    VariantClear(&copy);
    EXPECT_EQ(object.refs, 1);

    VARIANT array;
    array.vt = VT_ARRAY | VT_I4;
    EXPECT_EQ(VariantCopy(&copy, &array), DISP_E_BADVARTYPE);
}

TEST(ComPtr, AddsAndReleasesReferences)
{
    Counted object;
    {
        ComPtr<Counted> a(&object);
        EXPECT_EQ(object.refs, 2);
        ComPtr<Counted> b = a;
        EXPECT_EQ(object.refs, 3);
        // The move hands over b's reference, so the count stays at 3 and b ends up empty.
        ComPtr<Counted> c = std::move(b);
        EXPECT_EQ(object.refs, 3);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(object.refs, 1);
    // Takes the count to 2; adopt adds nothing, and its release brings back 1.
    object.AddRef();
    { auto adopted = ComPtr<Counted>::adopt(&object); }
    EXPECT_EQ(object.refs, 1);
}
