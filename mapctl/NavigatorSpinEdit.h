// A whole-number spin field that can show "-0": the degrees of a coordinate less than one
// degree west or north keep their sign in the text although the value is 0.
#pragma once

#include <QSpinBox>

class NavigatorSpinEdit : public QSpinBox {
public:
    explicit NavigatorSpinEdit(QWidget *parent = nullptr);

    // Shows `value`, as "-0" for a negative zero; fires the change signals as setValue does.
    void setSignedValue(int value, bool negative);
    // Whether the text carries a minus sign (also "-0").
    bool isNegative() const;

protected:
    QString textFromValue(int value) const override;

private:
    bool negativeZero_ = false;
};
