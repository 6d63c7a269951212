// The editor window: the error jump, Apply, export and import of code files, the scale
// buttons and the error box's height.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "ide/MapEditorControl.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class MapWinTest : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        TMapFunctions *functions = document()->scriptData()->Functions();
        TMapFunction *f = functions->get_Items(functions->Add("Main"));
        f->Params = "a";
        f->Body = "x = 1;\r\ny = 2;";
    }
    void jump(const char *line)
    {
        editor->ErrorBox->clear();
        editor->ErrorBox->addItem(QString::fromUtf8(line));
        editor->ErrorBox->setCurrentRow(0);
        editor->ErrorBoxDblClick();
    }
    // The line number as set_MarkLine took it (the model counts from 0).
    int markedLine() const { return editor->CodeEditor->model().markedLine() + 1; }
};

TEST_F(MapWinTest, ErrorLineOpensItsFunctionAndMarksTheLine)
{
    jump("Main:12:   ERROR: boom");
    EXPECT_EQ(editor->CurrentFunction, "Main");
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::CodePageIndex);
    EXPECT_EQ(editor->CodeEditor->get_Body(), "x = 1;\r\ny = 2;");
    EXPECT_EQ(markedLine(), 12);
}

TEST_F(MapWinTest, ErrorLinesThatNameNoFunctionDoNothing)
{
    for (const char *line : {"main:12:   ERROR: boom", "no colon at all", "Other:3:   ERROR: x"}) {
        SCOPED_TRACE(line);
        jump(line);
        EXPECT_EQ(editor->CurrentFunction, "");
        EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::MapPageIndex);
    }
    // No line selected.
    editor->ErrorBox->clearSelection();
    editor->ErrorBoxDblClick();
    EXPECT_EQ(editor->CurrentFunction, "");
}

TEST_F(MapWinTest, ErrorLineWithoutANumberOpensTheFunctionAndMarksNothing)
{
    jump("Main:abc:   ERROR: boom");
    EXPECT_EQ(editor->CurrentFunction, "Main");
    EXPECT_LE(markedLine(), 0);
    jump("Main");
    EXPECT_EQ(editor->CurrentFunction, "Main");
}

TEST_F(MapWinTest, ApplyStoresTheBodyOfTheShownFunctionOnly)
{
    editor->CodeEditor->set_Body("changed();");
    editor->SpeedButton1Click(); // no function shown
    TMapFunction *f = document()->scriptData()->Functions()->get_Items(0);
    EXPECT_EQ(f->Body, "x = 1;\r\ny = 2;");
    editor->OpenFunction(0);
    editor->CodeEditor->set_Body("changed();");
    editor->SpeedButton1Click();
    EXPECT_EQ(f->Body, "changed();");
}

