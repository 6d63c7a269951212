// TXUMTimers: window.Timers, the timers of a running application. Each calls a script
// function by name at its interval until it is deleted; a timer whose function fails is
// deleted, so that one error is reported once and not at every tick.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

class TXUMTimers : public ScriptClass<TXUMTimers> {
public:
    static std::span<const Member<TXUMTimers>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // Runs a script function by name; false when it failed.
    using FunctionRunner = std::function<bool(const std::string &name)>;
    explicit TXUMTimers(FunctionRunner run) : run_(std::move(run)) {}

    // The new timer's id (from 1); 0 for an interval below 1 ms or an empty name.
    int Add(const std::string &function, int interval);
    // False when no timer has that id.
    bool Delete(int id);
    void Clear() { timers_.clear(); }
    int count() const { return int(timers_.size()); }

protected:
    ~TXUMTimers() override = default;

private:
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void tick(int id, const std::string &function);

    FunctionRunner run_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    int nextId_ = 1;
};
