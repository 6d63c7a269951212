// The application's forms: named windows that scripts show and hide. A form's Type decides
// what its window shows: an HTML page (1), a designed form built from its form text (2), or
// a plain text (any other). The model keeps each form's data, stores it in the document
// file and answers scripts; the window itself comes from a form-window factory that the
// program installs (none installed: forms get no window, and showing one shows nothing).
#pragma once

#include "docmodel/ByteStream.h"
#include "docmodel/RefList.h"
#include "docmodel/Revision.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TMapForm;

// Window bounds in screen pixels.
struct FormBounds {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 100;
    std::int32_t Height = 100;
    bool operator==(const FormBounds &) const = default;
};

// The live window of one form. It must outlive the destruction of its widget from outside
// (alive() then turns false and the form forgets the window).
class FormWindow {
public:
    virtual ~FormWindow() = default;

    virtual bool alive() const = 0;
    virtual void setCaption(const std::string &caption) = 0;
    // The HTML page (Type 1) or the text (other types except 2) the window shows.
    virtual void setContent(const std::string &code) = 0;
    virtual void setBounds(const FormBounds &bounds) = 0;
    virtual FormBounds bounds() const = 0;
    // Stay on top, sizeable, then shown by Mode: 1 modal dialog, 2 modal sizeable,
    // 3 modeless dialog, 4 modeless sizeable, 5 borderless at the cursor and closed when it
    // loses activation, 6-9 borderless and docked left, right, top, bottom in the form's
    // parent window, other modes not shown. Modes 1-4 and 6-9 end the closing on
    // deactivation. A modal show returns when the window closes; scripts run meanwhile.
    virtual void show(std::int32_t mode) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // Closes the window the way its close box does (it is hidden, not destroyed).
    virtual void close() = 0;
    // Designed forms: the control at `index` among those the window owns directly, or the
    // first of that Name searched depth first, as a new form-control object whose first
    // reference passes to the caller; null when there is none.
    virtual IDispatch *newObjectAt(std::int32_t index) = 0;
    virtual IDispatch *newObjectByName(std::string_view name) = 0;
};

class FormWindowFactory {
public:
    virtual ~FormWindowFactory() = default;
    // A hidden window for the form, built by its Type and showing its Caption; null when
    // none can be made.
    virtual std::unique_ptr<FormWindow> create(TMapForm &form) = 0;
};

// The factory every form builds its window with; null (the default) builds none. Not owned.
void SetFormWindowFactory(FormWindowFactory *factory);

// The host's callback when an HTML link or a control's click names a script function:
// (the clicked control or none, the form's Name, the function's name).
using FormRunHook = std::function<void(QObject *sender, const std::string &formName,
                                       const std::string &functionName)>;

class TMapForm : public ScriptClass<TMapForm> {
public:
    static std::span<const Member<TMapForm>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    enum : std::int32_t { HtmlForm = 1, DesignedForm = 2 };
    enum : std::int32_t { ShowContextMode = 5 };

    TMapForm(std::string name, std::int32_t type, SharedRevision revision = std::make_shared<Revision>());

    const std::string &get_Name() const { return name_; }
    // For the environment, which renames forms; scripts cannot.
    void set_Name(std::string name) { assign(name_, std::move(name)); }
    std::int32_t get_Type() const { return type_; }
    const std::string &get_Caption() const { return caption_; }
    // A live window shows the new Caption from its next Show.
    void set_Caption(std::string caption) { assign(caption_, std::move(caption)); }
    const std::string &get_Code() const { return code_; }
    // A live window of an HTML or text form shows the new Code at once; a designed form
    // is rebuilt from it only with its window.
    void set_Code(std::string code);
    // The stored bounds: those set, or those of the last window destroyed.
    const FormBounds &bounds() const { return bounds_; }
    // Whether Left and Top were given by SetBounds or kept from an earlier window. A window
    // shown without them goes where its position rule puts it (centred on the main window).
    bool positionGiven() const { return positionGiven_; }
    // A window destroyed from outside leaves its bounds with the form, as DestroyWindow does.
    void KeepWindowBounds(const FormBounds &bounds);

    const FormRunHook &runHook() const { return runHook_; }
    void setRunHook(FormRunHook hook) { runHook_ = std::move(hook); }
    QWidget *parentWindow() const { return parentWindow_.data(); }
    void setParentWindow(QWidget *parent) { parentWindow_ = parent; }

