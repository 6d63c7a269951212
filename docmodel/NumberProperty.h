// The numeric script property of the document's elements: a get answers the value; a put
// sets it from a number (a value that does not convert changes nothing) and answers the
// value after the put.
#pragma once

#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"

#include <cstdint>

template <class Get, class Set>
void numberProperty(Invocation &call, Get get, Set set)
{
    std::int32_t value = 0;
    if (call.isPut() && VariantToInt(&call.variantArg(0), value)) set(value);
    call.returnInt(std::int32_t(get()));
}

