#include "ide/designer/TFormDesigner.h"

#include "codeedit/KivQuillpad.h"
#include "codeedit/Syntax.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapScriptData.h"
#include "ide/ComponentPalette.h"
#include "ide/Environment.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "ide/designer/DesignerHitTest.h"
#include "ide/designer/TDesignForm.h"
#include "platform/gdi/Color.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/ScrollThumbs.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/FormText.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr char kQuote = '"';
// The stored Height of a designed form includes its title bar, which the designer shows
// as a panel above the designer form.
constexpr int kCaptionHeight = 20;
constexpr int kFormLeft = 2;
constexpr int kFormTop = 2 + kCaptionHeight;
// Larger windows cannot be made.
constexpr int kMaxFormSide = 32767;
constexpr int kActiveXPaletteIndex = 9;
// The smallest side a resize leaves: the hit test, which wants a point strictly inside,
// still finds such a control, on its resizing edge.
constexpr int kMinSide = 2;

// Holds a row of buttons at its natural width and cuts it off at the right edge when the
// window is narrower, as a panel of speed buttons does, rather than letting the layout squeeze
// every caption until the buttons' texts run into each other.
class ClippedRow : public QWidget
{
public:
    explicit ClippedRow(QWidget *parent) : QWidget(parent), row_(new QWidget(this)) {}
    QWidget *row() const { return row_; }
    QSize sizeHint() const override { return row_->sizeHint(); }
    QSize minimumSizeHint() const override { return {0, row_->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *) override { placeRow(); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeRow();
        }
        return QWidget::event(e);
    }

private:
    void placeRow() { row_->setGeometry(0, 0, std::max(width(), row_->sizeHint().width()), height()); }
    QWidget *row_;
};

QToolButton *toolButton(QWidget *owner, QLayout *layout, const char *textUtf8)
{
    auto *button = new QToolButton(owner);
    button->setAutoRaise(true);
    button->setText(QString::fromUtf8(textUtf8));
    button->setToolTip(button->text());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(button);
    return button;
}

std::string quoted(const std::string &text) { return kQuote + text + kQuote; }

std::string formTitle(const char *kindUtf8, const TMapForm &form)
{
    return cp1251::fromUtf8(std::string("     ") + kindUtf8 + ": ") + quoted(form.get_Name())
           + cp1251::fromUtf8("\r\n     Заголовок: ") + quoted(form.get_Caption());
}

// Sets one bound of a designer control through its property table, or of the designer form.
void setBound(QWidget *control, DesignProp prop, int value)
{
    if (TQFControlBase *designed = DesignControlOf(control)) {
        designed->setNumberValue(prop, value);
        return;
    }
    QRect bounds = control->geometry();
    if (prop == DesignProp::Width) bounds.setWidth(value);
    if (prop == DesignProp::Height) bounds.setHeight(value);
    control->setGeometry(bounds);
}

bool isGroupBox(const QWidget *control)
{
    const TQFControlBase *designed = DesignControlOf(const_cast<QWidget *>(control));
    return designed && designed->designClass() == DesignClass::GroupBox;
}

int sizeOf(int stored) { return std::clamp(stored, 1, kMaxFormSide); }

} // namespace

