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
