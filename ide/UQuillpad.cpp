#include "ide/UQuillpad.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapPages.h"
#include "ide/AboutBox.h"
#include "ide/ComponentPalette.h"
#include "ide/FindReplace.h"
#include "mapctl/inspectors/TMapLayerInspector.h"
#include "mapctl/inspectors/TMapObjEdit.h"
#include "mapctl/inspectors/TMapPropertyInspector.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/OwnerDrawMenu.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "ide/DocTypePipeline.h"
#include "ide/DocumentNames.h"
#include "ide/Environment.h"
#include "ide/MapEditorControl.h"
#include "docmodel/TracedCopy.h"
#include "ide/RuntimeLink.h"
#include "ide/UMapForm.h"
#include "ide/UQPSettings.h"
#include "ide/UStartWin.h"
#include "ide/designer/TFormDesigner.h"
#include "ide/UnsavedChanges.h"
#include "ide/WindowPlacement.h"
#include "platform/vcl/FormPosition.h"
#include "docmodel/DocMessages.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

namespace {

const QString kModifiedMark = QStringLiteral(" *");
const QString kProgramCaption = QStringLiteral("Kiv Quillpad");

// A question answered with "Да", "Нет" or "Отмена".
QMessageBox::StandardButton askYesNoCancel(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kiv Quillpad"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? QMessageBox::StandardButton(answer)
                                                                   : QMessageBox::Cancel;
}

QAction *item(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(caption);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Main-menu shortcuts work from every window of the environment.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

QToolButton *toolButton(QToolBar *bar, const QString &hint, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    button->setToolTip(hint);
    button->setIcon(bar->style()->standardIcon(icon));
    bar->addWidget(button);
    return button;
}

} // namespace

TQuillpad::TQuillpad(QWidget *owner)
    : QMainWindow(owner), dialogs_(std::make_unique<TKivDialogs>()),
      settingsStore_(std::make_unique<DialogSettingsStore>(*dialogs_)),
      propertyInspector_(std::make_unique<TMapPropertyInspector>()),
      layerInspector_(std::make_unique<TMapLayerInspector>())
{
    changes_ = std::make_unique<UnsavedChanges>([] { return Environment::instance().editor; });
    changes_->onChange = [this](bool) { showCaption(); };
    setCaption(kProgramCaption);
    // Hints show while another window of the program is the active one, as the class library's do.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The document model's plain messages become message boxes of the dialog service;
    // without the dialog library they go to standard error.
    SetMessageSink([this](std::string_view text) {
        const TKivDialogs &dialogs = *dialogs_;
        if (dialogs.MsgBox("Kiv Quillpad", text, dialogs.Button1(), "", dialogs.TextColor(), dialogs.FonColor(), "") < 0)
            std::fprintf(stderr, "%s\n", cp1251::toUtf8(text).c_str());
    });
    fileDialogs = FileDialogs::standard(this);
    buildMenu();
    buildToolBar();
    registerFactory();
    Shown = false;
    FormCreate();
}

TQuillpad::~TQuillpad()
{
    SetMessageSink({});
    if (running_) StopClick();
    pipeline_.reset();
    if (cookie_) CoRevokeClassObject(cookie_);
    // Only this window's own reference goes; a run-time that still holds the factory or
    // its sink keeps it alive.
    if (factory_) {
        factory_->clearErrorHandler();
        factory_->Release();
    }
    // The map control goes back to its own layers editor before the inspector goes.
    if (TMapWin *editor = Environment::instance().editor) {
        if (editor->MapControl->layersEditor() == layerInspector_->editor()) editor->MapControl->SetLayerInspector(nullptr);
        if (editor->MapControl->editor().PropertyEditor == propertyView_.get()) editor->MapControl->editor().PropertyEditor = nullptr;
    }
    if (Environment::instance().main == this) Environment::instance().main = nullptr;
}

void TQuillpad::buildMenu()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    QMenu *newMenu = file->addMenu(QStringLiteral("Новый"));
    QAction *newXum = item(newMenu, QStringLiteral("Приложение XUM"));
    QAction *newTavro = item(newMenu, QStringLiteral("Скрипт TAVRO"));
    QAction *hiddenSeparator = newMenu->addSeparator();
    QAction *newProject = item(newMenu, QStringLiteral("Проект"));
    newXum->setVisible(false);
    newTavro->setVisible(false);
    hiddenSeparator->setVisible(false);
    QAction *open = item(file, QStringLiteral("Открыть"));
    file->addSeparator();
    QAction *save = item(file, QStringLiteral("Сохранить"));
    QAction *saveAs = item(file, QStringLiteral("Сохранить как"));
    file->addSeparator();
    QAction *exit = item(file, QStringLiteral("Выход"));

