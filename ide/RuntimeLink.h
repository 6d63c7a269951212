// The run-time link: the interfaces the environment and the external run-time speak, the
// environment's class factory with its shared debug-event sink, and how both interfaces
// cross the session bus.
//
// The environment registers the factory under its class id while the main window lives;
// the run-time creates that class to report script errors (IXUMADebug). The environment
// creates the run-time's class, named by the design-time script, and calls Start with the
// document copy to run (IXUMApplication).
#pragma once

#include "platform/com/ClassTable.h"

#include <functional>
#include <string>

namespace com { class DBusLocalServers; }

// {29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}: the environment's class and its sink interface.
extern const IID IID_IXUMADebug;
extern const CLSID CLSID_KivQuillpad;
// {F50D2387-27FB-49E4-AD63-809AD465B954}
extern const IID IID_IXUMApplication;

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

namespace KivCOMSrv {

// What the sink does with an error report: the description, the reported line and the
// function name, as Windows-1251 texts.
using ErrorHandler = std::function<void(const std::string &description, std::int32_t line,
                                        const std::string &funcName)>;

class TKivQuillpadAutoObject;

// The environment's class factory: every client gets the one shared sink while it lives.
class TKivClassFactory final : public IClassFactory {
public:
    // Reference count 1 (the creator's).
    explicit TKivClassFactory(ErrorHandler onError);

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) override;
    HRESULT LockServer(bool) override { return S_OK; }

    ULONG refCount() const { return refCount_; }
    TKivQuillpadAutoObject *sink() const { return sink_; }
    // Called by the sink as it goes.
    void forgetSink() { sink_ = nullptr; }
    const ErrorHandler &errorHandler() const { return onError_; }
    // The window the handler reports to is gone; reports are dropped from now on.
    void clearErrorHandler() { onError_ = nullptr; }

private:
    ~TKivClassFactory();

    ULONG refCount_ = 1;
    ErrorHandler onError_;
    TKivQuillpadAutoObject *sink_ = nullptr;
};

} // namespace KivCOMSrv

// Lets IXUMADebug and IXUMApplication cross the bus.
void AddRuntimeInterfaces(com::DBusLocalServers &bus);
