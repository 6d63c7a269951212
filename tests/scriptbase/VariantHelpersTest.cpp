/*
 * Checks how VARIANT values convert to text and numbers, and who owns their strings and objects
 * after a setter or a copy. The converter tests walk tables that pair a type tag and its bits with
 * the expected result, since the same bits mean different values under different tags. The
 * ownership tests use a stack object whose reference count can be read after a call. Text output
 * depends on shared format settings, so that one test runs in a fixture.
 */
#include "scriptbase/VariantHelpers.h"

#include "../scriptbase_wrappers/ScriptCall.h"

#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

VARIANT real(double d)
{
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

VARIANT single(float f)
{
    VARIANT v;
    v.vt = VT_R4;
    v.fltVal = f;
    return v;
}

// Allocates a string that belongs to the returned VARIANT, so the caller has to pass it to
// VariantRelease or to a setter that releases the old content.
VARIANT text(const char16_t *s)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

// A counted object that answers IDispatch, for the object rows.
struct Probe : IDispatch {
    // Starts at 1 for the test's own reference, so a count of 2 means that one VARIANT holds the
    // object too.
    int refs = 1;
    bool refuse = false;
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!refuse && (iid == IID_IDispatch || iid == IID_IUnknown)) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Counts but never deletes: the object lives on the stack, and the tests read refs after a
    // VARIANT has let go of it.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
};

// Makes the decimal separator a point for one test, so that "2.5" comes out whatever was set
// before, and restores the old settings afterwards.
class PointSeparator : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = rtl::formatSettings();
        rtl::FormatSettings fs;
        fs.decimalSeparator = '.';
        rtl::setFormatSettings(fs);
    }
    void TearDown() override { rtl::setFormatSettings(saved_); }
    rtl::FormatSettings saved_;
};

} // namespace

TEST_F(PointSeparator, VariantToTextFollowsTheTable)
{
    Probe probe;
    VARIANT object;
    object.vt = VT_DISPATCH;
    // Borrows the probe without AddRef, so this VARIANT must not be released.
    object.pdispVal = &probe;
    struct Case { VARIANT v; const char *text; };
    // The tag decides the sign, and not always as its name suggests: VT_I2 0xFFFF gives -1, but
    // VT_I1 0xFF gives 255 and VT_UI4 0xFFFFFFFF gives -1. A float is widened to double first, so
    // 0.1f shows its rounding error within 15 digits. A VT_BOOL of 1 is as true as 0xFFFF.
    const Case cases[] = {
        {Raw(VT_EMPTY, 0), "null"},
        {Raw(VT_NULL, 0), "null"},
        {Raw(VT_I2, 0xFFFF), "-1"},
        {Raw(VT_I4, 0xFFFFFFFF), "-1"},
        {Raw(VT_INT, 42), "42"},
        {single(0.1f), "0.100000001490116"},
        {real(2.5), "2.5"},
        {Raw(VT_BOOL, 0xFFFF), "true"},
        {Raw(VT_BOOL, 1), "true"},
        {Raw(VT_BOOL, 0), "false"},
        {Raw(VT_I1, 0xFF), "255"},
        {Raw(VT_UI1, 200), "200"},
        {Raw(VT_UI2, 0xFFFF), "65535"},
        {Raw(VT_UI4, 0xFFFFFFFF), "-1"},
        {Raw(VT_I8, -5), "-5"},
        {Raw(VT_UI8, -1), "-1"},
        {object, "[object]"},
        {Raw(VT_CY, 1), "[object]"},
        {Raw(VT_ERROR, 1), "[object]"},
    };
    for (const Case &c : cases) EXPECT_EQ(VariantToText(&c.v), c.text) << c.v.vt;

    VARIANT s = text(u"Слой 1");
    EXPECT_EQ(VariantToText(&s), cp1251::fromUtf8("Слой 1"));
    VariantRelease(&s);
    VARIANT date;
    date.vt = VT_DATE;
    date.date = 1e12; // outside the calendar: the conversion fails, the text is empty
    EXPECT_EQ(VariantToText(&date), "");
}

