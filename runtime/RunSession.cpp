#include "runtime/RunSession.h"

#include "dialogs/DialogScriptBoxes.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapBlobs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "docmodel/TracedCopy.h"
#include "mapctl/TKivStrada.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FormPosition.h"
#include "runtime/BlobServer.h"
#include "runtime/RunWindow.h"
#include "runtime/TIBDataBase.h"
#include "runtime/TXUMDebug.h"
#include "runtime/TXUMTimers.h"
#include "runtime/TXUMWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace {

const char *const kCaption = "Kiv Quillpad";

} // namespace

RunSession::RunSession(RunReports reports, std::uint16_t blobPort)
    : reports_(std::move(reports)), window_(std::make_unique<RunWindow>()),
      dialogs_(std::make_unique<TKivDialogs>()),
      boxes_(std::make_unique<DialogScriptBoxes>(*dialogs_, kCaption)), blobs_(new TMapBlobCollection()),
      blobPort_(blobPort), blobServer_(std::make_unique<BlobServer>(blobs_)),
      timers_(new TXUMTimers([this](const std::string &name) { return runFunction(name); })),
      database_(new TIBDataBase()),
      debug_(new TXUMDebug([this](const std::string &function, int line) {
          if (reports_.trace) reports_.trace(function, line);
      }))
{
    window_->onClosed = [this] { exit(); };
    // The application's forms centre on the run's window.
    vcl::SetMainForm(window_.get());
    engine_.set_Timeout(-1);
    engine_.setBoxes(boxes_.get());
    // The document model's messages (a script's Document.Open that fails, what a damaged
    // file lost) show in the run-time's own box and reach the environment as the run's errors.
    SetMessageSink([this](std::string_view text) {
        if (reports_.error) reports_.error(std::string(text), 0, "");
        if (dialogs_->MsgBox(kCaption, text, "ICONWARNING") < 0)
            std::fprintf(stderr, "kivruntime: %s\n", cp1251::toUtf8(text).c_str());
    });
}

RunSession::~RunSession()
{
    SetMessageSink({});
    stopServingBlobs();
    interrupt();
    timers_->Clear();
    engine_.Reset();
    // The menus' and forms' hooks point here; the document goes with the window.
    if (TMapDocument *doc = document()) {
        doc->scriptData()->Menus()->setClickHandler(nullptr);
        doc->scriptData()->Forms()->setRunHook(nullptr);
        doc->scriptData()->Forms()->setParentWindow(nullptr);
    }
    blobs_->Clear();
    blobs_->Release();
    timers_->Release();
    database_->Release();
    debug_->Release();
}

TMapDocument *RunSession::document() const
{
    return window_->map()->Document();
}

bool RunSession::open(const QString &fileName)
{
    // The load's own message would stop the run-time in a box; the environment shows it.
    const std::uint8_t showErrors = ShowLoadErrors;
    ShowLoadErrors = 0;
    const bool opened = window_->map()->set_FileName(fileName);
    ShowLoadErrors = showErrors;
    if (!opened) {
        const int code = document() ? document()->lastLoadError() : TMapDocument::LoadOpenFailed;
        QString text = QStringLiteral("Документ не открыт: ") + fileName;
        if (code == TMapDocument::LoadUnknownFormat) text += QStringLiteral(" (неизвестный формат)");
        else if (code == TMapDocument::LoadUnsupportedVersion) text += QStringLiteral(" (неподдерживаемая версия)");
        if (reports_.error) reports_.error(cp1251::fromQString(text), 0, "");
        return false;
    }
    window_->setWindowTitle(QStringLiteral("Kiv Quillpad - ") + QFileInfo(fileName).completeBaseName());
    setHosts();
    window_->show();
    window_->map()->Paint();
    return true;
}

