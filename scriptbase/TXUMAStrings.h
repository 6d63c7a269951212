// Gives scripts a control's string list: Count, String, Clear, Add and IndexOf. The list
// belongs to the control; without one (or once it is gone) every name is unknown.
#pragma once

#include "platform/vcl/TStrings.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>

class TXUMAStrings : public ScriptObject {
public:
    explicit TXUMAStrings(TStrings *list) : list_(list) {}

    DISPID lookupName(std::string_view name) const override;
    std::optional<MemberInfo> describeMember(DISPID id) const override;

protected:
    // A call with a result VARIANT is a get (or a method with a result), one without is a
    // put (or a method without); flags are not examined, missing arguments do nothing.
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    QPointer<TStrings> list_;
};
