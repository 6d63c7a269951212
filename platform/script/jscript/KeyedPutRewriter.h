// The pre-pass that lets host objects see what the script wrote. ECMAScript rejects a call
// as an assignment target, but host objects take it (PUT with the arguments and the value), so
// before compiling, such targets `o.Name(args) = value` are rewritten into
//     o["keyed put"]("Name", args).value = value
// which the host object proxy turns into one put. And a member call `o.Name(args)` is read
// and called in two steps by the language, so a host could not tell it from a read; the
// receiver is asked first whether it is a host object:
//     (o?.__quillpadCallNName ?? o).Name(args)
// with N the number of arguments (up to kMaxCountedArguments, and no spread among them; no
// N otherwise). Every value but a host object proxy lacks that name, and the call stays the
// engine's own; a proxy answers an object whose `Name` runs one call of the member with N
// arguments. A receiver other than a name or `this` is evaluated once, into kReceiverName.
// Calls under `new`, on `super`, in optional chains and on literals stay as written. With a
// loop check, the condition of every `while`, `do ... while` and `for (;;)` tests it first,
// `while (check && (c))`, so that a long loop gives the program a turn. Legacy octal escapes in strings ("\101") become the
// hexadecimal escapes the engine takes, and numbers with a leading zero (010 octal, 08
// decimal) the numbers they stand for. The pass knows strings, template literals, comments
// and regular-expression literals, and keeps every line where it was, so errors report the
// lines the script was written with; RewrittenScript maps a column back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jscript {

// The member name under which host object proxies offer the keyed put, the start of the
// names of the host object check before member calls and the receiver kept for one.
inline constexpr std::string_view kKeyedPutMember = "keyed put";
inline constexpr std::string_view kCallCheckMember = "__quillpadCall";
inline constexpr std::string_view kReceiverName = "__quillpadReceiver";
inline constexpr int kMaxCountedArguments = 3;

// `text` is what the engine compiles; Windows-1251 text, as the source.
struct RewrittenScript {
    std::string text;

    // A 1-based column of `line` in `text` as the column in `source` the rewrite came from.
    int sourceColumn(std::string_view source, int line, int column) const;

    // A replaced range of the source and where its text lies in `text`.
    struct Span {
        size_t sourceBegin, sourceEnd, begin, end;
    };
    std::vector<Span> spans; // in order
};

std::string rewriteKeyedPuts(std::string_view source);
// The keyed puts, member calls and escapes, as the engine compiles them; the loops test
// `loopCheck` (an expression that is true) unless it is empty.
RewrittenScript rewriteHostAccess(std::string_view source, std::string_view loopCheck = {});

} // namespace jscript