void RunSession::setHosts()
{
    TMapMenus *menus = document()->scriptData()->Menus();
    menus->setClickHandler([this](TMapMenuItem &item) { runFunction(item.Function); });
    menus->setMainMenu(window_->menuBar());
    menus->setPopUpMenu(window_->popupMenu());
    menus->setToolBarParent(window_->toolBarParent());
    TMapForms *forms = document()->scriptData()->Forms();
    auto hook = [this](QObject *, const std::string &, const std::string &function) { runFunction(function); };
    forms->setRunHook(hook);
    forms->setParentWindow(window_->centralWidget());
    for (int i = 0; i < forms->get_Count(); ++i) {
        TMapForm *form = forms->get_Form(i);
        form->setRunHook(hook);
        form->setParentWindow(window_->centralWidget());
    }
}

bool RunSession::isVBScript() const
{
    return document() && document()->scriptData()->Functions()->language() == TMapFunctions::VBScript;
}

void RunSession::run()
{
    if (interrupted_) return;
    TMapFunctions *functions = document()->scriptData()->Functions();
    engine_.Reset();
    blockFunctions_.clear();
    engine_.set_Language(functions->get_LanguageName());
    engine_.AddObject("Document", document());
    auto *windowObject = new TXUMWindow(*this);
    engine_.AddObject("window", windowObject);
    windowObject->Release();
    engine_.AddObject("debug", debug_);
    serveBlobs();
    const std::int32_t language = functions->language();
    for (int i = 0; i < functions->get_Count(); ++i) {
        const TMapFunction *function = functions->get_Items(i);
        blockFunctions_.push_back(function->Name);
        const std::string copy =
            runtimeerrors::TracedCopy(function->SourceText(language), function->Name, language);
        if (!engine_.AddCode(copy)) reportFailure();
    }
    if (functions->IndexOfName("Main") >= 0 && engine_.hasProcedure("Main")) runFunction("Main");
}

bool RunSession::runFunction(const std::string &name)
{
    if (interrupted_ || name.empty()) return false;
    if (engine_.Run(name)) return true;
    reportFailure();
    return false;
}

void RunSession::addCode(const std::string &code)
{
    blockFunctions_.push_back("");
    if (!engine_.AddCode(code)) reportFailure();
}

void RunSession::reportFailure()
{
    // A script ended by the stop is not an error of the application.
    if (interrupted_) return;
    script::ScriptControlError &error = engine_.Error();
    const std::int32_t block = error.Block();
    const std::string function =
        block >= 0 && size_t(block) < blockFunctions_.size() ? blockFunctions_[size_t(block)] : std::string();
    if (reports_.error) reports_.error(error.Description(), error.Line(), function);
    error.Clear();
}

void RunSession::serveBlobs()
{
    if (blobServer_->isListening()) return;
    if (!blobServer_->listen(blobPort_)) {
        if (reports_.error)
            reports_.error(cp1251::fromQString(QStringLiteral("Блобы не могут быть отданы: порт %1 адреса %2 занят "
                                                              "или недоступен; приложение выполняется без них")
                                                   .arg(blobPort_)
                                                   .arg(QLatin1String(kBlobHost))),
                           0, "");
        return;
    }
    HtmlView::setImageOrigin(QUrl(QString::fromStdString(BlobPathUrl(blobServer_->port()))));
}

void RunSession::stopServingBlobs()
{
    if (!blobServer_->isListening()) return;
    HtmlView::setImageOrigin({});
    blobServer_->close();
}

void RunSession::interrupt()
{
    interrupted_ = true;
    engine_.Stop();
    // A script that waits for its popped-up menu goes on, and so ends, once the menu closed.
    QMetaObject::invokeMethod(window_->popupMenu(), &QWidget::hide, Qt::QueuedConnection);
}

void RunSession::alert(const std::string &text)
{
    dialogs_->MsgBox(kCaption, text, "ICONLOGO");
}

void RunSession::showAbout()
{
    QMessageBox::about(window_.get(), QStringLiteral("О программе"),
                       QStringLiteral("Kiv Quillpad: исполняющая среда приложений XUM, версия %1")
                           .arg(QCoreApplication::applicationVersion()));
}

void RunSession::exit()
{
    if (ended_) return;
    ended_ = true;
    // A run that was stopped from outside (its windows close as the program ends) did not
    // end by itself: the environment hears nothing of it.
    const bool byItself = !interrupted_;
    interrupt();
    stopServingBlobs();
    window_->hide();
    if (byItself && reports_.ended) reports_.ended();
}
