// A whole-number spin field that can show "-0": the degrees of a coordinate less than one
// degree west or north keep their sign in the text although the value is 0.
#pragma once

#include <QSpinBox>

#include <functional>

class NavigatorSpinEdit : public QSpinBox {
public:
    explicit NavigatorSpinEdit(QWidget *parent = nullptr);

    // Called after a change of the value, typed or set, and after a minus sign was typed
    // over 0 (which changes the text but not the value).
    std::function<void()> OnChange;

    // Shows `value`, as "-0" for a negative zero; fires the change signals as setValue does.
    void setSignedValue(int value, bool negative);
    // Whether the text carries a minus sign (also "-0").
    bool isNegative() const;

protected:
    QString textFromValue(int value) const override;

private:
    // Takes the sign of "-0" from the text; true when it changed.
    bool noteSign();

    bool negativeZero_ = false;
};
