// The thirteen designer controls designed forms are built from, one per palette entry: thin
// widgets that carry a designer property table and a design flag. The designer shows them
// with the flag set, a running form with it clear. A control's owner is its parent, which
// lists it among its components and frees it.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Control.h"
#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TFont.h"
#include "platform/vcl/TStrings.h"
#include "scriptbase/DesignControl.h"
#include "scriptbase/TKivDesignLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

class TGridCells;

// What every designer control shares: the table, the design flag, the click handler, the
// font and the common properties (bounds, Align, Enabled, Visible, Name).
class TQFControlBase : public TDesignControl {
public:
    ~TQFControlBase() override;

    std::string ClassName() const final;
    DesignClass designClass() const { return class_; }
    TKivDesignLib *Tag() const final { return table_.get(); }
    QWidget *widget() const { return widget_; }

    bool flagValue(DesignProp prop) const override;
    void setFlagValue(DesignProp prop, bool value) override;
    std::int32_t numberValue(DesignProp prop) const override;
    void setNumberValue(DesignProp prop, std::int32_t value) override;
    std::string textValue(DesignProp prop) const override;
    void setTextValue(DesignProp prop, const std::string &value) override;
    TFont *designFont() override { return &font_; }
    void repaintControl() override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    bool designMode() const override { return design_; }
    void setDesignMode(bool on) override;

    // Runs the click handler (the sender may be destroyed by it: nothing runs after it).
    void runClick();

protected:
    TQFControlBase(DesignClass cls, QWidget *self, QWidget *owner);

    // The class's own properties; the defaults throw (no such property).
    virtual bool classFlag(DesignProp prop) const;
    virtual void setClassFlag(DesignProp prop, bool value);
    virtual std::int32_t classNumber(DesignProp prop) const;
    virtual void setClassNumber(DesignProp prop, std::int32_t value);
    virtual std::string classText(DesignProp prop) const;
    virtual void setClassText(DesignProp prop, const std::string &value);
    // Gives the widget the font (face, pixel size, style, colour); runs on every change.
    void applyFont();

    TFont font_;

private:
    DesignClass class_;
    QWidget *widget_;
    std::unique_ptr<TKivDesignLib> table_;
    ClickHandler click_;
    bool design_ = false;
};

// The designer control behind a widget, or null.
TQFControlBase *DesignControlOf(QObject *object);
// A new control of a palette index (0..12) owned by and inside `owner`; null otherwise.
TQFControlBase *CreateDesignControl(int classIndex, QWidget *owner);
// The designer's palette: also sets the position, the design flag and the default caption.
TQFControlBase *CreatePaletteControl(int paletteIndex, QWidget *parent, bool design, int top,
                                     int left);
// The designer controls `owner` owns, in ownership order.
std::vector<TQFControlBase *> OwnedDesignControls(QObject *owner);

// A control with a text caption shared by its Caption property.
template <class Base>
class TQFCaptioned : public Base, public TQFControlBase {
protected:
    TQFCaptioned(DesignClass cls, QWidget *owner) : Base(owner), TQFControlBase(cls, this, owner) {}
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
};

// Shows its caption as the class library's labels do: "&&" is one "&", and a single "&"
// (the accelerator mark) is not shown.
class TQFLabel : public TQFCaptioned<QLabel> {
public:
    explicit TQFLabel(QWidget *owner);

protected:
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
    bool classFlag(DesignProp prop) const override;
    void setClassFlag(DesignProp prop, bool value) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::string caption_;
};

class TQFButton : public TQFCaptioned<QPushButton> {
public:
    explicit TQFButton(QWidget *owner);
};

// Items hold the lines of the list or memo; the widget follows them.
class TQFComboBox : public QComboBox, public TQFControlBase {
public:
    explicit TQFComboBox(QWidget *owner);
    TStrings *designItems() override { return &items_; }

protected:
    std::int32_t classNumber(DesignProp prop) const override;
    void setClassNumber(DesignProp prop, std::int32_t value) override;

private:
    TStrings items_;
};

