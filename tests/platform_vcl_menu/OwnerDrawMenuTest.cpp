#include "platform/vcl/OwnerDrawMenu.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRect kItemRect(0, 10, 120, 20);

QStyleOptionMenuItem menuItem(const QString &text, bool selected = false, bool enabled = true)
{
    QStyleOptionMenuItem o;
    o.rect = kItemRect;
    o.text = text;
    o.menuItemType = QStyleOptionMenuItem::Normal;
    o.state = QStyle::State_None;
    if (enabled) o.state |= QStyle::State_Enabled;
    if (selected) o.state |= QStyle::State_Selected;
    o.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    return o;
}

QImage draw(const QStyleOptionMenuItem &option)
{
    OwnerDrawMenuStyle style(30);
    QImage image(140, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter p(&image);
    style.drawControl(QStyle::CE_MenuItem, &option, &p);
    p.end();
    return image;
}

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The darkest grey level inside a rectangle.
int darkest(const QImage &image, const QRect &area)
{
    int level = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) level = std::min(level, qGray(image.pixel(x, y)));
    return level;
}

} // namespace

TEST(OwnerDrawMenu, RowBandAndSelection)
{
    const QImage plain = draw(menuItem(QStringLiteral("Копировать")));
    const QImage selected = draw(menuItem(QStringLiteral("Копировать"), true));
    struct Probe { int x, y; QRgb plain, selected; };
    const Probe probes[] = {
        {0, 10, rgb(0xE0, 0xE0, 0xFF), rgb(0xE0, 0xE0, 0xFF)},   // the band, top-left
        {19, 29, rgb(0xE0, 0xE0, 0xFF), rgb(0xE0, 0xE0, 0xFF)},  // the band's last pixel
        {20, 15, rgb(0xFF, 0xFF, 0xFF), rgb(0x70, 0x70, 0xFF)},  // right of the band
        {119, 29, rgb(0xFF, 0xFF, 0xFF), rgb(0x70, 0x70, 0xFF)}, // the row's last pixel
        {120, 15, rgb(0, 0xFF, 0), rgb(0, 0xFF, 0)},             // outside the row
        {5, 9, rgb(0, 0xFF, 0), rgb(0, 0xFF, 0)},
    };
    for (const Probe &pr : probes) {
        EXPECT_EQ(plain.pixel(pr.x, pr.y), pr.plain) << pr.x << "," << pr.y;
        EXPECT_EQ(selected.pixel(pr.x, pr.y), pr.selected) << pr.x << "," << pr.y;
    }
}

