#include "docmodel/formwindows/FormWidget.h"

#include "platform/htmlview/HtmlView.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FormPosition.h"
#include "scriptbase/FormText.h"

#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

// Larger bounds are cut to what a window can have, so no geometry sum overflows.
constexpr std::int32_t kMaxExtent = QWIDGETSIZE_MAX;

Qt::WindowFlags topLevelFlags(bool dialog, bool frameless)
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint;
    if (frameless) flags |= Qt::FramelessWindowHint;
    // A dialog border: caption and close box, no minimise or maximise.
    if (dialog) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    return flags;
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

template <class Call>
auto FormWidget::dispatch(Call call)
{
    using Result = decltype(call(*form_));
    if (!form_) return Result();
    TMapForm *form = form_;
    form->AddRef();
    ++dispatching_;
    const QPointer<FormWidget> self(this);
    struct Done {
        TMapForm *form;
        const QPointer<FormWidget> &self;
        ~Done()
        {
            // The form goes first: when the call let go of its last other reference, the
            // window is released here, while it still counts as dispatching.
            form->Release();
            if (self && --self->dispatching_ == 0 && self->releasePending_) self->deleteLater();
        }
    } done{form, self};
    return call(*form);
}

FormWidget::FormWidget(TMapForm &form) : QWidget(nullptr, topLevelFlags(false, false)), form_(&form)
{
    // Closing hides the window; the form decides when it goes, the program when it quits.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCaption(form.get_Caption());
    switch (form.get_Type()) {
    case TMapForm::HtmlForm:
        html_ = new HtmlView(this);
        // The page's own vertical scroll bar stays out of sight; the wheel still scrolls.
        html_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        html_->setNavigationHook([this](const QString &url) { return followLink(url); });
        html_->navigate(HtmlView::kBlankPage);
        break;
    case TMapForm::DesignedForm: {
        // A damaged text keeps the controls built before the error.
        const ClickHook click = [self = QPointer<FormWidget>(this)](TDesignControl &sender) {
            if (!self) return;
            const std::string handler = sender.Tag()->HandlerName();
            auto *control = dynamic_cast<TQFControlBase *>(&sender);
            QObject *widget = control ? control->widget() : nullptr;
            self->dispatch([&](TMapForm &f) { f.RunFunction(widget, handler); });
        };
        (void)ReadFormText(this, form.get_Code(), false, click);
        break;
    }
    default:
        label_ = new QLabel(this);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        break;
    }
}

FormWidget::~FormWidget()
{
    if (modalLoop_) modalLoop_->quit();
    // Still the form's window: something else destroys it.
    if (form_) form_->KeepWindowBounds(bounds());
}

bool FormWidget::followLink(const QString &url)
{
    if (!form_) return url == QLatin1String(HtmlView::kBlankPage);
    const std::string address = cp1251::fromQString(url);
    return dispatch([&](TMapForm &f) { return f.FollowLink(address); });
}

void FormWidget::release()
{
    form_ = nullptr;
    hide();
    // A script call from one of this window's events may still be on the stack (a click or
    // link that rebuilt or deleted its own form): the widget goes once the outermost call
    // has returned and its event is done, never from an event loop the call runs inside.
    if (dispatching_ > 0) releasePending_ = true;
    else if (modalLoop_) deleteLater();
    else delete this;
}

void FormWidget::setCaption(const std::string &caption)
{
    // The windowing system puts the program's own name into an empty title bar: a form
    // without a caption keeps its title bar blank, as the form asks.
    const QString title = cp1251::toQString(caption);
    setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
}

void FormWidget::setContent(const std::string &code)
{
    if (html_) {
        html_->clearDocument();
        html_->write(cp1251::toQString(code));
        html_->closeDocument();
    } else if (label_) {
        label_->setText(cp1251::toQString(code));
    }
}

