// Gives scripts one control of a designed form: its members are the names of the control's
// designer property table (ids are positions, names match exactly), a read gives the value
// and a write sets it. Fonts, item lists, bitmaps and the grid's cells come back as script
// objects over the control's own. The object does not keep the control alive: once the
// control is gone, names are unknown, reads leave the result alone and writes do nothing.
#pragma once

#include "scriptbase/ScriptObject.h"
#include "scriptbase/TKivDesignLib.h"

#include <QPointer>

class TFormObject : public ScriptObject {
public:
    explicit TFormObject(TKivDesignLib *table) : table_(table) {}

    DISPID lookupName(std::string_view name) const override;
    std::optional<MemberInfo> describeMember(DISPID id) const override;

    TKivDesignLib *table() const { return table_.data(); }

protected:
    // A call with a result VARIANT reads, one without writes the first argument; flags and
    // counts are not examined, and a write without an argument does nothing. A write the
    // control refuses with a reason raises that reason as the script's error.
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    void read(const std::string &name, VARIANT *result) const;

    QPointer<TKivDesignLib> table_;
};
