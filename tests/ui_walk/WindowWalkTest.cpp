// Walks every top-level window and dialog of the environment and of the run-time, each shown
// as the program shows it, and checks that each shows its whole text and lies inside the
// screen's available area. ctest runs the walk on screens of 1366x768 and 1920x1080.
#include "TextFit.h"

#include "tests/ide_windows/TemplateFixture.h"
#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "ide/AboutBox.h"
#include "ide/ComponentPalette.h"
#include "ide/ControlClasses.h"
#include "ide/DocTypePipeline.h"
#include "ide/MapEditorControl.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "scriptbase/DesignControls.h"
#include "ide/Environment.h"
#include "ide/FileDialogs.h"
#include "ide/FindReplace.h"
#include "ide/HandlerChooser.h"
#include "ide/ObjectValueEditors.h"
#include "ide/UInspector.h"
#include "ide/UMapForm.h"
#include "ide/UObjects.h"
#include "ide/UQPSettings.h"
#include "ide/UQuillpad.h"
#include "ide/UStartWin.h"
#include "ide/UTemplForm.h"
#include "mapctl/dialogs/TCommEdit.h"
#include "mapctl/dialogs/TMarksList.h"
#include "mapctl/dialogs/TVMarkEdit.h"
#include "mapctl/inspectors/LayerDialogs.h"
#include "mapctl/inspectors/PictureDialog.h"
#include "mapctl/inspectors/TMapLayerInspector.h"
#include "mapctl/inspectors/TMapLayersEditor.h"
#include "mapctl/inspectors/TMapObjEdit.h"
#include "mapctl/inspectors/TMapPropertyInspector.h"
#include "mapctl/toolwindows/TMapFind.h"
#include "mapctl/toolwindows/TMapStateSelector.h"
#include "mapctl/toolwindows/TNodeEdit.h"
#include "platform/registry/Registry.h"
#include "platform/secrets/SecretStore.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FontDialog.h"
#include "platform/vcl/FormPosition.h"
#include "platform/vcl/QtTranslations.h"
#include "platform/vcl/TFont.h"
#include "platform/vcl/TStrings.h"
#include "platform/vcl/ValueListEditor.h"
#include "runtime/RunSession.h"
#include "runtime/RunWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QColorDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

// Checks one window: where it lies and every text it shows.
void inspect(QWidget &window, const std::string &name)
{
    QApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    const QString outside = walk::OutsideArea(window, area);
    EXPECT_TRUE(outside.isEmpty()) << name << " «" << window.windowTitle().toStdString() << "»: "
                                   << outside.toStdString();
    const QString title = walk::CutTitle(window);
    EXPECT_TRUE(title.isEmpty()) << name << " «" << window.windowTitle().toStdString() << "»: " << title.toStdString();
    for (const walk::CutText &cut : walk::CutTexts(window))
        ADD_FAILURE() << name << " «" << window.windowTitle().toStdString() << "»: " << cut.widget.toStdString()
                      << " «" << cut.text.toStdString() << "» " << cut.why.toStdString();
}

// Checks every modal dialog that shows up while `open` runs, then closes it as Escape
// would; the dialogs a first one leads to (a warning after a cancel) are checked too.
// At least one must show up.
void inspectModal(const std::string &name, const std::function<void()> &open)
{
    // Guarded, so that a later dialog made where a closed one was is checked too.
    std::vector<QPointer<QDialog>> seen;
    int checked = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (std::find(seen.begin(), seen.end(), dialog) == seen.end() && clock.elapsed() < 10000) {
            seen.emplace_back(dialog);
            ++checked;
            QTest::qWait(20); // the dialog is laid out and placed once shown
            inspect(*dialog, name);
        }
        dialog->reject();
    });
    timer.start();
    open();
    EXPECT_GT(checked, 0) << name << ": no dialog was shown";
}

