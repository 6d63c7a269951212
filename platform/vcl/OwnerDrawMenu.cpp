#include "platform/vcl/OwnerDrawMenu.h"

#include <QCoreApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

// Colours of the look, as 0xRRGGBB.
const QColor kSelectedFill(0x70, 0x70, 0xFF);
const QColor kBand(0xE0, 0xE0, 0xFF);
const QColor kDisabledText(0x9F, 0x9F, 0x9F);
const QColor kBarHighlight(0x00, 0x00, 0xFF);

constexpr int kBarCaptionX = 5;
constexpr int kBarCaptionY = 1;

constexpr int kBandWidth = 20;
constexpr int kCaptionX = 28;
constexpr int kShortcutMargin = 5;

void drawCheck(QPainter &p, const QRect &r, bool radio)
{
    p.save();
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::black);
    const int l = r.left(), t = r.top();
    if (radio) {
        p.drawEllipse(QRect(l + 3, t + 3, 9, 9));
    } else {
        const QPoint tick[] = {{l + 4, t + 7}, {l + 6, t + 13}, {l + 10, t + 2}};
        p.drawPolyline(tick, 3);
    }
    p.restore();
}

// A menu bar item: the caption at (5, 1) on the bar, on the band colour in blue while its
// menu is open (selected), and framed in blue on the band colour while the mouse is over it
// (hot), its caption written again inside the frame.
void drawBarItem(QPainter &p, const QStyleOptionMenuItem &item, const QColor &barFill)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = item.rect;
    const bool open = item.state & QStyle::State_Sunken;
    const bool hot = (item.state & QStyle::State_Selected) && !open;
    const QString caption = captionWithoutAccelerators(item.text);
    const QFontMetrics metrics(item.font);
    const QPoint at(r.left() + kBarCaptionX, r.top() + kBarCaptionY + metrics.ascent());
    p.setFont(item.font);
    p.setClipRect(r);
    p.fillRect(r, open ? kBand : barFill);
    p.setPen(open ? kBarHighlight : QColor(Qt::black));
    p.drawText(at, caption);
    if (hot) {
        // The frame with the pen, the inside with the brush, right and bottom excluded.
        p.fillRect(r, kBarHighlight);
        p.fillRect(r.adjusted(1, 1, -1, -1), kBand);
        p.drawText(at, caption);
    }
    p.restore();
}

} // namespace

QString captionWithoutAccelerators(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            out += u'&';
            ++i;
        }
    }
    return out;
}

OwnerDrawMenuStyle::OwnerDrawMenuStyle(int widthIncrement, QStyle *baseStyle)
    : OwnerDrawMenuStyle(widthIncrement, 0, baseStyle)
{
}

OwnerDrawMenuStyle::OwnerDrawMenuStyle(int widthIncrement, int heightIncrement, QStyle *baseStyle)
    : QProxyStyle(baseStyle ? baseStyle : QStyleFactory::create(QStringLiteral("Fusion"))),
      m_widthIncrement(widthIncrement), m_heightIncrement(heightIncrement)
{
}

OwnerDrawMenuStyle *OwnerDrawMenuStyle::shared(int widthIncrement, int heightIncrement)
{
    // Owned by the application, so a style outlives every menu that uses it.
    static QMap<QPair<int, int>, QPointer<OwnerDrawMenuStyle>> styles;
    QPointer<OwnerDrawMenuStyle> &style = styles[qMakePair(widthIncrement, heightIncrement)];
    if (!style) {
        style = new OwnerDrawMenuStyle(widthIncrement, heightIncrement);
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void OwnerDrawMenuStyle::apply(QMenu *menu, int widthIncrement, int heightIncrement)
{
    menu->setStyle(shared(widthIncrement, heightIncrement));
}

void OwnerDrawMenuStyle::apply(QMenuBar *bar, int widthIncrement)
{
    bar->setStyle(shared(widthIncrement));
}

QSize OwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                           const QSize &size, const QWidget *widget) const
{
    QSize proposed = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem || type == CT_MenuBarItem) proposed.rwidth() += m_widthIncrement;
    if (type == CT_MenuItem) proposed.rheight() += m_heightIncrement;
    return proposed;
}

void OwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuBarItem && item) {
        drawBarItem(*painter, *item, option->palette.color(QPalette::Button));
        return;
    }
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = item->rect;
    const int right = r.left() + r.width();
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    const bool selected = (item->state & State_Selected) && !separator;
    const QColor fill = selected ? kSelectedFill : QColor(Qt::white);
    const QColor textColor = (item->state & State_Enabled) ? QColor(Qt::black) : kDisabledText;

    // Qt keeps the shortcut after a tab in the text.
    const qsizetype tab = item->text.indexOf(u'\t');
    const QString caption = captionWithoutAccelerators(item->text.left(tab));
    const QString shortcut = tab < 0 ? QString() : item->text.mid(tab + 1);

    p.fillRect(r, fill);
    p.setFont(item->font);
    p.setPen(textColor);
    const QFontMetrics metrics(item->font);
    if (!separator) {
        p.setClipRect(r);
        p.drawText(r.left() + kCaptionX, r.top() + metrics.ascent(), caption);
        p.setClipping(false);
    }
    if (!shortcut.isEmpty())
        p.drawText(right - kShortcutMargin - metrics.horizontalAdvance(shortcut), r.top() + metrics.ascent(),
                   shortcut);

    p.fillRect(QRect(r.left(), r.top(), kBandWidth, r.height()), kBand);
    if (!separator && !item->icon.isNull()) {
        const QSize iconSize = item->icon.actualSize(QSize(kBandWidth, r.height()));
        p.drawPixmap(r.topLeft(), item->icon.pixmap(iconSize));
    } else if (separator) {
        p.fillRect(QRect(r.left() + kCaptionX, r.top() + 1, right - kShortcutMargin - (r.left() + kCaptionX), 1),
                   Qt::black);
    }
    if (item->checked) drawCheck(p, r, item->checkType == QStyleOptionMenuItem::Exclusive);
    p.restore();
    // The window system marks a row that opens a submenu, after the row's own drawing.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow(*option);
        const int size = std::min(r.height(), kBandWidth) / 2;
        arrow.rect = QRect(right - kShortcutMargin - size, r.top() + (r.height() - size) / 2, size, size);
        arrow.palette.setColor(QPalette::ButtonText, textColor);
        arrow.palette.setColor(QPalette::WindowText, textColor);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
}
