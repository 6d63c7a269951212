/*
 * Lets scripts use host objects through IDispatch. Script code names an object by its handle id
 * and a member by the number bind gave it, so bind comes before get, the calls and the puts.
 * Arguments become VARIANTs, Invoke runs, and its result or failure goes back as a script value or
 * exception. A host object that comes back as a result keeps its living handle or gets a new one,
 * registered in the table. A handle whose lease ended is only listed at first; the next object
 * result, or clearing the table, deletes it.
 */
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

// A getter without arguments can be read at once. One with arguments, such as an indexed property,
// has to wait for the call that brings them, so it is treated like a method.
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
    // A double holds whole numbers exactly only up to 2^53, so larger 64-bit values are rounded.
    case VT_I8: out = double(value.llVal); return true;
    case VT_UI8: out = double(value.ullVal); return true;
    default: return false;
    }
}

// A script number as a host sees it: a whole number in the int32 range is a VT_I4, any
// other a VT_R8.
void setNumber(VARIANT &out, double d)
{
    // The range test has to pass before the cast below, which is undefined for a double outside
    // int32. So 3.0 becomes VT_I4 3, while 3.5, 2147483648 and NaN stay VT_R8; -0.0 passes as 0
    // and loses its sign.
    if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min() &&
        d <= std::numeric_limits<std::int32_t>::max()) {
        out.vt = VT_I4;
        out.lVal = std::int32_t(d);
    } else {
        out.vt = VT_R8;
        out.dblVal = d;
    }
}

void clearArguments(VARIANT *args, size_t count)
{
    for (size_t i = 0; i < count; ++i) VariantClear(&args[i]);
}

// Sizes the stack array in callWith. takeArguments does not compare its count with it, so a call
// form with more arguments needs a larger value here.
constexpr size_t kMaxSingleArguments = 3; // call1 .. call3

HRESULT lookupId(IDispatch *object, const QString &name, DISPID &id)
{
    // The cast only fits the signature of GetIDsOfNames. The name's own buffer is passed, so
    // `name` has to stay unchanged during the call.
    OLECHAR *names[] = {const_cast<OLECHAR *>(reinterpret_cast<const OLECHAR *>(name.utf16()))};
    return object->GetIDsOfNames(kNoInterface, names, 1, 0, &id);
}

// A script object's primitive value as a host member reads it: `hint` "number", "string" or
// "default" (the object's own choice: a date its text, other objects their valueOf before
// their toString). What a script's toString throws is the caller's script error.
const char kDefaultValue[] = R"js(
(function (o, hint) {
    "use strict";
    function primitive(v) { return typeof v !== "object" || v === null; }
    function ordinary(o) {
        for (const name of ["valueOf", "toString"]) {
            const f = o[name];
            if (typeof f !== "function") continue;
            const v = f.call(o);
            if (primitive(v)) return v;
        }
        throw new TypeError("Cannot convert object to primitive value");
    }
    try {
        if (hint === "number") return { ok: true, value: Number(o) };
        if (hint === "string") return { ok: true, value: String(o) };
        const exotic = o[Symbol.toPrimitive];
        if (exotic === undefined || exotic === null) return { ok: true, value: ordinary(o) };
        const v = exotic.call(o, "default");
        if (!primitive(v)) throw new TypeError("Cannot convert object to primitive value");
        return { ok: true, value: v };
    } catch (e) {
        return { ok: false, error: e };
    }
})
)js";

// What a member whose argument letter is `letter` reads of a script object; null when it
// takes none (an object argument must be a host object).
const char *hintOf(char letter)
{
    switch (letter) {
    case 'i':
    case 'd':
    case 'b':
        return "number";
    case 's':
        return "string";
    case 'o':
        return nullptr;
    // Also taken for the 'v' that takeArgument uses when the binding has no letter for the
    // argument's position.
    default:
        return "default";
    }
}

// Host calls between two check-ins: reading the process's memory costs a few system calls.
constexpr int kCallsPerCheckIn = 256;

void freeExcepInfo(EXCEPINFO &info)
{
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

} // namespace

// ---- HandleTable -----------------------------------------------------------------------

HandleLeaseState::~HandleLeaseState()
{
    // Runs when the last copy of the lease goes, so the table has to exist until then. The handle
    // is only listed here, not deleted.
    table_.drop(id_, handle_);
}

