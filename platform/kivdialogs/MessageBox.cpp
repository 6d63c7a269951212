#include "platform/kivdialogs/MessageBox.h"

#include "platform/kivdialogs/DialogWidgets.h"
#include "platform/kivdialogs/TColor.h"
#include "platform/vcl/BorderStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace kivdialogs {

QIcon iconForName(const QString &name)
{
    QStyle *style = QApplication::style();
    if (name == QLatin1String("ICONWARNING"))
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    if (name == QLatin1String("ICONQUESTION"))
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    if (name == QLatin1String("ICONLOGO")) {
        const QIcon logo = QApplication::windowIcon();
        return logo.isNull() ? style->standardIcon(QStyle::SP_MessageBoxInformation) : logo;
    }
    return QIcon();
}

MessageBox::MessageBox(const BoxTexts &texts, std::optional<QString> input, int maxLength,
                       QWidget *parent)
    : QDialog(parent, vcl::DialogBorder)
{
    setWindowTitle(texts.caption);
    setModal(true);

    QPalette palette = this->palette();
    if (const QColor back = colorFromTColor(texts.backColor); back.isValid())
        palette.setColor(QPalette::Window, back);
    if (const QColor fore = colorFromTColor(texts.textColor); fore.isValid())
        palette.setColor(QPalette::WindowText, fore);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *message = new QHBoxLayout;
    if (const QIcon icon = iconForName(texts.icon); !icon.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(icon.pixmap(extent, extent));
        iconLabel->setAlignment(Qt::AlignTop);
        message->addWidget(iconLabel);
    }
    auto *text = new QLabel(withLineFeeds(texts.text), this);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    message->addWidget(text, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(message);
    if (input) {
        m_edit = new QLineEdit(*input, this);
        m_edit->setMaxLength(std::max(maxLength, 0));
        layout->addWidget(m_edit);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString &caption, int result) {
        auto *button = new QPushButton(caption, this);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
        return button;
    };
    addButton(texts.button1, 1)->setDefault(true);
    if (!texts.button2.isEmpty()) addButton(texts.button2, 2);
    buttons->addStretch();
    layout->addLayout(buttons);
    // No narrower than the title bar needs to show the caption whole.
    const QMargins margins = layout->contentsMargins();
    layout->addSpacerItem(new QSpacerItem(vcl::TitleBarWidth(texts.caption) - margins.left() - margins.right(), 0,
                                          QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The dialog border: as large as the text and the buttons need, and no larger or smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString MessageBox::inputText() const
{
    return m_edit ? m_edit->text() : QString();
}

} // namespace kivdialogs
