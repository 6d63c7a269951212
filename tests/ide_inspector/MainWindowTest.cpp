// The main window's first show, settings saved at close, the language switch, find and
// replace and the about box, with the real dialog library over a registry of the test's own.
#include "ModalDriver.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "ide/AboutBox.h"
#include "ide/ComponentPalette.h"
#include "ide/DocTypePipeline.h"
#include "ide/Environment.h"
#include "ide/FindReplace.h"
#include "ide/MapEditorControl.h"
#include "ide/UInspector.h"
#include "ide/UObjects.h"
#include "ide/UMapForm.h"
#include "ide/UQPSettings.h"
#include "ide/UQuillpad.h"
#include "ide/designer/TFormDesigner.h"
#include "mapctl/inspectors/TMapLayerInspector.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(dir.filePath("registry.ini")));
        QDir(dir.path()).mkdir("scripts");
        create();
    }
    void TearDown() override
    {
        destroy();
        qunsetenv("KIVQUILLPAD_REGISTRY");
    }
    void create()
    {
        main = std::make_unique<TQuillpad>();
        Environment::instance().main = main.get();
        // The program's dialog library, found beside the program, is the build's here.
        const_cast<TKivDialogs &>(main->dialogs()).setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        inspector = std::make_unique<TInspector>(nullptr, [](const QString &) {});
        Environment::instance().setInspector(inspector.get());
        editor = std::make_unique<TMapWin>(main->dialogs());
        Environment::instance().editor = editor.get();
        main->attachEditor(*editor);
        main->pipeline()->scriptsFolder = dir.filePath("scripts");
        activeX = std::make_unique<PaletteActiveXList>(*main->Palette, classes);
        settingsWindow = std::make_unique<TSettings>(editor->CodeEditor, *activeX, classes);
        settingsWindow->MapControl = editor->MapControl;
        main->SettingsWindow = settingsWindow.get();
    }
    void destroy()
    {
        settingsWindow.reset();
        activeX.reset();
        editor.reset();
        Environment::instance().editor = nullptr;
        main.reset();
        inspector.reset();
    }
    std::string stored(const char *key, const char *name) const { return main->dialogs().LoadSettingFromReg(key, name); }

    QTemporaryDir dir;
    std::unique_ptr<TQuillpad> main;
    std::unique_ptr<TInspector> inspector;
    std::unique_ptr<TMapWin> editor;
    registry::Registry classes;
    std::unique_ptr<PaletteActiveXList> activeX;
    std::unique_ptr<TSettings> settingsWindow;
};

} // namespace

TEST_F(MainWindow, FirstShowDocksTheInspectorsAndKeepsTheEditorsDefaults)
{
    const int ownSize = editor->CodeEditor->FontSize;
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    EXPECT_TRUE(main->Shown);
    EXPECT_EQ(editor->CodeEditor->FontSize, ownSize);
    EXPECT_EQ(settingsWindow->GKLat->text(), "1,0");
    EXPECT_TRUE(main->Palette->activeXClasses().empty());
    EXPECT_EQ(editor->MapControl->layersEditor(), main->layerInspector().editor());
    // Shown inside its host, which shows with the inspector window.
    EXPECT_FALSE(main->layerInspector().editor()->window()->isHidden());
    ASSERT_NE(main->layerInspector().editor()->window(), nullptr);
    EXPECT_EQ(main->layerInspector().editor()->window()->parentWidget(), inspector->Panel5);
}

TEST_F(MainWindow, SettingsSavedAtCloseComeBackAtTheNextShow)
{
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    editor->CodeEditor->SetColor(3, 0x00AA00);
    editor->CodeEditor->FontSize = 22;
    settingsWindow->GCashe->setText("/var/tiles");
    settingsWindow->GProxyPass->setText("secret");
    settingsWindow->PortBox->setValue(8080);
    // The settings window edits the main window's palette.
    activeX->SetList({"{33333333-0000-0000-0000-000000000003}"});
    EXPECT_EQ(main->Palette->activeXButtons().size(), 1u);
    main->close();
    EXPECT_EQ(stored("Quillpad\\CodeEdit", "Color3"), std::to_string(0x00AA00));
    EXPECT_EQ(stored("Quillpad\\CodeEdit", "FontSize"), "22");
    EXPECT_EQ(stored("Quillpad\\Google", "Cashe"), "/var/tiles");
    EXPECT_EQ(stored("Quillpad\\Google", "ProxyPassword"), "");
    EXPECT_EQ(stored("Quillpad\\Google", "KLat"), "1,0");

    destroy();
    create();
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    EXPECT_EQ(editor->CodeEditor->GetColor(3), COLORREF(0x00AA00));
    EXPECT_EQ(editor->CodeEditor->FontSize, 22);
    EXPECT_EQ(settingsWindow->GCashe->text(), "/var/tiles");
    EXPECT_EQ(settingsWindow->PortBox->value(), 8080);
    EXPECT_EQ(settingsWindow->GProxyPass->text(), "");
    EXPECT_EQ(main->Palette->activeXClasses(), std::vector<std::string>{"{33333333-0000-0000-0000-000000000003}"});
}