void HandleTable::clear()
{
    // Dropped handles still sit in their slots, so the list is emptied first; otherwise they would
    // be deleted a second time later. The loop may run over the vector while handles go, because
    // remove empties a slot without shrinking the vector, and deleting a null slot does nothing.
    dropped_.clear();
    for (size_t i = 0; i < handles_.size(); ++i) delete handles_[i]; // each one clears its slot
}

void HandleTable::drop(int id, DispatchHandle *handle)
{
    // A lease can outlive its handle, for instance after clear. The slot is then empty or holds
    // another handle, and nothing may be listed; the pointer is compared here, not followed.
    if (find(id) == handle) dropped_.push_back(handle);
}

void HandleTable::deleteDropped()
{
    // A handle's deletion drops no other handle, but take the list first all the same.
    std::vector<DispatchHandle *> gone;
    gone.swap(dropped_);
    for (DispatchHandle *handle : gone) delete handle;
}

int HandleTable::add(DispatchHandle *handle, IDispatch *object)
{
    byObject_[object] = handle; // a dying handle of the object gives way to the new one
    // An id is an index into handles_, and freed ids are used again, the last freed first. When
    // handle 2 of 0 to 4 goes, the next object gets id 2, so an id names an object only while its
    // handle lives.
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
    // The object's entry may already belong to a newer handle, since add overwrites it; erasing it
    // then would hide the living handle. The comparison needs the slot's old value, so the slot is
    // emptied afterwards.
    if (it != byObject_.end() && it->second == handles_[size_t(id)]) byObject_.erase(it);
    handles_[size_t(id)] = nullptr;
    free_.push_back(id);
}

MemberBindings &HandleTable::sharedBindings(const void *key, int &number)
{
    // The number offered is the next index of shared_ and is used only when the key is new: the
    // third distinct key gets 2. The bindings are allocated one by one, so references to them stay
    // valid when shared_ grows.
    const auto [at, added] = sharedByKey_.try_emplace(key, int(shared_.size()));
    if (added) shared_.push_back(std::make_unique<MemberBindings>());
    number = at->second;
    return *shared_[size_t(number)];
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
    // Objects that report the same key share one list of bindings, so a member number bound
    // through one of them holds for the others too. Without a key the numbers count for this
    // handle alone. The caller's reference to `object` has already passed to the handle through
    // adopt.
    const void *key = members_ ? members_->MemberTableKey() : nullptr;
    if (key) {
        bindings_ = &table.sharedBindings(key, names_);
    } else {
        own_ = std::make_unique<MemberBindings>();
        bindings_ = own_.get();
    }
    // The collector owns the handle, so that it can take the script value; what it does then,
    // a deferred delete, waits for an event loop of the handle's thread, and a handle has
    // none: the event is never delivered (and is no one else's to walk past). The handle goes
    // when its lease does.
    QJSEngine::setObjectOwnership(this, QJSEngine::JavaScriptOwnership);
    moveToThread(nullptr);
}

// To be taken once per handle: each call builds a separate state, and two states ending could list
// the same handle twice for deletion.
HandleLease DispatchHandle::lease()
{
    return HandleLease{std::make_shared<HandleLeaseState>(table_, this, id_)};
}

DispatchHandle::~DispatchHandle()
{
    // The body runs before object_ gives up its reference, so the pointer is still the object's
    // key in the table.
    table_.remove(id_, object_.get());
}

HRESULT DispatchHandle::bind(const QString &name, int &number)
{
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = lookupId(object_.get(), name, id);
    if (FAILED(hr)) return hr;
    // Without a member table the kind of the member is unknown, so it starts as a probe and the
    // first refused get settles it.
    Binding binding{id, Access::Probe, {}};
    if (members_) {
        if (const char *types = members_->ArgumentTypes(id)) binding.argumentTypes = types;
        MemberKind kind = MemberKind::Get;
        int getArgCount = 0;
        // An id outside the table gives the class's unknown-id result to a read.
        binding.access = members_->DescribeMember(id, kind, getArgCount) ? accessOf(kind, getArgCount) : Access::Read;
    }
    // The number is the index of the new entry. No earlier binding of the name is searched for, so
    // binding a name twice gives two numbers. A failed lookup returned above and left `number` as
    // it was.
    number = int(bindings_->bindings.size());
    bindings_->bindings.push_back(binding);
    return S_OK;
}

