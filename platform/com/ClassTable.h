// The class table: class objects (factories) registered by class id, and instance creation
// by class id. Classes registered in this process are created here directly; a local-server
// class of another process is reached through the local-server transport, when one is set
// (see DBusLocalServers.h). Single-threaded, like the apartment the program runs in.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <functional>

using DWORD = std::uint32_t;
using REFCLSID = const GUID &;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

extern const IID IID_IClassFactory; // {00000001-0000-0000-C000-000000000046}

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

namespace com {

// Makes classes of this process reachable from others and other processes' classes
// reachable from this one.
class LocalServerTransport {
public:
    virtual ~LocalServerTransport() = default;
    virtual HRESULT publish(REFCLSID clsid, IClassFactory *factory) = 0;
    virtual void withdraw(REFCLSID clsid) = 0;
    // An object of another process's class that answers `iid`.
    virtual HRESULT connect(REFCLSID clsid, REFIID iid, void **object) = 0;
    // How long a wait for a server's end may last.
    enum class Wait {
        Bounded,  // until the transport's patience runs out at the latest
        UntilGone // for as long as the server lives
    };
    // Calls `done` once no other process serves the class: at once when none does.
    virtual void whenServerGone(REFCLSID, std::function<void()> done, Wait) { done(); }
};

// None (the default) keeps local-server classes inside this process. The caller keeps
// ownership and clears it before the transport goes.
void SetLocalServerTransport(LocalServerTransport *transport);
LocalServerTransport *GetLocalServerTransport();

// Registers an in-process class (multiple use) whose objects `create` makes, each holding
// its first reference for the creator; null when it cannot make one. `cookie` as for
// CoRegisterClassObject.
HRESULT RegisterInprocClass(REFCLSID clsid, std::function<IUnknown *()> create, DWORD *cookie);

} // namespace com

// Registers `factory` (which gains a reference until revoked) for `clsid`; `context` is
// CLSCTX_INPROC_SERVER and/or CLSCTX_LOCAL_SERVER (local servers are also published through
// the transport). `cookie` receives the registration's id.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *factory, DWORD context, DWORD flags,
                              DWORD *cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// Creates an object of the class and asks it for `iid`. Aggregation is not offered.
// REGDB_E_CLASSNOTREG when no registration or transport knows the class.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object);
// Calls `done` once the local server of the class, in another process, has gone (at once
// without a transport): what a client waits for before it removes what the server used.
// The wait is bounded by the transport's patience.
void CoWhenServerGone(REFCLSID clsid, std::function<void()> done);
// Calls `gone` when the local server of the class, in another process, ends, however long
// it lives: what a client follows a server's own end by. A class served inside this
// process never ends so.
void CoWatchServer(REFCLSID clsid, std::function<void()> gone);
