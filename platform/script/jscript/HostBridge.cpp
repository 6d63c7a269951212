#include "platform/script/jscript/HostBridge.h"

#include "platform/script/jscript/ScriptErrors.h"
#include "platform/text/Cp1251.h"
#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"

#include <QJSEngine>

#include <cmath>
#include <limits>

namespace jscript {
namespace {

constexpr IID kNoInterface{};

Access accessOf(const MemberInfo &member)
{
    switch (member.kind) {
    case MemberKind::Method:
        return Access::Call;
    case MemberKind::Get:
    case MemberKind::GetPut:
    case MemberKind::Any:
        return member.argCount(false) == 0 ? Access::Read : Access::Call;
    case MemberKind::Put:
        break;
    }
    return Access::Read; // reading a put-only member is the host's error to report
}

void clearArguments(std::vector<VARIANT> &args)
{
    for (VARIANT &v : args) VariantClear(&v);
}

void freeExcepInfo(EXCEPINFO &info)
{
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

} // namespace

// ---- DispatchHandle --------------------------------------------------------------------

DispatchHandle::DispatchHandle(IDispatch *object)
    : object_(ComPtr<IDispatch>::adopt(object)), own_(ScriptObject::fromDispatch(object))
{
}

HRESULT DispatchHandle::bind(const QString &name, Binding &binding)
{
    const auto it = bindings_.constFind(name);
    if (it != bindings_.constEnd()) {
        binding = *it;
        return S_OK;
    }
    DISPID id = DISPID_UNKNOWN;
    OLECHAR *names[] = {const_cast<OLECHAR *>(reinterpret_cast<const OLECHAR *>(name.utf16()))};
    const HRESULT hr = object_->GetIDsOfNames(kNoInterface, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    binding = {id, Access::Probe};
    if (own_) {
        const std::optional<MemberInfo> member = own_->describeMember(id);
        // An id outside the table gives the class's unknown-id result to a read.
        binding.access = member ? accessOf(*member) : Access::Read;
    }
    bindings_.insert(name, binding);
    return S_OK;
}

void DispatchHandle::remember(const QString &name, Access access)
{
    bindings_[name].access = access;
}

// ---- HostBridge ------------------------------------------------------------------------

HostBridge::HostBridge(QJSEngine &engine) : engine_(engine)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&callMarker_, QJSEngine::CppOwnership);
}

QVariant HostBridge::takeVariant(VARIANT &value)
{
    QVariant out;
    switch (value.vt) {
    case VT_EMPTY:
        return out;
    case VT_NULL:
        return QVariant::fromValue(nullptr);
    case VT_I4:
    case VT_INT:
        out = int(value.lVal);
        break;
    case VT_R8:
    case VT_DATE:
        out = value.dblVal;
        break;
    case VT_R4:
        out = double(value.fltVal);
        break;
    case VT_BOOL:
        out = value.boolVal != VARIANT_FALSE;
        break;
    case VT_BSTR:
        out = cp1251::toQString(cp1251::fromUtf16(BstrView(value.bstrVal)));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IDispatch *object = nullptr;
        if (value.punkVal &&
            FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&object))))
            object = nullptr;
        VariantClear(&value);
        if (!object) return QVariant::fromValue(nullptr);
        auto *handle = new DispatchHandle(object);
        QJSEngine::setObjectOwnership(handle, QJSEngine::JavaScriptOwnership);
        return QVariant::fromValue<QObject *>(handle);
    }
    default: {
        double number = 0;
        if (VariantToDouble(&value, number)) out = number; // the other integer types
        break;
    }
    }
    VariantClear(&value);
    return out;
}

bool HostBridge::toVariant(const QVariant &value, VARIANT &out)
{
    VariantClear(&out);
    if (!value.isValid()) return true; // undefined
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        out.vt = VT_NULL;
        return true;
    case QMetaType::Bool:
        VariantFromBool(&out, value.toBool());
        return true;
    case QMetaType::Int:
        VariantFromInt(&out, value.toInt());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max())
            VariantFromInt(&out, std::int32_t(d));
        else
            VariantFromDouble(&out, d);
        return true;
    }
    case QMetaType::QString:
        VariantFromString(&out, cp1251::fromQString(value.toString()));
        return true;
    case QMetaType::QObjectStar:
        if (auto *handle = qobject_cast<DispatchHandle *>(value.value<QObject *>())) {
            handle->object()->AddRef();
            VariantFromDispatch(&out, handle->object());
            return true;
        }
        return false;
    default:
        return false;
    }
}

