/*
 * Builds the designer's controls as Qt widgets and reads and writes their properties by
 * DesignProp. The base class handles what the widgets share, such as name, bounds, alignment and
 * visibility, and passes other properties to the class's own virtuals, which throw for one the
 * class lacks. Fonts, string lists and bitmaps are separate objects whose changed signals refresh
 * the widget. Clicks come from mouse releases or from Qt's signals and end in runClick. The
 * functions at the end create controls by class number and find them for scripts by index or by
 * name.
 */
#include "scriptbase/DesignControls.h"

#include "platform/com/ClassTable.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/VclAlign.h"
#include "platform/vcl/VclColor.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/TFormObject.h"
#include "scriptbase/TQFGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

#include <stdexcept>

using P = DesignProp;

namespace {

// Being noreturn, it can end a function that has a return type without a dummy value.
[[noreturn]] void noSuchProperty() { throw std::logic_error("no such property"); }

// Property texts are cp1251 bytes and widgets hold QString; these two do the conversion in each
// direction.
QString screenText(const std::string &text) { return cp1251::toQString(text); }
std::string modelText(const QString &text) { return cp1251::fromQString(text); }

// A left click released inside the widget.
bool isClick(const QWidget *w, const QMouseEvent *event)
{
    // Qt keeps sending mouse events to the widget that took the press, so a release may lie
    // outside it. Testing the position lets the user cancel a click by dragging off the control.
    return event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}

// Calls `refill` with the lines of a string list whenever the list changes.
void followItems(QObject *context, TStrings &items, std::function<void(const QStringList &)> refill)
{
    // The lambda refers to the list, not a copy, and reads it anew at each change. Qt drops the
    // connection when either the list or the context object is destroyed, so neither is used after
    // its end.
    QObject::connect(&items, &TStrings::changed, context, [&items, refill] {
        QStringList lines;
        for (const std::string &line : items.Items()) lines << screenText(line);
        refill(lines);
    });
}

} // namespace

// ---- TQFControlBase ---------------------------------------------------------------------

TQFControlBase::TQFControlBase(DesignClass cls, QWidget *self, QWidget *owner)
    : class_(cls), widget_(self)
{
    // The Qt base of a control is built before this one, so `self` is already a usable widget
    // here, but the derived class's own fields and overrides are not ready yet.
    table_ = std::make_unique<TKivDesignLib>(this);
    vcl::InsertComponent(owner, self);
    QObject::connect(&font_, &TFont::changed, self, [this] { applyFont(); });
    applyFont();
    // Qt leaves a child hidden when its parent is already visible, so it is shown explicitly.
    // Without an owner it would open as a top-level window, so it stays hidden.
    if (owner) self->show();
}

TQFControlBase::~TQFControlBase() = default;

std::string TQFControlBase::ClassName() const
{
    // The list is split once, at the first call. The enum value is the index into it, so the names
    // must stand in the order of DesignClass.
    static const std::vector<std::string> names = ListLines(DesignClassNames);
    return names[size_t(class_)];
}

