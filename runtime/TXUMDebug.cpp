/*
 * Stores the latest traced position on each call, and hands a function and line to the sink only
 * when the set of reported pairs takes them as new.
 */
#include "runtime/TXUMDebug.h"

std::span<const Member<TXUMDebug>> TXUMDebug::members()
{
    static const Member<TXUMDebug> table[] = {
        {1, "TraceLine", MemberKind::Method, "si", &TXUMDebug::TraceLineMember},
    };
    return table;
}

void TXUMDebug::TraceLine(const std::string &function, int line)
{
    lastFunction_ = function;
    lastLine_ = line;
    if (reported_.emplace(function, line).second && sink_) sink_(function, line);
}

void TXUMDebug::TraceLineMember(Invocation &call)
{
    TraceLine(call.textArg(0), call.intArg(1));
    call.returnNull();
}