DispatchHandle *HostBridge::handleOf(QObject *handle)
{
    auto *h = qobject_cast<DispatchHandle *>(handle);
    if (!h) engine_.throwError(QJSValue::TypeError, QStringLiteral("Object expected"));
    return h;
}

bool HostBridge::takeArguments(const QVariantList &args, std::vector<VARIANT> &out)
{
    // The automation convention: the last script argument comes first.
    out.assign(size_t(args.size()), VARIANT{});
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!toVariant(args[i], out[size_t(args.size() - 1 - i)])) {
            clearArguments(out);
            engine_.throwError(QJSValue::TypeError,
                               QStringLiteral("A script object cannot be passed to a host object"));
            return false;
        }
    }
    return true;
}

HRESULT HostBridge::invoke(DispatchHandle &h, DISPID id, WORD flags, std::vector<VARIANT> &args,
                           VARIANT *result, EXCEPINFO &info)
{
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = args.empty() ? nullptr : args.data();
    params.cArgs = UINT(args.size());
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    UINT argErr = 0;
    // Arguments go by value: whatever the host writes back into them is dropped.
    const HRESULT hr = h.object()->Invoke(id, kNoInterface, 0, flags, &params, result, &info, &argErr);
    clearArguments(args);
    return hr;
}

void HostBridge::throwFailure(HRESULT hr, EXCEPINFO &info)
{
    const HostFailure failure = describeHostFailure(hr, info);
    freeExcepInfo(info);
    QJSValue error = engine_.newErrorObject(QJSValue::GenericError, failure.description);
    error.setProperty(QStringLiteral("number"), failure.number);
    engine_.throwError(error);
}

QVariant HostBridge::get(QObject *handle, const QString &name)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return {};
    DispatchHandle::Binding binding;
    EXCEPINFO info;
    HRESULT hr = h->bind(name, binding);
    if (SUCCEEDED(hr)) {
        if (binding.access == Access::Call) return QVariant::fromValue<QObject *>(&callMarker_);
        std::vector<VARIANT> none;
        VARIANT result;
        hr = invoke(*h, binding.id, DISPATCH_PROPERTYGET, none, &result, info);
        if (SUCCEEDED(hr)) return takeVariant(result);
        VariantClear(&result);
        // The probe of an object without a member table: a refused get is a method.
        if (binding.access == Access::Probe &&
            (hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_MEMBERNOTFOUND)) {
            freeExcepInfo(info);
            h->remember(name, Access::Call);
            return QVariant::fromValue<QObject *>(&callMarker_);
        }
    }
    throwFailure(hr, info);
    return {};
}

QVariant HostBridge::call(QObject *handle, const QString &name, const QVariantList &args)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return {};
    DispatchHandle::Binding binding;
    EXCEPINFO info;
    std::vector<VARIANT> argv;
    HRESULT hr = h->bind(name, binding);
    if (SUCCEEDED(hr)) {
        if (!takeArguments(args, argv)) return {};
        VARIANT result;
        hr = invoke(*h, binding.id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, argv, &result, info);
        if (SUCCEEDED(hr)) return takeVariant(result);
        VariantClear(&result);
    }
    throwFailure(hr, info);
    return {};
}

void HostBridge::put(QObject *handle, const QString &name, const QVariant &value)
{
    keyedPut(handle, name, {}, value);
}

void HostBridge::keyedPut(QObject *handle, const QString &name, const QVariantList &keys,
                          const QVariant &value)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return;
    DispatchHandle::Binding binding;
    EXCEPINFO info;
    std::vector<VARIANT> argv;
    HRESULT hr = h->bind(name, binding);
    if (SUCCEEDED(hr)) {
        QVariantList all = keys;
        all.append(value); // the new value is the last script argument
        if (!takeArguments(all, argv)) return;
        hr = invoke(*h, binding.id, DISPATCH_PROPERTYPUT, argv, nullptr, info);
        if (SUCCEEDED(hr)) return;
    }
    throwFailure(hr, info);
}

bool HostBridge::has(QObject *handle, const QString &name)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding binding;
    return h && SUCCEEDED(h->bind(name, binding)) && binding.id != DISPID_UNKNOWN;
}

} // namespace jscript
