// The map view as the control of a designed form's ActiveX host: a form text naming its
// class id builds a live view showing a page, and scripts of both languages reach it
// through the host's Interface.
#include "MapCtlTestSupport.h"

#include "../scriptbase_wrappers/ScriptCall.h"
#include "docmodel/TMapForms.h"
#include "docmodel/formwindows/FormWidget.h"
#include "docmodel/formwindows/FormWindows.h"
#include "mapctl/TKivStradaControl.h"
#include "platform/script/ScriptControl.h"
#include "scriptbase/DesignControls.h"

#include <QCoreApplication>

namespace {

class ActiveXMapForm : public ::testing::Test {
protected:
    ActiveXMapForm()
    {
        RegisterKivStradaClass();
        InstallFormWindows();
        form = forms->get_Form(forms->Add("Map", TMapForm::DesignedForm));
        form->SetSize(340, 280);
        form->set_Code("FORM()\r\n{\r\nTQFACTIVEX(Name=\"View\" Left=\"4\" Top=\"4\" Width=\"320\" Height=\"240\" GUID=\"" +
                       GuidToString(CLSID_KivStrada) + "\" )\r\n\r\n}");
    }
    ~ActiveXMapForm() override
    {
        forms->Release();
        SetFormWindowFactory(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows the form's window (mode 0 builds it hidden, 4 shows it) and finds the host.
    TQFActiveX *host(int mode)
    {
        EXPECT_EQ(ScriptCall(form, "Show", kMethod, {I4(mode)}).hr, S_OK);
        auto *window = dynamic_cast<ScriptFormWindow *>(form->window());
        if (!window || !window->widget()) return nullptr;
        return dynamic_cast<TQFActiveX *>(FindComponentByName(window->widget(), "View"));
    }
    static TKivStrada *viewOf(TQFActiveX *host)
    {
        if (!host || !host->hosted()) return nullptr;
        for (QObject *child : host->hosted()->children())
            if (auto *view = dynamic_cast<TKivStrada *>(child)) return view;
        return nullptr;
    }

    TMapForms *forms = new TMapForms;
    TMapForm *form = nullptr;
};

class ActiveXMapView : public ActiveXMapForm, public ::testing::WithParamInterface<const char *> {};

const char *const kJScript = R"(
function Go(path) {
    var map = Map.Objects("View").Interface;
    var before = map.Document.Pages.Count;
    map.FileName = path;
    return before * 100 + map.Document.Pages.Count * 10 + (map.FileName == path ? 1 : 0);
})";

const char *const kVBScript = R"(
Function Go(path)
    Dim before
    Set view = Map.Objects("View").Interface
    before = view.Document.Pages.Count
    view.FileName = path
    Go = before * 100 + view.Document.Pages.Count * 10
    If view.FileName = path Then Go = Go + 1
End Function
)";

} // namespace

TEST_P(ActiveXMapView, AFormTextWithTheMapClassBuildsALiveViewThatScriptsReach)
{
    TQFActiveX *box = host(4);
    ASSERT_TRUE(box);
    TKivStrada *view = viewOf(box);
    ASSERT_TRUE(view) << "the host holds a map view";
    EXPECT_EQ(box->ProgID(), "") << "no registry entry in the test registry";
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(320, 240)) << "the view fills its host";
    ASSERT_NE(view->currentPage(), nullptr) << "a new view shows its document's page";
    const QImage empty = view->grab().toImage();

    QTemporaryDir dir;
    const QString file = saveDocumentWithBox(dir, QString::fromUtf8("карта.vmd"), 0, 0, 200, 150);
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language(GetParam()));
    control.AddObject("Map", form);
    ASSERT_TRUE(control.AddCode(std::string(GetParam()) == "JScript" ? kJScript : kVBScript))
        << control.Error().Description();
    VARIANT path = Text(cp1251::fromQString(file)), result;
    const bool ran = control.Run("Go", {path}, &result);
    VariantRelease(&path);
    ASSERT_TRUE(ran) << control.Error().Description();
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 111);
    VariantRelease(&result);
    EXPECT_EQ(view->FileName(), file);
    EXPECT_NE(view->grab().toImage(), empty) << "the loaded page is painted";
}

TEST_F(ActiveXMapForm, TheViewsInterfaceAnswersFileNameAndDocumentOnly)
{
    TQFActiveX *box = host(0);
    ASSERT_TRUE(viewOf(box));
    VARIANT v;
    box->get_Interface(&v);
    ASSERT_EQ(v.vt, VT_DISPATCH);
    IDispatch *map = v.pdispVal;
    for (const char *name : {"Align", "filename", "Body", "Visible"}) {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        DISPID id = 0;
        map->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id);
        EXPECT_EQ(id, DISPID_UNKNOWN) << name;
    }
    ScriptCall document(map, "Document", kGet, {});
    ASSERT_EQ(document.result.vt, VT_DISPATCH);
    EXPECT_EQ(document.result.pdispVal, static_cast<IDispatch *>(viewOf(box)->Document()));

    // The form's window goes; the script's object stays and does nothing.
    form->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ScriptCall(map, "Document", kGet, {}).result.vt, VT_EMPTY);
    EXPECT_EQ(PutValue(map, "FileName", Text("x.vmd")), S_OK);
    VariantRelease(&v);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ActiveXMapView, ::testing::Values("JScript", "VBScript"));
