// The splash window: its version text, its round shape and its gauge.
#include "ide/UStartWin.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(StartForm, VersionTextRoundShapeAndGauge)
{
    TStartForm form(QStringLiteral("1"), QStringLiteral("02"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.VersionLabel()->text(), "Version 1.02 (Build 20080623)");
    EXPECT_EQ(form.size(), QSize(301, 299));
    // Only the circle from (3, 3) to (294, 294) belongs to the window.
    const QRegion mask = form.mask();
    EXPECT_TRUE(mask.contains(QPoint(150, 150)));
    EXPECT_TRUE(mask.contains(QPoint(148, 4)));
    EXPECT_FALSE(mask.contains(QPoint(2, 150)));
    EXPECT_FALSE(mask.contains(QPoint(10, 10)));
    EXPECT_FALSE(mask.contains(QPoint(290, 290)));

    TGauge *gauge = form.Gauge();
    EXPECT_EQ(gauge->geometry(), QRect(80, 176, 145, 4));
    gauge->setMaxValue(100);
    gauge->setProgress(0);
    gauge->AddProgress(50);
    const QImage image = gauge->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(10, 2)), QColor(0xC9, 0x78, 0x56));  // 0x5678C9 done
    EXPECT_EQ(QColor(image.pixel(140, 2)), QColor(0xA5, 0xB7, 0xBE)); // 0xBEB7A5 still to go
}
