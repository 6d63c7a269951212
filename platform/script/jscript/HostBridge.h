// The calls from JScript into host objects. Each host object is held by a DispatchHandle, a
// QObject whose script value the engine keeps only while a script can reach it. The proxy
// around that value carries the handle's lease; when the collector takes them, the lease's
// last copy goes and the handle table drops the handle, which releases its one reference.
// (The collector's own way, a deferred delete, would wait for an event loop, and a long
// script runs none.) HostBridge runs the property reads, calls and puts that
// the host object proxies (JScriptEngine.cpp) ask for, and converts values between script
// values and VARIANT. Get versus call comes from the member table of our own script
// objects; an object without one is probed with a get.
#pragma once

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QJSEngine;
class IDispatchMembers;

namespace jscript {

// How a script reaches one member name of one host object.
enum class Access : std::uint8_t {
    Read,  // a property read: GET with a result
    Call,  // a function the script calls: METHOD|GET
    Probe, // not known yet (an object without a member table): GET, a call if the get is refused
};

class DispatchHandle;
class HandleTable;

// How a script reaches one member name of a host object.
struct MemberBinding {
    DISPID id = DISPID_UNKNOWN;
    Access access = Access::Probe;
    // How the member reads each argument (IDispatchMembers::ArgumentTypes): a script object
    // passed to it goes as its text, its number or its default value. Empty: any values.
    std::string argumentTypes;
};

// The member names a script used on the objects of one member table (or on one object
// without a table), by binding number: each name is looked up once for them all. A binding
// stays where it is while others are added (a call's argument may run script code that
// binds more names).
struct MemberBindings {
    std::deque<MemberBinding> bindings;
};

// Held by the script value of a handle (as a HandleLease value): when the collector takes that
// value and with it the lease's last copy, the table drops the handle.
class HandleLeaseState {
public:
    HandleLeaseState(HandleTable &table, DispatchHandle *handle, int id) : table_(table), handle_(handle), id_(id) {}
    HandleLeaseState(const HandleLeaseState &) = delete;
    HandleLeaseState &operator=(const HandleLeaseState &) = delete;
    ~HandleLeaseState();

private:
    HandleTable &table_;
    DispatchHandle *handle_;
    int id_;
};

struct HandleLease {
    std::shared_ptr<HandleLeaseState> state;
};

// The live handles by number, and by object: while an object's handle lives, every value that
// brings the object to the script gets that handle, so the script sees one value per object.
// The proxies pass a handle's number on every access: a number crosses into C++ faster than
// an object does.
class HandleTable {
public:
    // Deletes every handle, the dropped ones included.
    void clear();
    int add(DispatchHandle *handle, IDispatch *object);
    void remove(int id, IDispatch *object);
    // The script value of handle `id` is gone; the handle goes with the next deleteDropped().
    // Ignored when `id` no longer names `handle` (the table was cleared).
    void drop(int id, DispatchHandle *handle);
    // Deletes the dropped handles, which releases their objects.
    void deleteDropped();
    // The bindings that the objects answering `key` (IDispatchMembers::MemberTableKey)
    // share, and their number.
    MemberBindings &sharedBindings(const void *key, int &number);
    // Null for a number that names no live handle.
    DispatchHandle *find(int id) const
    {
        return id >= 0 && size_t(id) < handles_.size() ? handles_[size_t(id)] : nullptr;
    }
    // The newest handle of `object`; null when it has none.
    DispatchHandle *forObject(IDispatch *object) const;

private:
    std::vector<DispatchHandle *> handles_;
    std::vector<int> free_;
    std::vector<DispatchHandle *> dropped_;
    std::unordered_map<IDispatch *, DispatchHandle *> byObject_;
    std::vector<std::unique_ptr<MemberBindings>> shared_;
    std::unordered_map<const void *, int> sharedByKey_;
};

class DispatchHandle : public QObject {
    Q_OBJECT
public:
    // Takes over one reference to `object`; listed in `table` while it lives.
    DispatchHandle(IDispatch *object, HandleTable &table);
    ~DispatchHandle() override;

    int id() const { return id_; }
    // The number of the bindings the handle shares with the other objects of its member
    // table; -1 when they are its own. The proxies of one number share their binding numbers.
    int names() const { return names_; }
    // A new lease: the proxy made for the handle's script value keeps it.
    HandleLease lease();
    IDispatch *object() const { return object_.get(); }

    using Binding = MemberBinding;
    // Asks the object for `name` and adds its binding; the lookup's failure otherwise.
    HRESULT bind(const QString &name, int &number);
    // Null for a number that names no binding.
    Binding *binding(int number)
    {
        std::deque<Binding> &list = bindings_->bindings;
        return number >= 0 && size_t(number) < list.size() ? &list[size_t(number)] : nullptr;
    }

private:
    HandleTable &table_;
    int id_;
    ComPtr<IDispatch> object_;
    IDispatchMembers *members_; // the object's member descriptions, when it has them (borrowed)
    int names_ = -1;
    std::unique_ptr<MemberBindings> own_;
    MemberBindings *bindings_; // own_ or the table's shared ones
};

class HostBridge : public QObject {
    Q_OBJECT
public:
    // `handles` outlives the engine, whose collector deletes the handles; the handles left
    // (queued for deletion) are deleted with clear() before the engine goes.
    HostBridge(QJSEngine &engine, HandleTable &handles);

