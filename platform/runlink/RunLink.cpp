#include "platform/runlink/RunLink.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/com/OwnedBstr.h"

#include <QDBusConnection>
#include <QDBusMessage>

const IID IID_IXUMADebug = {0x29886C69, 0xE35E, 0x4BF6, {0xBB, 0x9F, 0xA7, 0xC2, 0xE0, 0x7D, 0x1B, 0x6A}};
const CLSID CLSID_KivQuillpad = IID_IXUMADebug;
const IID IID_IXUMApplication = {0xF50D2387, 0x27FB, 0x49E4, {0xAD, 0x63, 0x80, 0x9A, 0xD4, 0x65, 0xB9, 0x54}};
const CLSID CLSID_KivRuntime = {0x7C1E5A40, 0x2D3B, 0x4F61, {0x9E, 0x8A, 0x5B, 0x04, 0xC6, 0xD2, 0x1A, 0x37}};

namespace {

const QString kDebugInterface = QStringLiteral("org.kivquillpad.IXUMADebug");
const QString kApplicationInterface = QStringLiteral("org.kivquillpad.IXUMApplication");

QString releasePathFor(const QString &objectPath)
{
    return objectPath + QStringLiteral("/Release");
}

// What both bus proxies share: one counted object that answers its own interface (and
// IUnknown, IDispatch), offers no type information or late-bound members (callers use the
// interface's own slots), and knows the bus address its calls go to.
template <class Interface>
class BusProxy : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        if (iid == iid_ || iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refCount_; }
    ULONG Release() override
    {
        const ULONG count = --refCount_;
        if (count == 0) {
            lastRelease();
            delete this;
        }
        return count;
    }
    HRESULT GetTypeInfoCount(UINT *count) override { if (count) *count = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **info) override { if (info) *info = nullptr; return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

protected:
    BusProxy(const IID &iid, QDBusConnection bus, QString service, QString path, QString interface)
        : iid_(iid), bus_(std::move(bus)), service_(std::move(service)), path_(std::move(path)),
          interface_(std::move(interface)) {}
    virtual ~BusProxy() = default;
    // What the peer learns when the last reference goes.
    virtual void lastRelease() {}

    QDBusMessage message(const QString &member) const { return messageTo(path_, member); }
    QDBusMessage messageTo(const QString &path, const QString &member) const
    {
        return QDBusMessage::createMethodCall(service_, path, interface_, member);
    }
    const QString &path() const { return path_; }
    // Sends without waiting for an answer.
    HRESULT send(const QDBusMessage &call) { return bus_.send(call) ? S_OK : E_FAIL; }
    static QString text(BSTR value) { return QString::fromStdU16String(std::u16string(BstrView(value))); }

private:
    const IID &iid_;
    ULONG refCount_ = 1;
    QDBusConnection bus_;
    QString service_;
    QString path_;
    QString interface_;
};

// The run-time's object as seen from the environment: its creation tells the run-time that
// it is held, Start sends the call and returns at once, without waiting for an answer, and
// the last release tells the run-time to stop.
class ApplicationProxy final : public BusProxy<IXUMApplication> {
public:
    ApplicationProxy(QDBusConnection bus, QString service, QString path)
        : BusProxy(IID_IXUMApplication, std::move(bus), std::move(service), std::move(path),
                   kApplicationInterface)
    {
        send(controlMessage(runlink::HoldMember()));
    }

    HRESULT Start(BSTR FileName, IUnknown *) override
    {
        QDBusMessage call = message(QStringLiteral("Start"));
        // The environment passes no interface of its own: the second text stays empty.
        call << text(FileName) << QString();
        return send(call);
    }

private:
    void lastRelease() override { send(controlMessage(runlink::ReleaseMember())); }

    QDBusMessage controlMessage(const char *member) const
    {
        QDBusMessage call = messageTo(releasePathFor(path()), QLatin1String(member));
        // A run-time that has ended already is not started again only to hear it.
        call.setAutoStartService(false);
        return call;
    }
};

// The sink as the run-time sees it: each call makes (or finds) the sink and calls it.
class DebugProxy final : public BusProxy<IXUMADebug> {
public:
    DebugProxy(QDBusConnection bus, QString service, QString path)
        : BusProxy(IID_IXUMADebug, std::move(bus), std::move(service), std::move(path),
                   kDebugInterface) {}