TEST(VariantHelpers, NumericConvertersFollowTheTable)
{
    constexpr int No = -9999; // "not converted"
    struct Case { VARIANT v; std::int32_t asInt; double asDouble; int asBool; };
    // The integer keeps the low 32 bits: 0x1'0000'0005 becomes 5, while the double keeps
    // 4294967301. VT_UI2 0xFFFE is read as signed, 65534 - 65536 = -2. VT_BOOL converts to a flag
    // but not to a number.
    const Case cases[] = {
        {Raw(VT_I2, 0xFFFE), -2, -2, 1},
        {Raw(VT_UI2, 0xFFFE), -2, -2, 1},
        {Raw(VT_I4, 7), 7, 7, 1},
        {Raw(VT_INT, 0), 0, 0, 0},
        {Raw(VT_UI4, 0xFFFFFFFF), -1, -1, 1},
        {Raw(VT_UINT, 3), 3, 3, 1},
        {Raw(VT_I8, 0x1'0000'0005LL), 5, 4294967301.0, 1},
        {Raw(VT_UI8, -1), -1, -1, 1},
        {real(2.9), 2, 2.9, 1},
        {real(-2.9), -2, -2.9, 1},
        {real(0.5), 0, 0.5, 0}, // the flag of a real is its truncated value
        {single(-1.5f), -1, -1.5, 1},
        {Raw(VT_I1, 0xFF), 255, 255, 1},
        {Raw(VT_UI1, 200), 200, 200, 1},
        {Raw(VT_BOOL, 0xFFFF), No, No, 1},
        {Raw(VT_EMPTY, 0), No, No, No},
        {Raw(VT_NULL, 0), No, No, No},
        {Raw(VT_DATE, 0), No, No, No},
        {Raw(VT_DISPATCH, 0), No, No, No},
        {Raw(VT_CY, 0), No, No, No},
    };
    for (const Case &c : cases) {
        // 123 is no row's expected number, so a converter that reports success without writing its
        // output fails the comparison.
        std::int32_t i = 123;
        double d = 123;
        bool b = false;
        EXPECT_EQ(VariantToInt(&c.v, i), c.asInt != No) << c.v.vt;
        if (c.asInt != No) { EXPECT_EQ(i, c.asInt) << c.v.vt; }
        EXPECT_EQ(VariantToDouble(&c.v, d), c.asDouble != No) << c.v.vt;
        if (c.asDouble != No) { EXPECT_DOUBLE_EQ(d, c.asDouble) << c.v.vt; }
        EXPECT_EQ(VariantToBool(&c.v, b), c.asBool != No) << c.v.vt;
        if (c.asBool != No) { EXPECT_EQ(b, c.asBool == 1) << c.v.vt; }
    }
    // A text is never parsed, even when it holds digits.
    VARIANT digits = text(u"12");
    std::int32_t i;
    EXPECT_FALSE(VariantToInt(&digits, i));
    VariantRelease(&digits);
    // Reals far outside the 32-bit range still give a defined integer.
    VARIANT huge = real(std::nan(""));
    EXPECT_TRUE(VariantToInt(&huge, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(VariantToInt(nullptr, i));
}

TEST(VariantHelpers, SettersReleaseTheOldContentFirst)
{
    Probe probe;
    VARIANT v = text(u"old");
    VariantFromInt(&v, 5);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 5);

    // This extra reference is the one the VARIANT will own: the count goes to 2 here, stays 2
    // through VariantFromDispatch, and falls to 1 when the next setter drops the object.
    probe.AddRef();
    VariantFromDispatch(&v, &probe); // takes over the reference
    EXPECT_EQ(probe.refs, 2);
    VariantFromBool(&v, true);
    EXPECT_EQ(probe.refs, 1);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    VariantFromBool(&v, false);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);

    EXPECT_EQ(VariantFromString(&v, cp1251::fromUtf8("Карта")), 0);
    EXPECT_EQ(BstrView(v.bstrVal), u"Карта");
    VariantFromDouble(&v, 1.25);
    EXPECT_EQ(v.vt, VT_R8);
    VariantRelease(&v);
    EXPECT_EQ(v.vt, VT_NULL);

    // Null pointers do nothing; a dispatch handed to a null VARIANT is not leaked.
    VariantFromInt(nullptr, 1);
    VariantRelease(nullptr);
    VariantSetEmpty(nullptr);
    probe.AddRef();
    VariantFromDispatch(nullptr, &probe);
    // The count went 1, 2, 1: with no VARIANT to keep it, the handed-over reference is released at
    // once.
    EXPECT_EQ(probe.refs, 1);

    VARIANT fresh = Raw(VT_I4, 3);
    VariantSetEmpty(&fresh);
    EXPECT_EQ(fresh.vt, VT_EMPTY);
}