TEST(OwnerDrawMenu, SeparatorIsAThinLineFrom28To5BeforeTheEdge)
{
    QStyleOptionMenuItem o = menuItem(QString());
    o.menuItemType = QStyleOptionMenuItem::Separator;
    o.state |= QStyle::State_Selected; // a separator never shows as selected
    const QImage image = draw(o);
    EXPECT_EQ(image.pixel(27, 11), rgb(0xFF, 0xFF, 0xFF));
    for (int x = 28; x < 115; ++x) ASSERT_EQ(image.pixel(x, 11), rgb(0, 0, 0)) << x;
    EXPECT_EQ(image.pixel(115, 11), rgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(image.pixel(60, 10), rgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(image.pixel(60, 12), rgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(image.pixel(10, 11), rgb(0xE0, 0xE0, 0xFF));
}

TEST(OwnerDrawMenu, CaptionColourFollowsTheEnabledState)
{
    const QRect caption(28, 10, 60, 20);
    const QImage enabled = draw(menuItem(QStringLiteral("WWWW")));
    const QImage disabled = draw(menuItem(QStringLiteral("WWWW"), false, false));
    EXPECT_LT(darkest(enabled, caption), 0x40);
    EXPECT_LT(darkest(disabled, caption), 0xF0);
    EXPECT_GE(darkest(disabled, caption), 0x9F - 2);
    // Nothing of the caption lands left of x 28.
    EXPECT_EQ(darkest(enabled, QRect(20, 10, 8, 20)), 0xFF);
}

TEST(OwnerDrawMenu, ShortcutIsRightAlignedFiveFromTheEdge)
{
    const QImage image = draw(menuItem(QStringLiteral("Копировать\tCtrl+C")));
    EXPECT_LT(darkest(image, QRect(80, 10, 35, 20)), 0x40);
    EXPECT_EQ(darkest(image, QRect(115, 10, 5, 20)), 0xFF);
}

TEST(OwnerDrawMenu, BitmapTickAndDot)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QStyleOptionMenuItem withIcon = menuItem(QStringLiteral("Вставить"));
    withIcon.icon = QIcon(red);
    const QImage icon = draw(withIcon);
    EXPECT_EQ(icon.pixel(0, 10), rgb(0xFF, 0, 0));
    EXPECT_EQ(icon.pixel(15, 25), rgb(0xFF, 0, 0));
    EXPECT_EQ(icon.pixel(17, 27), rgb(0xE0, 0xE0, 0xFF));

    QStyleOptionMenuItem tick = menuItem(QStringLiteral("a"));
    tick.checked = true;
    tick.checkType = QStyleOptionMenuItem::NonExclusive;
    const QImage ticked = draw(tick);
    EXPECT_EQ(ticked.pixel(5, 20), rgb(0, 0, 0));  // on (4,7)-(6,13)
    EXPECT_EQ(ticked.pixel(8, 17), rgb(0, 0, 0));  // on (6,13)-(10,2)
    EXPECT_EQ(ticked.pixel(14, 27), rgb(0xE0, 0xE0, 0xFF));

    QStyleOptionMenuItem radio = tick;
    radio.checkType = QStyleOptionMenuItem::Exclusive;
    const QImage dot = draw(radio);
    EXPECT_EQ(dot.pixel(7, 17), rgb(0, 0, 0));
    EXPECT_EQ(dot.pixel(1, 11), rgb(0xE0, 0xE0, 0xFF));
    EXPECT_EQ(dot.pixel(16, 26), rgb(0xE0, 0xE0, 0xFF));
}

TEST(OwnerDrawMenu, ItemsAreWiderByTheIncrement)
{
    const QStyleOptionMenuItem o = menuItem(QStringLiteral("Удалить"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QSize base = fusion->sizeFromContents(QStyle::CT_MenuItem, &o, QSize(60, 16));
    for (int increment : {20, 30, 40}) {
        OwnerDrawMenuStyle style(increment);
        const QSize size = style.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(60, 16));
        EXPECT_EQ(size, QSize(base.width() + increment, base.height())) << increment;
    }
    // A menu that grows its items' height instead (the marks list's).
    const OwnerDrawMenuStyle taller(0, 20);
    EXPECT_EQ(taller.sizeFromContents(QStyle::CT_MenuItem, &o, QSize(60, 16)), QSize(base.width(), base.height() + 20));
}

TEST(OwnerDrawMenu, AppliedToARealMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Копировать"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Удалить"))->setEnabled(false);
    OwnerDrawMenuStyle::apply(&menu, 30);
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    for (QAction *action : menu.actions()) {
        const QRect r = menu.actionGeometry(action);
        EXPECT_EQ(image.pixel(r.left() + 5, r.top() + r.height() / 2), rgb(0xE0, 0xE0, 0xFF));
    }
}

TEST(OwnerDrawMenu, CaptionLosesAcceleratorMarks)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("&Копировать"), QStringLiteral("Копировать")},
        {QStringLiteral("a&&b"), QStringLiteral("a&b")},
        {QStringLiteral("&&&x"), QStringLiteral("&x")},
        {QStringLiteral("x&"), QStringLiteral("x")},
        {QString(), QString()},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(captionWithoutAccelerators(in), out) << in.toStdString();
}

// ---- Menu bar items ------------------------------------------------------------------------

namespace {

// A bar item of "WWW" at (10, 5) 60x20, drawn in `state` (hot: selected; open: also sunken).
QImage drawBarItem(QStyle::State state, const QString &text = QStringLiteral("WWW"))
{
    QStyleOptionMenuItem o;
    o.rect = QRect(10, 5, 60, 20);
    o.text = text;
    o.menuItemType = QStyleOptionMenuItem::Normal;
    o.state = QStyle::State_Enabled | state;
    o.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    o.palette.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    OwnerDrawMenuStyle style(0);
    QImage image(90, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter p(&image);
    style.drawControl(QStyle::CE_MenuBarItem, &o, &p);
    p.end();
    return image;
}

// The leftmost column and the top row of the caption's dark (or blue) pixels.
QPoint captionCorner(const QImage &image, const QRect &area, QRgb background)
{
    QPoint corner(area.right() + 1, area.bottom() + 1);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background) {
                corner.setX(std::min(corner.x(), x));
                corner.setY(std::min(corner.y(), y));
            }
    return corner;
}

} // namespace

