// The code editor as the control of a designed form's ActiveX host: a form text naming its
// class id holds a live editor, and scripts read and write its Body through Interface.
#include "codeedit/KivQuillpadControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/text/Cp1251.h"
#include "scriptbase/DesignControls.h"
#include "scriptbase/FormText.h"
#include "scriptbase/VariantHelpers.h"

#include <QWidget>

#include <gtest/gtest.h>

// The parameter is the script language, so the same round trip runs under both engines.
class ActiveXCodeEditor : public ::testing::TestWithParam<const char *> {};

TEST_P(ActiveXCodeEditor, ScriptsReadAndWriteTheBodyThroughInterface)
{
    // The class is registered before the form text is read, because the host finds the control by
    // the GUID in that text.
    RegisterKivQuillpadClass();
    QWidget form;
    form.resize(400, 300);
    const std::string text = "FORM()\r\n{\r\nTQFACTIVEX(Name=\"Code\" Width=\"300\" Height=\"200\" GUID=\"" +
                             GuidToString(CLSID_KivQuillpad_Editor) + "\" )\r\n\r\n}";
    ASSERT_EQ(ReadFormText(&form, text, false, nullptr), "");
    auto *host = dynamic_cast<TQFActiveX *>(OwnedDesignControls(&form).at(0));
    ASSERT_TRUE(host && host->hosted());
    TKivQuillpad *editor = nullptr;
    // The editor is a child of the hosted widget, so it is searched for there; the test needs it
    // to compare with what the scripts see.
    for (QObject *child : host->hosted()->children())
        if (auto *e = dynamic_cast<TKivQuillpad *>(child)) editor = e;
    ASSERT_TRUE(editor);
    editor->set_Body("old");

    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language(GetParam()));
    IDispatch *code = NewFormObjectByName(&form, "Code");
    ASSERT_NE(code, nullptr);
    control.AddObject("Code", code);
    // The script still uses the object after this, so control must hold a reference of its own;
    // this drops the one from NewFormObjectByName.
    code->Release();
    const bool js = std::string(GetParam()) == "JScript";
    // VBScript needs Set to assign an object reference, where JScript uses plain assignment.
    ASSERT_TRUE(control.AddCode(js ? "function Go() { var e = Code.Interface; var b = e.Body; e.Body = b + \" new\"; "
                                     "return e.Body; }"
                                   : "Function Go()\nSet e = Code.Interface\nb = e.Body\ne.Body = b & \" new\"\n"
                                     "Go = e.Body\nEnd Function\n"))
        << control.Error().Description();
    VARIANT result;
    ASSERT_TRUE(control.Run("Go", {}, &result)) << control.Error().Description();
    EXPECT_EQ(VariantToText(&result), "old new");
    VariantRelease(&result);
    // Reading the widget directly shows that the script changed this editor and not a copy.
    EXPECT_EQ(editor->get_Body(), "old new");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ActiveXCodeEditor, ::testing::Values("JScript", "VBScript"));
