// The document-type pipeline with design-time script templates in a temporary "scripts"
// folder, run by the real script engines.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "ide/MapEditorControl.h"
#include "platform/script/ScriptControl.h"
#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class RecordingTemplates : public TemplateChooser {
public:
    std::optional<QString> ChooseTemplate() override
    {
        ++asked;
        return answer;
    }
    bool HasTemplates() const override { return offered; }
    int asked = 0;
    bool offered = true;
    std::optional<QString> answer;
};

// What the pipeline asks of the object-model inspector, in order: "clear", "tree N",
// "dictionary".
class RecordingInspector : public InspectorTool {
public:
    void FormDestroy() override { calls.push_back("clear"); }
    void LoadTree(int kind) override { calls.push_back("tree " + std::to_string(kind)); }
    void LoadDictionary(const std::string &) override { calls.push_back("dictionary"); }
    void ShowPanel(Panel panel) override { panels.push_back(panel); }
    std::vector<std::string> calls;
    std::vector<Panel> panels;
};

class RecordingObjects : public ObjectsWindow {
public:
    void ClearScriptAddedFunctions() override { added.clear(); }
    void AddScriptAddedFunction(const std::string &name) override { added.push_back(name); }
    void Refresh() override { ++refreshed; }
    std::vector<std::string> added;
    int refreshed = 0;
};

} // namespace

class PipelineTest : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        Environment::instance().setTemplates(&templates);
        Environment::instance().setObjects(&objects);
        Environment::instance().setInspector(&inspector);
    }
    QString typeScript(const char *type) { return QDir(scripts()).filePath(QString::fromLatin1(type) + ".vmd"); }
    void run(const QString &fileName, const QString &templatePath = QString())
    {
        main->pipeline()->RunPipeline(fileName, templatePath);
    }
    RecordingTemplates templates;
    RecordingObjects objects;
    RecordingInspector inspector;
};

TEST_F(PipelineTest, DocTypeFindsItsDesignScriptInTheScriptsFolder)
{
    ASSERT_TRUE(WriteDocument(typeScript("city"), "QUILLPAD",
        {{"Main", "", "editor.Script(\"DEBUGER\") = \"{F50D2387-27FB-49E4-AD63-809AD465B954}\";\r\n"
                      "editor.Script(\"ROVIVUVOR\") = 0;\r\n"
                      "editor.Script(\"ADDFUNCTION\") = \"OnStart() { return 1; }\";"}}));
    const QString doc = path("doc.vmd");
    ASSERT_TRUE(WriteDocument(doc, "city", {}));
    run(doc);
    EXPECT_EQ(templates.asked, 0);
    EXPECT_EQ(main->pipeline()->designData().Functions()->get_Count(), 1);
    EXPECT_EQ(GuidToString(main->pipeline()->runtimeClass()), "{F50D2387-27FB-49E4-AD63-809AD465B954}");
    EXPECT_FALSE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::CodePageIndex);
    EXPECT_EQ(document()->scriptData()->Functions()->IndexOfName("OnStart"), 0);
    EXPECT_EQ(objects.added, std::vector<std::string>{"OnStart"});
    EXPECT_EQ(objects.refreshed, 1);
    // The document gained the default menu.
    TMapMenus *menus = document()->scriptData()->Menus();
    ASSERT_EQ(menus->get_Count(), 1);
    EXPECT_EQ(menus->get_Menu(0)->get_Name(), "Main_menu");

    // The next run starts afresh: the class id and the pages are reset before the script.
    ASSERT_TRUE(WriteDocument(doc, "missing", {}));
    run(doc);
    EXPECT_TRUE(main->pipeline()->runtimeClass().isNull());
    EXPECT_EQ(main->pipeline()->designData().Functions()->get_Count(), 0);
    EXPECT_TRUE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::MapPageIndex);
    EXPECT_TRUE(objects.added.empty());
}

