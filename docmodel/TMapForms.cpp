/*
 * Keeps the data of named script forms and builds, shows and drops their windows through the
 * installed factory. The list gives the forms it makes its own revision, run hook and parent
 * window, so a change in a form counts as a change of the whole script data. Code and bounds are
 * stored first and then passed to a live window, so a form without one still works as plain data.
 * Scripts may rebuild a window during its own modal show, so windows let go then are parked until
 * the outermost show returns.
 */
#include "docmodel/TMapForms.h"

#include "docmodel/Chunk.h"
#include "docmodel/ScriptText.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Cp1251.h"
#include "scriptbase/VariantHelpers.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Returned by reference, so the setter assigns to the same slot that CreateWindow reads.
FormWindowFactory *&installedFactory()
{
    static FormWindowFactory *factory = nullptr;
    return factory;
}

// The primary screen's size; 0 by 0 without a screen.
QSize screenSize()
{
    // The cast fails when there is no application object or it has no GUI; primaryScreen() is then
    // not called.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? screen->geometry().size() : QSize(0, 0);
}

constexpr std::string_view kBlankPage = "about:blank";
constexpr std::int64_t kMinFormChunk = docfile::FrameSize;

} // namespace

void SetFormWindowFactory(FormWindowFactory *factory)
{
    // Windows already built stay as they are; a new factory counts from the next CreateWindow.
    installedFactory() = factory;
}

// ---- TMapForm ------------------------------------------------------------------------------

TMapForm::TMapForm(std::string name, std::int32_t type, SharedRevision revision)
    : name_(std::move(name)), type_(type), revision_(std::move(revision))
{
}

TMapForm::~TMapForm() = default;

FormWindow *TMapForm::window() const
{
    // Asking for the window also drops one whose widget was destroyed from outside, which is why
    // window_ is mutable. Other methods call window() before they touch window_, or they could use
    // a dead one.
    if (window_ && !window_->alive()) retireWindow();
    return window_.get();
}

void TMapForm::retireWindow() const
{
    // While a show of this window is still on the stack it is freed only afterwards.
    if (showDepth_ > 0) retired_.push_back(std::move(window_));
    else window_.reset();
}

void TMapForm::set_Code(std::string code)
{
    // assign() raises the revision on a real difference, but the content is sent to the window
    // even when the code is equal. CreateWindow relies on this to fill a new window without
    // marking the document as changed.
    assign(code_, std::move(code));
    if (FormWindow *w = window(); w && type_ != DesignedForm) w->setContent(code_);
}

void TMapForm::CreateWindow()
{
    // The old window goes first because that stores its bounds in bounds_, which the new window
    // then takes. Without a factory the form simply ends up with no window.
    DestroyWindow();
    FormWindowFactory *factory = installedFactory();
    if (!factory) return;
    window_ = factory->create(*this);
    if (!window_) return;
    window_->setBounds(bounds_);
    set_Code(code_);
}

void TMapForm::DestroyWindow()
{
    if (!window()) return;
    KeepWindowBounds(window_->bounds());
    // A window that is still inside a show cannot be freed yet, so it is hidden here to leave the
    // screen at once.
    if (showDepth_ > 0) window_->setVisible(false);
    retireWindow();
}

void TMapForm::KeepWindowBounds(const FormBounds &bounds)
{
    // The bounds are saved with the form, so a window the user moved or resized raises the
    // revision when it is destroyed.
    assign(bounds_, bounds);
    positionGiven_ = true;
}

void TMapForm::SetBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    positionGiven_ = true;
    // Changes are gathered in a copy, so one call raises the revision at most once.
    FormBounds set = bounds_;
    if (width >= 0) set.Width = width;
    if (height >= 0) set.Height = height;
    // On a 1920 by 1080 screen a 400 by 300 form is centred at (760, 390). A single negative
    // coordinate is taken literally: x = -10 with y = 50 places the form partly off the left edge.
    if (x < 0 && y < 0) {
        const QSize screen = screenSize();
        set.Left = std::int32_t((std::int64_t(screen.width()) - set.Width) / 2);
        set.Top = std::int32_t((std::int64_t(screen.height()) - set.Height) / 2);
    } else {
        set.Left = x;
        set.Top = y;
    }
    assign(bounds_, set);
    // The bounds are already stored here, so a window built now starts with them.
    if (type_ == DesignedForm && !window()) CreateWindow();
    if (FormWindow *w = window()) w->setBounds(bounds_);
}