// ---- HostBridge ------------------------------------------------------------------------

HostBridge::HostBridge(QJSEngine &engine, HandleTable &handles) : engine_(engine), handles_(handles)
{
    // Both objects belong to C++. newQObject would otherwise give a parentless object to the
    // collector, which could then delete something it did not allocate; the ownership is therefore
    // set before the marker is wrapped.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&callMarkerObject_, QJSEngine::CppOwnership);
    callMarker_ = engine_.newQObject(&callMarkerObject_);
    // The script text is one function in parentheses, so evaluating it yields the function itself,
    // kept for takeArgument to call.
    defaultValue_ = engine_.evaluate(QString::fromUtf8(kDefaultValue), QStringLiteral("default-value"));
}

// Consumes `value`: whatever it owned is released or handed on, so the caller must not use its
// content afterwards. The two early returns own nothing that needs clearing.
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
    // A date reaches the script as its plain day number, not as a Date object.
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
        // The text passes through Windows-1251, so the script sees what that code page can hold of
        // it.
        out = QJSValue(cp1251::toQString(cp1251::fromUtf16(BstrView(value.bstrVal))));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        // The new reference is taken before `value` is cleared, because clearing may release the
        // last other one. An object without IDispatch, like a null pointer, becomes null in the
        // script.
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
        // A type not known here, an array for instance, leaves `out` undefined.
        if (otherNumber(value, number)) out = QJSValue(number);
        break;
    }
    }
    VariantClear(&value);
    return out;
}

// Takes over the caller's reference to `object`: it is released when a known handle already holds
// one, else the new handle keeps it.
QJSValue HostBridge::objectValue(IDispatch *object)
{
    // A handle whose script value the collector took is dropped: it goes first, and the
    // object gets a new handle.
    handles_.deleteDropped();
    if (DispatchHandle *known = handles_.forObject(object)) {
        // Null for a handle whose script value went before it got a lease.
        QJSValue value = engine_.newQObject(known);
        if (!value.isNull()) {
            object->Release(); // the handle holds one already
            return value;
        }
    }
    auto *handle = new DispatchHandle(object, handles_);
    QJSValue value = engine_.newQObject(handle);
    // The lease goes along as a script value, so the handle's life follows the script side's hold
    // on it. The maker's own result is not used; the wrapped handle is what the script gets.
    proxyMaker_.call({value, handle->id(), handle->names(), engine_.toScriptValue(handle->lease())});
    return value;
}

// `out` must hold a valid VARIANT, since its old content is cleared first. Numbers, texts and
// booleans are converted directly, without the detour through a QVariant; undefined becomes
// VT_EMPTY. When the result is false, `out` is empty.
bool HostBridge::toVariant(const QJSValue &value, VARIANT &out)
{
    if (value.isNumber()) {
        VariantClear(&out);
        setNumber(out, value.toNumber());
        return true;
    }
    if (value.isString()) {
        VariantClear(&out);
        const QString text = value.toString();
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
        return true;
    }
    if (value.isBool()) {
        VariantClear(&out);
        out.vt = VT_BOOL;
        out.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    if (value.isUndefined()) {
        VariantClear(&out);
        return true;
    }
    // Null and host objects; a script object (whose whole conversion would copy it) cannot pass.
    if (value.isNull() || value.isQObject()) return toVariant(value.toVariant(), out);
    VariantClear(&out);
    return false;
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
        setNumber(out, value.toDouble());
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
            // The VARIANT needs a reference of its own, because clearing the arguments after the
            // call releases one.
            handle->object()->AddRef();
            out.vt = VT_DISPATCH;
            out.pdispVal = handle->object();
            return true;
        }
        // A QObject that is not a handle has no IDispatch to pass on.
        return false;
    default:
        return false;
    }
}

DispatchHandle *HostBridge::handleOf(int handle)
{
    // The process's memory is looked at on one lookup in 256. When the check-in refuses, null is
    // returned without an exception from here, so callers have to leave quietly on null.
    if (--callsToCheckIn_ == 0) {
        callsToCheckIn_ = kCallsPerCheckIn;
        if (checkIn_ && !checkIn_()) return nullptr;
    }
    DispatchHandle *h = handles_.find(handle);
    // throwError only marks the exception for the engine; the C++ code runs on, so each caller has
    // to return by itself.
    if (!h) engine_.throwError(QJSValue::TypeError, QStringLiteral("Object expected"));
    return h;
}