// A desktop without a password store.
class NoSecretStore final : public secrets::SecretStore {
public:
    void read(const QString &, QObject *receiver, ReadDone done) override
    {
        QTimer::singleShot(0, receiver, [done] { done(secrets::Answer::Unavailable, QString()); });
    }
    void write(const QString &, const QString &, QObject *receiver, WriteDone done) override { unavailable(receiver, done); }
    void remove(const QString &, QObject *receiver, WriteDone done) override { unavailable(receiver, done); }

private:
    static void unavailable(QObject *receiver, const WriteDone &done)
    {
        QTimer::singleShot(0, receiver, [done] { done(secrets::Answer::Unavailable); });
    }
};

// The environment's windows, created and tied together as the program does.
struct Program {
    Program()
    {
        QDir(dir.path()).mkdir("scripts");
        main = std::make_unique<TQuillpad>();
        main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        Environment &env = Environment::instance();
        env.main = main.get();
        splash = std::make_unique<TStartForm>(main->MajorVersion, main->MinorVersion);
        env.splash = splash.get();
        inspector = std::make_unique<TInspector>(nullptr, [](const QString &) {});
        env.setInspector(inspector.get());
        objects = std::make_unique<TObjectsForm>(main->dialogs());
        env.setObjects(objects.get());
        editor = std::make_unique<TMapWin>(main->dialogs());
        env.editor = editor.get();
        env.setDesigner(editor->Designer);
        inspector->FollowDesigner(*editor->Designer);
        main->attachEditor(*editor);
        main->pipeline()->scriptsFolder = QDir(dir.path()).filePath("scripts");
        controls::RegisterControlClasses();
        controls::WriteControlEntries(classes, QStringLiteral(QP_PROGRAM_DIR));
        activeX = std::make_unique<PaletteActiveXList>(*main->Palette, classes);
        settings = std::make_unique<TSettings>(editor->CodeEditor, *activeX, classes, main.get());
        settings->MapControl = editor->MapControl;
        main->SettingsWindow = settings.get();
        main->show();
        QTest::qWait(300); // the first showing runs the pipeline, which starts a new document
        splash->hide();
        fillDocument();
        objects->Refresh();
    }
    ~Program()
    {
        main->SettingsWindow = nullptr;
        Environment &env = Environment::instance();
        env.setDesigner(nullptr);
        settings.reset();
        editor.reset();
        objects.reset();
        inspector.reset();
        env.splash = nullptr;
        splash.reset();
        main.reset();
        env.setObjects(nullptr);
        env.setInspector(nullptr);
        qunsetenv("KIVQUILLPAD_REGISTRY");
    }

    TMapDocument *document() const { return editor->document(); }
    TMapScriptData *scriptData() const { return document()->scriptData(); }

    // A menu item, a function and a form, so that every command has something to
    // act on.
    void fillDocument()
    {
        TMapScriptData *data = scriptData();
        TMapMenus *menus = data->Menus();
        // A new document has its main menu already.
        if (menus->get_Count() == 0) menus->get_Menu(menus->Add())->set_Name("Main_menu");
        TMapMenu *menu = menus->get_Menu(0);
        TMapMenuItem *item = menu->get_Items(menu->Add(cp("Открыть")));
        item->Name = "Open";
        TMapFunctions *functions = data->Functions();
        functions->get_Items(functions->Add("Main"));
        TMapFunction *handler = functions->get_Items(functions->Add("OnClick"));
        handler->Params = "Form,Source";
        TMapForms *forms = data->Forms();
        TMapForm *form = forms->get_Form(forms->Add("Order", TMapForm::DesignedForm));
        form->set_Caption(cp("Заказ"));
    }

    // The registry of this walk alone, named before anything opens the registry.
    struct OwnRegistry {
        explicit OwnRegistry(const QTemporaryDir &dir)
        {
            qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(QDir(dir.path()).filePath("registry.ini")));
        }
    };
    QTemporaryDir dir;
    OwnRegistry own{dir};
    registry::Registry classes;
    std::unique_ptr<TQuillpad> main;
    std::unique_ptr<TStartForm> splash;
    std::unique_ptr<TInspector> inspector;
    std::unique_ptr<TObjectsForm> objects;
    std::unique_ptr<TMapWin> editor;
    std::unique_ptr<PaletteActiveXList> activeX;
    std::unique_ptr<TSettings> settings;
};

