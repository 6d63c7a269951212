// The document-type pipeline, run after every open and for every new document: it loads
// the document into the editor window's map control, finds the design-time script of the
// document's type (a template document in the "scripts" folder beside the program, or the
// template the user chose), runs it with a fresh script engine and the "editor" object, and
// refreshes the environment's windows. It keeps what the design-time script leaves behind:
// its script data, its engine and the run-time class id it named.
#pragma once

#include "dialogs/DialogScriptBoxes.h"
#include "ide/TZPDWindow.h"

#include <QString>

#include <functional>
#include <memory>

namespace script { class ScriptControl; }
class TKivDialogs;
class TMapBlobCollection;
class TMapScriptData;
class TMapWin;
class DesignScriptGuard;
class QWidget;

// The design-time script's MsgBox and InputBox are the dialog service's boxes; while one
// waits for the user, the stop window's guard lets it (see DesignScriptGuard::UserWait).
class DocTypePipeline : public DesignTimeHost, private script::ScriptBoxes {
public:
    DocTypePipeline(TMapWin &editor, const TKivDialogs &dialogs);
    ~DocTypePipeline() override;

    // Program folder + "/scripts" unless set.
    QString scriptsFolder;
    // Step 18: the language menu's check marks for the document's language (1 VBScript).
    std::function<void(int language)> onLanguageMarks;
    // The kind of the document (0 a map application) whose object model the inspector shows
    // when the design-time script gives no dictionary of its own; 0 when not set.
    std::function<int()> documentKind;

    // `fileName` is the current document ("" for a new one); `templatePath` the chosen
    // template, or "". False when the document did not open: the map control has reported
    // it and keeps the previous document, and nothing else changed.
    bool RunPipeline(const QString &fileName, const QString &templatePath);

    // The design-time script's path for a document type: only a plain file name is taken
    // (no separator, no "..", no colon), inside the scripts folder; "" otherwise.
    QString TypeScriptPath(const std::string &docType) const;

    const GUID &runtimeClass() const { return runtimeClass_; }
    TMapScriptData &designData() const { return *designData_; }
    script::ScriptControl *engine() const { return engine_.get(); }
    TMapBlobCollection *blobs() const { return blobs_; }
    // Resets and frees the engine (the main window's close).
    void FreeEngine();
    // How long a design-time script runs before the user is offered to stop it.
    int stopPatienceMs = 3000;
    // True while the design-time script runs; StopDesignScript ends it (closing the main
    // window, for one), and the pipeline goes on with what the script did so far.
    bool designScriptRunning() const { return guard_ != nullptr; }
    void StopDesignScript();
    // The window that offers to stop a long design-time script, while it shows.
    QWidget *stopWindow() const;

    // DesignTimeHost
    TMapForms *designForms() override;
    TMapDocument *editedDocument() override;
    bool designIsVBScript() override;
    void addCode(const std::string &code) override;
    void setRuntimeClass(const GUID &clsid) override { runtimeClass_ = clsid; }
    void noteScriptFunction(const std::string &name) override;
    void loadDictionary(const std::string &text) override;
    void setPageVisible(int page, bool visible) override;
    void alert(const std::string &text) override;

private:
    // ScriptBoxes
    std::int32_t messageBox(const std::string &prompt, std::int32_t buttons,
                            const std::optional<std::string> &title) override;
    std::string inputBox(const std::string &prompt, const std::optional<std::string> &title,
                         const std::string &defaultText) override;

    QString chooseScriptPath(const QString &fileName, const QString &templatePath) const;
    void loadDesignData(const QString &path);
    void runDesignScript();
    void selectFirstVisiblePage();

    TMapWin &editor_;
    const TKivDialogs &dialogs_;
    DialogScriptBoxes boxes_;
    std::unique_ptr<TMapScriptData> designData_;
    std::unique_ptr<script::ScriptControl> engine_;
    GUID runtimeClass_{};
    DesignScriptGuard *guard_ = nullptr; // while the design-time script runs
    bool dictionaryLoaded_ = false;
    TMapBlobCollection *blobs_; // counted
};
