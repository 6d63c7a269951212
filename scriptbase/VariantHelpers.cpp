/*
 * Moves values between C++ types and VARIANTs, keeping track of who owns the BSTR or interface
 * pointer inside. Setters release the old content, write the payload and then the type tag;
 * converters read by tag and leave the VARIANT unchanged. VariantRelease is the shared first step
 * of the typed setters, so their target must already hold a valid tag, or a stray VT_BSTR would
 * free a garbage pointer.
 */
#include "scriptbase/VariantHelpers.h"

#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"
#include "platform/text/RtlText.h"

#include <cmath>

void VariantSetEmpty(VARIANT *v)
{
    if (!v) return;
    v->vt = VT_EMPTY;
}

void VariantRelease(VARIANT *v)
{
    if (!v) return;
    // Plain values own nothing and need just the new tag. A by-reference BSTR carries an extra
    // flag bit in vt, so it misses the VT_BSTR case and its memory is left to its owner.
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        v->bstrVal = nullptr;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        v->punkVal = nullptr;
        break;
    default:
        break;
    }
    v->vt = VT_NULL;
}

int VariantFromString(VARIANT *v, std::string_view text)
{
    if (!v) return 0;
    VariantRelease(v);
    v->bstrVal = SysAllocString(cp1251::toUtf16(text));
    v->vt = VT_BSTR;
    return 0;
}

void VariantFromInt(VARIANT *v, std::int32_t value)
{
    if (!v) return;
    VariantRelease(v);
    // lVal covers half of the eight-byte payload; zeroing llVal first keeps bits of an old pointer
    // or double out of the other half.
    v->llVal = 0;
    v->lVal = value;
    v->vt = VT_I4;
}

void VariantFromBool(VARIANT *v, bool flag)
{
    if (!v) return;
    VariantRelease(v);
    v->llVal = 0;
    v->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    v->vt = VT_BOOL;
}

void VariantFromDispatch(VARIANT *v, IDispatch *object)
{
    if (!v) {
        if (object) object->Release(); // the reference passed in must not leak
        return;
    }
    VariantRelease(v);
    // A null object is stored as VT_DISPATCH with a null pointer, which VariantRelease checks for.
    v->pdispVal = object;
    v->vt = VT_DISPATCH;
}

void VariantFromDouble(VARIANT *v, double value)
{
    if (!v) return;
    VariantRelease(v);
    v->dblVal = value;
    v->vt = VT_R8;
}

bool VariantFromTyped(VARIANT *v, const VARIANT &source)
{
    if (!v) return false;
    if (v == &source) return true;
    VARIANT copy; // built first, so `source` may live inside `v`'s old content
    switch (source.vt) {
    case VT_I2: case VT_UI2:
        copy.uiVal = source.uiVal;
        copy.vt = source.vt;
        break;
    case VT_BOOL: // a stored 1 leaves as VARIANT_TRUE, which is what scripts test against
        copy.boolVal = source.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
        copy.vt = VT_BOOL;
        break;
    case VT_I4: case VT_R4:
        copy.ulVal = source.ulVal;
        copy.vt = source.vt;
        break;
    case VT_R8: case VT_DATE: case VT_I8: case VT_UI8:
        copy.ullVal = source.ullVal;
        copy.vt = source.vt;
        break;
    case VT_I1:
        copy.bVal = source.bVal;
        copy.vt = VT_I1;
        break;
    case VT_UI4: case VT_UINT:
        copy.ulVal = source.ulVal;
        copy.vt = VT_UI4;
        break;
    case VT_BSTR:
        // The text passes through Windows-1251 bytes and back, so the copy can hold just the
        // characters of that code page.
        copy.bstrVal = SysAllocString(cp1251::toUtf16(VariantToText(&source)));
        copy.vt = VT_BSTR;
        break;
    case VT_DISPATCH: {
        IDispatch *d = nullptr;
        // A successful QueryInterface already counts a reference for the copy, so no AddRef
        // follows. An object that refuses yields a null VT_DISPATCH, and the function still
        // returns true.
        if (source.pdispVal &&
            FAILED(source.pdispVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d))))
            d = nullptr;
        copy.pdispVal = d;
        copy.vt = VT_DISPATCH;
        break;
    }
    case VT_UNKNOWN:
        copy = source;
        if (copy.punkVal) copy.punkVal->AddRef();
        break;
    default:
        // The flags are or-ed onto a base type, so VT_BYREF | VT_I4 matches no case above and
        // arrives here.
        if (source.vt & (VT_ARRAY | VT_BYREF)) {
            VariantRelease(v);
            return false;
        }
        copy = source; // plain values of the other types: all 16 bytes as they stand
        break;
    }
    // Nothing of source is read from here on, so releasing v may destroy it.
    VariantRelease(v);
    *v = copy;
    return true;
}

