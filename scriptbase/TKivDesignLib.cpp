#include "scriptbase/TKivDesignLib.h"

#include "platform/text/Cp1251.h"
#include "platform/text/Numeric.h"
#include "platform/text/RtlText.h"
#include "scriptbase/TGridCells.h"
#include "scriptbase/VariantHelpers.h"

#include <QPainter>

#include <stdexcept>

const std::string AlignNames = "None\r\nTop\r\nBottom\r\nLeft\r\nRight\r\nClient\r\nCustom";
const std::string DesignClassNames =
    "TQFLabel\r\nTQFButton\r\nTQFComboBox\r\nTQFGroupBox\r\nTQFCheckBox\r\nTQFRadioButton\r\n"
    "TQFEdit\r\nTQFMemo\r\nTQFListBox\r\nTQFActiveX\r\nTQFSpeedButton\r\nTQFGrid\r\nTQFImage";
const std::string PaletteCaptions = cp1251::fromUtf8(
    "Текст\r\nКнопка\r\nВыпадающий список\r\nПанель группы\r\nФлажок\r\nПереключатель\r\n"
    "Поле редактирования\r\nМногострочное поле редактирования\r\nСписок\r\nКомпонент ActiveX\r\n"
    "Быстрая кнопка\r\nТаблица\r\nИзображение");
const std::string CommonPropertyNames = "Align\r\nEnabled\r\nHeight\r\nLeft\r\nName\r\nTop\r\nVisible\r\nWidth";

namespace {

using P = DesignProp;

enum class Kind { Align, Flag, Number, Text, Object, Automation };

struct PropInfo {
    const char *name;
    Kind kind;
};

// Indexed by DesignProp.
constexpr PropInfo kProps[] = {
    {"Align", Kind::Align}, {"Enabled", Kind::Flag}, {"Height", Kind::Number},
    {"Left", Kind::Number}, {"Name", Kind::Text}, {"Top", Kind::Number},
    {"Visible", Kind::Flag}, {"Width", Kind::Number}, {"Caption", Kind::Text},
    {"Font", Kind::Object}, {"WordWrap", Kind::Flag}, {"Items", Kind::Object},
    {"ItemIndex", Kind::Number}, {"Checked", Kind::Flag}, {"Text", Kind::Text},
    {"PasswordChar", Kind::Text}, {"GUID", Kind::Text}, {"Interface", Kind::Automation},
    {"AllowAllUp", Kind::Flag}, {"Flat", Kind::Flag}, {"GroupIndex", Kind::Number},
    {"Glyph", Kind::Object}, {"Down", Kind::Flag}, {"Hint", Kind::Text},
    {"ColCount", Kind::Number}, {"RowCount", Kind::Number}, {"FixedCols", Kind::Number},
    {"FixedRows", Kind::Number}, {"Cells", Kind::Object}, {"Col", Kind::Number},
    {"Row", Kind::Number}, {"AutoSize", Kind::Flag}, {"Center", Kind::Flag},
    {"Bitmap", Kind::Object}, {"Proportional", Kind::Flag}, {"Stretch", Kind::Flag},
    {"Transparent", Kind::Flag},
};
static_assert(std::size(kProps) == size_t(P::Transparent) + 1);

const PropInfo &info(DesignProp p) { return kProps[int(p)]; }

constexpr DesignProp kCommon[] = {P::Align, P::Enabled, P::Height, P::Left,
                                  P::Name,  P::Top,     P::Visible, P::Width};

struct ClassProps {
    std::vector<DesignProp> names;     // after the common ones, in table order
    std::vector<DesignProp> settable;  // besides the common ones
};

const ClassProps &classProps(int index)
{
    static const ClassProps table[kDesignClassCount] = {
        {{P::Caption, P::Font, P::WordWrap}, {P::Caption, P::WordWrap}},
        {{P::Caption, P::Font}, {P::Caption}},
        {{P::Font, P::Items, P::ItemIndex}, {P::ItemIndex}},
        {{P::Caption}, {P::Caption}},
        {{P::Caption, P::Checked, P::Font}, {P::Caption, P::Checked}},
        {{P::Caption, P::Checked, P::Font}, {P::Caption, P::Checked}},
        {{P::Font, P::Text, P::PasswordChar}, {P::Text, P::PasswordChar}},
        {{P::Font, P::Items}, {}},
        {{P::Font, P::Items, P::ItemIndex}, {P::ItemIndex}},
        {{P::GUID, P::Interface}, {P::GUID}},
        {{P::AllowAllUp, P::Flat, P::GroupIndex, P::Glyph, P::Down, P::Hint},
         {P::AllowAllUp, P::Flat, P::GroupIndex, P::Down, P::Hint}},
        {{P::ColCount, P::RowCount, P::FixedCols, P::FixedRows, P::Cells, P::Col, P::Row},
         {P::ColCount, P::RowCount, P::FixedCols, P::FixedRows, P::Col, P::Row}},
        {{P::AutoSize, P::Center, P::Hint, P::Bitmap, P::Proportional, P::Stretch, P::Transparent},
         {P::AutoSize, P::Center, P::Hint, P::Proportional, P::Stretch, P::Transparent}},
    };
    return table[index];
}

bool contains(const std::vector<DesignProp> &list, DesignProp p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

int indexIgnoringCase(const std::vector<std::string> &list, std::string_view text)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (cp1251::equalsIgnoreCase(list[i], text)) return int(i);
    return -1;
}

[[noreturn]] void refuse(const char *why) { throw std::invalid_argument(why); }

// The text of a value for the properties that take only text: scripts may hand over a
// number, which reads as its display text.
std::string textOf(const VARIANT &v)
{
    if (v.vt == VT_BSTR) return VariantToText(&v);
    if (v.vt == VT_I4 || v.vt == VT_BOOL) return VariantDisplayText(v);
    return VariantToText(&v);
}

// A value that is not a text is taken as the 32-bit number its value field holds: an
// integer of any width with its own sign, a boolean as its 16-bit value (-1 for true), an
// empty or null value as the empty field, 0. A real is cut to its integer (its bits are no
// number); a pointer or an error code is refused.
std::int32_t rawValueOf(const VARIANT &v)
{
    switch (v.vt) {
    case VT_EMPTY: case VT_NULL: return 0;
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: case VT_BOOL: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case kVtAlign: return v.lVal;
    case VT_I8: case VT_UI8: return num::low32(v.llVal);
    case VT_R4: return num::truncToI32(double(v.fltVal));
    case VT_R8: case VT_DATE: return num::truncToI32(v.dblVal);
    default: refuse("not a number");
    }
}

std::int32_t numberOf(const VARIANT &v)
{
    return v.vt == VT_BSTR ? rtl::atol32(VariantToText(&v)) : rawValueOf(v);
}

// A flag given as a number is set by the number's low 16 bits alone, as a flag field
// stored in 16 bits takes it.
bool flagOf(const VARIANT &v)
{
    if (v.vt == VT_BSTR) return VariantToText(&v) != "false";
    return (rawValueOf(v) & 0xFFFF) != 0;
}

// An alignment given as a number is its low byte; a name or byte that is no alignment is
// refused rather than handed to the control.
int alignOf(const VARIANT &v)
{
    const int align = v.vt == VT_BSTR ? indexIgnoringCase(ListLines(AlignNames), VariantToText(&v))
                                      : rawValueOf(v) & 0xFF;
    if (align < 0 || align > 6) refuse("no alignment");
    return align;
}

} // namespace

