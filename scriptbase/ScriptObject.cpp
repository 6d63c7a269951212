/*
 * Carries script calls from IDispatch to member handlers and their answers back. Invoke guards the
 * boundary and passes the call to invokeMember; for table members that leads to invokeTableMember,
 * which checks count and flags, builds an Invocation, converts the arguments and runs the handler.
 * The handler reads arguments and sets the result or an error through the Invocation, which keeps
 * pointers into the caller's parameters and must not outlive the call. Objects start with one
 * reference and delete themselves when the last is released.
 */
#include "scriptbase/ScriptObject.h"

#include "platform/text/Cp1251.h"
#include "scriptbase/TMapStructure.h"
#include "scriptbase/VariantHelpers.h"

#include <cstring>
#include <stdexcept>

namespace {

// Private: asks one of our objects for itself (never leaves the process).
const IID IID_ScriptObjectSelf = {0x5A17C0DE, 0x91B2, 0x4C1E, {0x8F, 0x10, 0x6B, 0x2E, 0x44, 0x7A, 0x01, 0x5D}};

// Flags are bits that can be combined: a call marked as both method and property get passes either
// check.
bool hasFlag(WORD flags, WORD bit) { return (flags & bit) != 0; }

} // namespace

// The last letter of a GetPut member is the new value: with "is" a get takes 1 argument and a put
// takes 2.
int MemberInfo::argCount(bool asPut) const
{
    const int n = int(std::strlen(args));
    if (kind == MemberKind::GetPut && !asPut) return n > 0 ? n - 1 : 0;
    return n;
}

void VariantFromValue(VARIANT *v, const ScriptValue &value)
{
    std::visit([v](const auto &x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::int32_t>) VariantFromInt(v, x);
        else if constexpr (std::is_same_v<X, double>) VariantFromDouble(v, x);
        else if constexpr (std::is_same_v<X, bool>) VariantFromBool(v, x);
        else if constexpr (std::is_same_v<X, std::string>) VariantFromString(v, x);
        else {
            // VariantFromDispatch takes over a reference, so one is added for the VARIANT while
            // the value keeps its own.
            if (x) x->AddRef();
            VariantFromDispatch(v, x.get());
        }
    }, value);
}

// ---- Invocation ------------------------------------------------------------------------

Invocation::Invocation(const MemberInfo &member, DISPPARAMS *params, VARIANT *result, bool isPut)
    : member_(member), params_(params), result_(result), isPut_(isPut)
{
}

// Automation passes arguments last first: with three of them, script argument 0 is rgvarg[2]. The
// index is not checked here.
const VARIANT &Invocation::raw(int n) const
{
    return params_->rgvarg[params_->cArgs - 1 - UINT(n)];
}

// Needs a count that fits the member's letters, since they are indexed without a check;
// invokeTableMember makes sure of that first.
bool Invocation::convertArguments()
{
    const int count = params_ ? int(params_->cArgs) : 0;
    // The get form of a GetPut member uses the letters before the put value, so the
    // letters line up from the first argument in both forms.
    const char *letters = member_.args;
    // args_ points into this object's own storage, so a copied Invocation would refer to the
    // storage of the first.
    if (size_t(count) <= fewArgs_.size()) {
        args_ = std::span<Arg>(fewArgs_.data(), size_t(count));
    } else {
        manyArgs_.assign(size_t(count), std::monostate{});
        args_ = manyArgs_;
    }
    for (int n = 0; n < count; ++n) {
        const VARIANT &v = raw(n);
        const char letter = letters[n];
        switch (letter) {
        case 'i': {
            std::int32_t x;
            if (!VariantToInt(&v, x)) return false;
            args_[n] = x;
            break;
        }
        case 'd': {
            double x;
            if (!VariantToDouble(&v, x)) return false;
            args_[n] = x;
            break;
        }
        case 'b': {
            bool x;
            if (!VariantToBool(&v, x)) return false;
            args_[n] = x;
            break;
        }
        case 's':
            // Text and objects are not coerced: a number passed for 's' is a type mismatch,
            // whereas the number and flag letters go through a conversion.
            if (v.vt != VT_BSTR) return false;
            args_[n] = cp1251::fromUtf16(BstrView(v.bstrVal));
            break;
        case 'o':
            if (v.vt != VT_DISPATCH) return false;
            args_[n] = v.pdispVal;
            break;
        default: // 'v': the handler reads the VARIANT itself
            break;
        }
    }
    return true;
}

