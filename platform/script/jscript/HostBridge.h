// The calls from JScript into host objects. Each host object is held by a DispatchHandle,
// a QObject owned by the script engine's collector: when the script value that carries it is
// collected, the handle is deleted and releases its one reference. HostBridge runs the
// property reads, calls and puts that the host object proxies (JScriptEngine.cpp) ask for, and converts values
// between QVariant (what crosses from the script engine) and VARIANT.
#pragma once

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QJSEngine;
class ScriptObject;

namespace jscript {

// How a script reaches one member name of one host object.
enum class Access : std::uint8_t {
    Read,  // a property read: GET with a result
    Call,  // a function the script calls: METHOD|GET
    Probe, // not known yet (an object without a member table): GET, a call if the get is refused
};

class DispatchHandle : public QObject {
    Q_OBJECT
public:
    // Takes over one reference to `object`.
    explicit DispatchHandle(IDispatch *object);

    IDispatch *object() const { return object_.get(); }

    struct Binding {
        DISPID id = DISPID_UNKNOWN;
        Access access = Access::Probe;
    };
    // The id and access of `name`, asked of the object once; the failure of the name lookup
    // otherwise.
    HRESULT bind(const QString &name, Binding &binding);
    // What a probe found out about `name`.
    void remember(const QString &name, Access access);

private:
    ComPtr<IDispatch> object_;
    ScriptObject *own_; // the same object when it is one of ours (borrowed from object_)
    QHash<QString, Binding> bindings_;
};

class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(QJSEngine &engine);

    // What `get` returns for a member that the script calls: the proxy then gives a function.
    QObject *callMarker() { return &callMarker_; }

    // A VARIANT as the script engine takes it: objects become DispatchHandles (the VARIANT's
    // reference is kept, the VARIANT is left empty); types a script cannot hold give undefined.
    static QVariant takeVariant(VARIANT &value);
    // A script value as a VARIANT (objects get a reference of their own); false for values
    // that cannot be passed (script objects, functions, dates).
    static bool toVariant(const QVariant &value, VARIANT &out);

    Q_INVOKABLE QVariant get(QObject *handle, const QString &name);
    Q_INVOKABLE QVariant call(QObject *handle, const QString &name, const QVariantList &args);
    Q_INVOKABLE void put(QObject *handle, const QString &name, const QVariant &value);
    Q_INVOKABLE void keyedPut(QObject *handle, const QString &name, const QVariantList &keys,
                              const QVariant &value);
    Q_INVOKABLE bool has(QObject *handle, const QString &name);

private:
    // Each throws the script error and returns null or false when it fails.
    DispatchHandle *handleOf(QObject *handle);
    bool takeArguments(const QVariantList &args, std::vector<VARIANT> &out);

    // `args` in automation order (the last script argument first); they are cleared after the
    // call. A put names its value (args[0]) as the put value.
    static HRESULT invoke(DispatchHandle &h, DISPID id, WORD flags, std::vector<VARIANT> &args,
                          VARIANT *result, EXCEPINFO &info);
    void throwFailure(HRESULT hr, EXCEPINFO &info);

    QJSEngine &engine_;
    QObject callMarker_;
};

} // namespace jscript