std::string VariantToText(const VARIANT *v)
{
    if (!v) return {};
    switch (v->vt) {
    case VT_EMPTY: case VT_NULL: return "null";
    case VT_I2: return rtl::IntToStr(v->iVal);
    case VT_I4: case VT_INT: return rtl::IntToStr(v->lVal);
    case VT_R4: return rtl::FloatToStr(double(v->fltVal));
    case VT_R8: return rtl::FloatToStr(v->dblVal);
    case VT_DATE: return rtl::DateTimeToStr(v->date);
    case VT_BSTR: return cp1251::fromUtf16(BstrView(v->bstrVal));
    case VT_BOOL: return v->boolVal ? "true" : "false";
    case VT_I1: case VT_UI1: return rtl::IntToStr(v->bVal);
    case VT_UI2: return rtl::IntToStr(v->uiVal);
    case VT_UI4: case VT_UINT: return rtl::IntToStr(v->lVal);
    case VT_I8: case VT_UI8: return rtl::IntToStr(v->llVal);
    default: return "[object]";
    }
}

// When the result is false, out keeps its old value. Booleans, texts and VT_NULL are among the
// types refused; a real of -2.7 gives -2.
bool VariantToInt(const VARIANT *v, std::int32_t &out)
{
    if (!v) return false;
    switch (v->vt) {
    case VT_I2: case VT_UI2: out = v->iVal; return true;
    case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: out = v->lVal; return true;
    case VT_I8: case VT_UI8: out = num::low32(v->llVal); return true;
    case VT_R4: out = num::truncToI32(double(v->fltVal)); return true;
    case VT_R8: out = num::truncToI32(v->dblVal); return true;
    case VT_I1: case VT_UI1: out = v->bVal; return true;
    default: return false;
    }
}

bool VariantToDouble(const VARIANT *v, double &out)
{
    if (!v) return false;
    switch (v->vt) {
    case VT_I2: case VT_UI2: out = v->iVal; return true;
    case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: out = v->lVal; return true;
    case VT_I8: case VT_UI8: out = double(v->llVal); return true;
    case VT_R4: out = v->fltVal; return true;
    case VT_R8: out = v->dblVal; return true;
    case VT_I1: case VT_UI1: out = v->bVal; return true;
    default: return false;
    }
}

bool VariantToBool(const VARIANT *v, bool &out)
{
    if (!v) return false;
    switch (v->vt) {
    // boolVal and iVal share their two bytes, so VARIANT_TRUE (-1) and a stored 1 both read as
    // true.
    case VT_I2: case VT_UI2: case VT_BOOL: out = v->iVal != 0; return true;
    case VT_I4: case VT_INT: case VT_UI4: case VT_UINT: out = v->lVal != 0; return true;
    case VT_I8: case VT_UI8: out = v->llVal != 0; return true;
    // A fraction counts as zero: 0.9 becomes false, while -1.5 truncates to -1 and becomes true.
    case VT_R4: out = std::trunc(v->fltVal) != 0; return true;
    case VT_R8: out = std::trunc(v->dblVal) != 0; return true;
    case VT_I1: case VT_UI1: out = v->bVal != 0; return true;
    default: return false;
    }
}
