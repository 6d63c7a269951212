#include "ide/DocTypePipeline.h"

#include "codeedit/KivQuillpad.h"
#include "codeedit/Syntax.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapBlobs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TMapScriptData.h"
#include "docmodel/TObjectParam.h"
#include "ide/DesignScriptGuard.h"
#include "ide/Environment.h"
#include "ide/MapEditorControl.h"
#include "ide/UMapForm.h"
#include "mapctl/TKivStradaNV.h"
#include "platform/script/ScriptControl.h"
#include "platform/text/Cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

namespace {

// The title of the design-time script's boxes.
const char kCaption[] = "Kiv Quillpad";

// Load messages off for the time of one read of a template's script data, then as they were.
class QuietLoads {
public:
    QuietLoads() : saved_(ShowLoadErrors) { ShowLoadErrors = 0; }
    ~QuietLoads() { ShowLoadErrors = saved_; }

private:
    std::uint8_t saved_;
};

// The "DocType" of the document in the file; "" when it does not open. The holder opens
// without load messages.
std::string documentTypeOf(const QString &path)
{
    TKivStradaNV holder;
    if (!holder.set_FileName(path)) return {};
    return holder.Document()->values()->GetValue(TMapDocument::DocType);
}

} // namespace

DocTypePipeline::DocTypePipeline(TMapWin &editor, const TKivDialogs &dialogs)
    : scriptsFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scripts"))),
      editor_(editor), dialogs_(dialogs), boxes_(dialogs, kCaption), designData_(std::make_unique<TMapScriptData>()),
      blobs_(new TMapBlobCollection())
{
}

DocTypePipeline::~DocTypePipeline()
{
    FreeEngine();
    blobs_->Clear();
    blobs_->Release();
}

void DocTypePipeline::FreeEngine()
{
    if (!engine_) return;
    engine_->Reset();
    engine_.reset();
}

QString DocTypePipeline::TypeScriptPath(const std::string &docType) const
{
    if (docType.empty() || docType.find_first_of("/\\:") != std::string::npos ||
        docType.find("..") != std::string::npos)
        return {};
    return QDir(scriptsFolder).filePath(cp1251::toQString(docType) + QStringLiteral(".vmd"));
}

QString DocTypePipeline::chooseScriptPath(const QString &fileName, const QString &templatePath) const
{
    if (!templatePath.isEmpty()) return templatePath;
    const std::string docType = editor_.document()->values()->GetValueByName("DocType");
    if (!docType.empty()) return TypeScriptPath(docType);
    // Only a new document is offered the templates, and only when there are some: an opened
    // document without a type simply has no design-time script.
    const TemplateChooser &templates = Environment::instance().templates();
    if (!fileName.isEmpty() || !templates.HasTemplates()) return {};
    return Environment::instance().templates().ChooseTemplate().value_or(QString());
}

void DocTypePipeline::loadDesignData(const QString &path)
{
    designData_ = std::make_unique<TMapScriptData>();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    if (documentTypeOf(path) != "QUILLPAD") return;
    QuietLoads quiet;
    if (designData_->LoadFromFile(path) != TMapScriptData::LoadOk)
        designData_ = std::make_unique<TMapScriptData>();
}

bool DocTypePipeline::RunPipeline(const QString &fileName, const QString &templatePath)
{
    // Events processed while a design-time script runs never replace the engine under it.
    if (guard_) return false;
    if (!editor_.MapControl->set_FileName(fileName)) return false;
    Environment &env = Environment::instance();
    env.inspector().FormDestroy();
    editor_.SpeedButton11Click();
    runtimeClass_ = GUID{};
    env.objects().ClearScriptAddedFunctions();
    for (int page = 0; page < 3; ++page) editor_.setPageVisible(page, true);

    TMapDocument *document = editor_.document();
    if (fileName.isEmpty()) {
        if (TMapPage *page = document->pages()->get_Page(0)) {
            const int index = page->AddLayer();
            if (TMapObjects *layer = page->get_Layer(index))
                layer->layerValues()->SetValue(TMapObjects::LayerName, "New layer");
            page->setCurrentLayerIndex(0);
        }
    }

    loadDesignData(chooseScriptPath(fileName, templatePath));
    editor_.setPageVisible(TMapWin::MapPageIndex, true);
    editor_.MapControl->Paint();

    TMapMenus *menus = document->scriptData()->Menus();
    if (menus->get_Count() == 0) {
        if (TMapMenu *menu = menus->get_Menu(menus->Add())) menu->set_Name("Main_menu");
    }
    blobs_->Clear();

    dictionaryLoaded_ = false;
    runDesignScript();
    // The application's own object model shows unless the design-time script gave its own.
    if (!dictionaryLoaded_) env.inspector().LoadTree(documentKind ? documentKind() : 0);

    selectFirstVisiblePage();
    env.objects().Refresh();
    editor_.CodeEditor->set_Title("");
    editor_.CodeEditor->set_SubTitle("");
    editor_.CodeEditor->set_Body("");
    editor_.CurrentFunction.clear();
    env.designer().EditForm("");
    const int language = document->scriptData()->Functions()->language();
    if (onLanguageMarks) onLanguageMarks(language);
    editor_.CodeEditor->set_Language(language);
    editor_.FormCodeEditor->set_Language(kLanguageMarkup);
    return true;
}