void TQFControlBase::applyFont()
{
    widget_->setFont(font_.ToQFont());
    // A QFont carries no colour, so the colour goes into the palette. Three roles are set because
    // widgets differ in the one they draw with: labels use WindowText, edit fields Text and
    // buttons ButtonText.
    QPalette palette = widget_->palette();
    const QColor color = vcl::ToQColor(font_.Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget_->setPalette(palette);
}

bool TQFControlBase::flagValue(DesignProp prop) const
{
    switch (prop) {
    case P::Enabled: return !widget_->testAttribute(Qt::WA_Disabled);
    // This reads the control's own state: on a form that is not shown yet, a control that was not
    // hidden still counts as visible.
    case P::Visible: return !widget_->isHidden();
    default: return classFlag(prop);
    }
}

void TQFControlBase::setFlagValue(DesignProp prop, bool value)
{
    switch (prop) {
    case P::Enabled: widget_->setEnabled(value); break;
    case P::Visible:
        widget_->setVisible(value);
        // A control that appears or disappears changes the room left for aligned siblings, so the
        // parent is laid out again.
        vcl::Realign(widget_->parentWidget(), widget_);
        break;
    default: setClassFlag(prop, value); break;
    }
}

std::int32_t TQFControlBase::numberValue(DesignProp prop) const
{
    switch (prop) {
    case P::Align: return vcl::Align(widget_);
    case P::Left: return widget_->x();
    case P::Top: return widget_->y();
    case P::Width: return widget_->width();
    case P::Height: return widget_->height();
    default: return classNumber(prop);
    }
}

void TQFControlBase::setNumberValue(DesignProp prop, std::int32_t value)
{
    // The four bounds properties change one number of this copy and share the two calls after the
    // switch. Align and the class's own properties return from inside it, as they set no bounds
    // here.
    QRect bounds = widget_->geometry();
    switch (prop) {
    case P::Align: vcl::SetAlign(widget_, value); return;
    // Kept within what a screen can show: a widget paints (and its style caches) a picture
    // of its whole size, so a form text must not ask for one of millions of pixels.
    case P::Left: bounds.moveLeft(std::clamp(value, -kMaxControlPosition, kMaxControlPosition)); break;
    // moveTop and moveLeft shift the rectangle and keep its size; setTop or setLeft would move one
    // edge and so change the height or width.
    case P::Top: bounds.moveTop(std::clamp(value, -kMaxControlPosition, kMaxControlPosition)); break;
    // A negative size becomes 0: a width of -5 is stored as 0.
    case P::Width: bounds.setWidth(std::clamp(value, 0, kMaxControlExtent)); break;
    case P::Height: bounds.setHeight(std::clamp(value, 0, kMaxControlExtent)); break;
    default: setClassNumber(prop, value); return;
    }
    // The bounds are applied first and the alignment after them, so an aligned control ends where
    // its alignment puts it.
    widget_->setGeometry(bounds);
    vcl::Realign(widget_->parentWidget(), widget_);
}

std::string TQFControlBase::textValue(DesignProp prop) const
{
    // The name is kept with the component, not in the class, so it is the one text answered here
    // for all controls.
    return prop == P::Name ? vcl::ComponentName(widget_) : classText(prop);
}

void TQFControlBase::setTextValue(DesignProp prop, const std::string &value)
{
    if (prop == P::Name) vcl::SetComponentName(widget_, value);
    else setClassText(prop, value);
}

void TQFControlBase::repaintControl() { widget_->update(); }

void TQFControlBase::setDesignMode(bool on)
{
    design_ = on;
    // The repaint makes the design marks appear or vanish at once.
    widget_->update();
}

// The callers here make this their last step and touch no member afterwards. That must stay so,
// because the control may be gone when the handler returns.
void TQFControlBase::runClick()
{
    if (click_) {
        const ClickHandler handler = click_;  // the handler may destroy this control
        handler(*this);
    }
}

// A class overrides just the kinds of value it has. A request for another kind lands in one of
// these six and throws.
bool TQFControlBase::classFlag(DesignProp) const { noSuchProperty(); }
void TQFControlBase::setClassFlag(DesignProp, bool) { noSuchProperty(); }
std::int32_t TQFControlBase::classNumber(DesignProp) const { noSuchProperty(); }
void TQFControlBase::setClassNumber(DesignProp, std::int32_t) { noSuchProperty(); }
std::string TQFControlBase::classText(DesignProp) const { noSuchProperty(); }
void TQFControlBase::setClassText(DesignProp, const std::string &) { noSuchProperty(); }

// The control base is a second base beside the Qt widget, so the cast goes across the object and
// needs its run-time type. Null, or an object that is no designer control, gives null.
TQFControlBase *DesignControlOf(QObject *object) { return dynamic_cast<TQFControlBase *>(object); }

// Components that are not designer controls are left out, so positions in the result count
// designer controls alone. NewFormObjectAt relies on this numbering.
std::vector<TQFControlBase *> OwnedDesignControls(QObject *owner)
{
    std::vector<TQFControlBase *> controls;
    for (QObject *c : vcl::Components(owner))
        if (TQFControlBase *control = DesignControlOf(c)) controls.push_back(control);
    return controls;
}

int ControlFontPixels(int height)
{
    // The 64-bit step keeps abs defined for the lowest 32-bit value. A height of -13 gives 13, 0
    // gives 1 and 5000 gives 1000.
    return int(std::clamp<std::int64_t>(std::abs(std::int64_t(height)), 1, 1000));
}

// The hint has no field of its own: the widget's tooltip is the stored value, and ControlHint
// reads it back.
void SetControlHint(QWidget *control, const std::string &hint) { control->setToolTip(screenText(hint)); }
std::string ControlHint(const QWidget *control) { return modelText(control->toolTip()); }

// A group box has a title where the other captioned widgets have a text. The choice must be made
// with `if constexpr`, since QGroupBox has no text() and the other branch would not compile for
// it.
template <class Base>
std::string TQFCaptioned<Base>::classText(DesignProp prop) const
{
    if (prop != P::Caption) noSuchProperty();
    if constexpr (std::is_same_v<Base, QGroupBox>) return modelText(this->title());
    else return modelText(this->text());
}

template <class Base>
void TQFCaptioned<Base>::setClassText(DesignProp prop, const std::string &value)
{
    if (prop != P::Caption) noSuchProperty();
    if constexpr (std::is_same_v<Base, QGroupBox>) this->setTitle(screenText(value));
    else this->setText(screenText(value));
}

// ---- Label ------------------------------------------------------------------------------

TQFLabel::TQFLabel(QWidget *owner) : TQFCaptioned(DesignClass::Label, owner)
{
    // By default a QLabel guesses the format, and a caption with tags in it would be drawn as rich
    // text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    setGeometry(0, 0, 65, 17);
}

std::string TQFLabel::classText(DesignProp prop) const
{
    if (prop != P::Caption) noSuchProperty();
    // The caption is returned from its own copy, because the text on the widget has lost its
    // ampersands.
    return caption_;
}

void TQFLabel::setClassText(DesignProp prop, const std::string &value)
{
    if (prop != P::Caption) noSuchProperty();
    caption_ = value;
    std::string shown;
    for (size_t i = 0; i < value.size(); ++i) {
        // An ampersand is dropped and the character after it is taken as it is: "&File" shows
        // "File", "A&&B" shows "A&B", and the last ampersand of "Save&" disappears.
        if (value[i] == '&' && ++i == value.size()) break;
        shown += value[i];
    }
    setText(screenText(shown));
}

bool TQFLabel::classFlag(DesignProp prop) const
{
    if (prop != P::WordWrap) noSuchProperty();
    return wordWrap();
}

void TQFLabel::setClassFlag(DesignProp prop, bool value)
{
    if (prop != P::WordWrap) noSuchProperty();
    setWordWrap(value);
}

void TQFLabel::paintEvent(QPaintEvent *event)
{
    // The label is drawn first so that the design marks lie on top of it. The block ends the
    // second painter before the event returns.
    QLabel::paintEvent(event);
    if (designMode()) {
        QPainter painter(this);
        Tag()->PaintDesignMarks(painter);
    }
}

void TQFLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

// ---- Buttons and boxes ------------------------------------------------------------------

TQFButton::TQFButton(QWidget *owner) : TQFCaptioned(DesignClass::Button, owner)
{
    setGeometry(0, 0, 75, 25);
    // The clicked signal also covers the keyboard, so the space bar runs the handler as the mouse
    // does.
    connect(this, &QPushButton::clicked, this, [this] { runClick(); });
}

TQFGroupBox::TQFGroupBox(QWidget *owner) : TQFCaptioned(DesignClass::GroupBox, owner)
{
    setGeometry(0, 0, 185, 105);
}

void TQFGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    QGroupBox::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

TQFCheckBox::TQFCheckBox(QWidget *owner) : TQFCaptioned(DesignClass::CheckBox, owner)
{
    setGeometry(0, 0, 97, 17);
    // clicked comes from the user's action and not from setChecked, so setting Checked through the
    // property does not run the click handler. A connection to toggled would.
    connect(this, &QCheckBox::clicked, this, [this] { runClick(); });
}

bool TQFCheckBox::classFlag(DesignProp prop) const
{
    if (prop != P::Checked) noSuchProperty();
    return isChecked();
}

void TQFCheckBox::setClassFlag(DesignProp prop, bool value)
{
    if (prop != P::Checked) noSuchProperty();
    setChecked(value);
}

TQFRadioButton::TQFRadioButton(QWidget *owner) : TQFCaptioned(DesignClass::RadioButton, owner)
{
    setGeometry(0, 0, 113, 17);
    connect(this, &QRadioButton::clicked, this, [this] { runClick(); });
}

bool TQFRadioButton::classFlag(DesignProp prop) const
{
    if (prop != P::Checked) noSuchProperty();
    return isChecked();
}

void TQFRadioButton::setClassFlag(DesignProp prop, bool value)
{
    if (prop != P::Checked) noSuchProperty();
    // An exclusive radio button refuses to be unchecked directly.
    setAutoExclusive(value);
    // For false the button is out of its exclusive group at this moment and can be cleared. For
    // true it is still in the group, so checking it clears its siblings. The next line puts it
    // back in either case.
    setChecked(value);
    setAutoExclusive(true);
}

// ---- Lists ------------------------------------------------------------------------------

TQFComboBox::TQFComboBox(QWidget *owner) : QComboBox(owner), TQFControlBase(DesignClass::ComboBox, this, owner)
{
    setEditable(true);
    setGeometry(0, 0, 145, 21);
    followItems(this, items_, [this](const QStringList &lines) {
        // Clearing and refilling would send index and text signals for states that last only
        // during the rebuild.
        const QSignalBlocker block(this);
        // clear() loses both index and text, so they are saved first. Index 4 is kept when the new
        // list has 6 lines and becomes -1 when it has 3.
        const int current = currentIndex();
        const QString text = currentText();
        clear();
        addItems(lines);
        setCurrentIndex(current < count() ? current : -1);
        // This comes last because setCurrentIndex writes the item's text into the edit field, and
        // what the user typed has to survive a change of the list.
        setEditText(text);
    });
    // activated is sent for a choice made by the user, not for setCurrentIndex, so setting
    // ItemIndex runs no handler.
    connect(this, &QComboBox::activated, this, [this] { runClick(); });
}

std::int32_t TQFComboBox::classNumber(DesignProp prop) const
{
    if (prop != P::ItemIndex) noSuchProperty();
    return currentIndex();
}

void TQFComboBox::setClassNumber(DesignProp prop, std::int32_t value)
{
    if (prop != P::ItemIndex) noSuchProperty();
    // An index outside the list selects nothing instead of failing.
    setCurrentIndex(value >= 0 && value < count() ? value : -1);
}

TQFListBox::TQFListBox(QWidget *owner) : QListWidget(owner), TQFControlBase(DesignClass::ListBox, this, owner)
{
    setGeometry(0, 0, 121, 97);
    followItems(this, items_, [this](const QStringList &lines) {
        // The rebuild follows the combo box's pattern: signals are held back, and the old row is
        // kept if the new list still reaches it.
        const QSignalBlocker block(this);
        const int current = currentRow();
        clear();
        addItems(lines);
        setCurrentRow(current < count() ? current : -1);
    });
    connect(this, &QListWidget::itemClicked, this, [this] { runClick(); });
}

std::int32_t TQFListBox::classNumber(DesignProp prop) const
{
    if (prop != P::ItemIndex) noSuchProperty();
    return currentRow();
}

void TQFListBox::setClassNumber(DesignProp prop, std::int32_t value)
{
    if (prop != P::ItemIndex) noSuchProperty();
    if (value >= 0 && value < count()) {
        setCurrentRow(value);
    } else {
        // An item view keeps the current row and the selection as separate states, so both are
        // cleared; a row could otherwise stay highlighted while ItemIndex reads -1.
        setCurrentRow(-1);
        clearSelection();
    }
}

TQFMemo::TQFMemo(QWidget *owner) : QPlainTextEdit(owner), TQFControlBase(DesignClass::Memo, this, owner)
{
    setGeometry(0, 0, 185, 89);
    connect(&lines_, &TStrings::changed, this, [this] {
        // The list and the widget update each other, and each update sends the signal the other
        // side listens to. The flag makes the echo return at once; without it one edit would
        // bounce between the two.
        if (syncing_) return;
        syncing_ = true;
        QStringList lines;
        for (const std::string &line : lines_.Items()) lines << screenText(line);
        setPlainText(lines.join('\n'));
        syncing_ = false;
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (syncing_) return;
        syncing_ = true;
        // One line per line the widget shows, an empty last one included.
        std::vector<std::string> lines;
        // Empty text gives an empty list, which needs the test below, since splitting an empty
        // string yields one empty line. "a" followed by a line break gives two lines, "a" and "".
        const QString text = toPlainText();
        if (!text.isEmpty())
            for (const QString &line : text.split('\n')) lines.push_back(modelText(line));
        lines_.Assign(lines);
        syncing_ = false;
    });
}

void TQFMemo::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

// ---- Edit -------------------------------------------------------------------------------

namespace {

// Shows a chosen character in place of each character of a password.
class PasswordStyle : public QProxyStyle {
public:
    explicit PasswordStyle(QChar ch) : ch_(ch) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        // QLineEdit has no setter for its password character and asks the style for it. Other
        // hints go on to the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter) return ch_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    QChar ch_;
};

} // namespace

TQFEdit::TQFEdit(QWidget *owner) : QLineEdit(owner), TQFControlBase(DesignClass::Edit, this, owner)
{
    setGeometry(0, 0, 121, 21);
}

TQFEdit::~TQFEdit()
{
    // setStyle does not take ownership, so the style is deleted here, and only after the widget
    // has been detached from it.
    if (passwordStyle_) {
        setStyle(nullptr);
        delete passwordStyle_;
    }
}

std::string TQFEdit::classText(DesignProp prop) const
{
    if (prop == P::Text) return modelText(text());
    // A zero byte stands for no password character and reads as an empty text.
    if (prop == P::PasswordChar) return passwordChar_ ? std::string(1, passwordChar_) : std::string();
    noSuchProperty();
}

void TQFEdit::setClassText(DesignProp prop, const std::string &value)
{
    if (prop == P::Text) {
        setText(screenText(value));
        return;
    }
    if (prop != P::PasswordChar) noSuchProperty();
    // Only the first byte counts: "*#" sets "*".
    passwordChar_ = value.empty() ? 0 : value[0];
    // The widget still uses the old style at this point, so it is deleted only after setStyle has
    // replaced it.
    QStyle *old = passwordStyle_;
    passwordStyle_ = nullptr;
    if (passwordChar_) {
        // The stored byte is cp1251, while the style has to return a Unicode value, hence the
        // conversion.
        passwordStyle_ = new PasswordStyle(screenText(std::string(1, passwordChar_)).at(0));
        setStyle(passwordStyle_);
        setEchoMode(QLineEdit::Password);
    } else {
        setStyle(nullptr);
        setEchoMode(QLineEdit::Normal);
    }
    delete old;
    applyFont();  // the new style polished the widget: keep its own font
}

void TQFEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

// ---- ActiveX host -----------------------------------------------------------------------

TQFAX *TQFAX::Create(QWidget *host, const GUID &clsid)
{
    ComPtr<IKivControl> control;
    // Only classes of this process: a form never starts a program.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKivControl,
                                reinterpret_cast<void **>(control.put()))) ||
        !control)
        return nullptr;
    // The host widget has to exist before the control's window, which is created inside it. If no
    // window comes, the host is deleted again and the caller gets null, as for a class that did
    // not start.
    auto *hosted = new TQFAX(host, control);
    QWidget *window = control->CreateControlWindow(hosted);
    if (!window) {
        delete hosted;
        return nullptr;
    }
    window->show();
    // The control's window fills this host, and the constructor makes the host fill the control it
    // sits on, so a resize passes down through both.
    vcl::SetAlign(window, vcl::alClient);
    return hosted;
}

