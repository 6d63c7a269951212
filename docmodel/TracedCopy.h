// The traced copy of a script function. The run-time does not run a function's text as
// stored: it runs a copy in which a trace statement follows certain lines, and reports
// lines of that copy. The run-time makes the copy from the function's source text; the
// environment rebuilds the copy's numbering to find the line of the function's own body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runtimeerrors {

// The copy of the function `name` whose full source text is `sourceText` (CR LF line
// ends) in `language` (0 JScript, 1 VBScript): after each traced line, a call of
// debug.TraceLine with the name and the line's number minus 1.
std::string TracedCopy(std::string_view sourceText, std::string_view name, std::int32_t language);

// The body line (1 for the first) of copy line `reportedLine` of that function.
// A line that falls on a trace line, or beyond the copy, gives the body's line count + 2.
std::int32_t OwnLineOf(std::string_view sourceText, std::int32_t language, std::int32_t reportedLine);

} // namespace runtimeerrors
