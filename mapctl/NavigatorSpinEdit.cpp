#include "mapctl/NavigatorSpinEdit.h"

#include <QLineEdit>

NavigatorSpinEdit::NavigatorSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // A "-0" typed by the user stays "-0" when the field tidies its text.
    connect(this, &QSpinBox::textChanged, this, [this] {
        const QString text = cleanText().trimmed();
        if (value() != 0) negativeZero_ = false;
        else if (!text.isEmpty()) negativeZero_ = text.startsWith('-');
    });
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
