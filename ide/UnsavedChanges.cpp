#include "ide/UnsavedChanges.h"

#include "docmodel/TMapDocument.h"
#include "ide/UMapForm.h"

#include <QApplication>
#include <QEvent>

namespace {

// How often a check put off by a modal dialog looks whether the dialog has closed.
constexpr int kModalPollMs = 250;

} // namespace

UnsavedChanges::UnsavedChanges(std::function<TMapWin *()> editor) : editor_(std::move(editor))
{
    // While a modal dialog is open, a command may be half done (a document half opened):
    // the check waits for it to close.
    afterEvent_.setSingleShot(true);
    connect(&afterEvent_, &QTimer::timeout, this, [this] {
        if (QApplication::activeModalWidget()) afterEvent_.start(kModalPollMs);
        else check();
    });
    if (QCoreApplication *app = QApplication::instance()) app->installEventFilter(this);
}

UnsavedChanges::~UnsavedChanges()
{
    if (QCoreApplication *app = QApplication::instance()) app->removeEventFilter(this);
}

std::uint64_t UnsavedChanges::revision() const
{
    TMapWin *editor = editor_();
    return editor && editor->document() ? editor->document()->revision() : 0;
}

void UnsavedChanges::markSaved(bool fromDamagedFile)
{
    savedRevision_ = revision();
    fromDamagedFile_ = fromDamagedFile;
    check();
}

bool UnsavedChanges::isModified() const
{
    TMapWin *editor = editor_();
    if (!editor) return false;
    return editor->hasUnappliedWork() || revision() != savedRevision_;
}

void UnsavedChanges::check()
{
    const bool answer = isModified();
    if (answer == lastAnswer_) return;
    lastAnswer_ = answer;
    if (onChange) onChange(answer);
}

// The check runs once the release has been handled, which may have changed the document.
bool UnsavedChanges::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) afterEvent_.start(0);
    return QObject::eventFilter(watched, event);
}
