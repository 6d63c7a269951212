// A picture of the main window and the editor window as a real window system shows them,
// kept with the build for people to look at. It runs only under Xvfb; elsewhere it is skipped.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using Screenshot = IdeFixture;

TEST_F(Screenshot, MainAndEditorWindows)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    main->show();
    QTest::qWait(300); // the first showing runs the pipeline, which starts a new document
    TMapFunctions *functions = document()->scriptData()->Functions();
    TMapFunction *f = functions->get_Items(functions->Add("Main"));
    f->Body = "var x = 1;\r\neditor.alert(x);";
    editor->CodeEditor->set_Language(0);
    editor->OpenFunction(0);
    editor->ErrorBox->addItem("Main:2:   ERROR: x is undefined");
    editor->setErrorBoxHeight(50);
    QTest::qWait(500);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(main->frameGeometry().width(), 1000);
    EXPECT_GE(editor->geometry().top(), main->geometry().bottom());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/ide-main-window.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}