DispatchHandle::Binding *HostBridge::bindingOf(DispatchHandle *handle, int member)
{
    // A null handle was dealt with in handleOf and passes through without a second exception. Only
    // a bad member number is reported here.
    DispatchHandle::Binding *b = handle ? handle->binding(member) : nullptr;
    if (handle && !b) engine_.throwError(QJSValue::TypeError, QStringLiteral("Object expected"));
    return b;
}

// Tries the plain conversion first, then reduces a script object to the primitive that the
// argument's letter asks for. The array [1, 2] goes to an 's' argument as the text "1,2", and new
// Date(0) to an 'i' argument as 0. Functions, and script objects for an 'o' argument, are refused.
bool HostBridge::takeArgument(const DispatchHandle::Binding &binding, size_t index, const QJSValue &value, VARIANT &out)
{
    if (toVariant(value, out)) return true;
    const char *hint = hintOf(index < binding.argumentTypes.size() ? binding.argumentTypes[index] : 'v');
    if (hint && value.isObject() && !value.isCallable()) {
        const QJSValue outcome = defaultValue_.call({value, QJSValue(QString::fromLatin1(hint))});
        // The helper returns what the script's valueOf or toString threw instead of throwing it,
        // so it can be raised here as the script's own error.
        if (!outcome.property(QStringLiteral("ok")).toBool()) {
            engine_.throwError(outcome.property(QStringLiteral("error")));
            return false;
        }
        if (toVariant(outcome.property(QStringLiteral("value")), out)) return true;
    }
    engine_.throwError(QJSValue::TypeError, QStringLiteral("A script object cannot be passed to a host object"));
    return false;
}

bool HostBridge::takeArguments(const DispatchHandle::Binding &binding, std::initializer_list<const QJSValue *> args,
                               VARIANT *out)
{
    // The automation convention: the last script argument comes first.
    const size_t count = args.size();
    size_t i = 0;
    for (const QJSValue *arg : args) {
        out[count - 1 - i] = VARIANT{};
        if (!takeArgument(binding, i, *arg, out[count - 1 - i])) {
            // The i entries filled so far lie behind the refused one, which is left empty. With
            // three arguments and the last refused, i is 2 and entries 1 and 2 are cleared.
            clearArguments(out + count - i, i);
            return false;
        }
        ++i;
    }
    return true;
}

bool HostBridge::takeArguments(const DispatchHandle::Binding &binding, const QJSValue &list, std::vector<VARIANT> &out)
{
    const quint32 count = list.property(QStringLiteral("length")).toUInt();
    // All entries start out empty, so the whole list can be cleared when an argument is refused
    // halfway. The script arguments 1, 2, 3 end up as 3, 2, 1.
    out.assign(count, VARIANT{});
    for (quint32 i = 0; i < count; ++i) {
        if (!takeArgument(binding, i, list.property(i), out[count - 1 - i])) {
            clearArguments(out.data(), out.size());
            return false;
        }
    }
    return true;
}

HRESULT HostBridge::invoke(DispatchHandle &h, DISPID id, WORD flags, VARIANT *args, size_t count,
                           VARIANT *result, EXCEPINFO &info)
{
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = count == 0 ? nullptr : args;
    params.cArgs = UINT(count);
    // A put has to name its new value with DISPID_PROPERTYPUT, and named arguments come first. The
    // reversed order already puts the value there: setting item 2 to 5 gives the arguments 5, 2.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    UINT argErr = 0;
    // Arguments go by value: whatever the host writes back into them is dropped.
    const HRESULT hr = h.object()->Invoke(id, kNoInterface, 0, flags, &params, result, &info, &argErr);
    // The arguments are released here whether the call succeeded or not, so callers must not clear
    // them again.
    clearArguments(args, count);
    return hr;
}

