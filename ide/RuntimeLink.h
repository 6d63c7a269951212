// The environment's side of the run-time link: its class factory with the shared
// debug-event sink (the interfaces themselves are in platform/runlink).
//
// The environment registers the factory under its class id while the main window lives;
// the run-time creates that class to report script errors (IXUMADebug). The environment
// creates the run-time's class, named by the design-time script, and calls Start with the
// document copy to run (IXUMApplication).
#pragma once

#include "platform/runlink/RunLink.h"

#include <functional>
#include <string>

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
