#include "scriptbase/TMapStructure.h"

#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

TMapStructure::~TMapStructure()
{
    for (VARIANT &v : values_) VariantRelease(&v);
}

int TMapStructure::AddField(const std::string &name)
{
    if (lookupName(name) != DISPID_UNKNOWN) return -1;
    names_.push_back(name);
    values_.emplace_back();
    return int(names_.size()) - 1;
}

VARIANT *TMapStructure::FieldValue(int index)
{
    return index >= 0 && index < int(values_.size()) ? &values_[size_t(index)] : nullptr;
}

DISPID TMapStructure::lookupName(std::string_view name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (cp1251::equalsIgnoreCase(names_[i], name)) return DISPID(i);
    return DISPID_UNKNOWN;
}

HRESULT TMapStructure::invokeMember(DISPID id, WORD, DISPPARAMS *params, VARIANT *result, UINT *)
{
    VARIANT *field = FieldValue(id);
    if (result) {
        if (field) VariantFromTyped(result, *field);
        else VariantRelease(result);
    } else if (field && params->cArgs > 0) {
        VariantFromTyped(field, params->rgvarg[0]);
    }
    return S_OK;
}