class TQFGroupBox : public TQFCaptioned<QGroupBox> {
public:
    explicit TQFGroupBox(QWidget *owner);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TQFCheckBox : public TQFCaptioned<QCheckBox> {
public:
    explicit TQFCheckBox(QWidget *owner);

protected:
    bool classFlag(DesignProp prop) const override;
    void setClassFlag(DesignProp prop, bool value) override;
};

class TQFRadioButton : public TQFCaptioned<QRadioButton> {
public:
    explicit TQFRadioButton(QWidget *owner);

protected:
    bool classFlag(DesignProp prop) const override;
    void setClassFlag(DesignProp prop, bool value) override;
};

class TQFEdit : public QLineEdit, public TQFControlBase {
public:
    explicit TQFEdit(QWidget *owner);
    ~TQFEdit() override;

protected:
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    char passwordChar_ = 0;
    class QStyle *passwordStyle_ = nullptr;
};

class TQFMemo : public QPlainTextEdit, public TQFControlBase {
public:
    explicit TQFMemo(QWidget *owner);
    TStrings *designItems() override { return &lines_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TStrings lines_;
    bool syncing_ = false;
};

class TQFListBox : public QListWidget, public TQFControlBase {
public:
    explicit TQFListBox(QWidget *owner);
    TStrings *designItems() override { return &items_; }

protected:
    std::int32_t classNumber(DesignProp prop) const override;
    void setClassNumber(DesignProp prop, std::int32_t value) override;

private:
    TStrings items_;
};

// The control a TQFActiveX hosts: the window of an in-process control class (the control
// interface of platform/com), made through the class table by class id, filling the host.
class TQFAX : public QWidget {
public:
    // Null when the class table makes no control of the class, or the control no window.
    static TQFAX *Create(QWidget *host, const GUID &clsid);

    IKivControl *control() const { return control_.get(); }
    // The control's automation object (a new reference), or VT_EMPTY.
    void get_Interface(VARIANT *out) const;

private:
    TQFAX(QWidget *host, ComPtr<IKivControl> control);

    ComPtr<IKivControl> control_;
};

// The host of an ActiveX class chosen by its GUID. The classes are those of the class table
// (the program's own controls); a class it does not know leaves the host empty, keeping
// its GUID, and the host paints its placeholder in design mode. In design mode the hosted
// control stays hidden behind the placeholder.
class TQFActiveX : public QWidget, public TQFControlBase {
public:
    explicit TQFActiveX(QWidget *owner);

    // Throws std::invalid_argument for a text that is no GUID (nothing changes then).
    // Otherwise (re)creates the hosted control, even for the GUID it already has.
    void set_GUID(const std::string &text);
    std::string get_GUID() const;
    void get_Interface(VARIANT *out) const;
    void set_DesignMode(bool on) { setDesignMode(on); }
    void setDesignMode(bool on) override;
    const std::string &ProgID() const { return progId_; }
    // The hosted control, or none.
    TQFAX *hosted() const { return hosted_; }
    void automationObject(VARIANT *out) const override { get_Interface(out); }

protected:
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GUID guid_;
    std::string progId_;
    QPointer<TQFAX> hosted_;
};

// A button that stays down while it is the chosen one of its group (GroupIndex other
// than 0, among the speed buttons of the same parent).
class TQFSpeedButton : public QToolButton, public TQFControlBase {
public:
    explicit TQFSpeedButton(QWidget *owner);
    TBitmap *designBitmap() override { return &glyph_; }

protected:
    bool classFlag(DesignProp prop) const override;
    void setClassFlag(DesignProp prop, bool value) override;
    std::int32_t classNumber(DesignProp prop) const override;
    void setClassNumber(DesignProp prop, std::int32_t value) override;
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
    void nextCheckState() override;

private:
    void setDownState(bool down);
    void updateGlyph();

    TBitmap glyph_;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};

class TQFImage : public QWidget, public TQFControlBase {
public:
    explicit TQFImage(QWidget *owner);
    TBitmap *designBitmap() override { return &picture_; }
    // Where the picture is drawn in the control.
    QRect destRect() const;

protected:
    bool classFlag(DesignProp prop) const override;
    void setClassFlag(DesignProp prop, bool value) override;
    std::string classText(DesignProp prop) const override;
    void setClassText(DesignProp prop, const std::string &value) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pictureChanged();

    TBitmap picture_;
    bool autoSize_ = false, center_ = false, proportional_ = false, stretch_ = false,
         transparent_ = false;
};

// The bounds a control's position and size are kept within.
inline constexpr int kMaxControlPosition = 32767;
inline constexpr int kMaxControlExtent = 4096;

// The pixel size of a control's face for a font of `height` (negative: character height):
// within 1..1000, so a form text or a script cannot ask for glyphs that stall painting.
int ControlFontPixels(int height);

// Sets a control's hint (tooltip), shown only when not empty.
void SetControlHint(QWidget *control, const std::string &hint);
std::string ControlHint(const QWidget *control);

// Form-control objects for scripts (their first reference passes to the caller), for the
// control at `index` among the designer controls `window` owns, or for the first control
// named `name` (ignoring case; an empty name matches none), searched depth first; null
// when there is none.
IDispatch *NewFormObjectAt(QObject *window, int index);
IDispatch *NewFormObjectByName(QObject *window, std::string_view name);