TQFAX::TQFAX(QWidget *host, ComPtr<IKivControl> control) : QWidget(host), control_(std::move(control))
{
    vcl::SetAlign(this, vcl::alClient);
}

void TQFAX::get_Interface(VARIANT *out) const
{
    // The result is VT_EMPTY unless the control hands out an object. In that case its reference
    // moves into the variant, and whoever clears the variant releases it.
    VariantInit(out);
    IDispatch *object = nullptr;
    if (FAILED(control_->GetAutomationObject(&object)) || !object) return;
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
}

TQFActiveX::TQFActiveX(QWidget *owner) : QWidget(owner), TQFControlBase(DesignClass::ActiveX, this, owner)
{
    setGeometry(0, 0, 185, 41);
}

void TQFActiveX::set_GUID(const std::string &text)
{
    const std::optional<GUID> guid = GuidFromString(text);
    // The text is checked before anything changes, so a bad one leaves the present control
    // running.
    if (!guid) throw std::invalid_argument("not a GUID");
    // The GUID is kept even when its class cannot be started, so the property reads back what was
    // set while hosted_ is null.
    guid_ = *guid;
    delete hosted_;
    hosted_ = TQFAX::Create(this, guid_);
    // Only a class that started has its ProgID read; the registry is read by the
    // normalised GUID, so the text names no other key.
    if (hosted_) {
        const registry::Registry classes;
        progId_ = classes.readValue(registry::Hive::ClassesRoot, "CLSID\\" + GuidToString(guid_) + "\\ProgID", "")
                      .value_or("");
    }
    set_DesignMode(designMode());
}

