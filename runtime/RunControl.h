// What stops the run-time from outside: the environment's release of its run-time object
// (a Release call on the class's release path) and the environment leaving the bus. Both
// are heard on a thread of the control's own, so that a script that never returns cannot
// keep the run-time from stopping; calls from any other peer are refused.
#pragma once

#include "platform/com/Com.h"

#include <QDBusConnection>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class RunControl {
public:
    enum class Cause {
        Released,       // the environment let go of its run-time object: it cleans up itself
        EnvironmentGone // the environment left the bus without a word
    };
    // `stop` runs on the control thread, once; it must be safe there.
    RunControl(QDBusConnection bus, const CLSID &clsid, std::function<void(Cause)> stop);
    ~RunControl();
    RunControl(const RunControl &) = delete;
    RunControl &operator=(const RunControl &) = delete;

    // The environment (a unique bus name) whose run this is. Safe from any thread.
    void follow(const QString &environment);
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