void HostBridge::throwFailure(HRESULT hr, EXCEPINFO &info)
{
    // The failure is described before the texts in `info` are freed. `info` is used up by this
    // call.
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
        // A failed name lookup brings no details of its own, so an empty record is passed. The -1
        // goes back beside the pending exception.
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
    // No host call happens here: the marker tells the script side that the member is to be called,
    // with its arguments.
    if (binding->access == Access::Call) return callMarker_;
    // Id and access are copied before Invoke, which may run other code that binds more members.
    const DISPID id = binding->id;
    const bool probe = binding->access == Access::Probe;
    VARIANT result;
    EXCEPINFO info;
    const HRESULT hr = invoke(*h, id, DISPATCH_PROPERTYGET, nullptr, 0, &result, info);
    if (SUCCEEDED(hr)) return takeVariant(result);
    VariantClear(&result);
    // The probe of an object without a member table: a refused get is a method.
    if (probe && (hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_MEMBERNOTFOUND)) {
        freeExcepInfo(info);
        // Looked up anew rather than through the earlier pointer, because members may have been
        // bound during Invoke.
        if (DispatchHandle::Binding *again = h->binding(member)) again->access = Access::Call;
        return callMarker_;
    }
    throwFailure(hr, info);
    return {};
}

QJSValue HostBridge::callWith(DispatchHandle *h, DispatchHandle::Binding *binding, VARIANT *args, size_t count)
{
    VARIANT result;
    EXCEPINFO info;
    // Both flags are given, so a method and a property with arguments go the same way and the host
    // picks the one it has.
    const HRESULT hr = invoke(*h, binding->id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, count, &result, info);
    if (SUCCEEDED(hr)) return takeVariant(result);
    VariantClear(&result);
    throwFailure(hr, info);
    return {};
}

QJSValue HostBridge::callWith(int handle, int member, std::initializer_list<const QJSValue *> args)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    VARIANT argv[kMaxSingleArguments];
    if (!binding || !takeArguments(*binding, args, argv)) return {};
    return callWith(h, binding, argv, args.size());
}

QJSValue HostBridge::call0(int handle, int member) { return callWith(handle, member, {}); }

QJSValue HostBridge::call1(int handle, int member, const QJSValue &a) { return callWith(handle, member, {&a}); }

QJSValue HostBridge::call2(int handle, int member, const QJSValue &a, const QJSValue &b)
{
    return callWith(handle, member, {&a, &b});
}

QJSValue HostBridge::call3(int handle, int member, const QJSValue &a, const QJSValue &b, const QJSValue &c)
{
    return callWith(handle, member, {&a, &b, &c});
}

QJSValue HostBridge::call(int handle, int member, const QJSValue &args)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    std::vector<VARIANT> argv;
    // An empty argument list is fine: invoke passes a null pointer when the count is 0.
    if (!binding || !takeArguments(*binding, args, argv)) return {};
    return callWith(h, binding, argv.data(), argv.size());
}

void HostBridge::putWith(DispatchHandle *h, DispatchHandle::Binding *binding, VARIANT *args, size_t count)
{
    EXCEPINFO info;
    const HRESULT hr = invoke(*h, binding->id, DISPATCH_PROPERTYPUT, args, count, nullptr, info);
    if (FAILED(hr)) throwFailure(hr, info);
}

void HostBridge::put1(int handle, int member, const QJSValue &value)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    VARIANT argv[1];
    if (binding && takeArguments(*binding, {&value}, argv)) putWith(h, binding, argv, 1);
}

// The new value has to be the last entry of `args`, after any index arguments, since the reversal
// makes it the named argument of the put.
void HostBridge::put(int handle, int member, const QJSValue &args)
{
    DispatchHandle *h = handleOf(handle);
    DispatchHandle::Binding *binding = bindingOf(h, member);
    std::vector<VARIANT> argv;
    if (binding && takeArguments(*binding, args, argv)) putWith(h, binding, argv.data(), argv.size());
}

// Asks the host each time and creates no binding. An unknown name is an answer here, not an
// exception; a refused check-in also gives false.
bool HostBridge::has(int handle, const QString &name)
{
    DispatchHandle *h = handleOf(handle);
    if (!h) return false;
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(lookupId(h->object(), name, id)) && id != DISPID_UNKNOWN;
}

void HostBridge::step()
{
    // Checks in on each call, without the countdown of handleOf. When the check-in refuses, the
    // program's hook is not called any more.
    if (checkIn_ && !checkIn_()) return;
    if (stepHook_) stepHook_();
}

} // namespace jscript