void TQFActiveX::setDesignMode(bool on)
{
    TQFControlBase::setDesignMode(on);
    if (!hosted_) return;
    hosted_->control()->SetDesignMode(on);
    // While designing, the hosted window is hidden, so that the placeholder drawn by paintEvent is
    // seen and the mouse reaches this widget.
    hosted_->setVisible(!on);
    vcl::Realign(this, hosted_);
}

void TQFActiveX::get_Interface(VARIANT *out) const
{
    if (hosted_) hosted_->get_Interface(out);
    else VariantInit(out);
}

// The text is made from the stored GUID, so it comes back in the standard form and not as it was
// typed.
std::string TQFActiveX::get_GUID() const { return GuidToString(guid_); }

std::string TQFActiveX::classText(DesignProp prop) const
{
    if (prop != P::GUID) noSuchProperty();
    return get_GUID();
}

void TQFActiveX::setClassText(DesignProp prop, const std::string &value)
{
    if (prop != P::GUID) noSuchProperty();
    set_GUID(value);
}

void TQFActiveX::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), vcl::ToQColor(vcl::clBtnFace));
    // At run time the plain background is all there is to draw; the frame and the texts belong to
    // design mode.
    if (!designMode()) return;
    painter.fillRect(rect(), gdi::ToQColor(0x7F7FFF));
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the given size, so both sizes are reduced by 1 to
    // keep the right and bottom edges inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setFont(QWidget::font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    painter.drawText(QRect(5, 5, width(), height()), flags, QString::fromUtf8("ActiveX компонент"));
    painter.drawText(QRect(5, 20, width(), height()), flags, screenText(progId_));
}