TEST(OwnerDrawMenuBar, PlainOpenAndHotItems)
{
    const QRgb face = rgb(0xD4, 0xD0, 0xC8), band = rgb(0xE0, 0xE0, 0xFF), blue = rgb(0, 0, 0xFF);
    const QImage plain = drawBarItem(QStyle::State_None);
    const QImage open = drawBarItem(QStyle::State_Selected | QStyle::State_Sunken);
    const QImage hot = drawBarItem(QStyle::State_Selected);
    // Fill: the bar's face, the band while open; outside the item nothing.
    EXPECT_EQ(plain.pixel(69, 24), face);
    EXPECT_EQ(open.pixel(69, 24), band);
    EXPECT_EQ(plain.pixel(70, 15), rgb(0, 0xFF, 0));
    EXPECT_EQ(open.pixel(9, 15), rgb(0, 0xFF, 0));
    // Hot: a blue frame on the item's edge (right and bottom inside), the band within.
    for (QPoint edge : {QPoint(10, 5), QPoint(69, 5), QPoint(10, 24), QPoint(69, 24), QPoint(40, 5), QPoint(10, 15)})
        EXPECT_EQ(hot.pixel(edge), blue) << edge.x() << "," << edge.y();
    EXPECT_EQ(hot.pixel(11, 6), band);
    EXPECT_EQ(hot.pixel(68, 23), band);
    // The caption at (left + 5, top + 1): black, blue while open.
    const QRect inside(11, 6, 58, 18);
    const QPoint plainCorner = captionCorner(plain, inside, face);
    EXPECT_GE(plainCorner.x(), 15);
    EXPECT_LE(plainCorner.x(), 17);
    EXPECT_GE(plainCorner.y(), 6);
    EXPECT_LT(darkest(plain, inside), 0x40);
    EXPECT_EQ(captionCorner(open, inside, band), plainCorner);
    bool blueText = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (open.pixel(x, y) != band) {
                EXPECT_EQ(qRed(open.pixel(x, y)), qGreen(open.pixel(x, y))) << "blue shades only";
                blueText = true;
            }
    EXPECT_TRUE(blueText);
    EXPECT_EQ(captionCorner(hot, inside, band), plainCorner);
}

TEST(OwnerDrawMenuBar, AmpersandsAndWidth)
{
    // A single "&" is not drawn; "&&" leaves one "&".
    EXPECT_EQ(drawBarItem(QStyle::State_None, QStringLiteral("A&B")), drawBarItem(QStyle::State_None, QStringLiteral("AB")));
    EXPECT_EQ(drawBarItem(QStyle::State_None, QStringLiteral("&File")), drawBarItem(QStyle::State_None, QStringLiteral("File")));
    EXPECT_NE(drawBarItem(QStyle::State_None, QStringLiteral("A&&B")), drawBarItem(QStyle::State_None, QStringLiteral("AB")));

    QStyleOptionMenuItem o;
    o.text = QStringLiteral("Файл");
    o.menuItemType = QStyleOptionMenuItem::Normal;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QSize base = fusion->sizeFromContents(QStyle::CT_MenuBarItem, &o, QSize(30, 16));
    EXPECT_EQ(OwnerDrawMenuStyle(40).sizeFromContents(QStyle::CT_MenuBarItem, &o, QSize(30, 16)).width(), base.width() + 40);
    EXPECT_EQ(OwnerDrawMenuStyle(0).sizeFromContents(QStyle::CT_MenuBarItem, &o, QSize(30, 16)).width(), base.width());
}

TEST(OwnerDrawMenu, ARowWithASubmenuShowsAnArrowAtTheRight)
{
    QStyleOptionMenuItem o = menuItem(QStringLiteral("Новый"));
    const QImage plain = draw(o);
    o.menuItemType = QStyleOptionMenuItem::SubMenu;
    const QImage sub = draw(o);
    EXPECT_EQ(darkest(plain, QRect(100, 10, 15, 20)), 0xFF);
    EXPECT_LT(darkest(sub, QRect(100, 10, 15, 20)), 0x80);
    EXPECT_EQ(darkest(sub, QRect(115, 10, 5, 20)), 0xFF); // 5 before the edge stays clear
}