TEST_F(MapWinTest, ExportThenImportAddsALineBeforeAndAfterTheBody)
{
    editor->CodeEditor->set_Language(0);
    editor->OpenFunction(0);
    QString filterAsked;
    editor->fileDialogs.saveFileName = [&](const QString &filter) {
        filterAsked = filter;
        return path(QStringLiteral("a.txt"));
    };
    editor->SpeedButton3Click();
    EXPECT_EQ(filterAsked, "JScripts (*.js)|*.js");
    QFile file(path(QStringLiteral("a.js")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "function Main(a)\r\n{\r\nx = 1;\r\ny = 2;\r\n}");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.txt"))));

    editor->fileDialogs.openFileName = [&](const QString &) { return path(QStringLiteral("a.js")); };
    editor->SpeedButton4Click();
    EXPECT_EQ(editor->CodeEditor->get_Body(), "\r\nx = 1;\r\ny = 2;\r\n");
    // The function changes only on Apply.
    EXPECT_EQ(document()->scriptData()->Functions()->get_Items(0)->Body, "x = 1;\r\ny = 2;");
    editor->SpeedButton1Click();
    EXPECT_EQ(document()->scriptData()->Functions()->get_Items(0)->Body, "\r\nx = 1;\r\ny = 2;\r\n");
}

TEST_F(MapWinTest, AnEmptyBodyDoesNotAskForAFile)
{
    editor->CodeEditor->set_Body("");
    bool asked = false;
    editor->fileDialogs.saveFileName = [&](const QString &) { asked = true; return QString(); };
    editor->SpeedButton3Click();
    EXPECT_FALSE(asked);
}

TEST_F(MapWinTest, ImportTakesFilesShorterThanTheLimitOnly)
{
    editor->CodeEditor->set_Language(0);
    const auto writeFile = [&](const QString &name, int size) {
        QByteArray bytes = "h\r\n{";
        bytes += QByteArray(size - bytes.size() - 1, 'x');
        bytes += '}';
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    writeFile(QStringLiteral("fits.js"), 99999);
    writeFile(QStringLiteral("big.js"), 100000);
    editor->CodeEditor->set_Body("old");
    editor->fileDialogs.openFileName = [&](const QString &) { return path(QStringLiteral("big.js")); };
    editor->SpeedButton4Click();
    EXPECT_EQ(editor->CodeEditor->get_Body(), "old");
    editor->fileDialogs.openFileName = [&](const QString &) { return path(QStringLiteral("fits.js")); };
    editor->SpeedButton4Click();
    EXPECT_EQ(editor->CodeEditor->get_Body().size(), 99999u - 5u);
    // A file that cannot be opened leaves the body as it was.
    editor->fileDialogs.openFileName = [&](const QString &) { return path(QStringLiteral("none.js")); };
    editor->SpeedButton4Click();
    EXPECT_EQ(editor->CodeEditor->get_Body().size(), 99999u - 5u);
}

TEST_F(MapWinTest, ScaleButtonsStepThroughTheEntries)
{
    TMapPage *page = editor->MapControl->currentPage();
    ASSERT_NE(page, nullptr);
    editor->ScaleBox->setCurrentIndex(7); // 400
    editor->SpeedButton13Click();
    EXPECT_EQ(editor->ScaleBox->currentIndex(), 7);
    editor->SpeedButton12Click();
    EXPECT_EQ(editor->ScaleBox->currentText(), "300");
    EXPECT_EQ(page->get_Scale(), 300);
    editor->ScaleBox->setCurrentIndex(0);
    editor->SpeedButton12Click();
    EXPECT_EQ(editor->ScaleBox->currentIndex(), 0);
    editor->SpeedButton11Click();
    EXPECT_EQ(editor->ScaleBox->currentText(), "100");
    EXPECT_EQ(page->get_Scale(), 100);

    // A typed scale applies without becoming an entry of the list.
    const int entries = editor->ScaleBox->count();
    editor->ScaleBox->lineEdit()->setText("250");
    QTest::keyClick(editor->ScaleBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(page->get_Scale(), 250);
    EXPECT_EQ(editor->ScaleBox->count(), entries);

    // Without a page nothing changes.
    document()->pages()->Clear();
    editor->ScaleBox->setCurrentIndex(2);
    editor->SpeedButton13Click();
    editor->SpeedButton11Click();
    EXPECT_EQ(editor->ScaleBox->currentIndex(), 2);
}

TEST_F(MapWinTest, PagesAndErrorBox)
{
    EXPECT_EQ(editor->windowTitle(), "Редактор");
    EXPECT_EQ(editor->PageControl1->tabText(0), "Карта");
    EXPECT_EQ(editor->PageControl1->tabText(1), "Код");
    EXPECT_EQ(editor->PageControl1->tabText(2), "Форма");
    EXPECT_LE(editor->errorBoxHeight(), 1);
    editor->setErrorBoxHeight(50);
    EXPECT_EQ(editor->errorBoxHeight(), 50);
    editor->setPageVisible(0, false);
    EXPECT_FALSE(editor->isPageVisible(0));
    EXPECT_EQ(editor->CodeEditor->get_Language(), -1);
}

TEST_F(MapWinTest, ToolBarModesAndEditorEvents)
{
    EXPECT_TRUE(editor->SpeedButton14->isChecked());
    int pictureAsked = 0;
    editor->MapControl->choosePicture = [&pictureAsked] {
        ++pictureAsked;
        return QString();
    };
    const std::pair<QToolButton *, int> clicks[] = {
        {editor->SpeedButton15, 12}, {editor->SpeedButton14, 11}, {editor->SpeedButton16, 14},
        {editor->SpeedButton16, 13}, {editor->SpeedButton17, 3}, {editor->SpeedButton18, 8}};
    for (auto [button, mode] : clicks) {
        button->click();
        EXPECT_EQ(editor->MapControl->mode(), mode) << button->toolTip().toStdString();
    }
    EXPECT_TRUE(editor->SpeedButton14->isChecked());
    EXPECT_EQ(pictureAsked, 1) << "\"Загрузить фон\" asks for a picture";
    EXPECT_FALSE(editor->SpeedButton18->isChecked()) << "no tile cache configured: the tiles stay off";

    TMapPage *page = editor->MapControl->currentPage();
    ASSERT_NE(page, nullptr);
    editor->SpeedButton19->setChecked(true);
    page->BackgroundPicture().Visible = 0;
    editor->MapControl->OnEditorEvent(editor->MapControl, 28);
    EXPECT_FALSE(editor->SpeedButton19->isChecked());
    editor->SpeedButton19->click(); // down: the picture shows
    EXPECT_EQ(page->BackgroundPicture().Visible, 1);
    editor->SpeedButton18->setChecked(true);
    editor->MapControl->OnEditorEvent(editor->MapControl, 29);
    EXPECT_FALSE(editor->SpeedButton18->isChecked());
}

TEST_F(MapWinTest, OwnMaximizeTogglesAndRestores)
{
    const QRect normal = editor->geometry();
    editor->FitMaximized(); // only while own-maximised
    EXPECT_EQ(editor->geometry(), normal);
    editor->ToggleMaximized();
    EXPECT_EQ(editor->WindowState, 2);
    // The frame, not only the inside, fills the width.
    EXPECT_EQ(editor->frameGeometry().left(), editor->screen()->availableGeometry().left());
    EXPECT_EQ(editor->frameGeometry().width(), editor->screen()->availableGeometry().width());
    editor->ToggleMaximized();
    EXPECT_EQ(editor->WindowState, 1);
    EXPECT_EQ(editor->geometry(), normal);
}

TEST_F(MapWinTest, TheWindowSystemsMaximiseGivesTheOwnMaximise)
{
    const QRect normal = editor->geometry();
    editor->setWindowState(editor->windowState() | Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->WindowState == 2; }));
    EXPECT_FALSE(editor->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(editor->frameGeometry().width(), editor->screen()->availableGeometry().width());
    editor->setWindowState(editor->windowState() | Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->WindowState == 1; }));
    EXPECT_EQ(editor->geometry(), normal);
}