void TQFActiveX::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

// ---- Speed button -----------------------------------------------------------------------

TQFSpeedButton::TQFSpeedButton(QWidget *owner) : QToolButton(owner), TQFControlBase(DesignClass::SpeedButton, this, owner)
{
    setGeometry(0, 0, 23, 22);
    connect(&glyph_, &TBitmap::changed, this, [this] { updateGlyph(); });
    connect(this, &QToolButton::clicked, this, [this] { runClick(); });
}

void TQFSpeedButton::updateGlyph()
{
    const QImage &image = glyph_.image();
    // An empty bitmap must leave here, because the glyph count below divides by the height.
    if (glyph_.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    // A strip of up to four glyphs side by side: the first one is the button's.
    const int w = image.width(), h = image.height();
    // The width must be a whole multiple of the height, up to four times: 32x16 holds two glyphs
    // and 16 columns are cut. 80x16 would be five and 20x16 is no multiple, so both are taken
    // whole as one glyph.
    const int glyphs = w % h == 0 && w / h >= 1 && w / h <= 4 ? w / h : 1;
    QPixmap pixmap = QPixmap::fromImage(image.copy(0, 0, w / glyphs, h));
    // The colour of the bottom-left pixel becomes transparent wherever it occurs in the glyph.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(image.pixel(0, h - 1))));
    setIcon(QIcon(pixmap));
    // The icon takes the glyph's own size, so it is not scaled down to the style's default.
    setIconSize(pixmap.size());
}

bool TQFSpeedButton::classFlag(DesignProp prop) const
{
    switch (prop) {
    case P::AllowAllUp: return allowAllUp_;
    case P::Flat: return autoRaise();
    case P::Down: return isChecked();
    default: noSuchProperty();
    }
}

void TQFSpeedButton::setClassFlag(DesignProp prop, bool value)
{
    switch (prop) {
    // Group 0 means ungrouped, so such a button changes only its own flag, even when siblings have
    // 0 too.
    case P::AllowAllUp:
        // The whole group shares it.
        for (QObject *sibling : parent() ? parent()->children() : QObjectList{this})
            if (auto *b = dynamic_cast<TQFSpeedButton *>(sibling);
                b && (b == this || (groupIndex_ != 0 && b->groupIndex_ == groupIndex_)))
                b->allowAllUp_ = value;
        break;
    case P::Flat: setAutoRaise(value); break;
    case P::Down:
        if (!value && isChecked() && !allowAllUp_) break;  // the group keeps one down
        setDownState(value);
        break;
    default: noSuchProperty();
    }
}

std::int32_t TQFSpeedButton::classNumber(DesignProp prop) const
{
    if (prop != P::GroupIndex) noSuchProperty();
    return groupIndex_;
}

void TQFSpeedButton::setClassNumber(DesignProp prop, std::int32_t value)
{
    if (prop != P::GroupIndex) noSuchProperty();
    groupIndex_ = value;
    // A button can stay down only in a group. One that is down when it moves from one non-zero
    // group to another stays down, and setDownState then releases the other buttons of the new
    // group.
    setCheckable(value != 0);
    if (value == 0) setChecked(false);
    else if (isChecked()) setDownState(true);
}

std::string TQFSpeedButton::classText(DesignProp prop) const
{
    if (prop != P::Hint) noSuchProperty();
    return ControlHint(this);
}

void TQFSpeedButton::setClassText(DesignProp prop, const std::string &value)
{
    if (prop != P::Hint) noSuchProperty();
    SetControlHint(this, value);
}

void TQFSpeedButton::setDownState(bool down)
{
    if (groupIndex_ == 0) return;  // only grouped buttons stay down
    setChecked(down);
    if (!down || !parent()) return;
    // A group is made of the buttons with the same parent and the same index; equal indexes under
    // different parents do not affect each other.
    for (QObject *sibling : parent()->children())
        if (auto *b = dynamic_cast<TQFSpeedButton *>(sibling); b && b != this && b->groupIndex_ == groupIndex_)
            b->setChecked(false);
}

// Qt calls this on a user's click, before it sends clicked, so the handler sees the new state. It
// replaces the plain toggle: a button already down comes up only where allowAllUp_ permits it, and
// an ungrouped one does not change.
void TQFSpeedButton::nextCheckState()
{
    if (!isChecked()) setDownState(true);
    else if (allowAllUp_) setChecked(false);
}

// ---- Image ------------------------------------------------------------------------------

TQFImage::TQFImage(QWidget *owner) : QWidget(owner), TQFControlBase(DesignClass::Image, this, owner)
{
    setGeometry(0, 0, 105, 105);
    connect(&picture_, &TBitmap::changed, this, [this] { pictureChanged(); });
}

void TQFImage::pictureChanged()
{
    // An empty picture keeps the control's size, which would otherwise collapse to 0x0.
    if (autoSize_ && !picture_.isEmpty()) {
        resize(picture_.Width(), picture_.Height());
        vcl::Realign(parentWidget(), this);
    }
    update();
}

QRect TQFImage::destRect() const
{
    // Gives the rectangle the picture is drawn into. With stretch and proportion on, a 200x100
    // picture in a 105x105 control has aspect 2, so w is 105 and h is 52; centring then moves it
    // down by (105 - 52) / 2 = 26.
    int w = picture_.Width(), h = picture_.Height();
    const int cw = width(), ch = height();
    // Proportion without stretch only shrinks: a picture that already fits keeps its size.
    // Together with stretch, it also enlarges small ones.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            const double aspect = double(w) / h;
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                // The longer side is fitted first, and if the other one overflows, the fit is
                // redone from that one. In a 100x20 control the 200x100 picture first gets 100x50,
                // then 40x20.
                if (h > ch) {
                    h = ch;
                    w = int(ch * aspect);
                }
            } else {
                h = ch;
                w = int(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = int(cw / aspect);
                }
            }
        } else {
            // Stretching without proportion fills the control and may distort the picture.
            w = cw;
            h = ch;
        }
    }
    QRect r(0, 0, w, h);
    // The shift is negative for a picture larger than the control, which cuts it equally on both
    // sides: 205 pixels in 105 start at -50.
    if (center_) r.translate((cw - w) / 2, (ch - h) / 2);
    return r;
}

