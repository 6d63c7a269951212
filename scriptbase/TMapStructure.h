// The record of named values that multi-value methods return to scripts. Field names are
// matched ignoring case; a field's dispatch id is its position.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <string>
#include <vector>

class TMapStructure : public ScriptObject {
public:
    TMapStructure() = default;

    // Index of a new field holding nothing; -1 when a field of that name (any case) exists.
    int AddField(const std::string &name);
    // The field's VARIANT, null for an index out of range.
    VARIANT *FieldValue(int index);
    int FieldCount() const { return int(names_.size()); }

    DISPID lookupName(std::string_view name) const override;

protected:
    ~TMapStructure() override;
    // A call with a result VARIANT reads the field, one without writes it from the first
    // argument; neither flags nor argument count are examined.
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    std::vector<std::string> names_;
    std::vector<VARIANT> values_;
};