std::vector<std::string> ListLines(std::string_view list)
{
    std::vector<std::string> lines;
    while (!list.empty()) {
        const size_t end = list.find("\r\n");
        lines.emplace_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 2);
    }
    return lines;
}

TKivDesignLib::TKivDesignLib(TDesignControl *control)
    : control_(control), names_(ListLines(CommonPropertyNames)),
      classNames_(ListLines(DesignClassNames))
{
    commonCount_ = int(names_.size());
    props_.assign(std::begin(kCommon), std::end(kCommon));
    classIndex_ = control ? IndexOfClass(control->ClassName()) : -1;
    if (classIndex_ >= 0)
        for (DesignProp p : classProps(classIndex_).names) {
            names_.emplace_back(info(p).name);
            props_.push_back(p);
        }
    firstEvent_ = int(names_.size());
    names_.emplace_back("onClick");
}

TKivDesignLib::~TKivDesignLib() = default;

int TKivDesignLib::IndexOfName(std::string_view name) const
{
    return indexIgnoringCase(names_, name);
}

int TKivDesignLib::IndexOfClass(std::string_view className) const
{
    return indexIgnoringCase(classNames_, className);
}

std::string TKivDesignLib::NameAt(int index) const
{
    return index >= 0 && index < NameCount() ? names_[size_t(index)] : std::string();
}

bool TKivDesignLib::propertyOf(std::string_view name, DesignProp &prop) const
{
    const int i = IndexOfName(name);
    if (i < 0 || i >= firstEvent_) return false;
    prop = props_[size_t(i)];
    return true;
}