bool TQFImage::classFlag(DesignProp prop) const
{
    switch (prop) {
    case P::AutoSize: return autoSize_;
    case P::Center: return center_;
    case P::Proportional: return proportional_;
    case P::Stretch: return stretch_;
    case P::Transparent: return transparent_;
    default: noSuchProperty();
    }
}

void TQFImage::setClassFlag(DesignProp prop, bool value)
{
    switch (prop) {
    case P::AutoSize: autoSize_ = value; break;
    case P::Center: center_ = value; break;
    case P::Proportional: proportional_ = value; break;
    case P::Stretch: stretch_ = value; break;
    case P::Transparent: transparent_ = value; break;
    default: noSuchProperty();
    }
    // A changed flag takes the same path as a new picture, so switching AutoSize on resizes the
    // control at once.
    pictureChanged();
}

std::string TQFImage::classText(DesignProp prop) const
{
    if (prop != P::Hint) noSuchProperty();
    return ControlHint(this);
}

void TQFImage::setClassText(DesignProp prop, const std::string &value)
{
    if (prop != P::Hint) noSuchProperty();
    SetControlHint(this, value);
}

void TQFImage::paintEvent(QPaintEvent *)
{
    if (picture_.isEmpty()) return;
    // The copy shares its pixels until it is changed, so the transparency made below does not
    // reach the stored picture.
    QImage image = picture_.image();
    if (transparent_) {
        // The bottom-left pixel's colour is the transparent one.
        const QRgb key = image.pixel(0, image.height() - 1);
        // The loop treats a pixel as a 32-bit QRgb with alpha, and this format guarantees that
        // layout.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Alpha is forced to full on both sides so that the colours alone are compared. A
            // match is written as 0, which is fully transparent.
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] | 0xFF000000u) == (key | 0xFF000000u)) line[x] = 0;
        }
    }
    QPainter painter(this);
    // Drawing into a rectangle scales the image to it, so destRect alone decides about size and
    // position.
    painter.drawImage(destRect(), image);
}

