#include "ide/ObjectValueEditors.h"

#include "mapctl/inspectors/PictureDialog.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TStrings.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
}

} // namespace

TListEditor::TListEditor(TStrings &list, QWidget *parent) : QDialog(parent), list_(list)
{
    setWindowTitle(QStringLiteral("Редактор списка"));
    setFixedSize(300, 200);
    Memo = new QPlainTextEdit(this);
    Memo->setGeometry(0, 0, 300, 130);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (const std::string &item : list.Items()) lines << cp1251::toQString(item);
    Memo->setPlainText(lines.join(u'\n'));
    Memo->document()->setModified(false);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setGeometry(112, 140, 75, 25);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    centreOnScreen(*this);
}

void TListEditor::done(int result)
{
    // Every way of closing ends here: the button, Escape and the window's close box.
    if (Memo->document()->isModified()) list_.SetText(cp1251::fromQString(Memo->toPlainText()));
    QDialog::done(result);
}

void EditBitmap(TBitmap &bitmap, const PictureEditing &editing, QWidget *parent)
{
    PictureDialog dialog(QStringLiteral("Редактор изображения"), bitmap.image(), editing.chooseFile, parent);
    dialog.loadFailed = editing.loadFailed;
    dialog.showPicture();
    centreOnScreen(dialog);
    dialog.exec();
    if (!dialog.changed()) return;
    if (dialog.picture().isNull()) bitmap.SetSize(0, 0);
    else bitmap.Assign(dialog.picture());
}