    QMenu *edit = bar->addMenu(QStringLiteral("Правка"));
    QAction *find = item(edit, QStringLiteral("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction *replace = item(edit, QStringLiteral("Поиск и замена"), QKeySequence(Qt::CTRL | Qt::Key_R));

    QMenu *language = bar->addMenu(QStringLiteral("Язык"));
    JScriptItem = item(language, QStringLiteral("JScript"));
    VBScriptItem = item(language, QStringLiteral("VBScropt"));
    JScriptItem->setCheckable(true);
    VBScriptItem->setCheckable(true);

    QMenu *settings = bar->addMenu(QStringLiteral("Настройки"));
    QAction *editorSettings = item(settings, QStringLiteral("Редактор"));
    QAction *paletteSettings = item(settings, QStringLiteral("Палитра компонент"));

    QMenu *windows = bar->addMenu(QStringLiteral("Окна"));
    N9 = item(windows, QStringLiteral("Редактор"), QKeySequence(Qt::Key_F12));
    N9->setCheckable(true);
    InspectorItem = item(windows, QStringLiteral("Инспектор свойств"), QKeySequence(Qt::Key_F11));
    InspectorItem->setCheckable(true);
    ObjectsItem = item(windows, QStringLiteral("Инспектор объектов"), QKeySequence(Qt::Key_F9));
    ObjectsItem->setCheckable(true); // the objects window checks and clears it as it shows and hides
    windows->addSeparator()->setVisible(false);
    item(windows, QStringLiteral("Слои"))->setVisible(false);

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    QAction *aboutItem = item(help, QStringLiteral("О программе"));
    OwnerDrawMenuStyle::apply(bar, 40);
    for (QMenu *menu : {file, newMenu, edit, language, settings, windows, help}) OwnerDrawMenuStyle::apply(menu, 40);

    connect(newXum, &QAction::triggered, this, [this] { NewXumClick(); });
    connect(newTavro, &QAction::triggered, this, [this] { NewTavroClick(); });
    connect(newProject, &QAction::triggered, this, [this] { NewProjectClick(); });
    connect(open, &QAction::triggered, this, [this] { OpenClick(); });
    connect(save, &QAction::triggered, this, [this] { SaveClick(); });
    connect(saveAs, &QAction::triggered, this, [this] { SaveAsClick(); });
    connect(exit, &QAction::triggered, this, [this] { close(); });
    connect(N9, &QAction::triggered, this, [this] { ToggleEditor(); });
    connect(InspectorItem, &QAction::triggered, this, [this] { ToggleInspector(); });
    connect(ObjectsItem, &QAction::triggered, this, [this] { ToggleObjects(); });
    // The language items keep the document's marks: a click decides, not the toggle.
    connect(JScriptItem, &QAction::triggered, this, [this](bool checked) {
        JScriptItem->setChecked(!checked);
        LanguageClick(0);
    });
    connect(VBScriptItem, &QAction::triggered, this, [this](bool checked) {
        VBScriptItem->setChecked(!checked);
        LanguageClick(1);
    });
    connect(find, &QAction::triggered, this, [this] { FindClick(); });
    connect(replace, &QAction::triggered, this, [this] { ReplaceClick(); });
    connect(editorSettings, &QAction::triggered, this, [this] { ShowSettings(0); });
    connect(paletteSettings, &QAction::triggered, this, [this] { ShowSettings(1); });
    connect(aboutItem, &QAction::triggered, this, [this] { AboutClick(); });

    FindDialog1 = new FindReplaceDialog(false, this);
    ReplaceDialog1 = new FindReplaceDialog(true, this);
    FindDialog1->OnFind = [this] { FindDialogFind(*FindDialog1); };
    ReplaceDialog1->OnFind = [this] { FindDialogFind(*ReplaceDialog1); };
    ReplaceDialog1->OnReplace = [this](FindReplaceDialog::Replace mode) { ReplaceDialogReplace(*ReplaceDialog1, mode); };
}

void TQuillpad::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Quillpad"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    RunButton = toolButton(bar, QStringLiteral("Запуск"), QStyle::SP_MediaPlay);
    StopButton = toolButton(bar, QStringLiteral("Остановить"), QStyle::SP_MediaStop);
    StopButton->setEnabled(false);
    bar->addSeparator();
    QToolButton *open = toolButton(bar, QStringLiteral("Открыть"), QStyle::SP_DialogOpenButton);
    QToolButton *save = toolButton(bar, QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton);
    QToolButton *saveAs = toolButton(bar, QStringLiteral("Сохранить как"), QStyle::SP_DriveFDIcon);
    connect(RunButton, &QToolButton::clicked, this, [this] { RunClick(); });
    connect(StopButton, &QToolButton::clicked, this, [this] { StopClick(); });
    connect(open, &QToolButton::clicked, this, [this] { OpenClick(); });
    connect(save, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(saveAs, &QToolButton::clicked, this, [this] { SaveAsClick(); });
    bar->addSeparator();
    Palette = new ComponentPalette(bar);
    bar->addWidget(Palette);
    Palette->FormOpen = [] {
        TMapWin *editor = Environment::instance().editor;
        return editor && !editor->CurrentForm.empty();
    };
    Palette->OnPicked = [] {
        if (TMapWin *editor = Environment::instance().editor) {
            editor->raise();
            editor->activateWindow();
        }
    };
}

void TQuillpad::registerFactory()
{
    factory_ = new KivCOMSrv::TKivClassFactory(
        [this](const std::string &description, std::int32_t line, const std::string &funcName) {
            ReportError(description, line, funcName);
        });
    factory_->AddRef();
    if (FAILED(CoRegisterClassObject(CLSID_KivQuillpad, factory_, CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie_))) {
        cookie_ = 0;
        QMessageBox::information(this, QStringLiteral("Kiv Quillpad"),
                                 QStringLiteral("Factory register FAILED."));
    }
    // The creator's reference was taken for the registration: the window keeps one.
    factory_->Release();
}

void TQuillpad::FormCreate()
{
    FileName.clear();
    TempName.clear();
    DocumentKind = docnames::MapApplication;
    resize(width(), menuBar()->sizeHint().height() + findChild<QToolBar *>()->sizeHint().height());
    placeMainWindow();
}

void TQuillpad::placeMainWindow()
{
    const QRect screen = placement::AvailableScreen(this);
    const QMargins frame = vcl::FrameMargins(*this);
    const int width = screen.width() - frame.left() - frame.right();
    setMinimumWidth(width);
    setMaximumWidth(width);
    move(screen.topLeft());
}

void TQuillpad::placeToolWindows()
{
    const QRect screen = placement::AvailableScreen(this);
    const int mainHeight = placement::FrameHeight(*this);
    Environment &env = Environment::instance();
    if (QWidget *inspector = env.inspector().window())
        placement::SetFrameGeometry(*inspector, placement::InspectorBounds(screen, mainHeight), screen);
    if (QWidget *objects = env.objects().window())
        placement::SetFrameGeometry(*objects, placement::ObjectsBounds(screen, mainHeight, placement::OuterMinimumSize(*objects)),
                                    screen);
    if (env.editor) env.editor->placeAtStart();
}

void TQuillpad::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeForFrame();
}

void TQuillpad::placeForFrame()
{
    // The window manager's frame is known only once it has framed this window (when it is
    // shown, or when the window manager moves it into its frame): then the windows are placed
    // again so that no frame covers another window or leaves the screen.
    if (!isVisible()) return; // the frame is read from shown windows only
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame == placedFrame_) return;
    placedFrame_ = frame;
    placeMainWindow();
    placeToolWindows();
}

