// The run-time link across the session bus: two connections of this process stand for the
// environment and the run-time, each with its own transport. Skipped without a session bus
// (the tests run under dbus-run-session).
#include "ide/RuntimeLink.h"
#include "ide/UQuillpad.h"
#include "tests/support/DialogSequence.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/text/Cp1251.h"

#include <QDBusConnection>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const CLSID kRuntimeClass = *GuidFromString("{0D7A1C55-0000-4000-8000-00000000B055}");

// The run-time's side: its application object reports an error back to the environment's
// class from inside Start, as a run-time may.
class EchoRuntime final : public IXUMApplication, public IClassFactory {
public:
    explicit EchoRuntime(com::DBusLocalServers &bus) : bus_(bus) {}
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IClassFactory) *object = static_cast<IClassFactory *>(this);
        else if (iid == IID_IXUMApplication || iid == IID_IUnknown) *object = static_cast<IXUMApplication *>(this);
        else return E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override { return E_NOTIMPL; }
    HRESULT CreateInstance(IUnknown *, REFIID iid, void **object) override { return QueryInterface(iid, object); }
    HRESULT LockServer(bool) override { return S_OK; }

    HRESULT Start(BSTR FileName, IUnknown *) override
    {
        started = QString::fromStdU16String(std::u16string(BstrView(FileName)));
        void *object = nullptr;
        if (FAILED(bus_.connect(CLSID_KivQuillpad, IID_IXUMADebug, &object))) return E_FAIL;
        auto *sink = static_cast<IXUMADebug *>(object);
        BSTR empty = SysAllocString(u"");
        BSTR description = SysAllocString(u"«x» не определено");
        BSTR function = SysAllocString(u"Main");
        sink->OnError(empty, description, empty, 7, 3, function);
        SysFreeString(empty);
        SysFreeString(description);
        SysFreeString(function);
        sink->Release();
        return S_OK;
    }
    QString started;

private:
    com::DBusLocalServers &bus_;
};

} // namespace

TEST(Bus, StartReachesTheRuntimeAndItsErrorReachesTheSink)
{
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    com::DBusLocalServers environment(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "environment"));
    com::DBusLocalServers runtimeSide(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "runtime"));
    AddRuntimeInterfaces(environment);
    AddRuntimeInterfaces(runtimeSide);

    std::vector<std::string> reports;
    auto *factory = new KivCOMSrv::TKivClassFactory(
        [&](const std::string &description, std::int32_t line, const std::string &funcName) {
            reports.push_back(funcName + ":" + std::to_string(line) + ":" + cp1251::toUtf8(description));
        });
    ASSERT_EQ(environment.publish(CLSID_KivQuillpad, factory), S_OK);
    EchoRuntime runtime(runtimeSide);
    ASSERT_EQ(runtimeSide.publish(kRuntimeClass, &runtime), S_OK);

    // The environment creates the run-time's class as the main window's Run does.
    com::SetLocalServerTransport(&environment);
    void *object = nullptr;
    ASSERT_EQ(CoCreateInstance(kRuntimeClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMApplication, &object), S_OK);
    com::SetLocalServerTransport(nullptr);
    auto *application = static_cast<IXUMApplication *>(object);
    BSTR name = SysAllocString(u"/tmp/город.vm~");
    // Start returns at once; the run-time gets it, and its report arrives, from the event loop.
    EXPECT_EQ(application->Start(name, nullptr), S_OK);
    SysFreeString(name);
    application->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
    EXPECT_EQ(runtime.started, "/tmp/город.vm~");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Main:7:«x» не определено");
    // The sink went with the call that made it.
    EXPECT_EQ(factory->sink(), nullptr);

    // A class nobody owns and no service file starts is not registered.
    EXPECT_EQ(environment.connect(*GuidFromString("{0D7A1C55-0000-4000-8000-0000000DEAD0}"),
                                  IID_IXUMApplication, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(environment.connect(kRuntimeClass, IID_IDispatch, &object), E_NOINTERFACE);
    environment.withdraw(CLSID_KivQuillpad);
    runtimeSide.withdraw(kRuntimeClass);
    factory->Release();
}

// Without a session bus the environment's class cannot be published: the main window says so.
TEST(NoSessionBus, TheFactoryRegistrationFailureIsShown)
{
    com::DBusLocalServers nowhere(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    com::SetLocalServerTransport(&nowhere);
    QString shown;
    {
        DialogSequence answers({[&](QDialog &box) {
            if (auto *message = qobject_cast<QMessageBox *>(&box)) shown = message->text();
            box.accept();
        }});
        TQuillpad main;
        EXPECT_FALSE(main.factoryRegistered());
    }
    com::SetLocalServerTransport(nullptr);
    EXPECT_EQ(shown, "Factory register FAILED.");
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}
