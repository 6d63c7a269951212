// The one owner-drawn menu look of the program: a light band on the left with the item's
// bitmap, the caption at x 28, a blue row for the selected item, a thin black separator,
// and a tick or a dot for checked items. Menu bars drawn by it show their items' captions
// at (5, 1), on a light blue field in blue while their menu is open, framed in blue while
// the mouse is over them. Every owner-drawn menu uses this style; each menu only chooses
// how much wider (or taller) than proposed its items are.
#pragma once

#include <QProxyStyle>

class QMenu;
class QMenuBar;

class OwnerDrawMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit OwnerDrawMenuStyle(int widthIncrement, QStyle *baseStyle = nullptr);
    OwnerDrawMenuStyle(int widthIncrement, int heightIncrement, QStyle *baseStyle = nullptr);

    int widthIncrement() const { return m_widthIncrement; }
    // Menu items only; menu bars keep their height.
    int heightIncrement() const { return m_heightIncrement; }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

    // Gives `menu` or `bar` this look, with items that many pixels wider (and a menu's items
    // that many taller) than proposed. One style per pair of increments serves every menu of
    // the program.
    static void apply(QMenu *menu, int widthIncrement, int heightIncrement = 0);
    static void apply(QMenuBar *bar, int widthIncrement);
    static OwnerDrawMenuStyle *shared(int widthIncrement, int heightIncrement = 0);

private:
    int m_widthIncrement;
    int m_heightIncrement = 0;
};

// A caption without its accelerator marks: every "&" goes, "&&" leaves one.
QString captionWithoutAccelerators(const QString &caption);
