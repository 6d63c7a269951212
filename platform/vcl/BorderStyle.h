// The class library's window borders as window flags: the dialog border (a title with the
// system menu and the close button only, a fixed size) and the tool window's border (a title
// and the close button). Some window managers draw every button whatever a border asks for,
// so a narrow window is kept as wide as its title needs in such a title bar.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace vcl {

inline constexpr Qt::WindowFlags DialogBorder = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint
                                                | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                | Qt::WindowCloseButtonHint;
inline constexpr Qt::WindowFlags ToolWindowBorder =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A window with the dialog border keeps one size: the size it was given, or what its
// contents need when that is more.
inline void KeepDialogSize(QWidget &dialog)
{
    dialog.setFixedSize(dialog.size().expandedTo(dialog.minimumSizeHint()));
}

// The least outer width at which a title bar shows `title` whole: the title in the bold
// interface face beside the window's icon and three buttons, with the margins and gaps
// round them.
inline int TitleBarWidth(const QString &title)
{
    constexpr int kButton = 20;
    constexpr int kMargins = 28;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kMargins + 4 * kButton;
}

} // namespace vcl