TFormDesigner::TFormDesigner(TMapWin &editor) : editor_(editor)
{
    Panel3 = buildToolBar();

    auto *stack = new QWidget(this);
    auto *cell = new QGridLayout(stack);
    cell->setContentsMargins(0, 0, 0, 0);
    PDesignerPage = new QWidget(stack);
    FormCodeEditor = new TKivQuillpad(PDesignerPage);
    auto *editorLayout = new QVBoxLayout(PDesignerPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(FormCodeEditor);

    // The scroll box lies over the form-code editor; hiding it shows the editor.
    ScrollBox1 = buildScrollBox(stack);
    cell->addWidget(PDesignerPage, 0, 0);
    cell->addWidget(ScrollBox1, 0, 0);
    ScrollBox1->raise();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel3);
    layout->addWidget(stack, 1);

    // The keys of a form designer, while the designer has the keyboard.
    const auto key = [this](QKeySequence sequence, void (TFormDesigner::*action)()) {
        auto *shortcut = new QShortcut(sequence, ScrollBox1, this, action, Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
    };
    key(QKeySequence::Delete, &TFormDesigner::SpeedButton8Click);
    key(QKeySequence::Copy, &TFormDesigner::SpeedButton9Click);
    key(QKeySequence::Paste, &TFormDesigner::SpeedButton10Click);

    qApp->installEventFilter(this);
}

TFormDesigner::~TFormDesigner()
{
    qApp->removeEventFilter(this);
    resetScreenCursor();
    freeDesignForm();
    if (&Environment::instance().designer() == this) Environment::instance().setDesigner(nullptr);
}

QScrollArea *TFormDesigner::buildScrollBox(QWidget *parent)
{
    auto *box = new QScrollArea(parent);
    box->setWidgetResizable(true);
    box->setFocusPolicy(Qt::StrongFocus);
    // A form a little larger than the box gives long thumbs, which must not read as tracks.
    vcl::UseSolidScrollThumbs(*box);
    canvas_ = new QWidget;
    canvas_->setAutoFillBackground(true);
    QPalette white = canvas_->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvas_->setPalette(white);
    box->setWidget(canvas_);
    // The form's title bar.
    CFormCaption = new QLabel(canvas_);
    CFormCaption->setGeometry(kFormLeft, 2, 200, kCaptionHeight);
    CFormCaption->setAutoFillBackground(true);
    QPalette caption = CFormCaption->palette();
    caption.setColor(QPalette::Window, gdi::ToQColor(0xAB3A10));
    caption.setColor(QPalette::WindowText, Qt::white);
    CFormCaption->setPalette(caption);
    CFormCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CFormCaption->hide();
    return box;
}

QWidget *TFormDesigner::buildToolBar()
{
    auto *strip = new ClippedRow(this);
    QWidget *panel = strip->row();
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    SpeedButton2 = toolButton(panel, row, "Применить");
    SpeedButton9 = toolButton(panel, row, "Копировать компонент");
    SpeedButton10 = toolButton(panel, row, "Вставить компонент");
    SpeedButton8 = toolButton(panel, row, "Удалить компонент");
    SpeedButton7 = toolButton(panel, row, "Предварительный просмотр");
    SpeedButton5 = toolButton(panel, row, "Сохранить в файл");
    SpeedButton6 = toolButton(panel, row, "Загрузить из файла");
    SpeedButton5->hide();
    SpeedButton6->hide();
    SpeedButton9->setEnabled(false);
    SpeedButton10->setEnabled(false);
    row->addStretch();
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    return strip;
}

TMapForm *TFormDesigner::currentForm() const
{
    TMapForms *forms = editor_.document()->scriptData()->Forms();
    return forms->get_Form(forms->IndexOfName(editor_.CurrentForm));
}

// ---- Opening ----------------------------------------------------------------------------

void TFormDesigner::EditForm(const std::string &name)
{
    TMapForms *forms = editor_.document()->scriptData()->Forms();
    const int index = name.empty() ? -1 : forms->IndexOfName(name);
    EditForm(forms->get_Form(index));
}

void TFormDesigner::EditForm(TMapForm *form)
{
    FinishGridEdits();
    if (form && HasUnappliedChanges()) SpeedButton2Click();
    freeDesignForm();
    if (!form) {
        editor_.CurrentForm.clear();
        ShowDesignLib(nullptr);
        FormCodeEditor->set_Title("");
        FormCodeEditor->set_SubTitle("");
        FormCodeEditor->set_Body("");
        CFormCaption->hide();
        return;
    }
    if (form->get_Type() == TMapForm::DesignedForm) openDesignedForm(*form);
    else openAsText(*form);
    editor_.CurrentForm = form->get_Name();
    applied_ = content();
    ShowDesignLib(nullptr);
    editor_.show();
    editor_.PageControl1->setCurrentIndex(TMapWin::DesignerPageIndex);
    editor_.raise();
    editor_.activateWindow();
}

void TFormDesigner::ApplyForm(const std::string &name)
{
    if (name.empty() || name != editor_.CurrentForm) return;
    FinishGridEdits();
    if (HasUnappliedChanges()) SpeedButton2Click();
}

void TFormDesigner::openAsText(TMapForm &form)
{
    // An HTML form is edited as markup; any other form that is not designed shows a text,
    // which is edited as plain text.
    const bool html = form.get_Type() == TMapForm::HtmlForm;
    FormCodeEditor->set_Language(html ? kLanguageMarkup : -1);
    FormCodeEditor->set_Title(formTitle(html ? "HTML форма" : "Текстовая форма", form));
    FormCodeEditor->set_SubTitle("");
    FormCodeEditor->set_Body(form.get_Code());
    ScrollBox1->hide();
}

void TFormDesigner::openDesignedForm(TMapForm &form)
{
    DesignForm = new TDesignForm(canvas_);
    DesignForm->OnResize = [this] { designFormResized(); };
    DesignForm->OnPaint = [this](QPainter &painter) { VCFormPaint(painter); };
    CFormCaption->setText(cp1251::toQString(" " + form.get_Caption()));
    CFormCaption->show();
    DesignForm->setGeometry(kFormLeft, kFormTop, sizeOf(form.bounds().Width),
                            sizeOf(form.bounds().Height - kCaptionHeight));
    // Whatever parses stays; a damaged text shows what was read before the fault.
    (void)ReadFormText(DesignForm, form.get_Code(), true, {});
    keepControlsFromFocus();
    DesignForm->show();
    ScrollBox1->show();
}

void TFormDesigner::freeDesignForm()
{
    if (!DesignForm) return;
    releaseShown();
    resetScreenCursor();
    SelectedControl = nullptr;
    ResizeTarget = nullptr;
    Dragging = false;
    DragMode = 0;
    delete DesignForm.data();
}

void TFormDesigner::designFormResized()
{
    CFormCaption->resize(DesignForm->width(), CFormCaption->height());
    canvas_->setMinimumSize(DesignForm->geometry().right() + 1 + kFormLeft,
                            DesignForm->geometry().bottom() + 1 + kFormLeft);
}

void TFormDesigner::keepControlsFromFocus()
{
    for (QWidget *w : DesignForm->findChildren<QWidget *>()) w->setFocusPolicy(Qt::NoFocus);
}

TFormDesigner::Content TFormDesigner::content() const
{
    if (!DesignForm) return {FormCodeEditor->get_Body(), QSize()};
    return {WriteFormText(DesignForm.data()), QSize(DesignForm->width(), DesignForm->height() + kCaptionHeight)};
}

bool TFormDesigner::HasUnappliedChanges() const
{
    return !editor_.CurrentForm.empty() && content() != applied_;
}

bool TFormDesigner::showsText() const
{
    return ScrollBox1->isHidden();
}

// ---- The grids --------------------------------------------------------------------------

TKivDesignLib *TFormDesigner::CurrentDesignLib() const
{
    const TQFControlBase *control = DesignControlOf(shown_.data());
    return control ? control->Tag() : nullptr;
}

void TFormDesigner::ShowDesignLib(QWidget *control)
{
    shown_ = DesignControlOf(control) ? control : nullptr;
    SpeedButton9->setEnabled(!shown_.isNull());
    emit designLibShown(CurrentDesignLib());
    RepaintDesigner();
}

void TFormDesigner::releaseShown()
{
    // The grids let go of a control before it goes.
    if (TKivDesignLib *table = CurrentDesignLib()) emit designLibReleasing(table);
    ShowDesignLib(nullptr);
}

void TFormDesigner::RepaintDesigner()
{
    if (!DesignForm) return;
    DesignForm->update();
    DesignForm->VCForm->update();
}

void TFormDesigner::VCFormPaint(QPainter &painter)
{
    QWidget *control = shown_.data();
    auto *owner = control ? qobject_cast<QWidget *>(vcl::Owner(control)) : nullptr;
    if (!owner || Dragging) return;
    // The frame lies on the control's owner, around the control and clipped to the owner.
    const QPoint origin = owner == DesignForm ? QPoint() : owner->mapTo(DesignForm.data(), QPoint());
    painter.setClipRect(QRect(origin, owner->size()));
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.setBrush(Qt::NoBrush);
    const QRect bounds = control->geometry();
    painter.drawRect(QRect(bounds.left() - 2, bounds.top() - 2, bounds.width() + 4, bounds.height() + 4)
                         .translated(origin));
}

// ---- Mouse ------------------------------------------------------------------------------

bool TFormDesigner::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Leave:
        break;
    default:
        return false;
    }
    // Each mouse event reaches the editor's window once, before any of its widgets.
    if (watched != static_cast<QObject *>(editor_.windowHandle())) return false;
    switch (event->type()) {
    case QEvent::Leave:
        // The screen cursor is the whole program's: it goes back when the mouse leaves.
        resetScreenCursor();
        return false;
    case QEvent::Wheel: {
        // The wheel scrolls the designer; it never turns a list or a box on the form.
        const QPoint point = static_cast<QWheelEvent *>(event)->globalPosition().toPoint();
        if (!DesignForm || !isVisible() || !showsDesignForm(point)) return false;
        QCoreApplication::sendEvent(ScrollBox1->viewport(), event);
        return true;
    }
    default: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release the designer never saw (the window lost the mouse meanwhile) ends the drag.
        if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) Dragging = false;
        return DesignerMouseHook(event->type(), mouse->button(), mouse->globalPosition().toPoint());
    }
    }
}

