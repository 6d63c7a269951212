#include "platform/script/vbscript/VbObject.h"

#include "platform/script/vbscript/VbError.h"
#include "platform/script/vbscript/VbInterpreter.h"
#include "platform/text/Cp1251.h"

#include <climits>

namespace vb {

VbObject *VbObject::from(const Value &v)
{
    return v.isObject() && v.obj ? dynamic_cast<VbObject *>(v.obj.get()) : nullptr;
}

HRESULT VbObject::QueryInterface(REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG VbObject::AddRef()
{
    return ULONG(++refs_);
}

ULONG VbObject::Release()
{
    const std::int32_t count = --refs_;
    if (count == 0) lastReleased();
    return ULONG(count);
}

HRESULT VbObject::GetTypeInfoCount(UINT *count)
{
    if (count) *count = 0;
    return S_OK;
}

HRESULT VbObject::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT VbObject::GetIDsOfNames(REFIID, OLECHAR **names, UINT nameCount, LCID, DISPID *ids)
{
    if (!names || !ids || nameCount == 0) return E_POINTER;
    const std::string key = cp1251::toLower(cp1251::fromUtf16(names[0] ? std::u16string_view(names[0]) : std::u16string_view()));
    for (UINT i = 1; i < nameCount; ++i) ids[i] = DISPID_UNKNOWN;
    for (size_t i = 0; i < dispatchNames_.size(); ++i)
        if (dispatchNames_[i] == key) {
            ids[0] = DISPID(i + 1);
            return S_OK;
        }
    if (dispatchNames_.size() > 10000) return E_OUTOFMEMORY;
    dispatchNames_.push_back(key);
    ids[0] = DISPID(dispatchNames_.size());
    return S_OK;
}

HRESULT VbObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                         EXCEPINFO *excepInfo, UINT *)
{
    if (result) VariantInit(result);
    std::string key;
    if (id > 0 && size_t(id) <= dispatchNames_.size()) key = dispatchNames_[size_t(id) - 1];
    else if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    Interp *ip = interp();
    if (!ip) return E_UNEXPECTED;
    const UINT count = params ? params->cArgs : 0;
    if (count && !params->rgvarg) return E_INVALIDARG;
    AddRef(); // the call may drop the caller's last script reference
    HRESULT hr = S_OK;
    try {
        Interp::Entry entry(*ip);
        Args args;
        args.reserve(count);
        for (UINT i = 0; i < count; ++i) args.emplace_back(fromVariant(params->rgvarg[count - 1 - i], false));
        Value out;
        invoke(*ip, key, key, flags, args, result ? &out : nullptr);
        if (result && !toVariant(out, result)) hr = DISP_E_TYPEMISMATCH;
    } catch (const VbError &e) {
        if (excepInfo) {
            *excepInfo = EXCEPINFO();
            excepInfo->scode = hresultOf(e.number);
            excepInfo->bstrDescription = SysAllocString(cp1251::toUtf16(e.message()));
            excepInfo->bstrSource = SysAllocString(cp1251::toUtf16(e.source));
            if (!e.helpFile.empty()) excepInfo->bstrHelpFile = SysAllocString(cp1251::toUtf16(e.helpFile));
            excepInfo->dwHelpContext = ULONG(e.helpContext);
        }
        hr = DISP_E_EXCEPTION;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    Release();
    return hr;
}

Value fromVariant(VARIANT &v, bool take)
{
    Value out;
    switch (v.vt) {
    case VT_EMPTY: break;
    case VT_NULL: out = Value::null(); break;
    case VT_I2: out = Value::integer(v.iVal); break;
    case VT_I4: case VT_INT: out = Value::lng(v.lVal); break;
    case VT_R4: out = Value::single(v.fltVal); break;
    case VT_R8: out = Value::dbl(v.dblVal); break;
    case VT_CY: out = Value::currency(v.llVal); break;
    case VT_DATE: out = Value::date(v.date); break;
    case VT_BSTR: out = Value::string(cp1251::fromUtf16(BstrView(v.bstrVal))); break;
    case VT_BOOL: out = Value::boolean(v.boolVal != 0); break;
    case VT_UI1: out = Value::byte(v.bVal); break;
    case VT_I1: out = Value::integer(v.cVal); break;
    case VT_UI2: out = Value::lng(v.uiVal); break;
    case VT_UI4: case VT_UINT: out = v.ulVal <= std::uint32_t(INT32_MAX) ? Value::lng(std::int32_t(v.ulVal)) : Value::dbl(v.ulVal); break;
    case VT_I8: out = Value::fromInt64(v.llVal); break;
    case VT_UI8: out = v.ullVal <= std::uint64_t(INT32_MAX) ? Value::lng(std::int32_t(v.ullVal)) : Value::dbl(double(v.ullVal)); break;
    case VT_ERROR: out = Value::lng(v.lVal); break;
    case VT_DISPATCH:
        out = take ? Value::object(ComPtr<IDispatch>::adopt(v.pdispVal)) : Value::object(v.pdispVal);
        if (take) v.vt = VT_EMPTY;
        break;
    case VT_UNKNOWN: {
        IDispatch *d = nullptr;
        if (v.punkVal && SUCCEEDED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d))) && d)
            out = Value::object(ComPtr<IDispatch>::adopt(d));
        else
            out = Value::object(nullptr);
        break;
    }
    default:
        raise(ErrTypeMismatch); // arrays and references do not cross
    }
    return out;
}

bool toVariant(const Value &v, VARIANT *out)
{
    VariantInit(out);
    switch (v.type) {
    case Type::Empty: return true;
    case Type::Null: out->vt = VT_NULL; return true;
    case Type::Boolean: out->vt = VT_BOOL; out->boolVal = v.b ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case Type::Byte: out->vt = VT_UI1; out->bVal = std::uint8_t(v.i); return true;
    case Type::Integer: out->vt = VT_I2; out->iVal = std::int16_t(v.i); return true;
    case Type::Long: out->vt = VT_I4; out->lVal = v.i; return true;
    case Type::Single: out->vt = VT_R4; out->fltVal = v.f; return true;
    case Type::Double: out->vt = VT_R8; out->dblVal = v.d; return true;
    case Type::Currency: out->vt = VT_CY; out->llVal = v.cy; return true;
    case Type::Date: out->vt = VT_DATE; out->date = v.d; return true;
    case Type::String: out->vt = VT_BSTR; out->bstrVal = SysAllocString(cp1251::toUtf16(v.s)); return true;
    case Type::Object:
        out->vt = VT_DISPATCH;
        out->pdispVal = v.obj.get();
        if (out->pdispVal) out->pdispVal->AddRef();
        return true;
    case Type::Array: return false;
    }
    return false;
}

} // namespace vb
