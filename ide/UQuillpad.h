// TQuillpad: the environment's main window, a strip across the top of the screen with the
// main menu and the tool bar. It owns the dialog service, the run-time link's class factory
// and the document-type pipeline; it opens, creates and saves documents (the editor
// window's map control holds the document), toggles the other windows, and runs the
// document in the external run-time and stops it. The document model's messages (load
// errors, what a damaged file lost) show in its message boxes; its caption marks a modified
// document, and it asks before a modified document is given up.
#pragma once

#include "ide/FileDialogs.h"
#include "ide/QuillpadSettings.h"
#include "ide/RunCopies.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"

#include <QMainWindow>
#include <QMargins>
#include <QString>

#include <functional>
#include <vector>

#include <memory>
#include <string>

class ComponentPalette;
class MapPropertyView;
class DocTypePipeline;
class FindReplaceDialog;
class TKivQuillpad;
class TMapLayerInspector;
class TSettings;
class TMapPropertyInspector;
class IXUMApplication;
class QAction;
class QToolButton;
class TKivDialogs;
class TMapWin;
class UnsavedChanges;
namespace KivCOMSrv { class TKivClassFactory; }

class TQuillpad : public QMainWindow {
public:
    explicit TQuillpad(QWidget *owner = nullptr);
    ~TQuillpad() override;

    // Creates the pipeline over the editor window; the program does it once the editor
    // window exists (it is created after this window).
    void attachEditor(TMapWin &editor);

    const TKivDialogs &dialogs() const { return *dialogs_; }
    TKivDialogs &dialogs() { return *dialogs_; }
    DocTypePipeline *pipeline() const { return pipeline_.get(); }
    KivCOMSrv::TKivClassFactory *classFactory() const { return factory_; }
    bool factoryRegistered() const { return cookie_ != 0; }

    QString FileName;
    QString TempName;
    int DocumentKind = 0;
    std::string LastErrorFunction;
    int LastErrorLine = 0;
    // Set when the window is first shown.
    bool Shown = false;
    const QString MajorVersion = QStringLiteral("1");
    const QString MinorVersion = QStringLiteral("02");

    FileDialogs fileDialogs;

    QAction *N9 = nullptr; // "Редактор"
    QAction *InspectorItem = nullptr;
    QAction *ObjectsItem = nullptr;
    QAction *JScriptItem = nullptr;
    QAction *VBScriptItem = nullptr;
    QToolButton *RunButton = nullptr;
    QToolButton *StopButton = nullptr;
    ComponentPalette *Palette = nullptr;
    // The map inspectors the environment keeps; they dock into the inspector window.
    TMapPropertyInspector &propertyInspector() const { return *propertyInspector_; }
    TMapLayerInspector &layerInspector() const { return *layerInspector_; }
    FindReplaceDialog *FindDialog1 = nullptr;
    FindReplaceDialog *ReplaceDialog1 = nullptr;

    // The settings window: its tile fields are read when this window is first shown and
    // saved when it closes; the "Настройки" items open it. None until the program sets it.
    TSettings *SettingsWindow = nullptr;
    // Opens the settings window modal: page 0 the editor, 1 the component palette.
    void ShowSettings(int page);
    // Rebuilds the ActiveX palette from this list of class ids.
    void setActiveXList(const std::vector<std::string> &classIds);

    void setEditorChecked(bool checked);
    void setLanguageMarks(int language);

    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void NewXumClick();
    void NewTavroClick();
    void NewProjectClick();
    void RunClick();
    void StopClick();
    void ToggleEditor();
    void ToggleInspector();
    void ToggleObjects();
    // Switches the script language (0 JScript, 1 VBScript) after asking.
    void LanguageClick(int language);
    void FindClick();
    void ReplaceClick();
    void FindDialogFind(FindReplaceDialog &dialog);
    void ReplaceDialogReplace(FindReplaceDialog &dialog, int replace);
    // The editor find and replace work in: the form-code editor on the form page, the code
    // editor on the code page; none otherwise.
    TKivQuillpad *activeEditor() const;
    void AboutClick();
    void FormShow();
    void SaveSettings();
    bool isRunning() const;
    // What tells whether the document differs from what was last opened or saved.
    UnsavedChanges &unsavedChanges() const { return *changes_; }
    // A script error the run-time reported: a line in the editor window's error box, which
    // then opens the function at the line.
    void ReportError(const std::string &description, std::int32_t line, const std::string &funcName);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void buildMenu();
    void buildToolBar();
    void FormCreate();
    // Across the top of the available screen, frame included.
    void placeMainWindow();
    // Places the windows again when the frame round this window has changed.
    void placeForFrame();
    // The inspector, objects and editor windows where they start, below the main window.
    void placeToolWindows();
    void registerFactory();
    // Docks the map property and layer inspectors into the inspector window's panels.
    void dockInspectors();
    // The new document of the first showing, through the pipeline.
    void startFirstDocument();
    void newDocument(int kind);
    // Writes the edited document, with the code page's and the designer's unapplied changes
    // applied first; false (after a message) when it could not be written.
    bool writeDocument(const QString &fileName);
    // Before a modified document is given up: asks whether to save it. False when the user
    // cancels, or chose to save and the document was not saved.
    bool askToSaveChanges();
    // The caption for the document (its base), with the mark of a modified document.
    void setCaption(const QString &base);
    void showCaption();
    void deleteTemporaryFile();
    // After a stop: deletes the copy once the run-time of class `server` has gone.
    void releaseTemporaryFile(const GUID &server);
    void setRunState(bool running);
    void runtimeMissing();
    // Empties the error box of the reports of an earlier run or document.
    void clearRunErrors();
    // The run-time ended by itself (its window closed, or the process gone): the run ends
    // as Stop ends it, and the user is told.
    void runtimeEnded();

    std::unique_ptr<TKivDialogs> dialogs_;
    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<TMapPropertyInspector> propertyInspector_;
    std::unique_ptr<TMapLayerInspector> layerInspector_;
    // The property inspector as the map editor sees it.
    std::unique_ptr<MapPropertyView> propertyView_;
    KivCOMSrv::TKivClassFactory *factory_ = nullptr; // counted
    DWORD cookie_ = 0;
    std::unique_ptr<DocTypePipeline> pipeline_;
    ComPtr<IXUMApplication> running_;
    GUID runningClass_;
    // The copies written for runs, so that a late deletion spares a newer copy.
    RunCopies copies_;
    // Counts the runs, so that the end of an earlier run's run-time ends no later run.
    std::uint64_t runs_ = 0;
    // Whether the temporary file is one this window wrote (only such a file is deleted).
    bool tempWritten_ = false;
    std::unique_ptr<UnsavedChanges> changes_;
    QString captionBase_;
    QMargins placedFrame_; // the frame the windows were last placed for
};