TEST_F(PipelineTest, TypeFilesOtherThanDesignScriptsCountAsAbsent)
{
    ASSERT_TRUE(WriteDocument(typeScript("plain"), "SOMETHING", {{"Main", "", "editor.Script(\"ROVIVUVOR\") = 0;"}}));
    const QString doc = path("doc.vmd");
    ASSERT_TRUE(WriteDocument(doc, "plain", {}));
    run(doc);
    EXPECT_EQ(main->pipeline()->designData().Functions()->get_Count(), 0);
    EXPECT_TRUE(editor->isPageVisible(TMapWin::MapPageIndex));
}

TEST_F(PipelineTest, DocTypeIsOnlyAPlainNameInsideTheScriptsFolder)
{
    // A design script outside the scripts folder is never reached through a DocType.
    ASSERT_TRUE(WriteDocument(path("evil.vmd"), "QUILLPAD", {{"Main", "", "editor.Script(\"ROVIVUVOR\") = 0;"}}));
    for (const char *type : {"../evil", "..", "a/b", "a\\b", "c:evil"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(main->pipeline()->TypeScriptPath(type), QString());
        const QString doc = path("doc.vmd");
        ASSERT_TRUE(WriteDocument(doc, type, {}));
        run(doc);
        EXPECT_TRUE(editor->isPageVisible(TMapWin::MapPageIndex));
    }
    EXPECT_EQ(main->pipeline()->TypeScriptPath("city"), typeScript("city"));
}

TEST_F(PipelineTest, NewDocumentAsksForATemplateAndGetsADefaultLayer)
{
    run(QString());
    EXPECT_EQ(templates.asked, 1);
    EXPECT_EQ(main->pipeline()->designData().Functions()->get_Count(), 0);
    TMapPage *page = document()->pages()->get_Page(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->get_LayerCount(), 1);
    EXPECT_EQ(page->get_Layer(0)->name(), "New layer");
    EXPECT_EQ(page->currentLayerIndex(), 0);

    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD", {{"Main", "", "editor.Script(\"FORMEDITOR\") = false;"}}));
    templates.answer = path("t.vmd");
    run(QString());
    EXPECT_FALSE(editor->isPageVisible(TMapWin::DesignerPageIndex));
}

TEST_F(PipelineTest, AllPagesHiddenLeavesTheCodePage)
{
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Main", "", "editor.Script(\"ROVIVUVOR\") = 0; editor.Script(\"CODEEDITOR\") = 0;"
                      " editor.Script(\"FORMEDITOR\") = 0;"}}));
    run(QString(), path("t.vmd"));
    EXPECT_TRUE(editor->isPageVisible(TMapWin::CodePageIndex));
    EXPECT_FALSE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::CodePageIndex);
}

TEST_F(PipelineTest, WithoutMainOnlyFunctionsAreDefinedAndErrorsAreSwallowed)
{
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Setup", "", "editor.Script(\"ROVIVUVOR\") = 0;"}}));
    run(QString(), path("t.vmd"));
    EXPECT_TRUE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_TRUE(main->pipeline()->engine()->hasProcedure("Setup"));

    // A failing script keeps what it did before the error.
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Main", "", "editor.Script(\"ROVIVUVOR\") = 0;\r\nundefinedThing.call();\r\neditor.Script(\"CODEEDITOR\") = 0;"}}));
    run(QString(), path("t.vmd"));
    EXPECT_FALSE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_TRUE(editor->isPageVisible(TMapWin::CodePageIndex));
    EXPECT_EQ(main->pipeline()->engine()->Error().Number(), 0);
}

TEST_F(PipelineTest, VBScriptDesignScriptAndLanguageMarks)
{
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Main", "", "editor.AddVariable \"counter\"\r\ncounter = 3\r\n"
                      "editor.Script(\"SCRIPTTYPE\") = \"vbtype\""}}, 1));
    const QString doc = path("doc.vmd");
    ASSERT_TRUE(WriteDocument(doc, "", {}, 1));
    run(doc, path("t.vmd"));
    EXPECT_EQ(document()->values()->GetValue(TMapDocument::DocType), "vbtype");
    EXPECT_TRUE(main->VBScriptItem->isChecked());
    EXPECT_FALSE(main->JScriptItem->isChecked());
    EXPECT_EQ(editor->CodeEditor->get_Language(), 1);
    EXPECT_EQ(editor->CurrentFunction, "");
}

