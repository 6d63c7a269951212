// The line numbers the run-time reports. It runs an instrumented copy of each function, in
// which a trace statement follows certain lines, and reports lines of that copy; the
// environment rebuilds the copy's numbering from the function's source text to find the
// line of the function's own body.
#pragma once

#include <cstdint>
#include <string_view>

namespace runtimeerrors {

// The body line (1 for the first) of copy line `reportedLine` of the function whose full
// source text is `sourceText` (CR LF line ends) in `language` (0 JScript, 1 VBScript).
// A line that falls on a trace line, or beyond the copy, gives the body's line count + 2.
std::int32_t OwnLineOf(std::string_view sourceText, std::int32_t language, std::int32_t reportedLine);

} // namespace runtimeerrors