    // A negative Width or Height keeps the old one; X and Y both negative centre the form
    // on the screen. A designed form gets its (hidden) window now; a live window moves.
    void SetBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Width and Height only, as the form designer stores them; a live window takes them.
    void SetSize(std::int32_t width, std::int32_t height);
    // Builds the window when there is none or `recreate` is set, then shows it by Mode.
    void Show(std::int32_t mode, bool recreate);
    void ShowRebuilt(std::int32_t mode) { Show(mode, true); }
    void Hide();
    bool get_Visible() const;
    void set_Visible(bool visible);
    // Designed forms only (none for other types); the window is built first when absent.
    // A new form-control object with its first reference, or null.
    IDispatch *get_Objects(std::int32_t index);
    IDispatch *ObjectByName(std::string_view name);

    // The live window, none when there is none (or it was destroyed from outside).
    FormWindow *window() const;
    void CreateWindow();
    // Keeps the window's bounds in the form, then frees it.
    void DestroyWindow();

    // The link rule of HTML forms: true when the window may navigate to `url` (only
    // "about:blank"). Any other address is refused; one that starts with "about:blank"
    // names a script function after it, which the run hook runs.
    bool FollowLink(std::string_view url);
    // Runs `functionName` through the run hook (when one is set and the name is not empty).
    void RunFunction(QObject *sender, const std::string &functionName);

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

protected:
    ~TMapForm() override;
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    void CaptionMember(Invocation &call);
    void CodeMember(Invocation &call);
    void NameMember(Invocation &call);
    void ObjectsMember(Invocation &call);
    void TypeMember(Invocation &call);
    void VisibleMember(Invocation &call);
    void HideMember(Invocation &call);
    void SetBoundsMember(Invocation &call);
    void ShowMember(Invocation &call);
    void ShowContextMember(Invocation &call);

    // Raises the script data's revision: every change of what the form saves passes
    // through it.
    void changed() { revision_->raise(); }
    template <class T>
    void assign(T &field, T value)
    {
        if (field == value) return;
        field = std::move(value);
        changed();
    }

    std::string name_;
    std::string caption_;
    std::string code_;
    FormBounds bounds_;
    bool positionGiven_ = false;
    std::int32_t type_;
    FormRunHook runHook_;
    QPointer<QWidget> parentWindow_;
    mutable std::unique_ptr<FormWindow> window_;
    // Lets the window go: freed now, or kept in retired_ while a show is running.
    void retireWindow() const;

    // Windows let go while a show of this form was running (a script in a modal window
    // rebuilt it): freed once the outermost show returns.
    mutable std::vector<std::unique_ptr<FormWindow>> retired_;
    int showDepth_ = 0;
    SharedRevision revision_;
};

class TMapForms : public ScriptClass<TMapForms> {
public:
    static std::span<const Member<TMapForms>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TMapForms(SharedRevision revision = std::make_shared<Revision>()) : revision_(std::move(revision)) {}

    // Appends a form with the collection's run hook and parent window; -1 (nothing added)
    // when a form of that Name exists.
    int Add(std::string_view name, std::int32_t type);
    void Delete(std::int64_t index);
    void Clear();
    // Replaces the forms with those of `other` (read with this list's revision), which is
    // left empty; they take this collection's run hook and parent window. Out of memory for
    // the hook's copies leaves this list as it was.
    void TakeOver(TMapForms &other);
    TMapForm *get_Form(std::int64_t index) const { return forms_.at(index); }
    int get_Count() const { return forms_.size(); }
    int IndexOfName(std::string_view name) const;
    TMapForm *FormByName(std::string_view name) const { return forms_.at(IndexOfName(name)); }
    // An identifier that no form has.
    bool IsValidName(std::string_view name) const;

    // Given to every form added or read from now on.
    void setRunHook(FormRunHook hook) { runHook_ = std::move(hook); }
    void setParentWindow(QWidget *parent) { parentWindow_ = parent; }

    std::int64_t WriteChunk(ByteStream &stream, std::int64_t position) const;
    std::int64_t ReadChunk(ByteStream &stream, std::int64_t position);

protected:
    ~TMapForms() override = default;

private:
    TMapForm *newForm(std::string name, std::int32_t type) const;

    void CountMember(Invocation &call);
    void AddMember(Invocation &call);
    void DeleteMember(Invocation &call);
    void FormMember(Invocation &call);

    RefList<TMapForm> forms_;
    SharedRevision revision_;
    FormRunHook runHook_;
    QPointer<QWidget> parentWindow_;
};
