#include "runtime/RunControl.h"

#include "platform/com/DBusLocalServers.h"
#include "platform/runlink/RunLink.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

class RunControl::Receiver : public QDBusVirtualObject {
public:
    Receiver(QDBusConnection bus, QString className, std::function<void(Cause)> stop)
        : bus_(std::move(bus)), className_(std::move(className)), stop_(std::move(stop)) {}

    // On the control thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const bool ours = message.interface() == runlink::ApplicationInterfaceName();
        const bool isRelease = ours && message.member() == QLatin1String(runlink::ReleaseMember());
        const bool isHold = ours && message.member() == QLatin1String(runlink::HoldMember());
        const bool admitted = (isRelease || isHold) && admits(message.service());
        if ((isRelease || isHold) && !admitted)
            std::fprintf(stderr, "kivruntime: a %s from %s, which did not start this run, is refused\n",
                         isRelease ? "stop request" : "hold", qPrintable(message.service()));
        if (isRelease && admitted) stopOnce(Cause::Released);
        if (isHold && admitted) follow(message.service());
        if (message.isReplyRequired())
            connection.send(admitted ? message.createReply()
                                     : message.createErrorReply(QDBusError::AccessDenied, message.member()));
        return true;
    }
    QString introspect(const QString &) const override { return {}; }

    // On the control thread: whether `peer` is the environment. A call of the environment
    // claims the run-time, which then no longer stops for want of one.
    bool admits(const QString &peer)
    {
        const bool environment = isEnvironment(peer);
        if (environment) claimed_ = true;
        return environment;
    }

    // On the control thread.
    void follow(const QString &environment)
    {
        claimed_ = true;
        if (environment == environment_ && watcher_) return;
        environment_ = environment;
        watcher_ = std::make_unique<QDBusServiceWatcher>(environment, bus_,
                                                         QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, watcher_.get(),
                         [this] { stopOnce(Cause::EnvironmentGone); });
        // It may have gone before the watch began.
        if (!daemonCall("NameHasOwner", environment).toBool()) stopOnce(Cause::EnvironmentGone);
    }
    void dropWatch() { watcher_.reset(); }

    // On the control thread.
    void stopUnlessClaimedWithin(int ms)
    {
        QTimer::singleShot(ms, this, [this] {
            if (!claimed_) stopOnce(Cause::Unclaimed);
        });
    }

private:
    // The peer that started the run, or the owner of the environment's class (a release
    // may overtake the start it follows).
    bool isEnvironment(const QString &peer) const
    {
        if (!environment_.isEmpty()) return peer == environment_;
        return peer == daemonCall("GetNameOwner", com::BusNameForClass(CLSID_KivQuillpad)).toString();
    }

    // A call of the bus daemon; QDBusConnection::call may be used from this thread.
    QVariant daemonCall(const char *member, const QString &name) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QLatin1String(member));
        call << name;
        const QDBusMessage reply = bus_.call(call);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first()
                                                                                           : QVariant();
    }

    void stopOnce(Cause cause)
    {
        if (stopped_) return;
        stopped_ = true;
        // The class's name goes first, so that the next run starts a new run-time at once.
        daemonCall("ReleaseName", className_);
        stop_(cause);
        // A run-time whose main thread does not come back (stuck outside any script) still ends.
        QTimer::singleShot(kGraceMs, this, [] { std::_Exit(0); });
    }

    static constexpr int kGraceMs = 5000;

    QDBusConnection bus_;
    QString className_;
    std::function<void(Cause)> stop_;
    QString environment_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool claimed_ = false;
    bool stopped_ = false;
};

RunControl::RunControl(QDBusConnection bus, const CLSID &clsid, int claimWaitMs, std::function<void(Cause)> stop)
    : bus_(std::move(bus)), path_(runlink::ReleasePath(clsid)),
      receiver_(std::make_unique<Receiver>(bus_, com::BusNameForClass(clsid), std::move(stop)))
{
    thread_.setObjectName(QStringLiteral("run control"));
    thread_.start();
    receiver_->moveToThread(&thread_);
    listening_ = bus_.isConnected() && bus_.registerVirtualObject(path_, receiver_.get());
    QMetaObject::invokeMethod(receiver_.get(), [this, claimWaitMs] { receiver_->stopUnlessClaimedWithin(claimWaitMs); });
}

RunControl::~RunControl()
{
    if (listening_) bus_.unregisterObject(path_);
    QMetaObject::invokeMethod(receiver_.get(), [this] { receiver_->dropWatch(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void RunControl::follow(const QString &environment)
{
    QMetaObject::invokeMethod(receiver_.get(), [this, environment] { receiver_->follow(environment); });
}

void RunControl::admitOnlyTheEnvironment(com::DBusLocalServers &bus)
{
    bus.admitOnly(&thread_, [receiver = receiver_.get()](const QString &peer) { return receiver->admits(peer); });
}
