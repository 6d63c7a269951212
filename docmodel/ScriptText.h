// Rules shared by the script data: the identifier rule of menu, item, function and form
// names, the index-shifted form in which function bodies and form codes are stored, and
// the "Index or Name" argument of the script members that pick an element.
#pragma once

#include "docmodel/Chunk.h"
#include "scriptbase/ScriptObject.h"

#include <functional>

#include <string>
#include <string_view>

// A non-empty text of ASCII letters, digits and "_" (a leading digit is allowed).
bool IsScriptIdentifier(std::string_view text);

// Each byte stored with its index added: byte i becomes (byte + i) mod 256.
std::string ShiftByIndex(std::string_view text);
// The inverse of ShiftByIndex.
std::string UnshiftByIndex(std::string_view stored);

// A stored text of the script data (int32 length and bytes), taken up to its first zero.
bool ReadScriptText(ByteReader &reader, std::string &out);
// An index-shifted stored text: restored first, then cut at its first zero.
bool ReadShiftedText(ByteReader &reader, std::string &out);

// Script argument `n` as an element index: a text is looked up with `indexOfName` (-1 when
// absent), a number is the index. Any other value fails the call with DISP_E_TYPEMISMATCH
// and gives false.
bool IndexOrNameArg(Invocation &call, int n, const std::function<int(std::string_view)> &indexOfName,
                    std::int64_t &index);
