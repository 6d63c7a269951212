// TXUMDebug: the "debug" object of a running application, called by the trace lines of
// the traced function copies. It keeps the last position each function reached, and
// passes each line's first run to the environment (OnTraceLine), so that a loop does
// not flood the bus with one call per pass.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class TXUMDebug : public ScriptClass<TXUMDebug> {
public:
    static std::span<const Member<TXUMDebug>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    using TraceSink = std::function<void(const std::string &function, int line)>;
    explicit TXUMDebug(TraceSink sink) : sink_(std::move(sink)) {}

    void TraceLine(const std::string &function, int line);
    // The last traced function and its line; "" and 0 before the first trace.
    const std::string &lastFunction() const { return lastFunction_; }
    int lastLine() const { return lastLine_; }

protected:
    ~TXUMDebug() override = default;

private:
    void TraceLineMember(Invocation &call);

    TraceSink sink_;
    std::set<std::pair<std::string, int>> reported_;
    std::string lastFunction_;
    int lastLine_ = 0;
};
