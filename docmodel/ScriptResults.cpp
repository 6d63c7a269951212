#include "docmodel/ScriptResults.h"

#include "scriptbase/TMapStructure.h"

void ReturnFieldsFrom(Invocation &call, int firstSlot, std::initializer_list<ResultField> fields)
{
    int slot = firstSlot;
    for (const ResultField &f : fields) {
        if (slot >= call.argCount()) break;
        // The argument array belongs to the caller, who reads it back after the call.
        VariantFromValue(const_cast<VARIANT *>(&call.variantArg(slot)), f.value);
        ++slot;
    }
    if (!call.wantsResult()) return;
    auto *record = new TMapStructure;
    for (const ResultField &f : fields) VariantFromValue(record->FieldValue(record->AddField(f.name)), f.value);
    call.returnNew(record);
}
