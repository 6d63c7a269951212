// The "editor" object of design-time scripts, called through IDispatch as the engines do.
#include "ide/TZPDWindow.h"

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "scriptbase/VariantHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class FakeHost : public DesignTimeHost {
public:
    FakeHost() : document(new TMapDocument()) {}
    ~FakeHost() override { document->Release(); }

    TMapForms *designForms() override { return designData.Forms(); }
    TMapDocument *editedDocument() override { return document; }
    bool designIsVBScript() override { return vbscript; }
    void addCode(const std::string &c) override { code.push_back(c); }
    void setRuntimeClass(const GUID &clsid) override { runtimeClass = clsid; runtimeSet = true; }
    void noteScriptFunction(const std::string &name) override { noted.push_back(name); }
    void loadDictionary(const std::string &text) override { dictionary = text; }
    void setPageVisible(int page, bool visible) override { pages[page] = visible; }
    void alert(const std::string &text) override { alerts.push_back(text); }

    TMapScriptData designData;
    TMapDocument *document;
    bool vbscript = false;
    std::vector<std::string> code, noted, alerts;
    GUID runtimeClass{};
    bool runtimeSet = false;
    std::string dictionary;
    std::map<int, bool> pages;
};

VARIANT text(const char *s)
{
    VARIANT v;
    VariantFromString(&v, s);
    return v;
}

VARIANT number(int n)
{
    VARIANT v;
    VariantFromInt(&v, n);
    return v;
}

struct Call {
    HRESULT hr;
    VARIANT result;
    UINT argErr;
};

class TZPDWindowTest : public ::testing::Test {
protected:
    void TearDown() override { editor->Release(); }

    // `args` in script order.
    Call invoke(DISPID id, WORD flags, std::vector<VARIANT> args)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        if (flags & DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        Call call{0, VARIANT(), 12345};
        call.hr = editor->Invoke(id, IID_IUnknown, 0, flags, &params, &call.result, nullptr, &call.argErr);
        for (VARIANT &v : reversed) VariantClear(&v);
        return call;
    }
    Call put(const char *key, VARIANT value) { return invoke(4, DISPATCH_PROPERTYPUT, {text(key), value}); }
    DISPID idOf(const char16_t *name)
    {
        OLECHAR *names[] = {const_cast<OLECHAR *>(name)};
        DISPID id = 0;
        editor->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id);
        return id;
    }

    FakeHost host;
    TZPDWindow *editor = new TZPDWindow(host);
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

} // namespace

TEST_F(TZPDWindowTest, NamesAreExact)
{
    EXPECT_EQ(idOf(u"Forms"), 1);
    EXPECT_EQ(idOf(u"Menus"), 2);
    EXPECT_EQ(idOf(u"AddVariable"), 3);
    EXPECT_EQ(idOf(u"Script"), 4);
    EXPECT_EQ(idOf(u"alert"), 5);
    EXPECT_EQ(idOf(u"Version"), 6);
    EXPECT_EQ(idOf(u"version"), DISPID_UNKNOWN);
}

TEST_F(TZPDWindowTest, VersionMenusAndIdsOutsideTheTable)
{
    Call c = invoke(6, kGet, {});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.result.vt, VT_I4);
    EXPECT_EQ(c.result.lVal, 2);
    c = invoke(6, DISPATCH_METHOD, {});
    EXPECT_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(c.argErr, 0u);
    c = invoke(2, DISPATCH_METHOD, {number(1), text("x")});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.result.vt, VT_NULL);
    for (DISPID id : {0, 7, -1}) {
        c = invoke(id, kGet, {});
        EXPECT_EQ(c.hr, S_OK);
        EXPECT_EQ(c.result.vt, VT_NULL);
    }
    c = invoke(1, kGet, {number(1)});
    EXPECT_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(c.argErr, 1u);
}

