// The pre-pass that makes `o.Name(args) = value` mean a keyed put. ECMAScript rejects a call
// as an assignment target, but host objects take it (PUT with the arguments and the value), so
// before compiling, such targets are rewritten into
//     o["keyed put"]("Name", args).value = value
// which the host object proxy turns into one put. The pass knows strings, template literals,
// comments and regular-expression literals, and keeps every line where it was, so errors
// report the lines the script was written with.
#pragma once

#include <string>
#include <string_view>

namespace jscript {

// The member name under which host object proxies offer the keyed put.
inline constexpr std::string_view kKeyedPutMember = "keyed put";

// `source` and the result are Windows-1251 text.
std::string rewriteKeyedPuts(std::string_view source);

} // namespace jscript