TEST_F(MainWindow, StoredTileSettingsReachTheMapEditorAtTheFirstShow)
{
    main->dialogs().SaveSettingToReg("Quillpad\\Google", "Cashe", "/var/tiles/map.tlz");
    main->dialogs().SaveSettingToReg("Quillpad\\Google", "Proxy", "proxy.local");
    main->dialogs().SaveSettingToReg("Quillpad\\Google", "ProxyPort", "3128");
    main->dialogs().SaveSettingToReg("Quillpad\\Google", "Download", "1");
    main->dialogs().SaveSettingToReg("Quillpad\\Google", "KLat", "0,5");
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    TKivStradaED &map = *editor->MapControl;
    EXPECT_EQ(map.GoogleCashe, "/var/tiles/map.tlz");
    EXPECT_EQ(map.TileProxy, "proxy.local");
    EXPECT_EQ(map.TileProxyPort, 3128);
    EXPECT_TRUE(map.TileDownload);
    EXPECT_DOUBLE_EQ(map.KLat, 0.5);
    EXPECT_DOUBLE_EQ(map.KLon, 1.0);
    // A change in the settings window reaches the editor through "Ok".
    settingsWindow->GKLon->setText("2.5");
    settingsWindow->GDownload->setChecked(false);
    settingsWindow->OkClick();
    EXPECT_DOUBLE_EQ(map.KLon, 2.5);
    EXPECT_FALSE(map.TileDownload);
}

TEST_F(MainWindow, LanguageSwitch)
{
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    TMapFunctions *functions = editor->document()->scriptData()->Functions();
    functions->set_LanguageName("JScript");
    main->setLanguageMarks(0);
    const auto fillCodePage = [&] {
        editor->CodeEditor->set_Title("function f() {");
        editor->CodeEditor->set_Body("return 1;");
        editor->CurrentFunction = "f";
    };

    // Any answer but the first button keeps the language, yet the code page is emptied and
    // highlights the chosen language.
    fillCodePage();
    {
        ModalDriver driver([](QDialog &d) { d.reject(); });
        main->VBScriptItem->trigger();
        EXPECT_TRUE(driver.answered());
    }
    EXPECT_EQ(functions->get_LanguageName(), "JScript");
    EXPECT_TRUE(main->JScriptItem->isChecked());
    EXPECT_FALSE(main->VBScriptItem->isChecked());
    EXPECT_EQ(editor->CodeEditor->get_Body(), "");
    EXPECT_EQ(editor->CurrentFunction, "");
    EXPECT_EQ(editor->CodeEditor->get_Language(), 1);

    fillCodePage();
    {
        ModalDriver driver([](QDialog &d) { d.accept(); });
        main->VBScriptItem->trigger();
        EXPECT_TRUE(driver.answered());
    }
    EXPECT_EQ(functions->get_LanguageName(), "VBScript");
    EXPECT_TRUE(main->VBScriptItem->isChecked());
    EXPECT_FALSE(main->JScriptItem->isChecked());
    EXPECT_EQ(editor->CodeEditor->get_Body(), "");

    // The checked item does nothing at all.
    fillCodePage();
    {
        ModalDriver driver([](QDialog &d) {
            ADD_FAILURE() << "no question for the checked language";
            d.reject();
        }, 200);
        main->VBScriptItem->trigger();
        QTest::qWait(250);
    }
    EXPECT_TRUE(main->VBScriptItem->isChecked());
    EXPECT_EQ(editor->CodeEditor->get_Body(), "return 1;");
}