TEST_F(TZPDWindowTest, FormsAreTheDesignScriptsAndScriptFormsTheDocuments)
{
    Call c = invoke(1, kGet, {});
    ASSERT_EQ(c.result.vt, VT_DISPATCH);
    EXPECT_EQ(static_cast<void *>(c.result.pdispVal), static_cast<IDispatch *>(host.designData.Forms()));
    VariantClear(&c.result);
    c = invoke(4, kGet, {text("FORMS")});
    ASSERT_EQ(c.result.vt, VT_DISPATCH);
    EXPECT_EQ(static_cast<void *>(c.result.pdispVal),
              static_cast<IDispatch *>(host.document->scriptData()->Forms()));
    VariantClear(&c.result);
    c = invoke(4, kGet, {text("DOCUMENT")});
    ASSERT_EQ(c.result.vt, VT_DISPATCH);
    EXPECT_EQ(static_cast<void *>(c.result.pdispVal), static_cast<IDispatch *>(host.document));
    VariantClear(&c.result);
    c = invoke(4, kGet, {text("MENUS")});
    EXPECT_EQ(c.result.vt, VT_DISPATCH);
    VariantClear(&c.result);
    c = invoke(4, kGet, {text("menus")});
    EXPECT_EQ(c.result.vt, VT_NULL);
    c = invoke(4, kGet, {number(3)});
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(c.argErr, 1u);
}

TEST_F(TZPDWindowTest, TextPuts)
{
    EXPECT_EQ(put("SCRIPTTYPE", text("city")).hr, S_OK);
    EXPECT_EQ(host.document->values()->GetValue(TMapDocument::DocType), "city");

    put("DEBUGER", text("{F50D2387-27FB-49E4-AD63-809AD465B954}"));
    EXPECT_EQ(GuidToString(host.runtimeClass), "{F50D2387-27FB-49E4-AD63-809AD465B954}");
    put("DEBUGER", text("not a guid"));
    EXPECT_TRUE(host.runtimeClass.isNull());
    put("DEBUGER", text("{F50D2387-27FB-49E4-AD63-809AD465B954}"));
    put("DEBUGER", text("F50D2387-27FB-49E4-AD63-809AD465B954"));  // no braces
    EXPECT_TRUE(host.runtimeClass.isNull());

    put("ADDFUNCTION", text("Helper(a, b) { return a; }"));
    EXPECT_EQ(host.document->scriptData()->Functions()->IndexOfName("Helper"), 0);
    ASSERT_EQ(host.noted.size(), 1u);
    EXPECT_EQ(host.noted[0], "Helper");
    put("ADDFUNCTION", text("no parenthesis"));
    EXPECT_EQ(host.noted.size(), 1u);

    put("DICTIONARY", text("Root\t"));
    EXPECT_EQ(host.dictionary, "Root\t");
    put("dictionary", text("other"));
    EXPECT_EQ(host.dictionary, "Root\t");
}

TEST_F(TZPDWindowTest, FlagPutsSwitchTabsAndTextsDoNot)
{
    put("ROVIVUVOR", number(0));
    put("CODEEDITOR", number(1));
    VARIANT flag;
    VariantFromBool(&flag, false);
    put("FORMEDITOR", flag);
    EXPECT_EQ(host.pages, (std::map<int, bool>{{0, false}, {1, true}, {2, false}}));
    host.pages.clear();
    put("ROVIVUVOR", text("0"));
    put("rovivuvor", number(0));
    EXPECT_TRUE(host.pages.empty());
    // A value that is neither text nor a flag.
    Call c = put("ROVIVUVOR", VARIANT());
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    VARIANT object;
    host.document->AddRef();
    VariantFromDispatch(&object, host.document);
    c = put("ROVIVUVOR", object);
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(c.argErr, 2u);
    c = put("", number(1));
    EXPECT_EQ(c.hr, S_OK);
    c = invoke(4, DISPATCH_PROPERTYPUT, {number(1), number(1)});
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
}

TEST_F(TZPDWindowTest, AddVariableAndAlert)
{
    invoke(3, kCall, {text("x")});
    host.vbscript = true;
    invoke(3, kCall, {text("y")});
    EXPECT_EQ(host.code, (std::vector<std::string>{"var x", "Dim y"}));
    Call c = invoke(3, kCall, {number(1)});
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(c.argErr, 1u);
    invoke(5, kCall, {number(42)});
    invoke(5, kCall, {text("hi")});
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"42", "hi"}));
}