TEST_F(PipelineTest, DesignScriptsAskThroughTheDialogService)
{
    main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Main", "", cp1251::fromUtf8("r = MsgBox(\"Создать слой?\", vbYesNo + vbQuestion)\r\n"
                                       "n = InputBox(\"Имя слоя:\", \"Новый слой\", \"слой\")\r\n"
                                       "editor.Script(\"SCRIPTTYPE\") = r & n")}}, 1));
    const QString doc = path("doc.vmd");
    ASSERT_TRUE(WriteDocument(doc, "", {}, 1));
    {
        DialogSequence boxes({
            [](QDialog &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Kiv Quillpad"));
                EXPECT_TRUE(dialogText(d).contains(QStringLiteral("Создать слой?")));
                clickButton(d, QStringLiteral("Нет"));
            },
            [](QDialog &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Новый слой"));
                auto *edit = d.findChild<QLineEdit *>();
                ASSERT_TRUE(edit);
                EXPECT_EQ(edit->text(), QStringLiteral("слой"));
                edit->setText(QStringLiteral("дороги"));
                clickButton(d, QStringLiteral("Ok"));
            },
        });
        run(doc, path("t.vmd"));
    }
    EXPECT_EQ(document()->values()->GetValue(TMapDocument::DocType), cp1251::fromUtf8("7дороги"));
}

TEST_F(PipelineTest, ABoxOfALongDesignScriptTakesTheUsersAnswer)
{
    // The stop window shows at the first step; a box the script shows after it (alert, MsgBox,
    // InputBox) still takes the user's clicks and keys.
    main->pipeline()->stopPatienceMs = 0;
    main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD",
        {{"Main", "", "For i = 1 To 10000: x = x + i: Next\r\n"
                      "editor.alert \"Long\"\r\n"
                      "editor.Script(\"SCRIPTTYPE\") = MsgBox(\"Go on?\", vbYesNo) & InputBox(\"Name\")"}}, 1));
    const QString doc = path("doc.vmd");
    ASSERT_TRUE(WriteDocument(doc, "", {}, 1));
    {
        DialogSequence boxes({
            [](QDialog &d) { clickButton(d, QStringLiteral("Ok")); },
            [](QDialog &d) { clickButton(d, QStringLiteral("Да")); },
            [](QDialog &d) {
                QTest::keyClicks(d.findChild<QLineEdit *>(), "typed");
                clickButton(d, QStringLiteral("Ok"));
            },
        });
        run(doc, path("t.vmd"));
    }
    EXPECT_EQ(document()->values()->GetValue(TMapDocument::DocType), "6typed");
}