const Invocation::Arg &Invocation::arg(int n) const
{
    // Also catches putInt() and the like on a call without arguments, which ask for index -1.
    // Invoke turns the exception into DISP_E_EXCEPTION.
    if (n < 0 || size_t(n) >= args_.size()) throw std::out_of_range("no such argument");
    return args_[size_t(n)];
}

std::int32_t Invocation::intArg(int n) const
{
    // An argument converted under another letter reads as 0 instead of failing; the other typed
    // readers fall back in the same way.
    const auto *x = std::get_if<std::int32_t>(&arg(n));
    return x ? *x : 0;
}

double Invocation::doubleArg(int n) const
{
    const auto *x = std::get_if<double>(&arg(n));
    return x ? *x : 0.0;
}

bool Invocation::boolArg(int n) const
{
    const auto *x = std::get_if<bool>(&arg(n));
    return x && *x;
}

const std::string &Invocation::textArg(int n) const
{
    static const std::string empty;
    const auto *x = std::get_if<std::string>(&arg(n));
    return x ? *x : empty;
}

IDispatch *Invocation::objectArg(int n) const
{
    const auto *x = std::get_if<IDispatch *>(&arg(n));
    return x ? *x : nullptr;
}

const VARIANT &Invocation::variantArg(int n) const
{
    (void)arg(n); // bounds check
    return raw(n);
}

void Invocation::returnInt(std::int32_t value) { VariantFromInt(result_, value); }
void Invocation::returnDouble(double value) { VariantFromDouble(result_, value); }
void Invocation::returnBool(bool value) { VariantFromBool(result_, value); }
void Invocation::returnText(std::string_view text) { VariantFromString(result_, text); }
void Invocation::returnNull() { VariantRelease(result_); }
void Invocation::returnEmpty()
{
    if (result_) VariantClear(result_);
}
void Invocation::returnCopy(const VARIANT &value) { VariantFromTyped(result_, value); }

void Invocation::returnNew(IDispatch *object)
{
    VariantFromDispatch(result_, object); // releases `object` when there is no result
}

void Invocation::returnChild(IDispatch *child)
{
    if (!result_) return;
    if (!child) {
        VariantRelease(result_);
        return;
    }
    IDispatch *ref = nullptr;
    // QueryInterface adds the reference that the result then owns, so the keeper's own reference
    // is untouched.
    if (FAILED(child->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&ref)))) ref = nullptr;
    VariantFromDispatch(result_, ref);
}

void Invocation::returnFields(std::initializer_list<ResultField> fields, int firstArg)
{
    const int count = params_ ? int(params_->cArgs) : 0;
    int n = std::max(firstArg, 0);
    for (const ResultField &f : fields) {
        if (n >= count) break;
        // With three arguments and firstArg 1, two fields go to rgvarg[1] and rgvarg[0].
        // variantArg reads these slots directly, so it sees the new values from here on.
        VariantFromValue(&params_->rgvarg[count - 1 - n], f.value);
        ++n;
    }
    if (!result_) return;
    auto *record = new TMapStructure;
    for (const ResultField &f : fields) {
        const int index = record->AddField(f.name);
        VariantFromValue(record->FieldValue(index), f.value);
    }
    VariantFromDispatch(result_, record);
}

// The handler keeps running after this: a later return call would fill the result again while the
// error code stays.
void Invocation::fail(HRESULT hr)
{
    status_ = hr;
    VariantRelease(result_);
}

// ---- ScriptObject ----------------------------------------------------------------------

