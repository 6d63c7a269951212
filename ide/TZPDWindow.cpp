#include "ide/TZPDWindow.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "scriptbase/VariantHelpers.h"

std::span<const Member<TZPDWindow>> TZPDWindow::members()
{
    static const Member<TZPDWindow> table[] = {
        {1, "Forms", MemberKind::Get, "", &TZPDWindow::Forms},
        {2, "Menus", MemberKind::Any, "", nullptr}, // answered in invokeMember
        {3, "AddVariable", MemberKind::Method, "s", &TZPDWindow::AddVariable},
        {4, "Script", MemberKind::GetPut, "sv", &TZPDWindow::Script},
        {5, "alert", MemberKind::Method, "v", &TZPDWindow::alert},
        {6, "Version", MemberKind::Get, "", &TZPDWindow::Version},
    };
    return table;
}

HRESULT TZPDWindow::invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                                 UINT *argErr)
{
    // Menus takes any call with any arguments and gives null.
    if (id == 2) {
        unknownIdResult(UnknownIdResult::Null, result);
        return S_OK;
    }
    return ScriptClass<TZPDWindow>::invokeMember(id, flags, params, result, argErr);
}

void TZPDWindow::Forms(Invocation &call)
{
    call.returnChild(host_.designForms());
}

void TZPDWindow::AddVariable(Invocation &call)
{
    host_.addCode((host_.designIsVBScript() ? "Dim " : "var ") + call.textArg(0));
    call.returnNull();
}

void TZPDWindow::Script(Invocation &call)
{
    const std::string &key = call.textArg(0);
    if (!call.isPut()) {
        TMapDocument *document = host_.editedDocument();
        if (key == "MENUS") call.returnChild(document->scriptData()->Menus());
        else if (key == "FORMS") call.returnChild(document->scriptData()->Forms());
        else if (key == "DOCUMENT") call.returnChild(document);
        else call.returnNull();
        return;
    }
    const VARIANT &value = call.variantArg(call.argCount() - 1);
    if (value.vt == VT_BSTR) {
        putText(key, VariantToText(&value));
    } else {
        bool flag = false;
        if (!VariantToBool(&value, flag)) {
            call.fail(DISP_E_TYPEMISMATCH);
            return;
        }
        putFlag(key, flag);
    }
    call.returnNull();
}

void TZPDWindow::putText(const std::string &key, const std::string &value)
{
    if (key == "SCRIPTTYPE") {
        host_.editedDocument()->values()->SetValue(TMapDocument::DocType, value);
    } else if (key == "DEBUGER") {
        // Only the registry text form, in braces, names a class.
        const bool braced = value.starts_with('{');
        host_.setRuntimeClass(braced ? GuidFromString(value).value_or(GUID{}) : GUID{});
    } else if (key == "ADDFUNCTION") {
        host_.editedDocument()->scriptData()->Functions()->AddFromText(value);
        if (value.find('(') != std::string::npos)
            host_.noteScriptFunction(std::string(TMapFunctions::NameOfText(value)));
    } else if (key == "DICTIONARY") {
        host_.loadDictionary(value);
    }
}

void TZPDWindow::putFlag(const std::string &key, bool value)
{
    if (key == "ROVIVUVOR") host_.setPageVisible(0, value);
    else if (key == "CODEEDITOR") host_.setPageVisible(1, value);
    else if (key == "FORMEDITOR") host_.setPageVisible(2, value);
}

void TZPDWindow::alert(Invocation &call)
{
    host_.alert(VariantToText(&call.variantArg(0)));
    call.returnNull();
}

void TZPDWindow::Version(Invocation &call)
{
    call.returnInt(2);
}
