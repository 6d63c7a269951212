// What the designer property table needs of a designer control: its class, its values by
// property and the objects it keeps (font, string list, bitmaps, cell store). The controls
// themselves are widgets (DesignControls.h); keeping the table on this interface leaves the
// value rules free of any window.
//
// Setters may throw std::exception for a value the control refuses (an invalid or duplicate
// name, a fixed column count not below the column count, an invalid GUID); the table turns
// that into its failure result.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <functional>
#include <string>

class TBitmap;
class TFont;
class TGridCells;
class TKivDesignLib;
class TStrings;

// The designer classes in palette order.
enum class DesignClass : int {
    Label, Button, ComboBox, GroupBox, CheckBox, RadioButton, Edit, Memo, ListBox, ActiveX,
    SpeedButton, Grid, Image,
};
constexpr int kDesignClassCount = 13;

// Every designer property; the table decides which class has which.
enum class DesignProp : int {
    Align, Enabled, Height, Left, Name, Top, Visible, Width,
    Caption, Font, WordWrap, Items, ItemIndex, Checked, Text, PasswordChar, GUID, Interface,
    AllowAllUp, Flat, GroupIndex, Glyph, Down, Hint, ColCount, RowCount, FixedCols, FixedRows,
    Cells, Col, Row, AutoSize, Center, Bitmap, Proportional, Stretch, Transparent,
};

class TDesignControl {
public:
    using ClickHandler = std::function<void(TDesignControl &sender)>;

    virtual ~TDesignControl() = default;

    // "TQFLabel" ... "TQFImage".
    virtual std::string ClassName() const = 0;
    // The control's property table (its Tag).
    virtual TKivDesignLib *Tag() const = 0;

    // Flags, numbers (the align number for Align) and texts (cp1251), by property.
    virtual bool flagValue(DesignProp prop) const = 0;
    virtual void setFlagValue(DesignProp prop, bool value) = 0;
    virtual std::int32_t numberValue(DesignProp prop) const = 0;
    virtual void setNumberValue(DesignProp prop, std::int32_t value) = 0;
    virtual std::string textValue(DesignProp prop) const = 0;
    virtual void setTextValue(DesignProp prop, const std::string &value) = 0;

    // The objects the control keeps; null for a property the control does not have.
    virtual TFont *designFont() { return nullptr; }
    virtual TStrings *designItems() { return nullptr; }
    virtual TBitmap *designBitmap() { return nullptr; }  // Glyph or Bitmap
    virtual TGridCells *designCells() { return nullptr; }
    // The hosted automation object (a new reference) or VT_EMPTY.
    virtual void automationObject(VARIANT *out) const { VariantInit(out); }

    virtual void repaintControl() = 0;

    // Runs on the control's click: user selection in lists, the toggle of check and radio
    // boxes, a mouse click elsewhere.
    virtual void setClickHandler(ClickHandler handler) = 0;

    virtual bool designMode() const = 0;
    virtual void setDesignMode(bool on) = 0;
};
