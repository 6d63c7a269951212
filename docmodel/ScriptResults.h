// Multi-value results of the document classes whose values go back into argument slots
// that do not start at the first script argument (a conversion's X and Y follow its Lat
// and Lon).
#pragma once

#include "scriptbase/ScriptObject.h"

#include <initializer_list>

// Stores each value into the argument slot `firstSlot + i` (script order; slots the call
// lacks are left out) and, when the caller wants a result, returns a record of the fields.
void ReturnFieldsFrom(Invocation &call, int firstSlot, std::initializer_list<ResultField> fields);