void DocTypePipeline::runDesignScript()
{
    FreeEngine();
    engine_ = std::make_unique<script::ScriptControl>();
    script::ScriptControl &engine = *engine_;
    engine.Reset();
    engine.setBoxes(this);
    // A failing design-time script reports nothing: its error is cleared and the rest goes on.
    engine.setOnError([this] {
        if (engine_) engine_->Error().Clear();
    });
    const TMapFunctions &functions = *designData_->Functions();
    engine.set_Language(functions.get_LanguageName());
    engine.set_Timeout(-1);
    DesignScriptGuard guard(engine, stopPatienceMs);
    struct Watch {
        DesignScriptGuard *&current;
        ~Watch() { current = nullptr; }
    } watch{guard_ = &guard};
    for (int i = 0; i < functions.get_Count() && !guard.stopped(); ++i)
        engine.AddCode(functions.get_Items(i)->SourceText(functions.language()));
    auto *editorObject = new TZPDWindow(*this);
    engine.AddObject("editor", editorObject, false);
    editorObject->Release();
    if (!guard.stopped() && functions.IndexOfName("Main") >= 0) engine.Run("Main");
}

void DocTypePipeline::StopDesignScript()
{
    if (guard_) guard_->stop();
}

QWidget *DocTypePipeline::stopWindow() const
{
    return guard_ ? guard_->window() : nullptr;
}

void DocTypePipeline::selectFirstVisiblePage()
{
    for (int page = 0; page < 3; ++page) {
        if (editor_.isPageVisible(page)) {
            editor_.showPage(page);
            return;
        }
    }
    editor_.setPageVisible(TMapWin::CodePageIndex, true);
    editor_.showPage(TMapWin::CodePageIndex);
}

TMapForms *DocTypePipeline::designForms()
{
    return designData_->Forms();
}

TMapDocument *DocTypePipeline::editedDocument()
{
    return editor_.document();
}

bool DocTypePipeline::designIsVBScript()
{
    return designData_->Functions()->language() == TMapFunctions::VBScript;
}

void DocTypePipeline::addCode(const std::string &code)
{
    if (engine_) engine_->AddCode(code);
}

void DocTypePipeline::noteScriptFunction(const std::string &name)
{
    Environment::instance().objects().AddScriptAddedFunction(name);
}

void DocTypePipeline::loadDictionary(const std::string &text)
{
    dictionaryLoaded_ = true;
    Environment::instance().inspector().LoadDictionary(text);
}

void DocTypePipeline::setPageVisible(int page, bool visible)
{
    editor_.setPageVisible(page, visible);
}

std::int32_t DocTypePipeline::messageBox(const std::string &prompt, std::int32_t buttons,
                                         const std::optional<std::string> &title)
{
    DesignScriptGuard::UserWait wait(guard_);
    return boxes_.messageBox(prompt, buttons, title);
}

std::string DocTypePipeline::inputBox(const std::string &prompt, const std::optional<std::string> &title,
                                      const std::string &defaultText)
{
    DesignScriptGuard::UserWait wait(guard_);
    return boxes_.inputBox(prompt, title, defaultText);
}

void DocTypePipeline::alert(const std::string &text)
{
    DesignScriptGuard::UserWait wait(guard_);
    dialogs_.MsgBox(kCaption, text, "ICONLOGO");
}