void TMapForm::SetSize(std::int32_t width, std::int32_t height)
{
    // Unlike SetBounds, this stores negative sizes as given and leaves positionGiven_ alone.
    assign(bounds_, FormBounds{bounds_.Left, bounds_.Top, width, height});
    if (FormWindow *w = window()) w->setBounds(bounds_);
}

void TMapForm::Show(std::int32_t mode, bool recreate)
{
    if (!window() || recreate) CreateWindow();
    FormWindow *w = window();
    if (!w) return;
    w->setCaption(caption_);
    // A modal show runs scripts, which may release this form or rebuild its window.
    AddRef();
    ++showDepth_;
    w->show(mode);
    // If a script in a modal window calls Show with `recreate`, the first window moves to retired_
    // at depth 1. The inner show goes to 2 and back to 1 and frees nothing; the outer one reaches
    // 0 after its own w->show() has returned, so freeing is possible.
    if (--showDepth_ == 0) retired_.clear();
    // This may free the form, so no member may be used after it.
    Release();
}

void TMapForm::Hide()
{
    if (FormWindow *w = window(); w && w->isVisible()) w->close();
}

bool TMapForm::get_Visible() const
{
    const FormWindow *w = window();
    return w && w->isVisible();
}

void TMapForm::set_Visible(bool visible)
{
    // Unlike Show, this builds no window, so setting Visible on a form that has none does nothing.
    if (FormWindow *w = window()) w->setVisible(visible);
}

IDispatch *TMapForm::get_Objects(std::int32_t index)
{
    if (type_ != DesignedForm) return nullptr;
    if (!window()) CreateWindow();
    FormWindow *w = window();
    return w ? w->newObjectAt(index) : nullptr;
}

IDispatch *TMapForm::ObjectByName(std::string_view name)
{
    if (type_ != DesignedForm) return nullptr;
    if (!window()) CreateWindow();
    FormWindow *w = window();
    return w ? w->newObjectByName(name) : nullptr;
}

bool TMapForm::FollowLink(std::string_view url)
{
    // The exact address is tested first, since the prefix test would match it too. A link to
    // "about:blankOnOk" runs OnOk and returns false, so the page stays in place.
    if (url == kBlankPage) return true;
    if (url.starts_with(kBlankPage)) RunFunction(nullptr, std::string(url.substr(kBlankPage.size())));
    return false;
}

void TMapForm::RunFunction(QObject *sender, const std::string &functionName)
{
    if (runHook_ && !functionName.empty()) runHook_(sender, name_, functionName);
}

std::int64_t TMapForm::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    // ReadChunk takes the fields in this same order. positionGiven_ is not stored, so a form read
    // into a new object counts as not yet positioned.
    ChunkWriter w(stream, position, chunktag::Form);
    w.writeInt32(type_);
    w.writeInt32(bounds_.Left);
    w.writeInt32(bounds_.Top);
    w.writeInt32(bounds_.Width);
    w.writeInt32(bounds_.Height);
    w.writeText(name_);
    w.writeText(caption_);
    w.writeText(ShiftByIndex(code_));
    return w.finish();
}

std::int64_t TMapForm::ReadChunk(ByteStream &stream, std::int64_t position)
{
    ChunkReader r(stream, position);
    if (r.tag() == chunktag::Form || r.tag() == chunktag::FormV1) {
        // Both tags hold the same fields; they differ in whether the code text is shifted. The
        // fields are set directly and not through assign(), so reading a form does not raise the
        // revision.
        const bool shifted = r.tag() == chunktag::Form;
        // Fields are read in order until one fails; those read before stay.
        (void)(r.readInt32(type_) && r.readInt32(bounds_.Left) && r.readInt32(bounds_.Top) &&
            r.readInt32(bounds_.Width) && r.readInt32(bounds_.Height) && ReadScriptText(r, name_) &&
            ReadScriptText(r, caption_) && (shifted ? ReadShiftedText(r, code_) : ReadScriptText(r, code_)));
    }
    return r.finish();
}