    // What `get` returns for a member that the script calls: the proxy then gives a function.
    const QJSValue &callMarker() const { return callMarker_; }
    // The script function that gives a new handle's value its proxy: (value, handle number,
    // names number, lease).
    void setProxyMaker(const QJSValue &maker) { proxyMaker_ = maker; }

    // A VARIANT as the script engine takes it, the VARIANT left empty: an object becomes its
    // handle's script value (which carries its proxy), keeping the VARIANT's reference;
    // types a script cannot hold give undefined.
    QJSValue takeVariant(VARIANT &value);
    // The script value of `object`'s handle, made when the object has no live one; takes over
    // one reference to `object`.
    QJSValue objectValue(IDispatch *object);
    // A script value as a VARIANT (objects get a reference of their own); false for values
    // that cannot be passed (script objects, functions, dates).
    static bool toVariant(const QVariant &value, VARIANT &out);
    static bool toVariant(const QJSValue &value, VARIANT &out);
    // The handles whose script values the collector took let their objects go.
    void releaseDropped() { handles_.deleteDropped(); }

    // `handle` is a handle's number, `member` a binding number that bind() gave. Numbers
    // cross into C++ faster than objects and names do, and the calls with few arguments take
    // them one by one, which is faster than a list.
    Q_INVOKABLE int bind(int handle, const QString &name);
    Q_INVOKABLE QJSValue get(int handle, int member);
    Q_INVOKABLE QJSValue call0(int handle, int member);
    Q_INVOKABLE QJSValue call1(int handle, int member, const QJSValue &a);
    Q_INVOKABLE QJSValue call2(int handle, int member, const QJSValue &a, const QJSValue &b);
    Q_INVOKABLE QJSValue call3(int handle, int member, const QJSValue &a, const QJSValue &b, const QJSValue &c);
    // `args` a script array.
    Q_INVOKABLE QJSValue call(int handle, int member, const QJSValue &args);
    Q_INVOKABLE void put1(int handle, int member, const QJSValue &value);
    // `args` a script array: the keys first, the new value last.
    Q_INVOKABLE void put(int handle, int member, const QJSValue &args);
    Q_INVOKABLE bool has(int handle, const QString &name);
    // The loops' turn: the check-in, then the program's (see setStepHook).
    Q_INVOKABLE void step();
    void setStepHook(std::function<void()> hook) { stepHook_ = std::move(hook); }
    // Called from every few thousand loop passes and every few hundred host calls; false
    // when the script must end (it stopped the engine), and the host call is not made.
    void setCheckIn(std::function<bool()> checkIn) { checkIn_ = std::move(checkIn); }

private:
    // Each throws the script error and returns null or false when it fails.
    DispatchHandle *handleOf(int handle);
    DispatchHandle::Binding *bindingOf(DispatchHandle *handle, int member);
    // `args` in script order, for the member `binding`.
    bool takeArguments(const DispatchHandle::Binding &binding, std::initializer_list<const QJSValue *> args, VARIANT *out);
    bool takeArguments(const DispatchHandle::Binding &binding, const QJSValue &list, std::vector<VARIANT> &out);
    // Script argument `index` of `binding` as a VARIANT: a script object (not a function) as
    // the value the member reads of it, as the Windows engine's objects give their default
    // value: its text for a text, its number for a number, a flag or an integer, and for any
    // value what the object gives as its own primitive value (a date its text, an array its
    // elements' texts). False (the script error thrown) when it cannot pass.
    bool takeArgument(const DispatchHandle::Binding &binding, size_t index, const QJSValue &value, VARIANT &out);
    QJSValue callWith(int handle, int member, std::initializer_list<const QJSValue *> args);
    QJSValue callWith(DispatchHandle *h, DispatchHandle::Binding *binding, VARIANT *args, size_t count);
    void putWith(DispatchHandle *h, DispatchHandle::Binding *binding, VARIANT *args, size_t count);

    // `args` in automation order (the last script argument first); they are cleared after the
    // call. A put names its value (args[0]) as the put value.
    static HRESULT invoke(DispatchHandle &h, DISPID id, WORD flags, VARIANT *args, size_t count,
                          VARIANT *result, EXCEPINFO &info);
    void throwFailure(HRESULT hr, EXCEPINFO &info);

    QJSEngine &engine_;
    HandleTable &handles_;
    QObject callMarkerObject_;
    QJSValue callMarker_;
    QJSValue proxyMaker_;
    QJSValue defaultValue_; // (object, hint): { ok, value } or { ok: false, error }
    std::function<void()> stepHook_;
    std::function<bool()> checkIn_;
    int callsToCheckIn_ = 1;
};

} // namespace jscript

Q_DECLARE_METATYPE(jscript::HandleLease)