void FormWidget::place(const FormBounds &b)
{
    const int left = std::clamp(b.Left, -kMaxExtent, kMaxExtent);
    const int top = std::clamp(b.Top, -kMaxExtent, kMaxExtent);
    const QSize size(std::clamp(b.Width, 0, kMaxExtent), std::clamp(b.Height, 0, kMaxExtent));
    if (isWindow() && border_ == Border::Dialog) {
        setFixedSize(size);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
    move(left, top);
    if (!isWindow() && parentWidget()) vcl::Realign(parentWidget(), this);
}

FormBounds FormWidget::bounds() const
{
    return {pos().x(), pos().y(), width(), height()};
}

void FormWidget::setFrame(Border border, QWidget *dock)
{
    const FormBounds kept = bounds();
    const Qt::WindowFlags flags =
        dock ? Qt::WindowFlags(Qt::Widget)
             : topLevelFlags(border == Border::Dialog, border == Border::None);
    if (flags != windowFlags() || parentWidget() != dock) {
        if (!dock) vcl::SetAlign(this, vcl::alNone);
        setParent(dock, flags);  // this hides the widget, and ends a modal show
        if (modalLoop_) modalLoop_->quit();
    }
    border_ = border;
    place(kept);
}

void FormWidget::showByMode(std::int32_t mode)
{
    // Every mode but the context window (and the unknown ones) ends closing on deactivation.
    if ((mode >= 1 && mode <= 4) || (mode >= 6 && mode <= 9)) closeOnDeactivate_ = false;
    switch (mode) {
    case 1: showModal(Border::Dialog); break;
    case 2: showModal(Border::Sizeable); break;
    case 3: showModeless(Border::Dialog); break;
    case 4: showModeless(Border::Sizeable); break;
    case 5: showAtCursor(); break;
    case 6: showDocked(vcl::alLeft); break;
    case 7: showDocked(vcl::alRight); break;
    case 8: showDocked(vcl::alTop); break;
    case 9: showDocked(vcl::alBottom); break;
    default: {
        // Not shown; a window that was showing stays as it was.
        const bool wasShown = !isHidden();
        setFrame(Border::Sizeable, isWindow() ? nullptr : parentWidget());
        if (wasShown) show();
        break;
    }
    }
}

void FormWidget::placeByRule()
{
    // Centred once the window has its frame, as it shows.
    if (!std::exchange(shownBefore_, true) && form_ && !form_->positionGiven()) centreOnShow_ = true;
}

void FormWidget::showModal(Border border)
{
    setFrame(border, nullptr);
    placeByRule();
    hide();  // a window turns modal only from hidden
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QEventLoop *outer = std::exchange(modalLoop_, &loop);
    const QPointer<FormWidget> self(this);
    show();
    activateWindow();
    // Ends when the window is hidden (closed) or destroyed.
    loop.exec(QEventLoop::DialogExec);
    if (!self) return;
    modalLoop_ = outer;
    if (isHidden()) setWindowModality(Qt::NonModal);
}

void FormWidget::showModeless(Border border)
{
    setFrame(border, nullptr);
    if (windowModality() != Qt::NonModal) {
        hide();
        setWindowModality(Qt::NonModal);
    }
    placeByRule();
    show();
    raise();
    activateWindow();
}

void FormWidget::showAtCursor()
{
    setFrame(Border::None, nullptr);
    // At the cursor, or its width to the left (its height above) where it would pass the
    // screen's edge.
    const QPoint cursor = QCursor::pos();
    const QSize screen = screenSize();
    int x = cursor.x(), y = cursor.y();
    if (std::int64_t(x) + width() > screen.width()) x -= width();
    if (std::int64_t(y) + height() > screen.height()) y -= height();
    move(x, y);
    shownBefore_ = true;  // the cursor is this window's position rule
    showModeless(Border::None);
    closeOnDeactivate_ = true;
}

void FormWidget::showDocked(vcl::TAlign align)
{
    // Without a parent window (the environment gives none) the window shows borderless
    // at its own bounds.
    QWidget *dock = form_ ? form_->parentWindow() : nullptr;
    setFrame(Border::None, dock);
    if (dock) vcl::SetAlign(this, align);
    shownBefore_ = true;
    show();
    if (dock) vcl::Realign(dock, this);
}

bool FormWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && closeOnDeactivate_ && isWindow()) close();
    if (event->type() == QEvent::Show && std::exchange(centreOnShow_, false)) vcl::CentreOn(*this, vcl::MainForm());
    return QWidget::event(event);
}

void FormWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (html_) html_->setGeometry(rect());
    if (label_) label_->setGeometry(rect());
}

void FormWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (modalLoop_) modalLoop_->quit();
}
