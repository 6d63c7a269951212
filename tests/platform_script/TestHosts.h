// Host objects for the script engine tests: a recording object with members of every kind,
// and a wrapper that hides the member table, as an object from outside the process would.
#pragma once

#include "platform/com/Com.h"
#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"

#include <string>
#include <vector>

struct RecordedCall {
    DISPID id;
    WORD flags;
    bool namedPut;   // the value is named as the put value
    bool wantsResult;
    std::vector<VARTYPE> types;     // script order
    std::vector<std::string> texts; // script order, VariantToText
};

class TRecorder : public ScriptClass<TRecorder> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;
    static std::span<const Member<TRecorder>> members();
    static int alive;

    TRecorder() { ++alive; }

    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override;

    std::vector<RecordedCall> calls;
    std::string stored = "start";
    std::string keyed;

    // The EXCEPINFO that the member Raise fails with.
    static constexpr HRESULT kRaisedCode = HRESULT(0x800A0009u);
    static constexpr char16_t kRaisedText[] = u"The host refused";

protected:
    ~TRecorder() override;

private:
    void Value(Invocation &call) { call.returnInt(42); }
    void Sink(Invocation &call) { stored = call.putText(); }
    void Prop(Invocation &call);
    void Add(Invocation &call) { call.returnInt(call.intArg(0) + call.intArg(1)); }
    void Anything(Invocation &call) { call.returnText("any"); }
    void Item(Invocation &call) { call.returnText("item" + std::to_string(call.intArg(0))); }
    void Keyed(Invocation &call);
    void Child(Invocation &call) { call.returnNew(new TRecorder); }
    void Pair(Invocation &call) { call.returnFields({{"x", 1}, {"y", 2.5}}); }
    void Fail(Invocation &call) { call.fail(E_FAIL); }
    void Echo(Invocation &call) { call.returnCopy(call.variantArg(0)); }
    void Nothing(Invocation &) {}
    void Kept(Invocation &call);

    TRecorder *kept_ = nullptr; // the child Kept gives, made at the first read
};

// Forwards to an inner object without answering the private interface of our own objects,
// so bridges see an object without a member table.
class ForeignDispatch final : public IDispatch {
public:
    explicit ForeignDispatch(IDispatch *inner) : inner_(inner) { inner_->AddRef(); }

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, UINT count, LCID locale, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override
    {
        return inner_->Invoke(id, iid, locale, flags, params, result, excepInfo, argErr);
    }

private:
    ~ForeignDispatch() { inner_->Release(); }
    IDispatch *inner_;
    int count_ = 1;
};
