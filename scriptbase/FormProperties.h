// The property side of the form-description language: reading a property list
// `name="value" ... )` into a control's property table, writing one property pair, and the
// language's error texts. Texts are Windows-1251 bytes and are consumed from the front as
// they are read.
#pragma once

#include <string>
#include <string_view>

class TKivDesignLib;

namespace formtext {

// Characters up to 32 are blanks.
bool IsBlank(char c);
void TrimLeft(std::string_view &text);
std::string_view Trim(std::string_view text);

std::string FormKeywordError();
std::string ComponentFormatError(std::string_view rest);
std::string UnknownKeywordError(std::string_view keyword);
std::string ParameterError(std::string_view rest);
std::string UnexpectedEndError();

} // namespace formtext

// Applies the pairs up to and including ")" to the table's control; "" or the error text.
// Unknown names and refused values are skipped.
std::string ParsePropertyList(TKivDesignLib &table, std::string_view &text);
// Fonts, item lists and bitmaps are filled from their dumps; other values are written as text.
void ApplyPropertyValue(TKivDesignLib &table, std::string_view name, std::string_view value);
// `name="value"`, or "" for a value the language cannot hold (the cell store, the hosted
// automation object). Double quotes are left out of a value: the language has no escape.
std::string WritePropertyPair(const std::string &name, const TKivDesignLib &table);