// A small comm-mark library and a page with a device of two states.
struct CommSample {
    CommSample()
    {
        TMapMarks *marks = doc->commMarks();
        TMapMark *valve = marks->get_Items(marks->Add());
        valve->AddFigure(ftTriangle, 2, 2, 2, 22, 16, 12, 0, 0, 0, 0x00C000, 1);
        TMapMark *pump = marks->get_Items(marks->Add());
        pump->AddFigure(ftEllipse, 2, 2, 32, 32, 0, 0, 0, 0, 0x800000, 0xFFC080, 2);
        doc->pages()->Add();
        page = doc->pages()->get_Page(0);
        page->AddLayer();
        TMapObjects &layer = *page->get_Layer(0);
        object = layer.get_MapObject(layer.Add(TMapObject::Polyline));
        object->AddTop(10, 10);
        object->AddTop(60, 40);
        TMapCommLevels &levels = *page->commLevels();
        TMapComms &comms = *levels.get_Layer(levels.Add());
        device = comms.get_CommObject(comms.Add());
        device->AddNode(100, 100);
        device->AddNode(100, 112);
        device->set_MarkIndex(1);
        device->SaveState();
        device->set_MarkIndex(0);
        device->SaveState();
    }
    ~CommSample() { doc->Release(); }

    TMapDocument *doc = new TMapDocument;
    TMapPage *page = nullptr;
    TMapObject *object = nullptr;
    TMapComm *device = nullptr;
};

Program *program = nullptr;

// A document for the run-time: the sample page and an application menu.
QString runDocument()
{
    static QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("app.vmd");
    CommSample sample;
    TMapMenus *menus = sample.doc->scriptData()->Menus();
    TMapMenu *menu = menus->get_Menu(menus->Add());
    menu->set_Name("Main_menu");
    TMapMenuItem *file_ = menu->get_Items(menu->Add(cp("Файл")));
    file_->get_Items(file_->Add(cp("Открыть")));
    EXPECT_EQ(sample.doc->SaveToFile(file), TMapDocument::SaveOk);
    return file;
}

struct WalkedWindow {
    const char *name;
    std::function<void(const std::string &name)> open;
};

std::ostream &operator<<(std::ostream &out, const WalkedWindow &w) { return out << w.name; }

// Shows a window that is not modal, checks it and hides it again.
void shown(QWidget &window, const std::string &name)
{
    window.show();
    QTest::qWait(50);
    inspect(window, name);
    window.hide();
}

TKivDialogs &dialogs() { return program->main->dialogs(); }

