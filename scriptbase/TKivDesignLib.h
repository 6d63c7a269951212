// The designer property table every designer control carries: the names of its properties
// and of its one event, reading and writing a value by name as a VARIANT, the texts the
// designer offers for them, and the static lists of the designer (align names, class names,
// palette captions).
//
// Values come as VARIANTs of these kinds: VT_BOOL (1 or 0), VT_I4, VT_BSTR, and two private
// kinds: kVtObject (the value field is a raw pointer to the control's font, string list,
// bitmap or cell store, not counted) and kVtAlign (the value field is the align number).
#pragma once

#include "scriptbase/DesignControl.h"

#include <QObject>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

constexpr VARTYPE kVtObject = 24;
constexpr VARTYPE kVtAlign = 36;

// CR LF separated lists.
extern const std::string AlignNames;
extern const std::string DesignClassNames;
extern const std::string PaletteCaptions;      // cp1251
extern const std::string CommonPropertyNames;

// The lines of a CR LF list.
std::vector<std::string> ListLines(std::string_view list);

// A value a control refuses for a reason the script that wrote it is told; the other
// refusals only give the result 1.
class DesignValueRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table also has an automation face in which only the name look-up answers: a name's
// id is its position in the table (IndexOfName), -1 when absent. The face is not counted
// (AddRef and Release do nothing), gives out no interface and invokes nothing. The program
// itself calls the operations below directly.
class TKivDesignLib : public QObject, public IDispatch {
    Q_OBJECT
public:
    // Builds the name list for the control's class. The control keeps the table (its Tag).
    explicit TKivDesignLib(TDesignControl *control);
    ~TKivDesignLib() override;

    TDesignControl *control() const { return control_; }
    // The palette index of the control's class, -1 for none.
    int classIndex() const { return classIndex_; }

    // Positions ignore case; -1 when absent.
    int IndexOfName(std::string_view name) const;
    int IndexOfClass(std::string_view className) const;
    // "" outside 0..NameCount()-1.
    std::string NameAt(int index) const;
    int NameCount() const { return int(names_.size()); }
    int EventCount() const { return NameCount() - firstEvent_; }
    int CommonCount() const { return commonCount_; }
    const std::string &HandlerName() const { return handlerName_; }

    // An unknown name gives VT_EMPTY. The caller owns the result (VariantRelease).
    VARIANT GetPropertyValue(std::string_view name) const;
    // 0, or 1 when the control refused the value; `reason` (when given) then receives the
    // reason of a DesignValueRefused. Unknown names and object-valued names are ignored (0).
    // The VARIANT stays the caller's.
    int SetPropertyValue(std::string_view name, const VARIANT &value, std::string *reason = nullptr);
    // The align names for exactly "Align", "" for every other name.
    std::string PropertyValueList(std::string_view name) const;

    // The four 2x2 corner marks of the control, in black, on a painter over the control.
    void PaintDesignMarks(QPainter &canvas) const;

    // The property a name of this table stands for; false for the event and unknown names.
    bool propertyOf(std::string_view name, DesignProp &prop) const;

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override;
    // The id of the first name only.
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, UINT nameCount, LCID locale, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excepInfo, UINT *argErr) override;

private:
    void write(DesignProp prop, const VARIANT &value);

    TDesignControl *control_;
    std::vector<std::string> names_;
    std::vector<std::string> classNames_;
    std::vector<DesignProp> props_;  // the property of each name before the event
    int commonCount_ = 0;
    int firstEvent_ = 0;
    int classIndex_ = -1;
    std::string handlerName_;
};

// A value a read gave, released on every path; objects and alignments hold nothing.
struct DesignValue {
    DesignValue(const TKivDesignLib &table, std::string_view name) : v(table.GetPropertyValue(name)) {}
    ~DesignValue();
    DesignValue(const DesignValue &) = delete;
    DesignValue &operator=(const DesignValue &) = delete;
    VARIANT v;
};

// The display text of a value: numbers, texts, "true"/"false", "[OBJECT]", "[RECORD]",
// "[UNDEFINED]".
std::string VariantDisplayText(const VARIANT &value);
