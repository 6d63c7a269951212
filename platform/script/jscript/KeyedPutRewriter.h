// The pre-pass that lets host objects see what the script wrote. ECMAScript rejects a call
// as an assignment target, but host objects take it (PUT with the arguments and the value), so
// before compiling, such targets `o.Name(args) = value` are rewritten into
//     o["keyed put"]("Name", args).value = value
// which the host object proxy turns into one put. And a member call `o.Name(args)` is read
// and called in two steps by the language, so a host could not tell it from a read; it is
// rewritten into
//     o["call member N"]("Name", args)
// with N the number of arguments (up to kMaxCountedArguments, and no spread among them), or
// else o["call member"]("Name", args), which a host object proxy runs as one call (an
// unknown name or a property called with arguments reaches the object as a call) and every
// other value answers through Object.prototype as the plain call. The counted forms spare the
// proxy a list of the arguments. Calls under `new` and on `super` stay as written. With a
// loop step function, the condition of every `while`, `do ... while` and `for (;;)` calls it
// first, `while (step() && (c))`, so that a long loop gives the program a turn. The
// pass knows strings, template literals, comments and regular-expression literals, and keeps
// every line where it was, so errors report the lines the script was written with.
#pragma once

#include <string>
#include <string_view>

namespace jscript {

// The member names under which host object proxies offer the keyed put and the member call.
inline constexpr std::string_view kKeyedPutMember = "keyed put";
inline constexpr std::string_view kMemberCallMember = "call member";
inline constexpr int kMaxCountedArguments = 3;

// `source` and the results are Windows-1251 text.
std::string rewriteKeyedPuts(std::string_view source);
// The keyed puts and the member calls, as the engine compiles them; the loops call
// `loopStep` (a global function that returns true) unless it is empty.
std::string rewriteHostAccess(std::string_view source, std::string_view loopStep = {});

} // namespace jscript