HRESULT ScriptObject::QueryInterface(REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ScriptObjectSelf) {
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IID_IDispatchMembers) {
        *object = static_cast<IDispatchMembers *>(this);
        // Unlike the branch above, this counts no reference, so the pointer is good only while the
        // caller holds one of its own.
        return S_OK;
    }
    if (void *extra = extraInterface(iid)) {
        *object = extra;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ScriptObject::AddRef()
{
    return ULONG(++refCount_);
}

ULONG ScriptObject::Release()
{
    // Kept in a local because refCount_ is gone after the delete.
    const std::int32_t count = --refCount_;
    if (count == 0) delete this;
    return ULONG(count);
}

HRESULT ScriptObject::GetTypeInfoCount(UINT *count)
{
    if (count) *count = 0;
    return S_OK;
}

HRESULT ScriptObject::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ScriptObject::GetIDsOfNames(REFIID, OLECHAR **names, UINT, LCID, DISPID *ids)
{
    if (!names || !ids) return E_POINTER;
    const std::u16string_view name = names[0] ? std::u16string_view(names[0]) : std::u16string_view();
    // Just the first name is looked up. An unknown one still returns S_OK with DISPID_UNKNOWN, so
    // the caller has to test the id.
    ids[0] = lookupName(cp1251::fromUtf16(name));
    return S_OK;
}

HRESULT ScriptObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params,
                             VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr)
{
    DISPPARAMS none;
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    try {
        return invokeMember(id, flags, params, result, argErr);
    } catch (const ScriptFault &fault) {
        // Drops whatever the handler had put in the result before it threw.
        VariantRelease(result);
        if (excepInfo) {
            *excepInfo = EXCEPINFO{};
            excepInfo->bstrDescription = SysAllocString(cp1251::toUtf16(fault.what()));
            excepInfo->scode = DISP_E_EXCEPTION;
        }
        return DISP_E_EXCEPTION;
    } catch (...) { // nothing crosses the automation boundary
        VariantRelease(result);
        return DISP_E_EXCEPTION;
    }
}

std::optional<MemberInfo> ScriptObject::describeMember(DISPID) const
{
    return std::nullopt;
}

bool ScriptObject::DescribeMember(DISPID id, MemberKind &kind, int &getArgCount) const
{
    const std::optional<MemberInfo> member = describeMember(id);
    if (!member) return false;
    kind = member->kind;
    getArgCount = member->argCount(false);
    return true;
}

const char *ScriptObject::ArgumentTypes(DISPID id) const
{
    const std::optional<MemberInfo> member = describeMember(id);
    // The pointer outlives the local MemberInfo, because it refers to the member's letters and not
    // to a copy of them.
    return member ? member->args : nullptr;
}

ScriptObject *ScriptObject::fromDispatch(IUnknown *object)
{
    if (!object) return nullptr;
    void *self = nullptr;
    if (FAILED(object->QueryInterface(IID_ScriptObjectSelf, &self)) || !self) return nullptr;
    // The cast steps back through IDispatch because that is the pointer type QueryInterface
    // stored; with two base classes a direct cast from void could give a wrong address.
    auto *so = static_cast<ScriptObject *>(static_cast<IDispatch *>(self));
    so->Release(); // borrowed: the caller holds `object`
    return so;
}

void ScriptObject::unknownIdResult(UnknownIdResult kind, VARIANT *result)
{
    if (kind == UnknownIdResult::Zero) VariantFromInt(result, 0);
    else VariantRelease(result);
}

HRESULT ScriptObject::invokeTableMember(const MemberInfo &member, WORD flags, DISPPARAMS *params,
                                        VARIANT *result, UINT *argErr,
                                        const std::function<void(Invocation &)> &handler)
{
    const int count = int(params->cArgs);
    bool countOk = false, isPut = false;
    switch (member.kind) {
    case MemberKind::Get:
        countOk = count == member.argCount() && hasFlag(flags, DISPATCH_PROPERTYGET);
        break;
    case MemberKind::Put:
        countOk = count == member.argCount() && hasFlag(flags, DISPATCH_PROPERTYPUT);
        isPut = true;
        break;
    case MemberKind::GetPut:
        // Count and flag together choose the form, and get is tried first. With letters "i", no
        // arguments and the get flag make a get; one argument and the put flag make a put.
        if (count == member.argCount(false) && hasFlag(flags, DISPATCH_PROPERTYGET)) {
            countOk = true;
        } else if (count == member.argCount(true) && hasFlag(flags, DISPATCH_PROPERTYPUT)) {
            countOk = isPut = true;
        }
        break;
    case MemberKind::Method:
        countOk = count == member.argCount() && hasFlag(flags, DISPATCH_METHOD);
        break;
    case MemberKind::Any:
        countOk = count == member.argCount();
        break;
    }
    if (!countOk) {
        // This reports the number of arguments, not the index of a bad one.
        if (argErr) *argErr = UINT(count);
        return DISP_E_BADPARAMCOUNT;
    }
    Invocation call(member, params, result, isPut);
    // Both checks come before the result is touched, so a refused call leaves the caller's VARIANT
    // as it was.
    if (!call.convertArguments()) {
        if (argErr) *argErr = UINT(count);
        return DISP_E_TYPEMISMATCH;
    }
    VariantRelease(result); // a member with nothing to return leaves VT_NULL
    handler(call);
    const HRESULT hr = call.status();
    if ((hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH) && argErr) *argErr = UINT(count);
    return hr;
}