bool TFormDesigner::DesignerMouseHook(QEvent::Type type, Qt::MouseButton button, QPoint screenPoint)
{
    // The editor's window need not be active: here a window is activated after the press
    // that activates it has been delivered, and a window that a modal one blocks gets no
    // mouse events at all.
    if (!DesignForm || !isVisible() || !ScrollBox1->isVisible()) return false;
    const bool left = button == Qt::LeftButton;
    const bool down = left && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick);
    const bool up = left && type == QEvent::MouseButtonRelease;

    DesignerHit hit = showsDesignForm(screenPoint) ? DesignerHitTest(DesignForm, screenPoint) : DesignerHit{};
    // A resize goes on outside the form.
    if (!hit.control && (DragMode == DesignerHit::RightEdge || DragMode == DesignerHit::BottomEdge))
        hit.control = DesignForm;
    bool taken = false;
    if (hit.control) {
        if (down) press(hit.control, hit.edge, screenPoint);
        if (up) release(hit.control);
        setScreenCursor(hit.edge);
        if (type == QEvent::MouseMove && Dragging) {
            drag(screenPoint);
            taken = true;
        }
        // Buttons pressed on the surface are the designer's, not the controls'.
        taken = taken || type != QEvent::MouseMove;
    } else {
        Dragging = false;
        resetScreenCursor();
        if (up) {
            DragMode = 0;
            ResizeTarget = nullptr;
        }
    }
    LastMouseX = screenPoint.x();
    LastMouseY = screenPoint.y();
    return taken;
}