TEST(VariantHelpers, FromTypedMakesOwningCopies)
{
    VARIANT dest;
    struct Case { VARIANT source; VARTYPE storedAs; std::int64_t bits; };
    const Case cases[] = {
        {Raw(VT_I2, 0x1234), VT_I2, 0x1234},
        {Raw(VT_UI2, 0xFFFF), VT_UI2, 0xFFFF},
        {Raw(VT_I4, 0x7FFFFFFF), VT_I4, 0x7FFFFFFF},
        {Raw(VT_UI4, 0xFFFFFFFF), VT_UI4, 0xFFFFFFFF},
        {Raw(VT_UINT, 9), VT_UI4, 9},
        {Raw(VT_I8, -2), VT_I8, -2},
        {Raw(VT_I1, 0x80), VT_I1, 0x80},
        {Raw(VT_BOOL, 1), VT_BOOL, 0xFFFF},      // a stored 1 leaves as VARIANT_TRUE
        {Raw(VT_CY, 0x0102030405), VT_CY, 0x0102030405}, // other plain types: as they stand
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(VariantFromTyped(&dest, c.source));
        EXPECT_EQ(dest.vt, c.storedAs);
        const std::int64_t width = c.storedAs == VT_I1 ? 0xFF
                                 : (c.storedAs == VT_I2 || c.storedAs == VT_UI2 || c.storedAs == VT_BOOL) ? 0xFFFF
                                 : (c.storedAs == VT_I4 || c.storedAs == VT_UI4) ? 0xFFFFFFFF : -1;
        EXPECT_EQ(dest.llVal & width, c.bits & width) << c.source.vt;
    }

    VARIANT s = text(u"Копия");
    ASSERT_TRUE(VariantFromTyped(&dest, s));
    // The copy has its own buffer; releasing the source before reading the copy would expose a
    // shared one.
    EXPECT_NE(dest.bstrVal, s.bstrVal);
    VariantRelease(&s);
    EXPECT_EQ(BstrView(dest.bstrVal), u"Копия");

    Probe probe;
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = &probe;
    ASSERT_TRUE(VariantFromTyped(&dest, object));
    EXPECT_EQ(dest.pdispVal, &probe);
    EXPECT_EQ(probe.refs, 2);
    probe.refuse = true;
    // The object now refuses the interface. The copy still succeeds but holds a null object, and
    // the count falls from 2 to 1 because dest drops its earlier reference.
    ASSERT_TRUE(VariantFromTyped(&dest, object));
    EXPECT_EQ(dest.vt, VT_DISPATCH);
    EXPECT_EQ(dest.pdispVal, nullptr);
    EXPECT_EQ(probe.refs, 1);

    // Values that point at memory the copy cannot own are refused.
    VARIANT byref = Raw(VT_BYREF | VT_I4, 0);
    EXPECT_FALSE(VariantFromTyped(&dest, byref));
    EXPECT_EQ(dest.vt, VT_NULL);
    // Copying a VARIANT onto itself keeps it.
    VARIANT self = text(u"x");
    // Source and destination are the same string here, so releasing the destination before copying
    // would free the text that is to be copied.
    EXPECT_TRUE(VariantFromTyped(&self, self));
    EXPECT_EQ(BstrView(self.bstrVal), u"x");
    VariantRelease(&self);
}
