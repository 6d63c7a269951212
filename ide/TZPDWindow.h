// TZPDWindow: the object a design-time script knows as "editor". Through it the script
// configures the environment for its document type: the editor pages shown, the document's
// type, the run-time class, functions every document carries, the inspector's dictionary,
// script variables and messages; it also reaches the edited document and its menus and forms.
#pragma once

#include "platform/com/Com.h"
#include "scriptbase/ScriptObject.h"

#include <string>

class TMapDocument;
class TMapForms;

// What the editor object acts on; the document-type pipeline provides it for its run.
class DesignTimeHost {
public:
    virtual ~DesignTimeHost() = default;
    virtual TMapForms *designForms() = 0;
    virtual TMapDocument *editedDocument() = 0;
    // Whether the design-time script runs as VBScript.
    virtual bool designIsVBScript() = 0;
    virtual void addCode(const std::string &code) = 0;
    virtual void setRuntimeClass(const GUID &clsid) = 0;
    // A function added by the script, for the objects window's list.
    virtual void noteScriptFunction(const std::string &name) = 0;
    virtual void loadDictionary(const std::string &text) = 0;
    // 0 map, 1 code, 2 form page.
    virtual void setPageVisible(int page, bool visible) = 0;
    virtual void alert(const std::string &text) = 0;
};

class TZPDWindow : public ScriptClass<TZPDWindow> {
public:
    static std::span<const Member<TZPDWindow>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // The host outlives the object's use: the pipeline frees the engine holding it first.
    explicit TZPDWindow(DesignTimeHost &host) : host_(host) {}

protected:
    ~TZPDWindow() override = default;
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    void Forms(Invocation &call);
    void AddVariable(Invocation &call);
    void Script(Invocation &call);
    void alert(Invocation &call);
    void Version(Invocation &call);
    void putText(const std::string &key, const std::string &value);
    void putFlag(const std::string &key, bool value);

    DesignTimeHost &host_;
};
