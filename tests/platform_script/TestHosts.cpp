#include "TestHosts.h"

int TRecorder::alive = 0;

std::span<const Member<TRecorder>> TRecorder::members()
{
    static const Member<TRecorder> table[] = {
        {1, "Value", MemberKind::Get, "", &TRecorder::Value},
        {2, "Sink", MemberKind::Put, "s", &TRecorder::Sink},
        {3, "Prop", MemberKind::GetPut, "s", &TRecorder::Prop},
        {4, "Add", MemberKind::Method, "ii", &TRecorder::Add},
        {5, "Anything", MemberKind::Any, "", &TRecorder::Anything},
        {6, "Item", MemberKind::Get, "i", &TRecorder::Item},
        {7, "Keyed", MemberKind::GetPut, "sv", &TRecorder::Keyed},
        {8, "Child", MemberKind::Get, "", &TRecorder::Child},
        {9, "Pair", MemberKind::Method, "vv", &TRecorder::Pair},
        {10, "Fail", MemberKind::Method, "", &TRecorder::Fail},
        {11, "Echo", MemberKind::Method, "v", &TRecorder::Echo},
        {12, "Nothing", MemberKind::Method, "", &TRecorder::Nothing},
        {13, "AnyTwo", MemberKind::Any, "vv", &TRecorder::Anything},
        {14, "Kept", MemberKind::Get, "", &TRecorder::Kept},
        {15, "Raise", MemberKind::Method, "", &TRecorder::Nothing}, // answered by Invoke
        {16, "Attach", MemberKind::Method, "o", &TRecorder::Nothing},
    };
    return table;
}

HRESULT TRecorder::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                          VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr)
{
    RecordedCall call{id, flags, false, result != nullptr, {}, {}};
    if (params) {
        call.namedPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                        params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        for (UINT n = params->cArgs; n-- > 0;) {
            call.types.push_back(params->rgvarg[n].vt);
            call.texts.push_back(VariantToText(&params->rgvarg[n]));
        }
    }
    calls.push_back(call);
    if (id == 15 && excepInfo) {
        VariantRelease(result);
        excepInfo->scode = kRaisedCode;
        excepInfo->bstrDescription = SysAllocString(kRaisedText);
        return DISP_E_EXCEPTION;
    }
    return ScriptObject::Invoke(id, iid, locale, flags, params, result, excepInfo, argErr);
}

TRecorder::~TRecorder()
{
    if (kept_) kept_->Release();
    --alive;
}

void TRecorder::Kept(Invocation &call)
{
    if (!kept_) kept_ = new TRecorder;
    call.returnChild(kept_);
}

void TRecorder::Prop(Invocation &call)
{
    if (call.isPut()) stored = call.putText();
    else call.returnText(stored);
}

void TRecorder::Keyed(Invocation &call)
{
    if (call.isPut()) keyed = call.textArg(0) + "=" + VariantToText(&call.variantArg(1));
    else call.returnText("get " + call.textArg(0));
}

HRESULT ForeignDispatch::QueryInterface(REFIID iid, void **object)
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

ULONG ForeignDispatch::Release()
{
    const int count = --count_;
    if (count == 0) delete this;
    return ULONG(count);
}

HRESULT ForeignDispatch::GetIDsOfNames(REFIID iid, OLECHAR **names, UINT count, LCID locale, DISPID *ids)
{
    const HRESULT hr = inner_->GetIDsOfNames(iid, names, count, locale, ids);
    return SUCCEEDED(hr) && ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : hr;
}
