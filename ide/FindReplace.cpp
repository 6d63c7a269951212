#include "ide/FindReplace.h"

#include "platform/text/Cp1251.h"
#include "platform/vcl/BorderStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace findreplace {

namespace {

std::size_t findFrom(std::string_view text, std::string_view find, std::size_t from, bool matchCase)
{
    if (matchCase) return text.find(find, from);
    for (std::size_t pos = from; pos + find.size() <= text.size(); ++pos)
        if (cp1251::equalsIgnoreCase(text.substr(pos, find.size()), find)) return pos;
    return std::string_view::npos;
}

} // namespace

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        bool all, bool matchCase)
{
    if (find.empty()) return std::string(text);
    std::string result;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = findFrom(text, find, pos, matchCase);
        if (at == std::string_view::npos) break;
        result.append(text.substr(pos, at - pos));
        result.append(replacement);
        pos = at + find.size();
        if (!all) break;
    }
    result.append(text.substr(pos));
    return result;
}

} // namespace findreplace

FindReplaceDialog::FindReplaceDialog(bool withReplace, QWidget *owner) : QDialog(owner, vcl::DialogBorder)
{
    setModal(false);
    setWindowTitle(withReplace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    auto *layout = new QGridLayout(this);
    FindEdit = new QLineEdit(this);
    layout->addWidget(new QLabel(QStringLiteral("Образец:"), this), 0, 0);
    layout->addWidget(FindEdit, 0, 1);
    auto *findButton = new QPushButton(QStringLiteral("Найти далее"), this);
    findButton->setDefault(true);
    layout->addWidget(findButton, 0, 2);
    connect(findButton, &QPushButton::clicked, this, [this] { if (OnFind) OnFind(); });
    int row = 1;
    if (withReplace) {
        ReplaceEdit = new QLineEdit(this);
        layout->addWidget(new QLabel(QStringLiteral("Заменить на:"), this), row, 0);
        layout->addWidget(ReplaceEdit, row, 1);
        auto *one = new QPushButton(QStringLiteral("Заменить"), this);
        auto *every = new QPushButton(QStringLiteral("Заменить все"), this);
        layout->addWidget(one, row++, 2);
        layout->addWidget(every, row, 2);
        connect(one, &QPushButton::clicked, this, [this] { if (OnReplace) OnReplace(ReplaceOne); });
        connect(every, &QPushButton::clicked, this, [this] { if (OnReplace) OnReplace(ReplaceAll); });
    }
    // Searches go down only; whole words are not offered.
    MatchCase = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    layout->addWidget(MatchCase, row, 0, 1, 2);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addWidget(cancel, row + 1, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // The dialog border: one size, as large as the fields and buttons need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::string FindReplaceDialog::findText() const { return cp1251::fromQString(FindEdit->text()); }
void FindReplaceDialog::setFindText(const std::string &text) { FindEdit->setText(cp1251::toQString(text)); }
void FindReplaceDialog::showWithSample(const std::string &text)
{
    setFindText(text);
    show();
    raise();
    activateWindow();
    // As a shortcut's focus, which selects the field's text when the field gets the keyboard.
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
}
std::string FindReplaceDialog::replaceText() const
{
    return ReplaceEdit ? cp1251::fromQString(ReplaceEdit->text()) : std::string();
}
bool FindReplaceDialog::matchCase() const { return MatchCase->isChecked(); }
