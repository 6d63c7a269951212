// Calls a script object's member the way a script engine does: the name looked up, the
// arguments passed reversed, every VARIANT owned and released afterwards.
#pragma once

#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline VARIANT I4(std::int32_t x) { VARIANT v; VariantFromInt(&v, x); return v; }
inline VARIANT R8(double x) { VARIANT v; VariantFromDouble(&v, x); return v; }
inline VARIANT Bool(bool x) { VARIANT v; VariantFromBool(&v, x); return v; }
inline VARIANT Text(const std::string &cp1251) { VARIANT v; VariantFromString(&v, cp1251); return v; }
inline VARIANT Utf8(const char *utf8) { return Text(cp1251::fromUtf8(utf8)); }
// A VARIANT of any type whose value field holds `bits`.
inline VARIANT Raw(VARTYPE vt, std::int64_t bits) { VARIANT v; v.vt = vt; v.llVal = bits; return v; }

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kCallOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

struct ScriptCall {
    HRESULT hr = S_OK;
    DISPID id = 0;
    VARIANT result;
    UINT argErr = 12345;
    std::vector<VARIANT> args;  // reversed

    ScriptCall(IDispatch *object, const char *name, WORD flags, std::vector<VARIANT> scriptArgs,
               bool wantResult = true)
        : args(scriptArgs.rbegin(), scriptArgs.rend())
    {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK);
        DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
        hr = object->Invoke(id, IID_IDispatch, 0, flags, &params, wantResult ? &result : nullptr,
                            nullptr, &argErr);
    }
    ~ScriptCall()
    {
        VariantRelease(&result);
        for (VARIANT &v : args) VariantRelease(&v);
    }
    std::int32_t integer() const
    {
        EXPECT_EQ(result.vt, VT_I4);
        return result.vt == VT_I4 ? result.lVal : -12345;
    }
    std::string text() const
    {
        EXPECT_EQ(result.vt, VT_BSTR);
        return VariantToText(&result);
    }
    bool isNull() const { return result.vt == VT_NULL; }
};

// A property assignment: put flag, the value, no result VARIANT.
inline HRESULT PutValue(IDispatch *object, const char *name, VARIANT value)
{
    return ScriptCall(object, name, kPut, {value}, false).hr;
}
