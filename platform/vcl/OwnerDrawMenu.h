// The one owner-drawn menu look of the program: a light band on the left with the item's
// bitmap, the caption at x 28, a blue row for the selected item, a thin black separator,
// and a tick or a dot for checked items. Every owner-drawn menu uses this style; each
// menu only chooses how much wider than proposed its items are.
#pragma once

#include <QProxyStyle>

class QMenu;

class OwnerDrawMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit OwnerDrawMenuStyle(int widthIncrement, QStyle *baseStyle = nullptr);

    int widthIncrement() const { return m_widthIncrement; }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

    // Gives `menu` this look; the style lives as long as the menu.
    static void apply(QMenu *menu, int widthIncrement);

private:
    int m_widthIncrement;
};

// A caption without its accelerator marks: every "&" goes, "&&" leaves one.
QString captionWithoutAccelerators(const QString &caption);