const WalkedWindow kWindows[] = {
    {"MainWindow", [](const std::string &name) { inspect(*program->main, name); }},
    {"EditorWindow",
     [](const std::string &name) {
         program->editor->show();
         QTest::qWait(50);
         inspect(*program->editor, name);
     }},
    {"Inspector",
     [](const std::string &name) {
         TInspector &inspector = *program->inspector;
         for (InspectorTool::Panel panel : {InspectorTool::TreePanel, InspectorTool::DesignerPanel,
                                            InspectorTool::MapInspectorsPanel}) {
             inspector.ShowPanel(panel);
             shown(inspector, name + " panel " + std::to_string(int(panel)));
         }
     }},
    {"ObjectsWindow", [](const std::string &name) { shown(*program->objects, name); }},
    {"FormDesigner",
     [](const std::string &name) {
         TMapForm *form = program->scriptData()->Forms()->FormByName("Order");
         ASSERT_TRUE(form);
         form->SetSize(360, 240);
         form->set_Code(cp("FORM()\r\n{\r\n"
                           "TQFGROUPBOX(Name=\"Customer\" Caption=\"Покупатель\" Left=\"8\" Top=\"8\" Width=\"220\" Height=\"100\" )\r\n"
                           "{\r\nTQFLABEL(Caption=\"Имя:\" Left=\"12\" Top=\"28\" )\r\n"
                           "TQFEDIT(Name=\"CustomerName\" Text=\"Иванов\" Left=\"60\" Top=\"24\" Width=\"140\" )\r\n}\r\n"
                           "TQFBUTTON(Name=\"Ok\" Caption=\"Заказать\" Left=\"180\" Top=\"180\" )\r\n\r\n}"));
         TMapWin &editor = *program->editor;
         editor.show();
         editor.Designer->EditForm("Order");
         QTest::qWait(100);
         // The user picks the edit, so the grids show its properties and events.
         QWidget *surface = editor.Designer->DesignForm.data();
         ASSERT_TRUE(surface);
         const TQFControlBase *edit = OwnedDesignControls(OwnedDesignControls(surface)[0]->widget())[1];
         QWindow *window = editor.windowHandle();
         QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(edit->widget()->mapToGlobal(QPoint(20, 10))));
         ASSERT_EQ(editor.Designer->CurrentDesignLib(), edit->Tag());
         inspect(editor, name);
         program->inspector->ShowPanel(InspectorTool::DesignerPanel);
         shown(*program->inspector, name + " grids");
         editor.Designer->EditForm("");
     }},
    {"SettingsWindow",
     [](const std::string &name) {
         // Both of the program's control classes on the palette, and both offered.
         std::vector<std::string> both;
         for (const controls::ControlClass &c : controls::ControlClasses()) both.push_back(c.classId);
         program->activeX->SetList(both);
         shown(*program->settings, name);
         // And with the note it shows when there is no password store to keep the password.
         TSettings &settings = *program->settings;
         settings.useSecretStore(std::make_unique<NoSecretStore>());
         settings.show();
         settings.GPPS->setChecked(false);
         settings.GPPS->click();
         QTest::qWait(20); // the store answers later
         EXPECT_FALSE(settings.PasswordNote->isHidden());
         inspect(settings, name + " without a password store");
         settings.hide();
         program->activeX->SetList({});
     }},
    {"TemplateWindowWithTemplates",
     [](const std::string &name) {
         QTemporaryDir folder;
         writeTemplate(QDir(folder.path()), {"a.vmd", cp("Приложение XUM"), 0x00FF00, allParts});
         writeTemplate(QDir(folder.path()), {"b.vmd", cp("Пустой проект"), 0x0000FF, {}});
         TTemplForm templates(folder.path(), program->main.get());
         inspectModal(name, [&] { templates.ShowTemplates(); });
     }},
    {"TemplateWindowWithoutTemplates",
     [](const std::string &name) {
         QTemporaryDir folder;
         TTemplForm templates(folder.path(), program->main.get());
         inspectModal(name, [&] { templates.ShowTemplates(); });
     }},
    {"AboutBox",
     [](const std::string &name) { inspectModal(name, [] { program->main->AboutClick(); }); }},
    {"Splash", [](const std::string &name) { shown(*program->splash, name); }},
    {"FindDialog",
     [](const std::string &name) {
         FindReplaceDialog find(false, program->main.get());
         shown(find, name);
     }},
    {"ReplaceDialog",
     [](const std::string &name) {
         FindReplaceDialog replace(true, program->main.get());
         shown(replace, name);
     }},
    {"ListEditor",
     [](const std::string &name) {
         TStrings lines;
         lines.Add("first");
         TListEditor editor(lines, program->main.get());
         inspectModal(name, [&] { editor.exec(); });
     }},
    {"PictureEditor",
     [](const std::string &name) {
         TBitmap bitmap;
         bitmap.SetSize(16, 16);
         inspectModal(name, [&] { EditBitmap(bitmap, {[] { return QString(); }, {}}, program->main.get()); });
     }},
    {"HandlerChooser",
     [](const std::string &name) {
         inspectModal(name, [] {
             handlerchooser::Choose(dialogs(), *program->scriptData()->Functions(), std::string("OnClick"));
         });
     }},
    {"NewMenuDialog", [](const std::string &name) { inspectModal(name, [] { program->objects->N1Click(); }); }},
    {"NewMenuItemDialog",
     [](const std::string &name) {
         QTreeWidgetItem *menu = program->objects->MenuTree->topLevelItem(0);
         ASSERT_TRUE(menu);
         program->objects->MenuTree->setCurrentItem(menu);
         inspectModal(name, [] { program->objects->N4Click(); });
     }},
    {"MenuItemProperties",
     [](const std::string &name) {
         const QList<QTreeWidgetItem *> menus =
             program->objects->MenuTree->findItems(cp1251::toQString(program->scriptData()->Menus()->get_Menu(0)->get_Name()),
                                                   Qt::MatchExactly);
         ASSERT_FALSE(menus.isEmpty());
         QTreeWidgetItem *menu = menus.first();
         ASSERT_GT(menu->childCount(), 0);
         program->objects->MenuTree->setCurrentItem(menu->child(0));
         inspectModal(name, [] { program->objects->N7Click(); });
     }},
    {"NewFunctionDialog", [](const std::string &name) { inspectModal(name, [] { program->objects->N8Click(); }); }},
    {"NewFormDialog", [](const std::string &name) { inspectModal(name, [] { program->objects->N11Click(); }); }},
    {"FormProperties",
     [](const std::string &name) {
         ASSERT_GT(program->objects->FormList->count(), 0);
         program->objects->FormList->setCurrentRow(0);
         inspectModal(name, [] { program->objects->N14Click(); });
     }},
    {"MessageBox",
     [](const std::string &name) {
         inspectModal(name, [] {
             dialogs().MsgBox(cp("Удаление меню"), cp("Меню с именем\r\nMain_menu\r\nбудет удалено. Продолжить?"),
                              "Ok", cp("Отмена"), 255, TKivDialogs::clBtnFace, "ICONWARNING");
         });
     }},
    {"FindFinishedMessage",
     [](const std::string &name) {
         // The box the find window leads to when the text is not found again.
         TMapWin &editor = *program->editor;
         editor.PageControl1->setCurrentIndex(TMapWin::CodePageIndex);
         FindReplaceDialog &find = *program->main->FindDialog1;
         find.setFindText("no such text anywhere");
         inspectModal(name, [&] { program->main->FindDialogFind(find); });
     }},
    {"InputBox",
     [](const std::string &name) {
         std::string value = "1";
         inspectModal(name, [&] { dialogs().InputBox(cp("Масштаб"), cp("Введите масштаб:"), "ICONQUESTION", value); });
     }},
    {"LayerDialog",
     [](const std::string &name) {
         LayerTexts texts{"L1", cp("Дороги")};
         inspectModal(name, [&] { editLayerTexts(dialogs(), "Свойства слоя", texts); });
     }},
    {"LayerWarning",
     [](const std::string &name) {
         inspectModal(name, [] {
             inspectorMessage(dialogs(), "Удаление параметра", "Выбранный параметр будет удален у всех объектов слоя",
                              "Удалить", "Не удалять", "ICONWARNING");
         });
     }},
    {"PropertyInspector",
     [](const std::string &name) {
         CommSample sample;
         TMapPropertyInspector inspector;
         inspector.set_MapObject(sample.object);
         inspector.Show();
         QTest::qWait(50);
         QWidget *window = inspector.editor()->window();
         ASSERT_TRUE(window);
         inspect(*window, name);
         inspector.set_MapComm(sample.device);
         QTest::qWait(20);
         inspect(*window, name + " (comm)");
         inspector.Hide();
     }},
    {"NewParameterDialog",
     [](const std::string &name) {
         CommSample sample;
         TMapPropertyInspector inspector;
         inspector.editor()->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
         inspector.set_MapObject(sample.object);
         inspectModal(name, [&] { inspector.editor()->AddParamClick(); });
     }},
    {"ParameterProperties",
     [](const std::string &name) {
         CommSample sample;
         TMapPropertyInspector inspector;
         inspector.editor()->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
         inspector.set_MapObject(sample.object);
         inspector.editor()->paramsGrid()->setCurrentDataRow(1);
         inspectModal(name, [&] { inspector.editor()->ParamPropertiesClick(); });
     }},
    {"LayerInspector",
     [](const std::string &name) {
         CommSample sample;
         TMapLayerInspector inspector;
         inspector.set_MapPage(sample.page);
         inspector.set_Visible(true);
         QTest::qWait(50);
         QWidget *window = inspector.editor()->window();
         ASSERT_TRUE(window);
         inspect(*window, name);
         inspector.set_Visible(false);
     }},
    {"MarksList",
     [](const std::string &name) {
         CommSample sample;
         TMarksList list(program->main.get());
         inspectModal(name, [&] { list.Execute(sample.doc->commMarks(), 1); });
     }},
    {"VectorMarkEditor",
     [](const std::string &name) {
         CommSample sample;
         TVMarkEdit editor(program->main.get());
         inspectModal(name, [&] { editor.Execute(sample.doc->commMarks()->get_Items(0)); });
     }},
    {"CommEditor",
     [](const std::string &name) {
         CommSample sample;
         TMarksList list;
         TCommEdit editor(program->main.get());
         inspectModal(name, [&] { editor.Execute(sample.device, sample.doc->commMarks(), &list); });
     }},
    {"PictureDialog",
     [](const std::string &name) {
         QImage picture(40, 30, QImage::Format_RGB32);
         picture.fill(Qt::green);
         PictureDialog dialog(cp1251::toQString(cp("Картинка")), picture, [] { return QString(); },
                              program->main.get());
         inspectModal(name, [&] { dialog.exec(); });
     }},
    {"MapFind",
     [](const std::string &name) {
         CommSample sample;
         TMapFind find(program->main.get());
         find.Show(sample.page, 200, 200);
         QTest::qWait(50);
         inspect(*find.window(), name);
     }},
    {"NodeEditor",
     [](const std::string &name) {
         CommSample sample;
         TNodeEdit node(program->main.get());
         node.Show(sample.device->get_Node(0), 200, 200);
         QTest::qWait(50);
         inspect(*node.window(), name);
     }},
    {"StateSelector",
     [](const std::string &name) {
         CommSample sample;
         TMapStateSelector selector(program->main.get());
         selector.Show(sample.device, 200, 200);
         QTest::qWait(50);
         inspect(*selector.window(), name);
         selector.FormDeactivate();
     }},
    {"OpenFileDialog",
     [](const std::string &name) {
         const FileDialogs files = FileDialogs::standard(program->main.get());
         inspectModal(name, [&] { files.openFileName(QStringLiteral("Документы (*.vmd)|*.vmd")); });
     }},
    {"SaveFileDialog",
     [](const std::string &name) {
         const FileDialogs files = FileDialogs::standard(program->main.get());
         inspectModal(name, [&] { files.saveFileName(QStringLiteral("Документы (*.vmd)|*.vmd")); });
     }},
    {"ColourDialog",
     [](const std::string &name) { inspectModal(name, [] { QColorDialog::getColor(Qt::red, program->main.get()); }); }},
    {"FontDialog",
     [](const std::string &name) {
         vcl::FontDialog dialog(program->main.get());
         TFont font;
         inspectModal(name, [&] { dialog.Execute(font); });
     }},
    {"RunTimeWindow",
     [](const std::string &name) {
         RunSession session({}, 0);
         ASSERT_TRUE(session.open(runDocument()));
         QTest::qWait(50);
         inspect(session.window(), name);
     }},
    {"RunTimeAboutBox",
     [](const std::string &name) {
         RunSession session({}, 0);
         ASSERT_TRUE(session.open(runDocument()));
         inspectModal(name, [&] { session.showAbout(); });
     }},
    // Last: the question keeps the document only while it is answered with Cancel.
    {"SaveChangesQuestion",
     [](const std::string &name) { inspectModal(name, [] { program->main->NewXumClick(); }); }},
};

class WindowWalk : public ::testing::TestWithParam<WalkedWindow> {
protected:
    static void SetUpTestSuite()
    {
        InstallQtRussian(qApp);
        qApp->installEventFilter(&centring());
        program = new Program;
    }
    static void TearDownTestSuite()
    {
        delete program;
        program = nullptr;
        qApp->removeEventFilter(&centring());
    }
    static vcl::DialogCentring &centring()
    {
        static vcl::DialogCentring filter;
        return filter;
    }
};

TEST_P(WindowWalk, ShowsEveryTextWholeInsideTheScreen)
{
    ASSERT_TRUE(program);
    GetParam().open(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowWalk, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WalkedWindow> &info) { return std::string(info.param.name); });

} // namespace
