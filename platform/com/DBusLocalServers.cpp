#include "platform/com/DBusLocalServers.h"

#include "platform/com/ComPtr.h"
#include "platform/files/AtomicFileWriter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <map>
#include <utility>

namespace com {

namespace {

QString hexDigits(REFCLSID clsid)
{
    QString text = QString::fromStdString(GuidToString(clsid));
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    return text.toUpper();
}

QString serviceFilePath(const QString &folder, REFCLSID clsid)
{
    return QDir(folder).filePath(BusNameForClass(clsid) + QStringLiteral(".service"));
}

} // namespace

QString BusNameForClass(REFCLSID clsid)
{
    return QStringLiteral("org.kivquillpad.clsid.G") + hexDigits(clsid);
}

QString BusObjectPath(REFCLSID clsid)
{
    return QStringLiteral("/clsid/G") + hexDigits(clsid);
}

// Answers the calls for the published classes, one object path each. With a gate, it
// lives on the gate's thread: a call the gate refuses is answered there at once, and the
// others are handed to the transport's thread.
class DBusLocalServers::Publisher : public QDBusVirtualObject {
public:
    explicit Publisher(DBusLocalServers &owner) : owner_(owner) {}

    std::map<QString, ComPtr<IClassFactory>> factories; // by object path; the transport's thread only

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!owner_.admits_) return answer(message, connection);
        if (!owner_.admits_(message.service())) {
            if (message.isReplyRequired())
                connection.send(message.createErrorReply(QDBusError::AccessDenied, message.member()));
            return true;
        }
        QMetaObject::invokeMethod(&owner_.home_, [this, message, connection] {
            if (!answer(message, connection) && message.isReplyRequired())
                connection.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
        }, Qt::QueuedConnection);
        return true;
    }

    QString introspect(const QString &) const override { return {}; }

private:
    // On the transport's thread; false for a path or an interface that is not published.
    bool answer(const QDBusMessage &message, const QDBusConnection &connection)
    {
        auto it = factories.find(message.path());
        const BusInterface *interface = owner_.interfaceNamed(message.interface());
        if (it == factories.end() || !interface) return false;
        ComPtr<IClassFactory> factory = it->second; // the call may withdraw the class
        const QString outerCaller = std::exchange(owner_.caller_, message.service());
        const bool done = interface->dispatch(factory.get(), message);
        owner_.caller_ = outerCaller;
        if (!message.isReplyRequired()) return true;
        connection.send(done ? message.createReply()
                             : message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

    DBusLocalServers &owner_;
};

DBusLocalServers::DBusLocalServers(QDBusConnection bus)
    : bus_(std::move(bus)), publisher_(std::make_unique<Publisher>(*this))
{
}

DBusLocalServers::~DBusLocalServers()
{
    for (const auto &[path, factory] : publisher_->factories) bus_.unregisterObject(path);
}

void DBusLocalServers::admitOnly(QThread *thread, std::function<bool(const QString &peer)> admits)
{
    admits_ = std::move(admits);
    publisher_->moveToThread(thread);
}

void DBusLocalServers::addInterface(BusInterface interface)
{
    interfaces_.push_back(std::move(interface));
}

const BusInterface *DBusLocalServers::interfaceFor(REFIID iid) const
{
    for (const BusInterface &interface : interfaces_)
        if (interface.iid == iid) return &interface;
    return nullptr;
}

const BusInterface *DBusLocalServers::interfaceNamed(const QString &name) const
{
    for (const BusInterface &interface : interfaces_)
        if (interface.name == name) return &interface;
    return nullptr;
}

HRESULT DBusLocalServers::publish(REFCLSID clsid, IClassFactory *factory)
{
    if (!bus_.isConnected()) return CO_E_SERVER_EXEC_FAILURE;
    const QString path = BusObjectPath(clsid);
    if (publisher_->factories.count(path)) return E_ACCESSDENIED;
    if (!bus_.registerVirtualObject(path, publisher_.get())) return E_FAIL;
    // A second environment waits in the queue for the name instead of failing.
    const auto reply = bus_.interface()->registerService(
        BusNameForClass(clsid), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus_.unregisterObject(path);
        return E_FAIL;
    }
    publisher_->factories[path] = ComPtr<IClassFactory>(factory);
    return S_OK;
}

void DBusLocalServers::withdraw(REFCLSID clsid)
{
    const QString path = BusObjectPath(clsid);
    if (!publisher_->factories.erase(path) || !bus_.isConnected()) return;
    bus_.unregisterObject(path);
    bus_.interface()->unregisterService(BusNameForClass(clsid));
}

HRESULT DBusLocalServers::connect(REFCLSID clsid, REFIID iid, void **object)
{
    *object = nullptr;
    const BusInterface *interface = interfaceFor(iid);
    if (!interface) return E_NOINTERFACE;
    if (!bus_.isConnected()) return REGDB_E_CLASSNOTREG;
    const QString name = BusNameForClass(clsid);
    QDBusConnectionInterface *daemon = bus_.interface();
    if (!daemon->isServiceRegistered(name).value() && !daemon->startService(name).isValid())
        return REGDB_E_CLASSNOTREG;
    *object = interface->makeProxy(bus_, name, BusObjectPath(clsid));
    return *object ? S_OK : E_OUTOFMEMORY;
}

void DBusLocalServers::whenServerGone(REFCLSID clsid, std::function<void()> done, Wait wait)
{
    const QString name = BusNameForClass(clsid);
    if (!bus_.isConnected()) {
        done();
        return;
    }
    // One watcher per wait, made before the owner is asked so that no loss slips between;
    // it goes with the first of the name's loss and the patience.
    auto *watcher = new QDBusServiceWatcher(name, bus_, QDBusServiceWatcher::WatchForUnregistration, &waits_);
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [watcher, pending] {
        if (!*pending) return;
        const std::function<void()> call = std::exchange(*pending, nullptr);
        watcher->deleteLater();
        call();
    };
    QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, watcher, finish);
    if (wait == Wait::Bounded) QTimer::singleShot(patienceMs, watcher, finish);
    if (!bus_.interface()->isServiceRegistered(name).value()) finish();
}

QString UserServiceFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("dbus-1/services"));
}

bool WriteServiceFile(const QString &folder, REFCLSID clsid, const QString &program,
                      const QString &arguments)
{
    if (!QDir().mkpath(folder)) return false;
    const QString absolute = QFileInfo(program).absoluteFilePath();
    // The desktop-entry quoting of Exec=: inside double quotes, \ " ` $ are escaped.
    QString quoted = absolute;
    for (const char *special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    const QString text = QStringLiteral("[D-BUS Service]\nName=") + BusNameForClass(clsid) +
                         QStringLiteral("\nExec=\"") + quoted + QStringLiteral("\" ") + arguments +
                         QLatin1Char('\n');
    return files::writeFileAtomically(serviceFilePath(folder, clsid), text.toUtf8());
}

bool RemoveServiceFile(const QString &folder, REFCLSID clsid)
{
    return QFile::remove(serviceFilePath(folder, clsid));
}

void RescanBusServices()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
}

} // namespace com