// ---- TMapForm script members ---------------------------------------------------------------

std::span<const Member<TMapForm>> TMapForm::members()
{
    // The numbers are the dispatch IDs, and invokeMember tests 9 and 10 by value, so renumbering
    // Show or ShowContext means changing both places.
    static const Member<TMapForm> table[] = {
        {1, "Caption", MemberKind::GetPut, "s", &TMapForm::CaptionMember},
        {2, "Code", MemberKind::GetPut, "s", &TMapForm::CodeMember},
        {3, "Name", MemberKind::Get, "", &TMapForm::NameMember},
        {4, "Objects", MemberKind::Get, "v", &TMapForm::ObjectsMember},
        {5, "Type", MemberKind::Get, "", &TMapForm::TypeMember},
        {6, "Visible", MemberKind::GetPut, "v", &TMapForm::VisibleMember},
        {7, "Hide", MemberKind::Method, "", &TMapForm::HideMember},
        {8, "SetBounds", MemberKind::Method, "iiii", &TMapForm::SetBoundsMember},
        {9, "Show", MemberKind::Method, "ib", &TMapForm::ShowMember},
        {10, "ShowContext", MemberKind::Method, "b", &TMapForm::ShowContextMember},
    };
    return table;
}

HRESULT TMapForm::invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, UINT *argErr)
{
    // Show and ShowContext take their Recreate flag optionally: the table lists the long
    // form, a call without the flag is checked against the short one.
    if ((id == 9 || id == 10) && params && std::int32_t(params->cArgs) == (id == 9 ? 1 : 0)) {
        const MemberInfo shortForm{id, id == 9 ? "Show" : "ShowContext", MemberKind::Method, id == 9 ? "i" : ""};
        return invokeTableMember(shortForm, flags, params, result, argErr, [this, id](Invocation &call) {
            // A missing flag means rebuild: Show(1) makes a new window, while Show(1, False)
            // reuses a live one.
            Show(id == 9 ? call.intArg(0) : ShowContextMode, true);
        });
    }
    // A put of a value of the wrong type leaves the argument-error index as it was.
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const UINT before = argErr ? *argErr : 0;
    const HRESULT hr = ScriptClass<TMapForm>::invokeMember(id, flags, params, result, argErr);
    if (put && hr == DISP_E_TYPEMISMATCH && argErr) *argErr = before;
    return hr;
}

void TMapForm::CaptionMember(Invocation &call)
{
    if (call.isPut()) set_Caption(call.putText());
    else call.returnText(caption_);
}

void TMapForm::CodeMember(Invocation &call)
{
    if (call.isPut()) set_Code(call.putText());
    else call.returnText(code_);
}

void TMapForm::NameMember(Invocation &call) { call.returnText(name_); }

void TMapForm::ObjectsMember(Invocation &call)
{
    // Strings are tested before numbers, so "2" is looked up as a control's name and not turned
    // into index 2.
    const VARIANT &arg = call.variantArg(0);
    std::int32_t index = 0;
    IDispatch *object = nullptr;
    if (arg.vt == VT_BSTR) {
        object = ObjectByName(cp1251::fromUtf16(BstrView(arg.bstrVal)));
    } else if (VariantToInt(&arg, index)) {
        object = get_Objects(index);
    } else {
        call.fail(DISP_E_TYPEMISMATCH);
        return;
    }
    if (object) call.returnNew(object);
    else call.returnNull();
}

void TMapForm::TypeMember(Invocation &call) { call.returnInt(type_); }

void TMapForm::VisibleMember(Invocation &call)
{
    if (!call.isPut()) {
        call.returnBool(get_Visible());
        return;
    }
    const VARIANT &value = call.variantArg(0);
    // The type must be a true Boolean; a number such as 1 is refused and not converted.
    if (value.vt != VT_BOOL) call.fail(DISP_E_TYPEMISMATCH);
    else set_Visible(value.boolVal != VARIANT_FALSE);
}

void TMapForm::HideMember(Invocation &) { Hide(); }

void TMapForm::SetBoundsMember(Invocation &call)
{
    SetBounds(call.intArg(0), call.intArg(1), call.intArg(2), call.intArg(3));
}

