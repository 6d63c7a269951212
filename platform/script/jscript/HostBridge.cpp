#include "platform/script/jscript/HostBridge.h"

#include "platform/com/DispatchMembers.h"
#include "platform/script/jscript/ScriptErrors.h"
#include "platform/text/Cp1251.h"

#include <QJSEngine>

#include <cmath>
#include <limits>

namespace jscript {
namespace {

constexpr IID kNoInterface{};

Access accessOf(MemberKind kind, int getArgCount)
{
    switch (kind) {
    case MemberKind::Method:
        return Access::Call;
    case MemberKind::Get:
    case MemberKind::GetPut:
    case MemberKind::Any:
        return getArgCount == 0 ? Access::Read : Access::Call;
    case MemberKind::Put:
        break;
    }
    return Access::Read; // reading a put-only member is the host's error to report
}

// The integer types a script holds as numbers, beside VT_I4 and VT_INT.
bool otherNumber(const VARIANT &value, double &out)
{
    switch (value.vt) {
    case VT_I2: out = value.iVal; return true;
    case VT_UI2: out = value.uiVal; return true;
    case VT_I1: out = value.cVal; return true;
    case VT_UI1: out = value.bVal; return true;
    case VT_UI4: case VT_UINT: out = value.ulVal; return true;
    case VT_I8: out = double(value.llVal); return true;
    case VT_UI8: out = double(value.ullVal); return true;
    default: return false;
    }
}

void clearArguments(std::vector<VARIANT> &args)
{
    for (VARIANT &v : args) VariantClear(&v);
}

HRESULT lookupId(IDispatch *object, const QString &name, DISPID &id)
{
    OLECHAR *names[] = {const_cast<OLECHAR *>(reinterpret_cast<const OLECHAR *>(name.utf16()))};
    return object->GetIDsOfNames(kNoInterface, names, 1, 0, &id);
}

void freeExcepInfo(EXCEPINFO &info)
{
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

} // namespace

// ---- HandleTable -----------------------------------------------------------------------

void HandleTable::clear()
{
    for (size_t i = 0; i < handles_.size(); ++i) delete handles_[i]; // each one clears its slot
}

int HandleTable::add(DispatchHandle *handle, IDispatch *object)
{
    byObject_[object] = handle; // a dying handle of the object gives way to the new one
    if (free_.empty()) {
        handles_.push_back(handle);
        return int(handles_.size() - 1);
    }
    const int id = free_.back();
    free_.pop_back();
    handles_[size_t(id)] = handle;
    return id;
}

void HandleTable::remove(int id, IDispatch *object)
{
    const auto it = byObject_.find(object);
    if (it != byObject_.end() && it->second == handles_[size_t(id)]) byObject_.erase(it);
    handles_[size_t(id)] = nullptr;
    free_.push_back(id);
}

DispatchHandle *HandleTable::forObject(IDispatch *object) const
{
    const auto it = byObject_.find(object);
    return it == byObject_.end() ? nullptr : it->second;
}

// ---- DispatchHandle --------------------------------------------------------------------

DispatchHandle::DispatchHandle(IDispatch *object, HandleTable &table)
    : table_(table), id_(table.add(this, object)), object_(ComPtr<IDispatch>::adopt(object)),
      members_(DispatchMembersOf(object))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::JavaScriptOwnership);
}

DispatchHandle::~DispatchHandle()
{
    table_.remove(id_, object_.get());
}

HRESULT DispatchHandle::bind(const QString &name, int &number)
{
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = lookupId(object_.get(), name, id);
    if (FAILED(hr)) return hr;
    Binding binding{id, Access::Probe};
    if (members_) {
        MemberKind kind = MemberKind::Get;
        int getArgCount = 0;
        // An id outside the table gives the class's unknown-id result to a read.
        binding.access = members_->DescribeMember(id, kind, getArgCount) ? accessOf(kind, getArgCount) : Access::Read;
    }
    number = int(bindings_.size());
    bindings_.push_back(binding);
    return S_OK;
}

// ---- HostBridge ------------------------------------------------------------------------

HostBridge::HostBridge(QJSEngine &engine, HandleTable &handles) : engine_(engine), handles_(handles)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&callMarkerObject_, QJSEngine::CppOwnership);
    callMarker_ = engine_.newQObject(&callMarkerObject_);
}