VARIANT TKivDesignLib::GetPropertyValue(std::string_view name) const
{
    VARIANT v;
    const int i = IndexOfName(name);
    if (i < 0 || !control_) return v;
    if (i == firstEvent_) {
        VariantFromString(&v, handlerName_);
        return v;
    }
    const DesignProp p = props_[size_t(i)];
    switch (info(p).kind) {
    case Kind::Align:
        v.vt = kVtAlign;
        v.lVal = control_->numberValue(p);
        break;
    case Kind::Flag:
        v.vt = VT_BOOL;
        v.boolVal = control_->flagValue(p) ? 1 : 0;
        break;
    case Kind::Number:
        VariantFromInt(&v, control_->numberValue(p));
        break;
    case Kind::Text:
        VariantFromString(&v, control_->textValue(p));
        break;
    case Kind::Object:
        v.vt = kVtObject;
        switch (p) {
        case P::Font: v.byref = control_->designFont(); break;
        case P::Items: v.byref = control_->designItems(); break;
        case P::Cells: v.byref = control_->designCells(); break;
        default: v.byref = control_->designBitmap(); break;
        }
        break;
    case Kind::Automation:
        control_->automationObject(&v);
        break;
    }
    return v;
}

int TKivDesignLib::SetPropertyValue(std::string_view name, const VARIANT &value, std::string *reason)
{
    const int i = IndexOfName(name);
    if (i < 0 || !control_) return 0;
    try {
        if (i == firstEvent_) {
            handlerName_ = textOf(value);
            return 0;
        }
        const DesignProp p = props_[size_t(i)];
        if (i >= commonCount_ && !contains(classProps(classIndex_).settable, p)) return 0;
        write(p, value);
    } catch (const DesignValueRefused &refusal) {
        if (reason) *reason = refusal.what();
        return 1;
    } catch (...) {
        return 1;
    }
    return 0;
}

void TKivDesignLib::write(DesignProp p, const VARIANT &value)
{
    switch (p) {
    case P::Align:
        control_->setNumberValue(p, alignOf(value));
        return;
    case P::ItemIndex:
        // A number gives its low 16 bits, read as signed.
        control_->setNumberValue(p, value.vt == VT_BSTR ? numberOf(value) : std::int16_t(rawValueOf(value)));
        return;
    case P::ColCount:
    case P::RowCount: {
        const std::int32_t count = numberOf(value);
        if (count != control_->numberValue(p)) control_->setNumberValue(p, count);
        if (TGridCells *cells = control_->designCells()) {
            if (p == P::ColCount) cells->SetColCount(control_->numberValue(p));
            else cells->SetRowCount(control_->numberValue(p));
        }
        control_->repaintControl();
        return;
    }
    case P::GUID:
        if (value.vt == VT_BSTR) control_->setTextValue(p, VariantToText(&value));
        return;
    default:
        break;
    }
    switch (info(p).kind) {
    case Kind::Flag: control_->setFlagValue(p, flagOf(value)); break;
    case Kind::Number: control_->setNumberValue(p, numberOf(value)); break;
    case Kind::Text: control_->setTextValue(p, textOf(value)); break;
    default: break;  // objects change through the pointer a read gives
    }
}

HRESULT TKivDesignLib::QueryInterface(REFIID, void **object)
{
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

// The slots without effect leave what they are given untouched.
HRESULT TKivDesignLib::GetTypeInfoCount(UINT *) { return E_NOTIMPL; }
HRESULT TKivDesignLib::GetTypeInfo(UINT, LCID, ITypeInfo **) { return E_NOTIMPL; }
HRESULT TKivDesignLib::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *)
{
    return E_NOTIMPL;
}

HRESULT TKivDesignLib::GetIDsOfNames(REFIID, OLECHAR **names, UINT nameCount, LCID, DISPID *ids)
{
    if (!names || !ids) return E_POINTER;
    if (nameCount == 0) return E_INVALIDARG;
    const std::u16string_view name = names[0] ? std::u16string_view(names[0]) : std::u16string_view();
    ids[0] = IndexOfName(cp1251::fromUtf16(name));
    return S_OK;
}

std::string TKivDesignLib::PropertyValueList(std::string_view name) const
{
    return name == "Align" ? AlignNames : std::string();
}

void TKivDesignLib::PaintDesignMarks(QPainter &canvas) const
{
    if (!control_) return;
    const int w = control_->numberValue(P::Width), h = control_->numberValue(P::Height);
    const QColor black(Qt::black);
    canvas.fillRect(0, 0, 2, 2, black);
    canvas.fillRect(w - 2, h - 2, 2, 2, black);
    canvas.fillRect(w - 2, 0, 2, 2, black);
    canvas.fillRect(0, h - 2, 2, 2, black);
}

DesignValue::~DesignValue()
{
    if (v.vt == kVtObject || v.vt == kVtAlign) v.vt = VT_EMPTY;
    VariantRelease(&v);
}

std::string VariantDisplayText(const VARIANT &value)
{
    switch (value.vt) {
    case VT_I4: return rtl::IntToStr(value.lVal);
    case VT_BSTR: return VariantToText(&value);
    case VT_BOOL: return value.uiVal != 0 ? "true" : "false";
    case kVtObject: return "[OBJECT]";
    case kVtAlign: return "[RECORD]";
    default: return "[UNDEFINED]";
    }
}
