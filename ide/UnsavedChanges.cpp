#include "ide/UnsavedChanges.h"

#include "docmodel/BlockStream.h"
#include "docmodel/TMapDocument.h"
#include "ide/UMapForm.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>

namespace {

// Long enough that typing or dragging is checked once it pauses.
constexpr int kRecheckDelayMs = 250;

} // namespace

UnsavedChanges::UnsavedChanges(std::function<TMapWin *()> editor) : editor_(std::move(editor))
{
    recheck_.setSingleShot(true);
    recheck_.setInterval(kRecheckDelayMs);
    // While a modal dialog is open, a command may be half done (a document half opened):
    // the check waits for it to close.
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (QApplication::activeModalWidget()) recheck_.start();
        else check();
    });
    if (QCoreApplication *app = QApplication::instance()) app->installEventFilter(this);
}

UnsavedChanges::~UnsavedChanges()
{
    if (QCoreApplication *app = QApplication::instance()) app->removeEventFilter(this);
}

QByteArray UnsavedChanges::fingerprint() const
{
    TMapWin *editor = editor_();
    if (!editor || !editor->document()) return {};
    BlockStream stream;
    if (editor->document()->SaveToStream(stream, 0) == 0) return {};
    // BLAKE2b tells two documents apart as surely as SHA-256 does, at over twice its speed
    // here, which counts when a large document is hashed after every pause.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (std::int64_t at = 0; at < stream.size();) {
        const std::span<const std::uint8_t> piece = stream.contiguousAt(at);
        if (piece.empty()) break;
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(piece.data()), qsizetype(piece.size())));
        at += std::int64_t(piece.size());
    }
    return hash.result();
}

void UnsavedChanges::markSaved(bool fromDamagedFile)
{
    saved_ = fingerprint();
    fromDamagedFile_ = fromDamagedFile;
    check();
}

bool UnsavedChanges::isModified() const
{
    TMapWin *editor = editor_();
    if (!editor) return false;
    return editor->hasUnappliedWork() || fingerprint() != saved_;
}

void UnsavedChanges::check()
{
    const bool answer = isModified();
    if (answer == lastAnswer_) return;
    lastAnswer_ = answer;
    if (onChange) onChange(answer);
}

bool UnsavedChanges::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) recheck_.start();
    return QObject::eventFilter(watched, event);
}