QJSValue HostBridge::takeVariant(VARIANT &value)
{
    QJSValue out;
    switch (value.vt) {
    case VT_EMPTY:
        return out;
    case VT_NULL:
        return QJSValue(QJSValue::NullValue);
    case VT_I4:
    case VT_INT:
        out = QJSValue(int(value.lVal));
        break;
    case VT_R8:
    case VT_DATE:
        out = QJSValue(value.dblVal);
        break;
    case VT_R4:
        out = QJSValue(double(value.fltVal));
        break;
    case VT_BOOL:
        out = QJSValue(value.boolVal != VARIANT_FALSE);
        break;
    case VT_BSTR:
        out = QJSValue(cp1251::toQString(cp1251::fromUtf16(BstrView(value.bstrVal))));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IDispatch *object = nullptr;
        if (value.punkVal &&
            FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&object))))
            object = nullptr;
        VariantClear(&value);
        if (!object) return QJSValue(QJSValue::NullValue);
        return objectValue(object);
    }
    default: {
        double number = 0;
        if (otherNumber(value, number)) out = QJSValue(number);
        break;
    }
    }
    VariantClear(&value);
    return out;
}

QJSValue HostBridge::objectValue(IDispatch *object)
{
    // A handle whose script value the collector took is queued for deletion: the engine
    // gives null for it, and the object gets a new handle.
    if (DispatchHandle *known = handles_.forObject(object)) {
        QJSValue value = engine_.newQObject(known);
        if (!value.isNull()) {
            object->Release(); // the handle holds one already
            return value;
        }
    }
    return engine_.newQObject(new DispatchHandle(object, handles_));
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
        out.vt = VT_BOOL;
        out.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case QMetaType::Int:
        out.vt = VT_I4;
        out.lVal = value.toInt();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()) {
            out.vt = VT_I4;
            out.lVal = std::int32_t(d);
        } else {
            out.vt = VT_R8;
            out.dblVal = d;
        }
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
        return true;
    }
    case QMetaType::QObjectStar:
        if (auto *handle = qobject_cast<DispatchHandle *>(value.value<QObject *>())) {
            handle->object()->AddRef();
            out.vt = VT_DISPATCH;
            out.pdispVal = handle->object();
            return true;
        }
        return false;
    default:
        return false;
    }
}

DispatchHandle *HostBridge::handleOf(int handle)
{
    DispatchHandle *h = handles_.find(handle);
    if (!h) engine_.throwError(QJSValue::TypeError, QStringLiteral("Object expected"));
    return h;
}

DispatchHandle::Binding *HostBridge::bindingOf(DispatchHandle *handle, int member)
{
    DispatchHandle::Binding *b = handle ? handle->binding(member) : nullptr;
    if (handle && !b) engine_.throwError(QJSValue::TypeError, QStringLiteral("Object expected"));
    return b;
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

int HostBridge::bind(int handle, const QString &name)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return -1;
    int number = -1;
    const HRESULT hr = h->bind(name, number);
    if (FAILED(hr)) {
        EXCEPINFO none;
        throwFailure(hr, none);
    }
    return number;
}

QJSValue HostBridge::get(int handle, int member)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    if (!binding) return {};
    if (binding->access == Access::Call) return callMarker_;
    const DISPID id = binding->id;
    const bool probe = binding->access == Access::Probe;
    std::vector<VARIANT> none;
    VARIANT result;
    EXCEPINFO info;
    const HRESULT hr = invoke(*h, id, DISPATCH_PROPERTYGET, none, &result, info);
    if (SUCCEEDED(hr)) return takeVariant(result);
    VariantClear(&result);
    // The probe of an object without a member table: a refused get is a method.
    if (probe && (hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_MEMBERNOTFOUND)) {
        freeExcepInfo(info);
        if (DispatchHandle::Binding *again = h->binding(member)) again->access = Access::Call;
        return callMarker_;
    }
    throwFailure(hr, info);
    return {};
}

QJSValue HostBridge::call(int handle, int member, const QVariantList &args)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    std::vector<VARIANT> argv;
    if (!binding || !takeArguments(args, argv)) return {};
    VARIANT result;
    EXCEPINFO info;
    const HRESULT hr = invoke(*h, binding->id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, argv, &result, info);
    if (SUCCEEDED(hr)) return takeVariant(result);
    VariantClear(&result);
    throwFailure(hr, info);
    return {};
}

void HostBridge::put(int handle, int member, const QVariantList &args)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    std::vector<VARIANT> argv;
    if (!binding || !takeArguments(args, argv)) return;
    EXCEPINFO info;
    const HRESULT hr = invoke(*h, binding->id, DISPATCH_PROPERTYPUT, argv, nullptr, info);
    if (FAILED(hr)) throwFailure(hr, info);
}

bool HostBridge::has(int handle, const QString &name)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return false;
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(lookupId(h->object(), name, id)) && id != DISPID_UNKNOWN;
}

void HostBridge::step()
{
    if (stepHook_) stepHook_();
}

} // namespace jscript
