// Local servers over the D-Bus session bus. A class id is a well-known bus name
// (org.kivquillpad.clsid.G<32 hex digits>); the process that publishes a class owns that
// name and answers calls on the class's object path; creating an instance of another process's
// class asks the bus for the name, which starts the server from its service file when
// nobody owns it. Which interfaces cross the bus, and how their calls look as D-Bus
// messages, is told by the code that defines each interface (BusInterface).
//
// Calls are asynchronous (no method waits for a reply), so a server that calls back into
// this process while handling a call never deadlocks either side.
#pragma once

#include "platform/com/ClassTable.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDBusMessage;
class QThread;

namespace com {

// "org.kivquillpad.clsid.G" followed by the class id's 32 hex digits, upper case.
QString BusNameForClass(REFCLSID clsid);
// The object path a published class answers on: "/clsid/G" and the same digits.
QString BusObjectPath(REFCLSID clsid);

struct BusInterface {
    IID iid;
    QString name; // the D-Bus interface name of its calls
    // Client side: an object answering `iid` (and IUnknown) whose methods send calls to
    // `service`. Its first reference goes to the caller.
    std::function<IUnknown *(const QDBusConnection &bus, const QString &service,
                             const QString &path)> makeProxy;
    // Server side: runs one call of this interface on an object made by `factory`; false
    // when the member is unknown or the arguments do not fit.
    std::function<bool(IClassFactory *factory, const QDBusMessage &call)> dispatch;
};

class DBusLocalServers : public LocalServerTransport {
public:
    explicit DBusLocalServers(QDBusConnection bus);
    ~DBusLocalServers() override;

    // Makes an interface usable across the bus.
    void addInterface(BusInterface interface);
    // Calls of the published classes from a peer that `admits` refuses are answered
    // AccessDenied at once on `thread`, whatever this transport's thread is busy with;
    // `admits` runs there. The calls it admits run on this transport's thread as before,
    // in the order they came. Set before the first publish.
    void admitOnly(QThread *thread, std::function<bool(const QString &peer)> admits);

    HRESULT publish(REFCLSID clsid, IClassFactory *factory) override;
    void withdraw(REFCLSID clsid) override;
    // REGDB_E_CLASSNOTREG when the class has no owner and no service file starts one,
    // E_NOINTERFACE for an interface not added.
    HRESULT connect(REFCLSID clsid, REFIID iid, void **object) override;
    // When the class's bus name has no owner, or lost its owner; a bounded wait ends after
    // `patienceMs` at the latest, so that a server that never leaves does not hold the
    // caller up for good.
    void whenServerGone(REFCLSID clsid, std::function<void()> done, Wait wait) override;
    int patienceMs = 5000;

    const QDBusConnection &bus() const { return bus_; }
    // The unique bus name of the peer whose call is being handled now; "" outside a call.
    const QString &callerOfCurrentCall() const { return caller_; }

private:
    class Publisher;
    const BusInterface *interfaceFor(REFIID iid) const;
    const BusInterface *interfaceNamed(const QString &name) const;

    QDBusConnection bus_;
    std::vector<BusInterface> interfaces_;
    std::unique_ptr<Publisher> publisher_;
    QString caller_;
    std::function<bool(const QString &peer)> admits_;
    // Where the calls the gate admits are handed: an object of the transport's thread.
    QObject home_;
    // The watchers of waits for a server's end; they go with the transport.
    QObject waits_;
};

// The folder of the user's D-Bus service files: $XDG_DATA_HOME/dbus-1/services.
QString UserServiceFolder();
// Writes (replacing) the service file that starts `program` with `arguments` for the class:
// Exec= holds the program's absolute path in double quotes. False when it cannot be written.
bool WriteServiceFile(const QString &folder, REFCLSID clsid, const QString &program,
                      const QString &arguments);
// Deletes the class's service file; false when there was none.
bool RemoveServiceFile(const QString &folder, REFCLSID clsid);
// Asks the session bus, when there is one, to read its service files again: a bus that
// started before their folder existed does not see them otherwise.
void RescanBusServices();

} // namespace com
