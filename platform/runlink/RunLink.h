// The run-time link as both programs see it: the environment's debug-event interface
// (IXUMADebug, answered by the environment's class), the run-time's application interface
// (IXUMApplication, answered by the run-time's class), their ids, and their form on the
// session bus.
//
// On the bus, Start(FileName, "") and the debug events are one-way calls on the class's
// object path. The creation of the environment's run-time object sends Hold, and its last
// release Release, to ReleasePath(class), which the run-time answers on a thread of its
// own, so that a script that never ends cannot keep the run-time from stopping. A held
// run-time waits for its Start as long as the peer holding it is on the bus.
#pragma once

#include "platform/com/ClassTable.h"

#include <QString>

#include <cstdint>

namespace com { class DBusLocalServers; }

// {29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}: the environment's class and its sink interface.
extern const IID IID_IXUMADebug;
extern const CLSID CLSID_KivQuillpad;
// {F50D2387-27FB-49E4-AD63-809AD465B954}
extern const IID IID_IXUMApplication;
// {7C1E5A40-2D3B-4F61-9E8A-5B04C6D21A37}: the run-time program kivruntime.
extern const CLSID CLSID_KivRuntime;

class IXUMADebug : public IDispatch {
public:
    virtual HRESULT OnError(BSTR Source, BSTR Description, BSTR Text, std::int32_t Line,
                            std::int32_t Column, BSTR FuncName) = 0;
    virtual HRESULT OnTraceLine(BSTR FuncName, std::int32_t LineNum) = 0;
    virtual HRESULT OnStop() = 0;

protected:
    ~IXUMADebug() = default;
};

class IXUMApplication : public IDispatch {
public:
    virtual HRESULT Start(BSTR FileName, IUnknown *ideIntf) = 0;

protected:
    ~IXUMApplication() = default;
};

namespace runlink {

// The D-Bus interface names of the two interfaces' calls.
QString DebugInterfaceName();
QString ApplicationInterfaceName();
// Where the creation and the last release of a run-time object of `clsid` go: members
// "Hold" and "Release" of the application interface on this path.
QString ReleasePath(REFCLSID clsid);
inline const char *ReleaseMember() { return "Release"; }
inline const char *HoldMember() { return "Hold"; }

} // namespace runlink

// Lets IXUMADebug and IXUMApplication cross the bus.
void AddRuntimeInterfaces(com::DBusLocalServers &bus);
