#include "scriptbase/TFormObject.h"

#include "scriptbase/TGridCells.h"
#include "scriptbase/TXUMABitmap.h"
#include "scriptbase/TXUMAFont.h"
#include "scriptbase/TXUMAStrings.h"
#include "scriptbase/VariantHelpers.h"

DISPID TFormObject::lookupName(std::string_view name) const
{
    const TKivDesignLib *table = table_.data();
    if (!table) return DISPID_UNKNOWN;
    for (int i = 0; i < table->NameCount(); ++i)
        if (table->NameAt(i) == name) return i;
    return DISPID_UNKNOWN;
}

std::optional<MemberInfo> TFormObject::describeMember(DISPID id) const
{
    const TKivDesignLib *table = table_.data();
    if (!table || id < 0 || id >= table->NameCount()) return std::nullopt;
    return MemberInfo{id, "", MemberKind::GetPut, "v"};
}

HRESULT TFormObject::invokeMember(DISPID id, WORD, DISPPARAMS *params, VARIANT *result, UINT *)
{
    TKivDesignLib *table = table_.data();
    if (!table) return S_OK;
    const std::string name = table->NameAt(id);
    if (result) {
        if (!name.empty()) read(name, result);
    } else if (!name.empty() && params->cArgs > 0) {
        // A value refused for a reason (a grid larger than its store) is the script's error;
        // the control keeps what it had.
        std::string reason;
        if (table->SetPropertyValue(name, params->rgvarg[0], &reason) != 0 && !reason.empty())
            throw ScriptFault(reason);
    }
    return S_OK;
}

void TFormObject::read(const std::string &name, VARIANT *result) const
{
    TKivDesignLib *table = table_.data();
    VARIANT value = table->GetPropertyValue(name);
    DesignProp prop{};
    if (value.vt == kVtObject && value.byref && table->propertyOf(name, prop)) {
        IDispatch *object = nullptr;
        switch (prop) {
        case DesignProp::Font: object = new TXUMAFont(static_cast<TFont *>(value.byref)); break;
        case DesignProp::Items: object = new TXUMAStrings(static_cast<TStrings *>(value.byref)); break;
        case DesignProp::Cells:
            object = static_cast<TGridCells *>(value.byref);
            object->AddRef();
            break;
        default: object = new TXUMABitmap(static_cast<TBitmap *>(value.byref)); break;
        }
        VariantRelease(result);
        VariantFromDispatch(result, object);
    } else if (value.vt == kVtAlign) {
        VariantFromInt(result, value.lVal);
    } else if (value.vt != kVtObject) {
        VariantFromTyped(result, value);
    }
    if (value.vt == kVtObject || value.vt == kVtAlign) value.vt = VT_EMPTY;
    VariantRelease(&value);
}
