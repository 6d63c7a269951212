#include "runtime/RuntimeServer.h"

#include "platform/com/ComPtr.h"
#include "platform/com/OwnedBstr.h"
#include "platform/text/Cp1251.h"
#include "runtime/RunSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

ComPtr<IXUMADebug> environmentSink()
{
    void *object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_KivQuillpad, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMADebug, &object)) ||
        !object)
        return {};
    return ComPtr<IXUMADebug>::adopt(static_cast<IXUMADebug *>(object));
}

} // namespace

void ReportError(const std::string &description, int line, const std::string &function)
{
    ComPtr<IXUMADebug> sink = environmentSink();
    if (!sink) {
        std::fprintf(stderr, "kivruntime: %s:%d: %s\n", function.c_str(), line, cp1251::toUtf8(description).c_str());
        return;
    }
    const OwnedBstr source(u"kivruntime"), text(cp1251::toUtf16(description)), empty(u""),
        name(cp1251::toUtf16(function));
    sink->OnError(source.get(), text.get(), empty.get(), line, 0, name.get());
}

void ReportTrace(const std::string &function, int line)
{
    if (ComPtr<IXUMADebug> sink = environmentSink()) {
        const OwnedBstr name(cp1251::toUtf16(function));
        sink->OnTraceLine(name.get(), line);
    }
}

void ReportStop()
{
    if (ComPtr<IXUMADebug> sink = environmentSink()) sink->OnStop();
}

RuntimeServer::RuntimeServer(std::function<bool()> callerIsEnvironment, std::function<void()> started,
                             std::uint16_t blobPort)
    : callerIsEnvironment_(std::move(callerIsEnvironment)), started_(std::move(started)), blobPort_(blobPort)
{
}

RuntimeServer::~RuntimeServer() = default;

HRESULT RuntimeServer::QueryInterface(REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IClassFactory) *object = static_cast<IClassFactory *>(this);
    else if (iid == IID_IXUMApplication || iid == IID_IUnknown || iid == IID_IDispatch)
        *object = static_cast<IXUMApplication *>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT RuntimeServer::GetTypeInfoCount(UINT *count)
{
    if (count) *count = 0;
    return S_OK;
}

HRESULT RuntimeServer::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT RuntimeServer::CreateInstance(IUnknown *outer, REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return QueryInterface(iid, object);
}

HRESULT RuntimeServer::Start(BSTR FileName, IUnknown *)
{
    const QString fileName = QString::fromStdU16String(std::u16string(BstrView(FileName)));
    if (callerIsEnvironment_ && !callerIsEnvironment_()) {
        std::fprintf(stderr, "kivruntime: Start from a peer that is not the environment is refused\n");
        return E_ACCESSDENIED;
    }
    if (session_ || starting_) {
        ReportError(cp1251::fromUtf8("Приложение уже выполняется; новый запуск отклонён"), 0, "");
        return E_UNEXPECTED;
    }
    starting_ = true;
    {
        const std::lock_guard lock(copyLock_);
        copy_ = fileName;
    }
    if (started_) started_();
    // The run begins once the call is answered, so a long "Main" never holds the bus call.
    QTimer::singleShot(0, qApp, [this, fileName] { begin(fileName); });
    return S_OK;
}

void RuntimeServer::begin(const QString &fileName)
{
    starting_ = false;
    if (stopped_) return;
    // Once the run is stopped nothing more is reported: the environment may be gone, and a
    // report would only make the bus start a new one.
    session_ = std::make_unique<RunSession>(RunReports{
        [this](const std::string &description, int line, const std::string &function) {
            if (!stopped_) ReportError(description, line, function);
        },
        [this](const std::string &function, int line) {
            if (!stopped_) ReportTrace(function, line);
        },
        [this] {
            if (!stopped_) ReportStop();
            QCoreApplication::quit();
        }},
        blobPort_);
    running_ = session_.get();
    // A stop that came while the session was made must reach it too.
    if (stopped_) session_->interrupt();
    if (!session_->open(fileName)) {
        // Nothing to run: the run-time waits for the environment's stop with its report shown.
        return;
    }
    session_->run();
}

void RuntimeServer::stop(bool removeCopy)
{
    stopped_ = true;
    if (removeCopy) {
        // Only a run's copy (its name ends in "~", never the document's own name).
        const std::lock_guard lock(copyLock_);
        if (copy_.endsWith(u'~')) QFile::remove(copy_);
    }
    if (RunSession *running = running_.load()) running->interrupt();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
