// A picture of the main window and the editor window as a real window system shows them,
// kept with the build for people to look at. It runs only under Xvfb; elsewhere it is skipped.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapForms.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "scriptbase/DesignControls.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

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

TEST_F(Screenshot, FormDesignerWithASelectedControl)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    main->show();
    QTest::qWait(300);
    Environment::instance().setDesigner(editor->Designer);
    TMapForms *forms = document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("Order", TMapForm::DesignedForm));
    form->set_Caption(cp1251::fromUtf8("Заказ"));
    form->SetSize(360, 240);
    form->set_Code(cp1251::fromUtf8(
        "FORM()\r\n{\r\n"
        "TQFGROUPBOX(Name=\"Customer\" Caption=\"Покупатель\" Left=\"8\" Top=\"8\" Width=\"220\" Height=\"100\" )\r\n"
        "{\r\nTQFLABEL(Caption=\"Имя:\" Left=\"12\" Top=\"28\" )\r\n"
        "TQFEDIT(Name=\"CustomerName\" Text=\"Иванов\" Left=\"60\" Top=\"24\" Width=\"140\" )\r\n"
        "TQFCHECKBOX(Caption=\"Доставка\" Left=\"12\" Top=\"60\" Checked=\"true\" )\r\n}\r\n"
        "TQFLISTBOX(Left=\"240\" Top=\"12\" Width=\"108\" Height=\"96\" )\r\n"
        "TQFBUTTON(Name=\"Ok\" Caption=\"Заказать\" Left=\"180\" Top=\"180\" )\r\n"
        "TQFBUTTON(Name=\"Cancel\" Caption=\"Отмена\" Left=\"264\" Top=\"180\" )\r\n\r\n}"));
    editor->Designer->EditForm("Order");
    QTest::qWait(300);
    QWidget *surface = editor->Designer->DesignForm.data();
    ASSERT_TRUE(surface);
    // The user clicks the edit inside the group box.
    const TQFControlBase *edit = OwnedDesignControls(OwnedDesignControls(surface)[0]->widget())[1];
    QWindow *window = editor->windowHandle();
    const QPoint inside = window->mapFromGlobal(edit->widget()->mapToGlobal(QPoint(20, 10)));
    QTest::mouseClick(window, Qt::LeftButton, {}, inside);
    ASSERT_EQ(editor->Designer->CurrentDesignLib(), edit->Tag());
    QTest::qWait(300);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    // The red frame runs two pixels outside the edit.
    const QPoint corner = edit->widget()->mapToGlobal(QPoint(-2, edit->widget()->height() / 2));
    EXPECT_EQ(shot.pixelColor(corner), QColor(255, 0, 0));
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/ide-form-designer.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    Environment::instance().setDesigner(nullptr);
}