void TMapForm::ShowMember(Invocation &call) { Show(call.intArg(0), call.boolArg(1)); }
void TMapForm::ShowContextMember(Invocation &call) { Show(ShowContextMode, call.boolArg(0)); }

// ---- TMapForms -----------------------------------------------------------------------------

TMapForm *TMapForms::newForm(std::string name, std::int32_t type) const
{
    // Sharing revision_ lets a later change inside the form raise the list's revision.
    auto *form = new TMapForm(std::move(name), type, revision_);
    form->setRunHook(runHook_);
    form->setParentWindow(parentWindow_.data());
    return form;
}

int TMapForms::Add(std::string_view name, std::int32_t type)
{
    if (IndexOfName(name) >= 0) return -1;
    revision_->raise();
    return forms_.append(newForm(std::string(name), type));
}

void TMapForms::Delete(std::int64_t index)
{
    // An index without a form leaves both the list and the revision alone.
    if (!forms_.at(index)) return;
    forms_.remove(index);
    revision_->raise();
}

void TMapForms::Clear()
{
    // Clearing an empty list is no change, so it must not make the document look modified.
    if (forms_.size() == 0) return;
    forms_.clear();
    revision_->raise();
}

void TMapForms::TakeOver(TMapForms &other)
{
    // The hook's copy may allocate: it is made before anything here changes.
    for (TMapForm *form : other.forms_) {
        form->setRunHook(runHook_);
        form->setParentWindow(parentWindow_.data());
    }
    Clear();
    // Clear() has just emptied this list, so the swap also leaves `other` empty. The raise after
    // it is needed because Clear() raises nothing when there were no forms here.
    forms_.swap(other.forms_);
    revision_->raise();
}

int TMapForms::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < forms_.size(); ++i)
        if (forms_.at(i)->get_Name() == name) return i;
    return -1;
}

bool TMapForms::IsValidName(std::string_view name) const
{
    // The check has no exception for the form being renamed: its own current name counts as taken.
    return IsScriptIdentifier(name) && IndexOfName(name) < 0;
}

std::int64_t TMapForms::WriteChunk(ByteStream &stream, std::int64_t position) const
{
    ChunkWriter w(stream, position, chunktag::Forms);
    w.writeInt32(forms_.size());
    for (const TMapForm *form : forms_) w.writeChild(*form);
    return w.finish();
}

std::int64_t TMapForms::ReadChunk(ByteStream &stream, std::int64_t position)
{
    // The old forms go before the tag is checked, so a chunk of another kind leaves the list
    // empty.
    Clear();
    ChunkReader r(stream, position);
    std::int32_t count = 0;
    if (r.tag() == chunktag::Forms && r.readCount(count, kMinFormChunk)) {
        // Forms are made blank through newForm, which gives them the hook and parent window, and
        // are then filled from their chunks. The ComPtr owns a form until append takes it over, so
        // one dropped midway is released.
        readCountedChildList(r, chunktag::kindOf(chunktag::Form), count,
                             [this] { return ComPtr<TMapForm>::adopt(newForm({}, 0)); },
                             [this](ComPtr<TMapForm> form) { forms_.append(form.detach()); });
    }
    return r.finish();
}

std::span<const Member<TMapForms>> TMapForms::members()
{
    static const Member<TMapForms> table[] = {
        {1, "Count", MemberKind::Any, "", &TMapForms::CountMember},
        {2, "Add", MemberKind::Any, "si", &TMapForms::AddMember},
        {3, "Delete", MemberKind::Method, "i", &TMapForms::DeleteMember},
        {4, "Form", MemberKind::Get, "v", &TMapForms::FormMember},
    };
    return table;
}

void TMapForms::CountMember(Invocation &call) { call.returnInt(get_Count()); }
void TMapForms::AddMember(Invocation &call) { call.returnInt(Add(call.textArg(0), call.intArg(1))); }
void TMapForms::DeleteMember(Invocation &call) { Delete(call.intArg(0)); }

void TMapForms::FormMember(Invocation &call)
{
    std::int64_t index = -1;
    // The list goes on owning the form, hence returnChild; ObjectsMember uses returnNew because
    // its objects arrive with a reference meant for the caller.
    if (IndexOrNameArg(call, 0, [this](std::string_view name) { return IndexOfName(name); }, index))
        call.returnChild(forms_.at(index));
}