void TQFImage::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (isClick(this, event)) runClick();
}

// ---- Creation ---------------------------------------------------------------------------

TQFControlBase *CreateDesignControl(int classIndex, QWidget *owner)
{
    // A number outside the enum matches no case and gives null.
    switch (DesignClass(classIndex)) {
    case DesignClass::Label: return new TQFLabel(owner);
    case DesignClass::Button: return new TQFButton(owner);
    case DesignClass::ComboBox: return new TQFComboBox(owner);
    case DesignClass::GroupBox: return new TQFGroupBox(owner);
    case DesignClass::CheckBox: return new TQFCheckBox(owner);
    case DesignClass::RadioButton: return new TQFRadioButton(owner);
    case DesignClass::Edit: return new TQFEdit(owner);
    case DesignClass::Memo: return new TQFMemo(owner);
    case DesignClass::ListBox: return new TQFListBox(owner);
    case DesignClass::ActiveX: return new TQFActiveX(owner);
    case DesignClass::SpeedButton: return new TQFSpeedButton(owner);
    case DesignClass::Grid: return new TQFGrid(owner);
    case DesignClass::Image: return new TQFImage(owner);
    }
    return nullptr;
}

TQFControlBase *CreatePaletteControl(int paletteIndex, QWidget *parent, bool design, int top, int left)
{
    // With the index in range the switch above has a case for it, so the new control needs no null
    // test.
    if (paletteIndex < 0 || paletteIndex >= kDesignClassCount) return nullptr;
    TQFControlBase *control = CreateDesignControl(paletteIndex, parent);
    // The position goes through the property setter and so gets the same limits as one set from a
    // form text.
    control->setNumberValue(P::Left, left);
    control->setNumberValue(P::Top, top);
    control->setDesignMode(design);
    // The order is that of DesignClass. The combo box has null because it has no caption, and the
    // entries not listed are null as well.
    static const char *const captions[kDesignClassCount] = {
        "Текст", "Кнопка", nullptr, "Панель групы", "Флажок", "Переключатель",
    };
    if (paletteIndex < 6 && captions[paletteIndex])
        control->setTextValue(P::Caption, cp1251::fromUtf8(captions[paletteIndex]));
    return control;
}

