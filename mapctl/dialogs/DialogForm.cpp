#include "mapctl/dialogs/DialogForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

Qt::WindowFlags FixedDialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void CentreOnScreen(QWidget &window)
{
    const QWidget *parent = window.parentWidget();
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
}