void TQuillpad::attachEditor(TMapWin &editor)
{
    pipeline_ = std::make_unique<DocTypePipeline>(editor, *dialogs_);
    pipeline_->onLanguageMarks = [this](int language) { setLanguageMarks(language); };
    pipeline_->documentKind = [this] { return DocumentKind; };
    changes_->markSaved();
}

void TQuillpad::setEditorChecked(bool checked)
{
    N9->setChecked(checked);
}

void TQuillpad::setLanguageMarks(int language)
{
    JScriptItem->setChecked(language != 1);
    VBScriptItem->setChecked(language == 1);
}

void TQuillpad::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    placeForFrame();
    if (!Shown) FormShow();
}

void TQuillpad::FormShow()
{
    TMapWin *editor = Environment::instance().editor;
    if (editor) settings::LoadCodeEditor(*settingsStore_, *editor->CodeEditor);
    if (SettingsWindow) {
        SettingsWindow->LoadSettings(*dialogs_);
        SettingsWindow->ApplyTileSettings();
    }
    setActiveXList(palette::ReadActiveXList(registry::Registry()));
    dockInspectors();
    Shown = true;
    // The first document starts once the windows are on the screen, so that the template
    // window it may offer opens over painted windows, not in the middle of showing them.
    QTimer::singleShot(0, this, [this] { startFirstDocument(); });
    // Docking rebuilt the property editor without its events: a change repaints the map.
    propertyInspector_->set_OnPropertyChange([](QObject *) {
        if (TMapWin *editor = Environment::instance().editor) editor->MapControl->Paint();
    });
}

