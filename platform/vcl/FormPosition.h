// The class library's position rules for windows that open over others: a window centred on
// the window it belongs to, inside the available area of the screen and clear of that
// window's menu bar; every dialog of a program centred so as it opens; and the main form, on
// which windows of no other owner centre.
//
// Rectangles are outer ones, window frames included, in screen coordinates.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace vcl {

// A window of `size` centred on `owner`, moved inside `screen`. An owner too low to hold it
// below `clearAbove` (the bottom of the owner's menu bar), such as a main window that is only
// a strip of menus and tools, gives only the horizontal centre: the window then sits in the
// middle of the screen's height.
QRect CentredOn(const QRect &owner, const QSize &size, const QRect &screen, int clearAbove);

// The frame the window manager puts around `window`: its own once it has one, otherwise the
// frame last seen around a window of the program (the best guess before it is shown).
QMargins FrameMargins(const QWidget &window);

// Moves the top-level `window` to the centre of `owner` (of the screen when there is none or
// it is hidden), inside the available area of that screen.
void CentreOn(QWidget &window, const QWidget *owner);

// The program's main window, on which its windows of no other owner centre; none until set.
QWidget *MainForm();
void SetMainForm(QWidget *form);

// The window a dialog belongs to: its parent's window, else the active window, else the main
// form; a hidden window or a closing popup menu gives way to its own owner. None when no
// window of the program is shown.
QWidget *DialogOwner(const QWidget &dialog);

// Installed on the application: centres every dialog window that opens (a QDialog or any
// other top-level of dialog type) on the window it belongs to (DialogOwner).
class DialogCentring : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vcl
