// Calls a script member the way a script engine does: looks the name up, passes the
// arguments reversed, and owns every VARIANT involved.
#pragma once

#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline VARIANT I4(std::int32_t x) { VARIANT v; VariantFromInt(&v, x); return v; }
inline VARIANT R8(double x) { VARIANT v; VariantFromDouble(&v, x); return v; }
inline VARIANT Text(const char *cp1251Text) { VARIANT v; VariantFromString(&v, cp1251Text); return v; }
inline VARIANT Null() { VARIANT v; VariantRelease(&v); return v; }

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kCallOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

struct Call {
    HRESULT hr = S_OK;
    VARIANT result;
    UINT argErr = 12345;
    EXCEPINFO exception{}; // filled when the member ends with a script error
    std::vector<VARIANT> args; // reversed, as the engine passes them

    Call(IDispatch *object, const char *name, WORD flags, std::vector<VARIANT> scriptArgs)
        : args(scriptArgs.rbegin(), scriptArgs.rend())
    {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK);
        DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
        hr = object->Invoke(id, IID_IDispatch, 0, flags, &params, &result, &exception, &argErr);
    }
    Call(const Call &) = delete;
    ~Call()
    {
        VariantRelease(&result);
        for (VARIANT &v : args) VariantRelease(&v);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    // The script error's description, "" when there was none.
    std::string error() const { return exception.bstrDescription ? cp1251::fromUtf16(BstrView(exception.bstrDescription)) : ""; }
    std::string text() const { return result.vt == VT_BSTR ? cp1251::fromUtf16(BstrView(result.bstrVal)) : "<not text>"; }
};
