#include "runtime/TXUMTimers.h"

std::span<const Member<TXUMTimers>> TXUMTimers::members()
{
    static const Member<TXUMTimers> table[] = {
        {1, "Add", MemberKind::Method, "si", &TXUMTimers::AddMember},
        {2, "Delete", MemberKind::Method, "i", &TXUMTimers::DeleteMember},
    };
    return table;
}

int TXUMTimers::Add(const std::string &function, int interval)
{
    if (function.empty() || interval < 1) return 0;
    const int id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(interval);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, function] { tick(id, function); });
    timer->start();
    timers_[id] = std::move(timer);
    return id;
}

bool TXUMTimers::Delete(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // The timer may be the one whose tick runs now: it goes once control is back.
    it->second.release()->deleteLater();
    timers_.erase(it);
    return true;
}

void TXUMTimers::tick(int id, const std::string &function)
{
    // A function that runs longer than the interval is not entered again meanwhile.
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    AddRef(); // the function may drop the last script reference to the timers
    const bool ok = run_(function);
    it = timers_.find(id);
    if (it != timers_.end()) {
        if (ok) it->second->start();
        else Delete(id);
    }
    Release();
}

void TXUMTimers::AddMember(Invocation &call)
{
    call.returnInt(Add(call.textArg(0), call.intArg(1)));
}

void TXUMTimers::DeleteMember(Invocation &call)
{
    call.returnBool(Delete(call.intArg(0)));
}
