// What stops the run-time from outside: the environment's release of its run-time object
// (a Release call on the class's release path), the environment leaving the bus, and a
// wait for the environment that nobody ends. Everything is heard on a thread of the
// control's own, so that a script that never returns cannot keep the run-time from
// stopping, nor a refusal from being told; calls from any other peer are refused.
#pragma once

#include "platform/com/Com.h"

#include <QDBusConnection>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace com { class DBusLocalServers; }

class RunControl {
public:
    enum class Cause {
        Released,        // the environment let go of its run-time object: it cleans up itself
        EnvironmentGone, // the environment left the bus without a word
        Unclaimed        // no call of the environment came within the wait
    };
    // `stop` runs on the control thread, once; it must be safe there. Unless a call of the
    // environment comes within `claimWaitMs`, the run-time stops; once one came (the
    // environment's Hold, as it creates its run-time object, or its Start), it waits as
    // long as the environment is on the bus.
    RunControl(QDBusConnection bus, const CLSID &clsid, int claimWaitMs, std::function<void(Cause)> stop);
    ~RunControl();
    RunControl(const RunControl &) = delete;
    RunControl &operator=(const RunControl &) = delete;

    // The environment (a unique bus name) whose run this is. Safe from any thread.
    void follow(const QString &environment);
    // Lets the calls of `bus`'s published classes through only from the environment: any
    // other peer's call is refused (AccessDenied) on the control thread, at once. The
    // control must outlive the transport's use.
    void admitOnlyTheEnvironment(com::DBusLocalServers &bus);
    // Whether the control answers on the bus.
    bool listening() const { return listening_; }

private:
    class Receiver;
    QDBusConnection bus_;
    QString path_;
    QThread thread_;
    std::unique_ptr<Receiver> receiver_;
    bool listening_ = false;
};
