// The numbers and texts of the errors scripts see: failed host calls, the script language's
// own error kinds, and scripts that are stopped.
#pragma once

#include "platform/com/Com.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace jscript {

// Numbers in the script language's facility, as scripts read them from `number` (the error
// objects give the engine's own errors theirs, see JScriptEngine.cpp).
constexpr HRESULT kSyntaxErrorNumber = HRESULT(0x800A03EAu);    // Syntax error
constexpr HRESULT kObjectExpectedNumber = HRESULT(0x800A138Fu); // TypeError
constexpr HRESULT kUndefinedNumber = HRESULT(0x800A1391u);      // ReferenceError
constexpr HRESULT kUncaughtNumber = HRESULT(0x800A139Eu);       // any other thrown value
constexpr HRESULT kOutOfStackNumber = HRESULT(0x800A001Cu);     // calls nested too deep

struct HostFailure {
    HRESULT number;
    QString description;
};

// The 1-based column of a run-time error on its source line `line`, where the engine tells
// only the line: the name that an error of the engine (`errorName` TypeError or
// ReferenceError) is about, where the line has it, else the line's first character; 0 for an
// empty line.
int guessColumn(std::string_view line, std::string_view errorName, std::string_view message);

// A failed Invoke or name lookup: the host's exception text when it gave one.
HostFailure describeHostFailure(HRESULT hr, const EXCEPINFO &info);

} // namespace jscript
