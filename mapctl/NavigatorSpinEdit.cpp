#include "mapctl/NavigatorSpinEdit.h"

#include <QLineEdit>

NavigatorSpinEdit::NavigatorSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // A "-0" typed by the user stays "-0" when the field tidies its text.
    connect(this, &QSpinBox::textChanged, this, [this] {
        noteSign();
        if (OnChange) OnChange();
    });
    // Typing a sign over 0 changes only the text: the value, and so the signal above, stay.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (noteSign() && value() == 0 && OnChange) OnChange();
    });
}

bool NavigatorSpinEdit::noteSign()
{
    const bool was = negativeZero_;
    const QString text = cleanText().trimmed();
    if (value() != 0) negativeZero_ = false;
    else if (!text.isEmpty()) negativeZero_ = text.startsWith('-');
    return was != negativeZero_;
}

void NavigatorSpinEdit::setSignedValue(int value, bool negative)
{
    const bool wasNegativeZero = negativeZero_;
    negativeZero_ = negative && value == 0;
    if (value != this->value()) setValue(value);
    else if (wasNegativeZero != negativeZero_) lineEdit()->setText(textFromValue(value));
}

bool NavigatorSpinEdit::isNegative() const
{
    return value() < 0 || negativeZero_;
}

QString NavigatorSpinEdit::textFromValue(int value) const
{
    if (value == 0 && negativeZero_) return QStringLiteral("-0");
    return QSpinBox::textFromValue(value);
}