TEST(FindReplaceText, OneOrAllWithOrWithoutCase)
{
    const std::string cyrUpper = cp1251::fromUtf8("ПРИВЕТ"), cyrLower = cp1251::fromUtf8("привет");
    const struct {
        std::string text, find, replacement;
        bool all, matchCase;
        std::string expected;
    } cases[] = {
        {"abc abc ABC", "abc", "x", false, true, "x abc ABC"},
        {"abc abc ABC", "abc", "x", true, true, "x x ABC"},
        {"ABC abc", "abc", "x", false, false, "x abc"},
        {"abc abc ABC", "abc", "x", true, false, "x x x"},
        {"aaa", "aa", "a", true, true, "aa"},
        {"abc", "", "x", true, true, "abc"},
        {"abc", "zz", "x", true, false, "abc"},
        {cyrUpper + " " + cyrLower, cyrLower, "x", true, false, "x x"},
        {cyrUpper + " " + cyrLower, cyrLower, "x", true, true, cyrUpper + " x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findreplace::ReplaceText(c.text, c.find, c.replacement, c.all, c.matchCase), c.expected) << c.text;
}

TEST_F(MainWindow, FindAndReplaceWorkInTheActiveEditor)
{
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    // On the map page there is no editor to search.
    editor->PageControl1->setCurrentIndex(TMapWin::MapPageIndex);
    main->FindClick();
    EXPECT_FALSE(main->FindDialog1->isVisible());
    EXPECT_EQ(main->activeEditor(), nullptr);

    editor->PageControl1->setCurrentIndex(TMapWin::CodePageIndex);
    ASSERT_EQ(main->activeEditor(), editor->CodeEditor);
    editor->CodeEditor->set_Body("one two one\r\nONE");
    main->ReplaceClick();
    EXPECT_TRUE(main->ReplaceDialog1->isVisible());
    main->ReplaceDialog1->FindEdit->setText("one");
    main->ReplaceDialog1->ReplaceEdit->setText("1");
    main->ReplaceDialogReplace(*main->ReplaceDialog1, FindReplaceDialog::ReplaceOne);
    EXPECT_EQ(editor->CodeEditor->get_Body(), "1 two one\r\nONE");
    main->ReplaceDialogReplace(*main->ReplaceDialog1, FindReplaceDialog::ReplaceNone);
    EXPECT_EQ(editor->CodeEditor->get_Body(), "1 two one\r\nONE");
    main->ReplaceDialogReplace(*main->ReplaceDialog1, FindReplaceDialog::ReplaceAll);
    EXPECT_EQ(editor->CodeEditor->get_Body(), "1 two 1\r\n1");

    // A search that finds nothing more closes its dialog and says so.
    main->FindClick();
    main->FindDialog1->FindEdit->setText("two");
    main->FindDialog1->OnFind();
    EXPECT_TRUE(main->FindDialog1->isVisible());
    EXPECT_EQ(editor->CodeEditor->get_SelectedText(), "two");
    {
        ModalDriver driver([](QDialog &d) { d.accept(); });
        main->FindDialog1->OnFind();
        EXPECT_TRUE(driver.answered());
    }
    EXPECT_FALSE(main->FindDialog1->isVisible());

    // On the form page an HTML form's text is searched, but nothing while the designer shows.
    editor->PageControl1->setCurrentIndex(TMapWin::DesignerPageIndex);
    EXPECT_EQ(main->activeEditor(), nullptr);
    TMapForms *forms = editor->document()->scriptData()->Forms();
    forms->get_Form(forms->Add("Page", TMapForm::HtmlForm))->set_Code("<p>one</p>");
    editor->Designer->EditForm("Page");
    EXPECT_EQ(main->activeEditor(), editor->FormCodeEditor);
    forms->get_Form(forms->Add("Dialog", TMapForm::DesignedForm));
    editor->Designer->EditForm("Dialog");
    EXPECT_EQ(main->activeEditor(), nullptr);
}

TEST_F(MainWindow, FindAndReplaceOpenWithTheSampleFocusedAndSelected)
{
    // Ctrl+F and Ctrl+R put the keyboard in the sample field, its text selected, however the
    // dialog was left: what the user types next replaces the sample, also after a button last
    // had the focus and the dialog was closed, or while it is still open.
    main->show();
    QCoreApplication::processEvents();
    editor->PageControl1->setCurrentIndex(TMapWin::CodePageIndex);
    editor->CodeEditor->set_Body("alpha beta");
    ASSERT_TRUE(editor->CodeEditor->FindTextA("beta"));
    struct Case {
        void (TQuillpad::*open)();
        FindReplaceDialog *TQuillpad::*dialog;
    };
    for (const Case &c : {Case{&TQuillpad::FindClick, &TQuillpad::FindDialog1},
                          Case{&TQuillpad::ReplaceClick, &TQuillpad::ReplaceDialog1}}) {
        FindReplaceDialog &dialog = *((*main).*c.dialog);
        for (const bool closeFirst : {true, false}) {
            ((*main).*c.open)();
            QCoreApplication::processEvents();
            QPushButton *button = dialog.findChildren<QPushButton *>().last();
            button->setFocus();
            ASSERT_EQ(dialog.focusWidget(), button);
            if (closeFirst) {
                dialog.close();
                QCoreApplication::processEvents();
            }
            ((*main).*c.open)();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.FindEdit) << dialog.windowTitle().toStdString() << closeFirst;
            EXPECT_EQ(dialog.FindEdit->text(), "beta");
            EXPECT_EQ(dialog.FindEdit->selectedText(), "beta") << closeFirst;
            dialog.close();
        }
    }
}

TEST_F(MainWindow, ToolButtonsShowTheirHintsWhileAnotherWindowOfTheProgramIsActive)
{
    // The run button's hint shows while the user works in the editor window, and the editor's
    // hints while the main window is the active one.
    main->show();
    editor->show();
    QCoreApplication::processEvents();
    TObjectsForm objects(main->dialogs());
    const std::vector<QWidget *> windows{main.get(), editor.get(), inspector.get(), &objects};
    for (QWidget *window : windows)
        EXPECT_TRUE(window->testAttribute(Qt::WA_AlwaysShowToolTips)) << window->windowTitle().toStdString();

    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QTest::mouseMove(main->RunButton, QPoint(5, 5));
    QTest::mouseMove(main->RunButton, QPoint(8, 8));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), main->RunButton->toolTip());
    QToolTip::hideText();
}

