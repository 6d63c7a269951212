// The run-time's class: the application object the environment creates (IXUMApplication)
// and its class object. Start opens the named copy in a new session and runs it from the
// event loop; a second Start while a run is active, or one from a peer that is not the
// environment, is refused with a report. Errors, traces and the end of the run go to the
// environment's debug-event sink.
#pragma once

#include "platform/runlink/RunLink.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>

class RunSession;

class RuntimeServer final : public IXUMApplication, public IClassFactory {
public:
    // `callerIsEnvironment` tells whether the call being handled comes from the environment;
    // `started` learns who started the run; the run serves its blobs at `blobPort`.
    RuntimeServer(std::function<bool()> callerIsEnvironment, std::function<void()> started, std::uint16_t blobPort);
    ~RuntimeServer();

    // A static object: the program holds it for its whole life.
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) override;
    HRESULT LockServer(bool) override { return S_OK; }

    HRESULT Start(BSTR FileName, IUnknown *ideIntf) override;

    // Ends the run (any thread): the script that runs now stops, and the event loop ends.
    // `removeCopy` also removes the copy that the run executes, for an environment that can
    // no longer remove it itself.
    void stop(bool removeCopy = false);
    RunSession *session() const { return session_.get(); }

private:
    void begin(const QString &fileName);

    std::function<bool()> callerIsEnvironment_;
    std::function<void()> started_;
    std::uint16_t blobPort_;
    std::unique_ptr<RunSession> session_;
    // What stop(), on another thread, may look at.
    std::atomic<RunSession *> running_ = nullptr;
    std::atomic<bool> stopped_ = false;
    bool starting_ = false;
    // The copy the accepted Start named, which stop() may remove.
    std::mutex copyLock_;
    QString copy_;
};

// The reports of a session, sent to the environment's sink (class CLSID_KivQuillpad).
void ReportError(const std::string &description, int line, const std::string &function);
void ReportTrace(const std::string &function, int line);
void ReportStop();
