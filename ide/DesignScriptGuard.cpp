#include "ide/DesignScriptGuard.h"

#include "platform/script/ScriptControl.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

DesignScriptGuard::DesignScriptGuard(script::ScriptControl &engine, int patienceMs)
    : engine_(engine), patienceMs_(patienceMs)
{
    clock_.start();
    engine_.setStepHook([this] { step(); });
}

DesignScriptGuard::~DesignScriptGuard()
{
    engine_.setStepHook({});
    if (window_) qApp->removeEventFilter(this);
}

void DesignScriptGuard::stop()
{
    stopped_ = true;
    engine_.Stop();
    if (window_) window_->hide();
}

void DesignScriptGuard::step()
{
    // Once stopped, nothing more runs between the steps: the script ends at the next one.
    if (stopped_ || clock_.elapsed() < patienceMs_) return;
    if (!window_) showWindow();
    QCoreApplication::processEvents();
}

void DesignScriptGuard::showWindow()
{
    window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    window_->setObjectName(QStringLiteral("DesignScriptStop"));
    window_->setWindowTitle(QStringLiteral("Kiv Quillpad"));
    auto *layout = new QVBoxLayout(window_.get());
    layout->addWidget(new QLabel(QStringLiteral("Сценарий типа документа выполняется долго.")));
    auto *buttons = new QHBoxLayout;
    auto *stopButton = new QPushButton(QStringLiteral("Остановить"));
    buttons->addStretch();
    buttons->addWidget(stopButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(stopButton, &QPushButton::clicked, this, &DesignScriptGuard::stop);
    qApp->installEventFilter(this);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DesignScriptGuard::inWindow(QObject *object) const
{
    for (QObject *o = object; o; o = o->parent())
        if (o == window_.get() || o == static_cast<QObject *>(window_->windowHandle())) return true;
    return false;
}

DesignScriptGuard::UserWait::UserWait(DesignScriptGuard *guard) : guard_(guard)
{
    if (guard_) ++guard_->userWaits_;
}

DesignScriptGuard::UserWait::~UserWait()
{
    if (!guard_) return;
    --guard_->userWaits_;
    guard_->clock_.restart();
}

bool DesignScriptGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (userWaits_ > 0) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        stop();
        return true;
    }
    if (event->type() == QEvent::Close && watched == window_.get()) {
        stop();
        return true;
    }
    // The script holds the environment: only the stop window takes the user's input.
    return isUserInput(event->type()) && !inWindow(watched);
}