TEST(FindReplaceWindows, HaveADialogBorderOfOneSize)
{
    for (const bool withReplace : {false, true}) {
        FindReplaceDialog dialog(withReplace);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << withReplace;
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << withReplace;
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint)) << withReplace;
    }
}

TEST(AboutBox, DescriptionAndLogo)
{
    EXPECT_EQ(about::Description("1", "02"),
              "{CANCELBUTTON(1,200,180,70,25,0,Ok)GROUPBOX(10,4,106,211,0,0,) { IMAGE(0,3,8,100,200,0) }"
              "LABELEX(132,10,0,0,Arial Black,0,10,BOLD,KIV) LABELEX(130,15,0,0,Arial Black,0,26,BOLD,Quillpad) "
              "LABEL(130,80,0,0,0,Version 1.02 [Build 20080623]) LABEL(130,100,0,0,0,Copyright KIV 2008) "
              "LABEL(130,120,0,0,16711680,www.kiv.example) LABEL(130,140,0,0,0,Technical support: ) "
              "LABEL(230,140,0,0,16711680,support@kiv.example) }");
    QImage logo(100, 200, QImage::Format_RGB32);
    logo.fill(Qt::white);
    logo.setPixel(1, 0, qRgb(0x11, 0x22, 0x33));
    logo.setPixel(0, 1, qRgb(0xFF, 0, 0));
    const std::vector<std::uint8_t> block = about::DataBlock(logo);
    ASSERT_EQ(block.size(), 8u + 100u * 200u * 4u);
    const auto at = [&](std::size_t offset) {
        return std::uint32_t(block[offset]) | std::uint32_t(block[offset + 1]) << 8 |
               std::uint32_t(block[offset + 2]) << 16 | std::uint32_t(block[offset + 3]) << 24;
    };
    EXPECT_EQ(at(0), 100u);
    EXPECT_EQ(at(4), 200u);
    EXPECT_EQ(at(8), 0xFFFFFFu);
    EXPECT_EQ(at(8 + 4), 0x332211u);       // second pixel of the first row, as COLORREF
    EXPECT_EQ(at(8 + 100 * 4), 0x0000FFu); // first pixel of the second row: red
    EXPECT_EQ(about::Logo().size(), QSize(100, 200));
}