void TQuillpad::startFirstDocument()
{
    if (pipeline_) pipeline_->RunPipeline(FileName, QString());
    if (TMapWin *editor = Environment::instance().editor) editor->document()->pages()->set_CurrentPage(0);
    changes_->markSaved();
}

void TQuillpad::dockInspectors()
{
    InspectorTool &inspector = Environment::instance().inspector();
    if (QWidget *host = inspector.PropertyPanel()) {
        propertyInspector_->set_Parent(host);
        propertyInspector_->Show();
    }
    if (QWidget *host = inspector.LayerPanel()) layerInspector_->set_Parent(host);
    // The map editor tells the property inspector what is selected, and the map control
    // reports layer changes to the layer inspector.
    if (TMapWin *editor = Environment::instance().editor) {
        editor->MapControl->SetLayerInspector(layerInspector_->editor());
        propertyView_ = std::make_unique<PropertyViewOf<TMapObjEdit>>(*propertyInspector_->editor());
        editor->MapControl->editor().PropertyEditor = propertyView_.get();
    }
    layerInspector_->set_Visible(true);
}

void TQuillpad::setActiveXList(const std::vector<std::string> &classIds)
{
    Palette->setActiveXClasses(classIds, registry::Registry());
}

void TQuillpad::ShowSettings(int page)
{
    if (!SettingsWindow) return;
    if (page == 0) SettingsWindow->ShowCodeEditorPage();
    else SettingsWindow->ShowActiveXPage();
    SettingsWindow->exec();
}

