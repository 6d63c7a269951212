// The program kivruntime: the run-time of map applications. The session bus starts it when
// the environment creates its class; it publishes the class, runs the document copy that
// Start names, and ends when the environment releases it or leaves the bus.
#include "docmodel/TMapBlobs.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/runlink/RunLink.h"
#include "platform/vcl/FormPosition.h"
#include "platform/vcl/QtTranslations.h"
#include "runtime/RunControl.h"
#include "runtime/RuntimeServer.h"
#include "runtime/RunTimeForms.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>
#include <cstdlib>

namespace {

// How long the run-time waits for a call of the environment after it began: 10 seconds, or
// KIVRUNTIME_START_WAIT_MS. The environment's first call (its Hold) comes as it creates its
// run-time object, before it writes the copy; from then on the run-time waits for Start as
// long as the environment is on the bus, however long that write takes.
int StartWaitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KIVRUNTIME_START_WAIT_MS", &ok);
    return ok && ms > 0 ? ms : 10000;
}

// Where the run serves its blobs: kBlobPort, or KIVRUNTIME_BLOB_PORT (0: a free port, for
// tests that run side by side).
std::uint16_t BlobPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("KIVRUNTIME_BLOB_PORT", &ok);
    return ok && port >= 0 && port <= 65535 ? std::uint16_t(port) : kBlobPort;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Its windows speak the environment's language, Qt's own boxes and menus included.
    InstallQtRussian(&app);
    // Its dialogs open centred on the window they belong to, as the environment's do.
    vcl::DialogCentring centring;
    app.installEventFilter(&centring);
    QCoreApplication::setApplicationName(QStringLiteral("kivruntime"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.02"));
    // The run ends with the environment's stop, not with its window.
    app.setQuitOnLastWindowClosed(false);
    InstallRunTimeForms();

    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        std::fprintf(stderr, "kivruntime: no session bus; the run-time is started by the environment\n");
        return 1;
    }
    com::DBusLocalServers bus(session);
    AddRuntimeInterfaces(bus);
    com::SetLocalServerTransport(&bus);

    const QString environmentName = com::BusNameForClass(CLSID_KivQuillpad);
    auto environmentOwner = [&] { return session.interface()->serviceOwner(environmentName).value(); };
    RunControl *controlPtr = nullptr;
    RuntimeServer server(
        [&] { return bus.callerOfCurrentCall() == environmentOwner(); },
        [&] { controlPtr->follow(bus.callerOfCurrentCall()); }, BlobPort());
    RunControl control(session, CLSID_KivRuntime, StartWaitMs(),
                       [&server](RunControl::Cause cause) { server.stop(cause == RunControl::Cause::EnvironmentGone); });
    controlPtr = &control;
    // A call from any other peer is refused at once, also while a script holds this thread.
    control.admitOnlyTheEnvironment(bus);

    DWORD cookie = 0;
    if (!control.listening() ||
        FAILED(CoRegisterClassObject(CLSID_KivRuntime, static_cast<IClassFactory *>(&server),
                                     CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
        std::fprintf(stderr, "kivruntime: the run-time class cannot be published on the session bus\n");
        com::SetLocalServerTransport(nullptr);
        return 1;
    }
    const int result = app.exec();
    CoRevokeClassObject(cookie);
    com::SetLocalServerTransport(nullptr);
    return result;
}
