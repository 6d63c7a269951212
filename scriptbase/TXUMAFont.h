// Gives scripts a control's font: Name, Color, Size and Style (whose put only adds styles).
// The font belongs to the control; when it is gone, reads give nothing and writes do nothing.
#pragma once

#include "platform/vcl/TFont.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>

class TXUMAFont : public ScriptObject {
public:
    explicit TXUMAFont(TFont *font) : font_(font) {}

    DISPID lookupName(std::string_view name) const override;
    std::optional<MemberInfo> describeMember(DISPID id) const override;

protected:
    // A call with a result VARIANT reads the member, one without writes it from the first
    // argument; flags are not examined, and a write without an argument does nothing.
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    QPointer<TFont> font_;
};