void TQuillpad::SaveSettings()
{
    if (TMapWin *editor = Environment::instance().editor) settings::SaveCodeEditor(*settingsStore_, *editor->CodeEditor);
    if (SettingsWindow) SettingsWindow->SaveSettings(*dialogs_);
    registry::Registry reg;
    palette::WriteActiveXList(reg, Palette->activeXClasses());
}

void TQuillpad::closeEvent(QCloseEvent *event)
{
    if (isRunning()) {
        StopClick();
        event->ignore();
        return;
    }
    // A design-time script that runs long is stopped; the window closes once it has ended.
    if (pipeline_ && pipeline_->designScriptRunning()) {
        pipeline_->StopDesignScript();
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    SaveSettings();
    if (pipeline_) pipeline_->FreeEngine();
    Environment &env = Environment::instance();
    if (QWidget *inspector = env.inspector().window()) inspector->close();
    if (QWidget *objects = env.objects().window()) objects->close();
    if (env.editor) env.editor->close();
    if (env.splash) env.splash->close();
    event->accept();
}

// ---- Windows ----

namespace {
void toggle(QWidget *window)
{
    if (!window) return;
    window->setVisible(!window->isVisible());
}
} // namespace

void TQuillpad::ToggleEditor() { toggle(Environment::instance().editor); }
void TQuillpad::ToggleInspector() { toggle(Environment::instance().inspector().window()); }
void TQuillpad::ToggleObjects() { toggle(Environment::instance().objects().window()); }

// ---- Documents ----

void TQuillpad::setCaption(const QString &base)
{
    captionBase_ = base;
    showCaption();
}

void TQuillpad::showCaption()
{
    setWindowTitle(captionBase_ + (changes_->isModified() ? kModifiedMark : QString()));
}

bool TQuillpad::askToSaveChanges()
{
    // A value still open in the designer's grids is a change too.
    if (TMapWin *editor = Environment::instance().editor) editor->finishEditing();
    if (!changes_->isModified()) return true;
    const QString name = FileName.isEmpty() ? QStringLiteral("Новый документ") : docnames::FileNameOnly(FileName);
    switch (askYesNoCancel(this, QStringLiteral("Документ «%1» изменён. Сохранить изменения?").arg(name))) {
    case QMessageBox::Yes:
        SaveClick();
        return !changes_->isModified();
    case QMessageBox::No: return true;
    default: return false;
    }
}

void TQuillpad::OpenClick()
{
    if (!askToSaveChanges()) return;
    const QString chosen = fileDialogs.openFileName(
        QStringLiteral("Файлы карт (*.vmd)|*.vmd|Скрипты TAVRO (*.vds)|*.vds"));
    if (chosen.isEmpty()) return;
    // A file that does not open leaves the window on the document it had, under its name,
    // so that a save never writes that document over the file that failed.
    const QString previousName = FileName, previousTemp = TempName, previousCaption = captionBase_;
    const int previousKind = DocumentKind;
    const bool previousWritten = tempWritten_;
    FileName = chosen;
    setCaption(docnames::MainCaption(FileName));
    TempName = docnames::TemporaryName(FileName);
    tempWritten_ = false;
    TMapWin *editor = Environment::instance().editor;
    if (editor && !editor->isVisible()) editor->show();
    DocumentKind = docnames::DocumentKind(FileName);
    if (pipeline_ && !pipeline_->RunPipeline(FileName, QString())) {
        FileName = previousName;
        TempName = previousTemp;
        DocumentKind = previousKind;
        tempWritten_ = previousWritten;
        setCaption(previousCaption);
        return;
    }
    // The copy a run still executes goes once its run-time has let go of it.
    if (previousWritten) copies_.removeWhenServerGone(previousTemp, runningClass_, RunCopies::Wait::UntilGone);
    clearRunErrors();
    if (editor) changes_->markSaved(!editor->document()->lastLoadDamage().empty());
}

bool TQuillpad::writeDocument(const QString &fileName)
{
    TMapWin *editor = Environment::instance().editor;
    if (!editor) return false;
    editor->applyUnappliedWork();
    QString reason;
    if (editor->document()->SaveToFile(fileName, &reason) == TMapDocument::SaveOk) return true;
    dialogs_->MsgBox(cp1251::fromUtf8("Сохранение файла"),
                     cp1251::fromUtf8("Не удалось записать файл ") + cp1251::fromQString(fileName) + ": " +
                         cp1251::fromQString(reason),
                     "ICONWARNING");
    return false;
}

void TQuillpad::SaveClick()
{
    if (FileName.isEmpty()) {
        SaveAsClick();
        return;
    }
    // What a damaged file lost would be lost for good once its first save replaces it.
    if (changes_->fromDamagedFile()) {
        const QString text = QStringLiteral("Файл «%1» был открыт с повреждениями: то, что не удалось прочитать, "
                                            "при записи поверх него будет потеряно.\nЗаписать поверх файла? "
                                            "«Нет» — сохранить под другим именем.")
                                 .arg(docnames::FileNameOnly(FileName));
        switch (askYesNoCancel(this, text)) {
        case QMessageBox::Yes: break;
        case QMessageBox::No: SaveAsClick(); return;
        default: return;
        }
    }
    if (writeDocument(FileName)) changes_->markSaved();
}

void TQuillpad::SaveAsClick()
{
    const QString filter = DocumentKind == docnames::TavroScript
                               ? QStringLiteral("Файлы скриптов TAVRO (*.vds)|*.vds")
                               : QStringLiteral("Файлы карт (*.vmd)|*.vmd");
    const QString typed = fileDialogs.saveFileName(filter);
    if (typed.isEmpty()) return;
    const docnames::SaveAsNames names = docnames::SaveAsNamesFor(typed, DocumentKind);
    // The document takes the new name only once it is written there: after a failure it
    // keeps its name, its title and its changes.
    if (!writeDocument(names.fileName)) return;
    deleteTemporaryFile();
    FileName = names.fileName;
    TempName = names.temporaryName;
    setCaption(docnames::MainCaption(FileName));
    changes_->markSaved();
}

void TQuillpad::newDocument(int kind)
{
    if (!askToSaveChanges()) return;
    TMapWin *editor = Environment::instance().editor;
    if (editor) editor->MapControl->set_FileName(QString());
    FileName.clear();
    DocumentKind = kind;
    setCaption(kProgramCaption);
    clearRunErrors();
    if (pipeline_) pipeline_->RunPipeline(FileName, QString());
    Environment::instance().inspector().FormDestroy();
    Environment::instance().inspector().LoadTree(kind);
    changes_->markSaved();
}

void TQuillpad::NewXumClick() { newDocument(docnames::MapApplication); }
void TQuillpad::NewTavroClick() { newDocument(docnames::TavroScript); }

void TQuillpad::NewProjectClick()
{
    if (!askToSaveChanges()) return;
    const std::optional<QString> chosen = Environment::instance().templates().ChooseTemplate();
    if (!chosen) return;
    if (TMapWin *editor = Environment::instance().editor) editor->MapControl->set_FileName(QString());
    FileName.clear();
    // The title no longer names the file before it.
    setCaption(kProgramCaption);
    clearRunErrors();
    if (pipeline_) pipeline_->RunPipeline(FileName, *chosen);
    changes_->markSaved();
}

// ---- Run and stop ----

bool TQuillpad::isRunning() const
{
    return StopButton->isEnabled();
}

void TQuillpad::setRunState(bool running)
{
    StopButton->setEnabled(running);
    RunButton->setEnabled(!running);
}

void TQuillpad::releaseTemporaryFile(const GUID &server)
{
    if (!tempWritten_ || TempName.isEmpty() || server.isNull()) {
        deleteTemporaryFile();
        return;
    }
    tempWritten_ = false;
    // The copy goes once the run-time has let go of it, unless a new run wrote it again.
    copies_.removeWhenServerGone(TempName, server, RunCopies::Wait::Bounded);
}

void TQuillpad::deleteTemporaryFile()
{
    if (tempWritten_ && !TempName.isEmpty()) QFile::remove(TempName);
    tempWritten_ = false;
}

void TQuillpad::runtimeMissing()
{
    dialogs_->MsgBox(cp1251::fromUtf8("Ошибка исполняющей среды"),
                     cp1251::fromUtf8("На компьютере не установлена или неправильно работает "
                                      "исполняющая среда. Необходимо выполнить ее установку."),
                     "ICONWARNING");
}

void TQuillpad::RunClick()
{
    if (FileName.isEmpty()) {
        dialogs_->MsgBox(cp1251::fromUtf8("Сохранение файла"),
                         cp1251::fromUtf8("Перед первым звпуском скрипта нужно сохранить файл на диск."),
                         "ICONWARNING");
        SaveAsClick();
        if (FileName.isEmpty()) return;
    }
    clearRunErrors();
    if (TempName.isEmpty()) {
        StopButton->setEnabled(false);
        return;
    }
    StopClick();

    const GUID runtimeClass = pipeline_ ? pipeline_->runtimeClass() : GUID{};
    void *object = nullptr;
    if (runtimeClass.isNull() ||
        FAILED(CoCreateInstance(runtimeClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMApplication,
                                &object)) || !object) {
        StopButton->setEnabled(false);
        runtimeMissing();
        return;
    }
    ComPtr<IXUMApplication> application = ComPtr<IXUMApplication>::adopt(static_cast<IXUMApplication *>(object));
    // A copy that could not be written is not run.
    if (!writeDocument(TempName)) return;
    tempWritten_ = true;
    copies_.wrote(TempName);
    const std::u16string name = TempName.toStdU16String();
    BSTR fileName = SysAllocString(name);
    application->Start(fileName, nullptr);
    SysFreeString(fileName);
    running_ = application;
    runningClass_ = runtimeClass;
    setRunState(true);
    // A run-time that ends by itself ends the run, as the user's Stop would.
    const std::uint64_t run = ++runs_;
    CoWatchServer(runtimeClass, [self = QPointer<TQuillpad>(this), run] {
        if (self && self->runs_ == run && self->isRunning()) self->runtimeEnded();
    });
}

void TQuillpad::runtimeEnded()
{
    StopClick();
    dialogs_->MsgBox(cp1251::fromUtf8("Исполняющая среда"),
                     cp1251::fromUtf8("Исполняющая среда завершила работу: выполнение приложения остановлено."),
                     "ICONWARNING");
}

void TQuillpad::clearRunErrors()
{
    if (TMapWin *editor = Environment::instance().editor) {
        editor->ErrorBox->clear();
        editor->CodeEditor->set_MarkLine(-1);
    }
    LastErrorFunction.clear();
    LastErrorLine = 0;
}

void TQuillpad::ReportError(const std::string &description, std::int32_t line,
                            const std::string &funcName)
{
    TMapWin *editor = Environment::instance().editor;
    if (!editor) return;
    if (editor->errorBoxHeight() <= 1) editor->setErrorBoxHeight(50);
    // A report without a function keeps the function and line of the run's previous one.
    if (!funcName.empty()) {
        const TMapFunctions *functions = editor->document()->scriptData()->Functions();
        const TMapFunction *function = functions->get_Items(functions->IndexOfName(funcName));
        LastErrorLine = function ? runtimeerrors::OwnLineOf(function->SourceText(functions->language()),
                                                           functions->language(), line)
                                 : 0;
        LastErrorFunction = funcName;
    }
    const std::string text = LastErrorFunction + ":" + rtl::IntToStr(LastErrorLine) + ":   ERROR: " + description;
    editor->ErrorBox->addItem(cp1251::toQString(text));
    raise();
    activateWindow();
    editor->ErrorBox->setCurrentRow(editor->ErrorBox->count() - 1);
    editor->ErrorBoxDblClick();
}

void TQuillpad::StopClick()
{
    setRunState(false);
    const GUID server = std::exchange(runningClass_, GUID{});
    running_.reset(); // the last release tells the run-time to stop
    releaseTemporaryFile(server);
    TMapWin *editor = Environment::instance().editor;
    if (editor && editor->ErrorBox->count() == 0) {
        editor->CodeEditor->set_MarkLine(-1);
        editor->ErrorBox->clearSelection();
        editor->ErrorBox->setCurrentRow(-1);
    }
}

// ---- Language, find and replace, about ----

void TQuillpad::LanguageClick(int language)
{
    QAction *chosen = language == 1 ? VBScriptItem : JScriptItem;
    if (chosen->isChecked()) return;
    TMapWin *editor = Environment::instance().editor;
    if (!editor) return;
    const std::int32_t answer = dialogs_->MsgBox(
        cp1251::fromUtf8("Изменение языка скрипта"),
        cp1251::fromUtf8("После изменения языка скрипта необходимо изменить содержимое функций в соответствии "
                         "с синтаксисом выбранного языка!\r\nПродолжить?"),
        "ICONWARNING");
    // The code page is cleared below: code typed there is applied first, not dropped.
    if (editor->hasUnappliedCode()) editor->SpeedButton1Click();
    if (answer == 1) {
        editor->document()->scriptData()->Functions()->set_LanguageName(language == 1 ? "VBScript" : "JScript");
        setLanguageMarks(language);
    }
    // Either way the code page no longer shows a function, and highlights the chosen language.
    TKivQuillpad *code = editor->CodeEditor;
    code->set_Title("");
    code->set_SubTitle("");
    code->set_Body("");
    editor->CurrentFunction.clear();
    code->set_Language(language);
    code->Paint();
}

TKivQuillpad *TQuillpad::activeEditor() const
{
    TMapWin *editor = Environment::instance().editor;
    if (!editor) return nullptr;
    // The form page has a text to search while it shows a form as text, not the designer.
    switch (editor->PageControl1->currentIndex()) {
    case TMapWin::DesignerPageIndex: return editor->Designer->showsText() ? editor->FormCodeEditor : nullptr;
    case TMapWin::CodePageIndex: return editor->CodeEditor;
    default: return nullptr;
    }
}

void TQuillpad::FindClick()
{
    TKivQuillpad *editor = activeEditor();
    if (!editor) return;
    FindDialog1->showWithSample(editor->get_SelectedText());
}

void TQuillpad::ReplaceClick()
{
    TKivQuillpad *editor = activeEditor();
    if (!editor) return;
    ReplaceDialog1->showWithSample(editor->get_SelectedText());
}

void TQuillpad::FindDialogFind(FindReplaceDialog &dialog)
{
    TKivQuillpad *editor = activeEditor();
    if (!editor) return;
    if (editor->FindTextA(dialog.findText())) return;
    dialog.close();
    dialogs_->MsgBox(cp1251::fromUtf8("Поиск текста"), cp1251::fromUtf8("Поиск завершен!"), "ICONWARNING");
}

void TQuillpad::ReplaceDialogReplace(FindReplaceDialog &dialog, int replace)
{
    TKivQuillpad *editor = activeEditor();
    if (!editor || replace == FindReplaceDialog::ReplaceNone) return;
    editor->set_Body(findreplace::ReplaceText(editor->get_Body(), dialog.findText(), dialog.replaceText(),
                                              replace == FindReplaceDialog::ReplaceAll, dialog.matchCase()));
    editor->Paint();
}

void TQuillpad::AboutClick()
{
    about::Show(*dialogs_, MajorVersion, MinorVersion);
}
