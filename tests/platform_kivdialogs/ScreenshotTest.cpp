// A picture of the new-form dialog as a real window shows it, kept with the build for people
// to look at. It runs only on a window system (under Xvfb); elsewhere it is skipped.
#include "ModalDriver.h"

#include "platform/kivdialogs/ParamDialog.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using namespace kivdialogs;

TEST(Screenshot, NewFormDialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a window system";
    const std::string description = cp1251::fromUtf8(
        "{OKBUTTON(1,115,125,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) EDIT(0,100,10,170,0,0,0)"
        "LABEL(10,30,0,0,0,Заголовок: ) EDIT(256,100,30,170,0,0,0)LABEL(10,50,0,0,0,Тип: )  "
        "COMBOBOX(512,100,50,170,0,0,0,HTML форма,Обычная форма) LABEL(10,75,0,0,0,Ширина: ) "
        "NUMBOX(516,100,75,70,0,0,0,100,640)LABEL(10,95,0,0,0,Высота: ) "
        "NUMBOX(520,100,95,70,0,0,0,30,480) }");
    std::vector<std::uint8_t> block(524, 0);
    std::strcpy(reinterpret_cast<char *>(block.data()), "Form1");
    std::strcpy(reinterpret_cast<char *>(block.data() + 256), cp1251::fromUtf8("Новая форма").c_str());
    const std::int32_t values[] = {1, 300, 200};
    std::memcpy(block.data() + 512, values, sizeof values);

    ParamDialog dialog(QStringLiteral("Новая форма"), parseDialogDescription(description),
                       DataBlock(block.data(), std::int32_t(block.size())), 300, 180);
    QImage shot;
    ModalDriver driver([&](QDialog &d) {
        QTest::qWait(300); // let the window system map and paint it
        shot = d.screen()->grabWindow(d.winId()).toImage();
        d.reject();
    });
    EXPECT_EQ(dialog.run(), 0);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(300, 180));
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/kivdialogs-new-form.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}
