/*
 * Subtracts the window's own half size from the screen's centre, so the window needs its final
 * size beforehand.
 */
#include "mapctl/dialogs/DialogForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget &window)
{
    const QWidget *parent = window.parentWidget();
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
}