// ---- Script access ----------------------------------------------------------------------

namespace {

// Searches depth first: a control's own children are looked at before its next sibling, so of two
// equal names the earlier branch wins. Case is ignored by cp1251 rules.
TQFControlBase *findByName(QObject *owner, std::string_view name, int depth)
{
    // Limits the recursion; the window's own controls are at depth 0.
    if (depth > 64) return nullptr;
    for (TQFControlBase *control : OwnedDesignControls(owner)) {
        if (cp1251::equalsIgnoreCase(vcl::ComponentName(control->widget()), name)) return control;
        if (TQFControlBase *found = findByName(control->widget(), name, depth + 1)) return found;
    }
    return nullptr;
}

} // namespace

IDispatch *NewFormObjectAt(QObject *window, int index)
{
    const std::vector<TQFControlBase *> controls = OwnedDesignControls(window);
    // The index counts from 0 over the window's direct controls; those nested in a group box are
    // reached by name.
    if (index < 0 || index >= int(controls.size())) return nullptr;
    return new TFormObject(controls[size_t(index)]->Tag());
}

IDispatch *NewFormObjectByName(QObject *window, std::string_view name)
{
    // An empty name would match the first control that has no name, so it is refused before the
    // search.
    if (name.empty()) return nullptr;
    TQFControlBase *control = findByName(window, name, 0);
    // The script object is built on the control's property table, so scripts use the same value
    // rules as the designer.
    return control ? new TFormObject(control->Tag()) : nullptr;
}