TEST_F(PipelineTest, AnEndlessDesignScriptIsStoppedByTheUserOrByClosing)
{
    main->pipeline()->stopPatienceMs = 0; // the stop window shows at the first step
    enum class Action { Button, Escape, CloseMain };
    const struct {
        int language;
        const char *body;
    } scripts[] = {
        {0, "editor.Script(\"ROVIVUVOR\") = 0;\r\nwhile (true) {}\r\neditor.Script(\"CODEEDITOR\") = 0;"},
        {1, "editor.Script(\"ROVIVUVOR\") = 0\r\nDo\r\nLoop\r\neditor.Script(\"CODEEDITOR\") = 0"},
    };
    for (const Action action : {Action::Button, Action::Escape, Action::CloseMain}) {
        for (const auto &script : scripts) {
            SCOPED_TRACE(std::string(script.body) + " / " + std::to_string(int(action)));
            ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD", {{"Main", "", script.body}}, script.language));
            QLineEdit elsewhere; // the user's input reaches only the stop window
            elsewhere.show();
            bool acted = false;
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, [&] {
                QWidget *window = main->pipeline()->stopWindow();
                if (acted || !window || !window->isVisible()) return;
                acted = true;
                QTest::keyClicks(&elsewhere, "typed");
                switch (action) {
                case Action::Button: QTest::mouseClick(window->findChild<QPushButton *>(), Qt::LeftButton); break;
                case Action::Escape: QTest::keyClick(&elsewhere, Qt::Key_Escape); break;
                case Action::CloseMain: main->close(); break;
                }
            });
            user.start(1);
            run(QString(), path("t.vmd"));
            EXPECT_TRUE(acted);
            EXPECT_FALSE(main->pipeline()->designScriptRunning());
            EXPECT_TRUE(elsewhere.text().isEmpty()) << elsewhere.text().toStdString();
            // What the script did before the loop stays; nothing after it ran.
            EXPECT_FALSE(editor->isPageVisible(TMapWin::MapPageIndex));
            EXPECT_TRUE(editor->isPageVisible(TMapWin::CodePageIndex));
            if (action == Action::CloseMain) {
                // The close goes on once the script has ended, with its question about the
                // changed document, answered "Нет".
                QTimer answer;
                QObject::connect(&answer, &QTimer::timeout, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                        box->done(QMessageBox::No);
                });
                answer.start(5);
                QCoreApplication::processEvents();
                EXPECT_EQ(main->pipeline()->engine(), nullptr);
            }
        }
    }
    // The environment works on: the next design-time script runs to its end.
    ASSERT_TRUE(WriteDocument(path("t.vmd"), "QUILLPAD", {{"Main", "", "editor.Script(\"CODEEDITOR\") = 0;"}}));
    run(QString(), path("t.vmd"));
    EXPECT_TRUE(editor->isPageVisible(TMapWin::MapPageIndex));
    EXPECT_FALSE(editor->isPageVisible(TMapWin::CodePageIndex));
    EXPECT_EQ(main->pipeline()->stopWindow(), nullptr);
}

TEST_F(PipelineTest, OnlyANewDocumentIsOfferedTemplatesAndOnlyWhenThereAreSome)
{
    // An opened document without a type has no design-time script; nothing is offered.
    ASSERT_TRUE(WriteDocument(path("plain.vmd"), "", {}));
    run(path("plain.vmd"));
    EXPECT_EQ(templates.asked, 0);
    templates.offered = false;
    run(QString());
    EXPECT_EQ(templates.asked, 0);
    templates.offered = true;
    run(QString());
    EXPECT_EQ(templates.asked, 1);
}

TEST_F(PipelineTest, TheObjectModelShowsUnlessTheDesignScriptGivesADictionary)
{
    using Calls = std::vector<std::string>;
    main->DocumentKind = 0;
    run(QString());
    EXPECT_EQ(inspector.calls, (Calls{"clear", "tree 0"}));

    inspector.calls.clear();
    ASSERT_TRUE(WriteDocument(path("dict.vmd"), "QUILLPAD",
                              {{"Main", "", "editor.Script(\"DICTIONARY\") = \"|\\r\\nIX|Doc|d|\\r\\n\";"}}));
    run(QString(), path("dict.vmd"));
    EXPECT_EQ(inspector.calls, (Calls{"clear", "dictionary"}));

    // A script of the other product: its kind decides (the tree has nothing for it).
    inspector.calls.clear();
    main->DocumentKind = 10;
    run(QString());
    EXPECT_EQ(inspector.calls, (Calls{"clear", "tree 10"}));
}

TEST_F(PipelineTest, TheInspectorShowsThePanelOfTheSelectedPageEvenWhenItWasCurrent)
{
    main->Shown = true;
    editor->PageControl1->setCurrentIndex(TMapWin::MapPageIndex);
    inspector.panels.clear();
    run(QString());
    ASSERT_FALSE(inspector.panels.empty());
    EXPECT_EQ(inspector.panels.back(), InspectorTool::MapInspectorsPanel);
    main->Shown = false;
}
