#include "docmodel/formwindows/FormWindows.h"

#include "docmodel/formwindows/FormWidget.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/DesignControls.h"
#include "scriptbase/TFormObject.h"

namespace {

// Deeper than the form text allows; bounds the search for any ownership tree.
constexpr int kMaxDepth = 64;

TQFControlBase *findExact(QObject *owner, std::string_view name, int depth)
{
    if (depth > kMaxDepth) return nullptr;
    for (TQFControlBase *control : OwnedDesignControls(owner)) {
        if (vcl::ComponentName(control->widget()) == name) return control;
        if (TQFControlBase *found = findExact(control->widget(), name, depth + 1)) return found;
    }
    return nullptr;
}

} // namespace

TQFControlBase *FindComponentByName(QObject *owner, std::string_view name)
{
    return owner ? findExact(owner, name, 0) : nullptr;
}

ScriptFormWindow::ScriptFormWindow(TMapForm &form) : widget_(new FormWidget(form)) {}

ScriptFormWindow::~ScriptFormWindow()
{
    if (widget_) widget_->release();
}

void ScriptFormWindow::setCaption(const std::string &caption)
{
    if (widget_) widget_->setCaption(caption);
}

void ScriptFormWindow::setContent(const std::string &code)
{
    if (widget_) widget_->setContent(code);
}

void ScriptFormWindow::setBounds(const FormBounds &bounds)
{
    if (widget_) widget_->place(bounds);
}

FormBounds ScriptFormWindow::bounds() const
{
    return widget_ ? widget_->bounds() : FormBounds();
}

void ScriptFormWindow::show(std::int32_t mode)
{
    if (widget_) widget_->showByMode(mode);
}

bool ScriptFormWindow::isVisible() const
{
    return widget_ && !widget_->isHidden();
}

void ScriptFormWindow::setVisible(bool visible)
{
    if (widget_) widget_->setVisible(visible);
}

void ScriptFormWindow::close()
{
    if (widget_) widget_->close();
}

IDispatch *ScriptFormWindow::newObjectAt(std::int32_t index)
{
    return widget_ ? NewFormObjectAt(widget_.data(), index) : nullptr;
}

IDispatch *ScriptFormWindow::newObjectByName(std::string_view name)
{
    TQFControlBase *control = FindComponentByName(widget_.data(), name);
    return control ? new TFormObject(control->Tag()) : nullptr;
}

std::unique_ptr<FormWindow> ScriptFormWindowFactory::create(TMapForm &form)
{
    return std::make_unique<ScriptFormWindow>(form);
}

void InstallFormWindows()
{
    static ScriptFormWindowFactory factory;
    SetFormWindowFactory(&factory);
}
