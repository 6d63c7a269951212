// The VARIANT setters and converters through which every value crosses the script boundary.
// Each takes the VARIANT by pointer and does nothing for a null pointer; every setter first
// releases the old content. Texts are Windows-1251 bytes.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <string>
#include <string_view>

// type := VT_EMPTY without releasing anything (for VARIANTs that hold nothing yet).
void VariantSetEmpty(VARIANT *v);
// Frees a BSTR, releases an interface pointer; then type := VT_NULL.
void VariantRelease(VARIANT *v);

int VariantFromString(VARIANT *v, std::string_view text);
void VariantFromInt(VARIANT *v, std::int32_t value);
void VariantFromBool(VARIANT *v, bool flag);
// Takes over the caller's reference (no AddRef).
void VariantFromDispatch(VARIANT *v, IDispatch *object);
void VariantFromDouble(VARIANT *v, double value);
// An owning copy of `source` by the copy table: texts are re-made through the code page,
// objects are asked for IDispatch. Values that refer to memory the copy could not own
// (arrays, by-reference values) are refused: `v` becomes VT_NULL and the result is false.
bool VariantFromTyped(VARIANT *v, const VARIANT &source);

// "null", "true", "false", "[object]", numbers in the class library's formats.
std::string VariantToText(const VARIANT *v);
// True and the value when the type converts; reals are truncated toward zero.
bool VariantToInt(const VARIANT *v, std::int32_t &out);
bool VariantToDouble(const VARIANT *v, double &out);
bool VariantToBool(const VARIANT *v, bool &out);