bool TFormDesigner::showsDesignForm(QPoint screenPoint) const
{
    // The form may reach far beyond what the scroll box shows, under its scroll bars and
    // under the window's other widgets: only its visible part is the designer's.
    QWidget *viewport = ScrollBox1->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(screenPoint))) return false;
    QWidget *window = viewport->window();
    QWidget *under = window->childAt(window->mapFromGlobal(screenPoint));
    return under && (under == DesignForm || DesignForm->isAncestorOf(under));
}

void TFormDesigner::press(QWidget *hit, int edge, QPoint screenPoint)
{
    SelectedControl = hit;
    ShowDesignLib(hit);
    const bool resizing = edge == DesignerHit::RightEdge || edge == DesignerHit::BottomEdge;
    ResizeTarget = resizing ? hit : nullptr;
    DragMode = edge;
    Dragging = true;
    created_ = VCFormMouseDown(screenPoint);
    if (created_) ShowDesignLib(created_);
    RepaintDesigner();
    ScrollBox1->setFocus(Qt::MouseFocusReason);
}

void TFormDesigner::release(QWidget *hit)
{
    Dragging = false;
    if (QWidget *moved = SelectedControl.data(); moved && moved != DesignForm) {
        setBound(moved, DesignProp::Top, SnapToDesignerGrid(moved->y()));
        setBound(moved, DesignProp::Left, SnapToDesignerGrid(moved->x()));
    }
    SelectedControl = nullptr;
    ResizeTarget = nullptr;
    DragMode = 0;
    // A control just placed stays in the grids; the release lies on its corner, outside it.
    ShowDesignLib(created_ ? created_.data() : hit);
    created_ = nullptr;
    resetScreenCursor();
}

void TFormDesigner::drag(QPoint screenPoint)
{
    const int dx = screenPoint.x() - LastMouseX, dy = screenPoint.y() - LastMouseY;
    if (QWidget *target = ResizeTarget.data(); target && DragMode == DesignerHit::RightEdge)
        setBound(target, DesignProp::Width, std::max(kMinSide, target->width() + dx));
    else if (target && DragMode == DesignerHit::BottomEdge)
        setBound(target, DesignProp::Height, std::max(kMinSide, target->height() + dy));
    else if (QWidget *moved = SelectedControl.data();
             DragMode == DesignerHit::Inside && moved && moved != DesignForm) {
        setBound(moved, DesignProp::Left, moved->x() + dx);
        setBound(moved, DesignProp::Top, moved->y() + dy);
    }
}