    HRESULT OnError(BSTR Source, BSTR Description, BSTR Text, std::int32_t Line,
                    std::int32_t Column, BSTR FuncName) override
    {
        QDBusMessage call = message(QStringLiteral("OnError"));
        call << text(Source) << text(Description) << text(Text) << Line << Column << text(FuncName);
        return send(call);
    }
    HRESULT OnTraceLine(BSTR FuncName, std::int32_t LineNum) override
    {
        QDBusMessage call = message(QStringLiteral("OnTraceLine"));
        call << text(FuncName) << LineNum;
        return send(call);
    }
    HRESULT OnStop() override { return send(message(QStringLiteral("OnStop"))); }
};

template <class Interface>
ComPtr<Interface> instanceOf(IClassFactory *factory, REFIID iid)
{
    void *object = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, iid, &object)) || !object) return {};
    return ComPtr<Interface>::adopt(static_cast<Interface *>(object));
}

bool argumentsAre(const QDBusMessage &call, const char *signature)
{
    return call.signature() == QLatin1String(signature);
}

bool dispatchDebug(IClassFactory *factory, const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    const QString member = call.member();
    if (member == QLatin1String("OnError") && argumentsAre(call, "sssiis")) {
        ComPtr<IXUMADebug> sink = instanceOf<IXUMADebug>(factory, IID_IXUMADebug);
        if (!sink) return false;
        const OwnedBstr source(args[0].toString().toStdU16String()),
            description(args[1].toString().toStdU16String()), text(args[2].toString().toStdU16String()),
            funcName(args[5].toString().toStdU16String());
        sink->OnError(source.get(), description.get(), text.get(), args[3].toInt(), args[4].toInt(),
                      funcName.get());
        return true;
    }
    if (member == QLatin1String("OnTraceLine") && argumentsAre(call, "si")) {
        ComPtr<IXUMADebug> sink = instanceOf<IXUMADebug>(factory, IID_IXUMADebug);
        if (!sink) return false;
        const OwnedBstr funcName(args[0].toString().toStdU16String());
        sink->OnTraceLine(funcName.get(), args[1].toInt());
        return true;
    }
    if (member == QLatin1String("OnStop") && argumentsAre(call, "")) {
        ComPtr<IXUMADebug> sink = instanceOf<IXUMADebug>(factory, IID_IXUMADebug);
        if (!sink) return false;
        sink->OnStop();
        return true;
    }
    return false;
}

bool dispatchApplication(IClassFactory *factory, const QDBusMessage &call)
{
    if (call.member() != QLatin1String("Start") || !argumentsAre(call, "ss")) return false;
    ComPtr<IXUMApplication> application = instanceOf<IXUMApplication>(factory, IID_IXUMApplication);
    if (!application) return false;
    const OwnedBstr fileName(call.arguments()[0].toString().toStdU16String());
    application->Start(fileName.get(), nullptr);
    return true;
}

} // namespace

namespace runlink {

QString DebugInterfaceName() { return kDebugInterface; }
QString ApplicationInterfaceName() { return kApplicationInterface; }
QString ReleasePath(REFCLSID clsid) { return releasePathFor(com::BusObjectPath(clsid)); }

} // namespace runlink

void AddRuntimeInterfaces(com::DBusLocalServers &bus)
{
    bus.addInterface({IID_IXUMADebug, kDebugInterface,
                      [](const QDBusConnection &c, const QString &service, const QString &path) -> IUnknown * {
                          return static_cast<IXUMADebug *>(new DebugProxy(c, service, path));
                      },
                      dispatchDebug});
    bus.addInterface({IID_IXUMApplication, kApplicationInterface,
                      [](const QDBusConnection &c, const QString &service, const QString &path) -> IUnknown * {
                          return static_cast<IXUMApplication *>(new ApplicationProxy(c, service, path));
                      },
                      dispatchApplication});
}