void TFormDesigner::setScreenCursor(int edge)
{
    if (edge != DesignerHit::RightEdge && edge != DesignerHit::BottomEdge) {
        resetScreenCursor();
        return;
    }
    const QCursor cursor(edge == DesignerHit::RightEdge ? Qt::SplitHCursor : Qt::SplitVCursor);
    if (cursorSet_) QApplication::changeOverrideCursor(cursor);
    else QApplication::setOverrideCursor(cursor);
    cursorSet_ = true;
}

void TFormDesigner::resetScreenCursor()
{
    if (!cursorSet_) return;
    QApplication::restoreOverrideCursor();
    cursorSet_ = false;
}

// ---- Creation ---------------------------------------------------------------------------

QWidget *TFormDesigner::VCFormMouseDown(QPoint screenPoint)
{
    ComponentPalette *palette = Environment::instance().main ? Environment::instance().main->Palette : nullptr;
    if (!palette) return nullptr;
    const DesignerHit hit = DesignerHitTest(DesignForm, screenPoint);
    QWidget *parent = isGroupBox(hit.control) ? hit.control : DesignForm.data();
    const QPoint at = parent->mapFromGlobal(screenPoint);
    TQFControlBase *created = nullptr;
    if (hit.control && palette->standardNoneDown() && !palette->activeXNoneDown()) {
        const int index = palette->activeXDownIndex();
        const std::vector<std::string> &classes = palette->activeXClasses();
        if (index >= 0 && std::size_t(index) < classes.size())
            created = PlaceActiveXControl(parent, at, classes[std::size_t(index)]);
    }
    if (hit.control && !palette->standardNoneDown())
        created = CreatePaletteControl(palette->selectedEntry(), parent, true, at.y(), at.x());
    keepControlsFromFocus();
    palette->PalNULLClick();
    return created ? created->widget() : nullptr;
}

TQFControlBase *TFormDesigner::PlaceActiveXControl(QWidget *parent, QPoint at, const std::string &classId)
{
    TQFControlBase *control = CreatePaletteControl(kActiveXPaletteIndex, parent, true, at.y(), at.x());
    try {
        static_cast<TQFActiveX *>(control)->set_GUID(classId);
    } catch (const std::invalid_argument &) {
        // A class id that is no GUID leaves the host without a class.
    }
    return control;
}

// ---- Tools ------------------------------------------------------------------------------

void TFormDesigner::SpeedButton8Click()
{
    QWidget *control = shown_.data();
    if (!control) return;
    releaseShown();
    if (SelectedControl == control) SelectedControl = nullptr;
    if (ResizeTarget == control) ResizeTarget = nullptr;
    delete control;
    RepaintDesigner();
}

void TFormDesigner::SpeedButton9Click()
{
    const TQFControlBase *control = DesignControlOf(shown_.data());
    if (!control) return;
    ComponentClipboard = WriteComponent(*control, true);
    SpeedButton10->setEnabled(true);
}

void TFormDesigner::SpeedButton10Click()
{
    const TMapForm *form = currentForm();
    if (ComponentClipboard.empty() || !form || form->get_Type() != TMapForm::DesignedForm || !DesignForm) return;
    QWidget *parent = isGroupBox(shown_.data()) ? shown_.data() : DesignForm.data();
    // A copy ends without its list's closing brace; the error that reports is not shown.
    std::string_view text = ComponentClipboard;
    (void)ParseComponents(parent, text, true, {});
    keepControlsFromFocus();
    RepaintDesigner();
}

void TFormDesigner::SpeedButton2Click()
{
    TMapForm *form = currentForm();
    if (!form) return;
    if (form->get_Type() == TMapForm::DesignedForm && !DesignForm) return;
    applied_ = content();
    form->set_Code(applied_.text);
    if (DesignForm) form->SetSize(applied_.size.width(), applied_.size.height());
}

void TFormDesigner::SpeedButton7Click()
{
    const TMapForm *form = currentForm();
    if (!form) return;
    const bool designed = form->get_Type() == TMapForm::DesignedForm;
    if (designed && !DesignForm) return;
    // A form of its own, so the stored form stays as it is.
    auto *preview = new TMapForm("Preview", form->get_Type());
    preview->set_Caption(form->get_Caption());
    const Content shown = content();
    preview->set_Code(shown.text);
    if (designed) preview->SetBounds(-1, -1, shown.size.width(), shown.size.height());
    else preview->SetBounds(-1, -1, form->bounds().Width, form->bounds().Height);
    preview->ShowRebuilt(1);
    preview->Release();
}
