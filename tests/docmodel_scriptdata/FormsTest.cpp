// Script forms: their data and bounds, the windows they build through the installed
// factory (a recording one here), the link rule, the chunks and the script members.
#include "ScriptCall.h"
#include "ScriptDataSupport.h"

#include "docmodel/TMapForms.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Everything the recording windows were asked to do, in order.
struct WindowLog {
    std::vector<std::string> calls;
    int made = 0;
    int freed = 0;
};

class RecordingWindow : public FormWindow {
public:
    RecordingWindow(WindowLog &log, int number) : log_(log), number_(number) {}
    ~RecordingWindow() override { ++log_.freed; }

    bool alive() const override { return alive_; }
    void setCaption(const std::string &caption) override { note("caption " + caption); }
    void setContent(const std::string &code) override { note("content " + code); }
    void setBounds(const FormBounds &b) override
    {
        bounds_ = b;
        note("bounds " + std::to_string(b.Left) + " " + std::to_string(b.Top) + " " + std::to_string(b.Width) + " " +
             std::to_string(b.Height));
    }
    FormBounds bounds() const override { return bounds_; }
    void show(std::int32_t mode) override
    {
        note("show " + std::to_string(mode));
        visible_ = mode != 0;
        if (onShow) onShow();
        note("shown " + std::to_string(mode)); // still alive after what the show ran
    }
    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override
    {
        visible_ = visible;
        note(visible ? "visible" : "hidden");
    }
    void close() override
    {
        visible_ = false;
        note("close");
    }
    IDispatch *newObjectAt(std::int32_t index) override
    {
        note("object " + std::to_string(index));
        return nullptr;
    }
    IDispatch *newObjectByName(std::string_view name) override
    {
        note("object " + std::string(name));
        return nullptr;
    }

    std::function<void()> onShow;
    bool alive_ = true;
    FormBounds bounds_;

private:
    void note(const std::string &what) { log_.calls.push_back("#" + std::to_string(number_) + " " + what); }

    WindowLog &log_;
    int number_;
    bool visible_ = false;
};

// Installed while it lives; keeps a pointer to the last window it made.
class RecordingFactory : public FormWindowFactory {
public:
    RecordingFactory() { SetFormWindowFactory(this); }
    ~RecordingFactory() override { SetFormWindowFactory(nullptr); }

    std::unique_ptr<FormWindow> create(TMapForm &form) override
    {
        auto window = std::make_unique<RecordingWindow>(log, ++log.made);
        log.calls.push_back("#" + std::to_string(log.made) + " made for " + form.get_Name());
        last = window.get();
        if (onCreate) onCreate(*window);
        return window;
    }

    WindowLog log;
    RecordingWindow *last = nullptr;
    std::function<void(RecordingWindow &)> onCreate;
};

QSize screen()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// ---- Data and bounds -----------------------------------------------------------------------

TEST(ScriptForms, NewFormAndBounds)
{
    Owned<TMapForm> form(new TMapForm("About", 1));
    EXPECT_EQ(form->bounds(), (FormBounds{0, 0, 100, 100}));
    EXPECT_EQ(form->get_Caption(), "");
    EXPECT_EQ(form->get_Code(), "");

    form->SetBounds(-1, -1, 200, 50);
    EXPECT_EQ(form->bounds(), (FormBounds{(screen().width() - 200) / 2, (screen().height() - 50) / 2, 200, 50}));
    form->SetBounds(-1, 10, -1, -5); // only one negative: taken as it is; negative sizes kept
    EXPECT_EQ(form->bounds(), (FormBounds{-1, 10, 200, 50}));
    form->SetBounds(3, -4, 0, 7);
    EXPECT_EQ(form->bounds(), (FormBounds{3, -4, 0, 7}));
    // Centred with an odd remainder: divided toward zero.
    form->SetBounds(-2, -3, screen().width() + 3, 1);
    EXPECT_EQ(form->bounds().Left, -1);
}

TEST(ScriptForms, WithoutAFactoryNothingIsShown)
{
    Owned<TMapForm> form(new TMapForm("F", 2));
    form->Show(3, true);
    form->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(form->window(), nullptr);
    EXPECT_FALSE(form->get_Visible());
    EXPECT_EQ(form->get_Objects(0), nullptr);
    EXPECT_EQ(form->ObjectByName("x"), nullptr);
    Call show(form.p, "Show", kMethod, {I4(1)});
    EXPECT_EQ(show.hr, S_OK);
    EXPECT_EQ(show.result.vt, VT_NULL);
    EXPECT_EQ(Call(form.p, "Visible", kGet, {}).result.boolVal, VARIANT_FALSE);
}

// ---- Windows -------------------------------------------------------------------------------

TEST(ScriptFormWindows, ShowBuildsAndRebuilds)
{
    RecordingFactory factory;
    Owned<TMapForm> form(new TMapForm("Info", 3));
    form->set_Caption("Title");
    form->set_Code("Hello");
    form->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(factory.log.made, 0); // only designed forms get a window from SetBounds

    form->Show(3, true);
    EXPECT_EQ(factory.log.calls, (std::vector<std::string>{"#1 made for Info", "#1 bounds 10 20 30 40", "#1 content Hello",
                                                           "#1 caption Title", "#1 show 3", "#1 shown 3"}));
    EXPECT_TRUE(form->get_Visible());

    factory.log.calls.clear();
    form->Show(4, false); // the same window
    EXPECT_EQ(factory.log.calls, (std::vector<std::string>{"#1 caption Title", "#1 show 4", "#1 shown 4"}));
    factory.last->bounds_ = {5, 6, 7, 8}; // the user moved it
    EXPECT_EQ(Call(form.p, "Show", kMethod, {I4(3)}).hr, S_OK); // one argument rebuilds
    EXPECT_EQ(factory.log.made, 2);
    EXPECT_EQ(factory.log.freed, 1);
    EXPECT_EQ(form->bounds(), (FormBounds{5, 6, 7, 8})); // kept from the window destroyed
    EXPECT_EQ(factory.log.calls[4], "#2 bounds 5 6 7 8");

    VARIANT keep = Null();
    keep.vt = VT_BOOL;
    keep.boolVal = VARIANT_FALSE;
    EXPECT_EQ(Call(form.p, "Show", kMethod, {I4(3), keep}).hr, S_OK);
    EXPECT_EQ(factory.log.made, 2);

    // Mode 0 builds the window and shows nothing.
    Call(form.p, "Show", kMethod, {I4(0)});
    EXPECT_EQ(factory.log.made, 3);
    EXPECT_FALSE(Call(form.p, "Visible", kGet, {}).result.boolVal);
}

TEST(ScriptFormWindows, ShowContextAndArgumentCounts)
{
    RecordingFactory factory;
    Owned<TMapForm> form(new TMapForm("Ctx", 1));
    Call context(form.p, "ShowContext", kMethod, {});
    EXPECT_EQ(context.hr, S_OK);
    EXPECT_EQ(context.result.vt, VT_NULL);
    EXPECT_EQ(factory.log.calls.back(), "#1 shown 5");
    VARIANT keep = Null();
    keep.vt = VT_BOOL;
    keep.boolVal = VARIANT_FALSE;
    EXPECT_EQ(Call(form.p, "ShowContext", kMethod, {keep}).hr, S_OK);
    EXPECT_EQ(factory.log.made, 1);
    EXPECT_EQ(Call(form.p, "Show", kMethod, {}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(form.p, "Show", kMethod, {I4(1), I4(1), I4(1)}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(form.p, "ShowContext", kMethod, {I4(1), I4(1)}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(form.p, "Show", kGet, {I4(1)}).hr, DISP_E_BADPARAMCOUNT);
}

TEST(ScriptFormWindows, CaptionCodeVisibleAndHide)
{
    RecordingFactory factory;
    for (std::int32_t type : {1, 2, 0}) {
        Owned<TMapForm> form(new TMapForm("F", type));
        form->Show(4, true);
        factory.log.calls.clear();
        EXPECT_EQ(Call(form.p, "Caption", kPut, {Text("New")}).hr, S_OK);
        EXPECT_EQ(Call(form.p, "Code", kPut, {Text("<i>x</i>")}).hr, S_OK);
        // The caption waits for the next Show; the code shows at once, except in a designed form.
        EXPECT_EQ(factory.log.calls, type == 2 ? std::vector<std::string>{} : std::vector<std::string>{
                                                                                 "#" + std::to_string(factory.log.made) + " content <i>x</i>"})
            << type;
        EXPECT_EQ(Call(form.p, "Code", kGet, {}).text(), "<i>x</i>");

        VARIANT off = Null();
        off.vt = VT_BOOL;
        off.boolVal = VARIANT_FALSE;
        EXPECT_EQ(Call(form.p, "Visible", kPut, {off}).hr, S_OK);
        EXPECT_FALSE(form->get_Visible());
        form->set_Visible(true);
        form->Hide();
        EXPECT_EQ(factory.log.calls.back(), "#" + std::to_string(factory.log.made) + " close");
        const size_t calls = factory.log.calls.size();
        form->Hide(); // not visible: nothing
        EXPECT_EQ(factory.log.calls.size(), calls);
    }
}

TEST(ScriptFormWindows, WrongPutsLeaveTheArgumentErrorIndex)
{
    Owned<TMapForm> form(new TMapForm("F", 1));
    for (const char *property : {"Visible", "Caption", "Code"}) {
        Call put(form.p, property, kPut, {I4(1)});
        EXPECT_EQ(put.hr, DISP_E_TYPEMISMATCH) << property;
        EXPECT_EQ(put.argErr, 12345u) << property;
    }
    EXPECT_EQ(Call(form.p, "Name", kPut, {Text("x")}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(form.p, "Type", kGet, {}).result.lVal, 1);
    EXPECT_EQ(Call(form.p, "Name", kGet, {}).text(), "F");
}

TEST(ScriptFormWindows, DesignedFormsBuildTheirWindowForObjects)
{
    RecordingFactory factory;
    Owned<TMapForm> html(new TMapForm("H", 1));
    EXPECT_EQ(Call(html.p, "Objects", kGet, {I4(0)}).result.vt, VT_NULL);
    EXPECT_EQ(factory.log.made, 0);

    Owned<TMapForm> designed(new TMapForm("D", 2));
    designed->SetBounds(1, 2, 3, 4); // a hidden window now
    EXPECT_EQ(factory.log.made, 1);
    EXPECT_FALSE(designed->get_Visible());
    Call byIndex(designed.p, "Objects", kGet, {I4(2)});
    EXPECT_EQ(byIndex.result.vt, VT_NULL);
    Call(designed.p, "Objects", kGet, {Text("Button1")});
    EXPECT_EQ(factory.log.made, 1);
    EXPECT_EQ(factory.log.calls.back(), "#1 object Button1");
    EXPECT_EQ(factory.log.calls[factory.log.calls.size() - 2], "#1 object 2");
    VARIANT object = Null();
    designed->AddRef();
    VariantFromDispatch(&object, designed.p);
    EXPECT_EQ(Call(designed.p, "Objects", kGet, {object}).hr, DISP_E_TYPEMISMATCH);
}

TEST(ScriptFormWindows, AWindowDestroyedFromOutsideIsForgotten)
{
    RecordingFactory factory;
    Owned<TMapForm> form(new TMapForm("F", 1));
    form->SetBounds(1, 2, 3, 4);
    form->Show(4, true);
    factory.last->bounds_ = {9, 9, 9, 9};
    factory.last->alive_ = false;
    EXPECT_FALSE(form->get_Visible());
    EXPECT_EQ(form->window(), nullptr);
    EXPECT_EQ(form->bounds(), (FormBounds{1, 2, 3, 4})); // not copied from a dead window
    form->Show(4, false);
    EXPECT_EQ(factory.log.made, 2);
}

TEST(ScriptFormWindows, AShowThatRebuildsOrReleasesItsFormIsSafe)
{
    RecordingFactory factory;
    Owned<TMapForms> forms(new TMapForms);
    forms->Add("Modal", 1);
    TMapForm *form = forms->get_Form(0);
    // A script running inside the modal window rebuilds it, then deletes the form.
    factory.onCreate = [&](RecordingWindow &window) {
        if (factory.log.made == 1) window.onShow = [&] {
            form->Show(3, true);
            forms->Delete(0);
        };
    };
    form->Show(1, true);
    EXPECT_EQ(forms->get_Count(), 0);
    EXPECT_EQ(factory.log.made, 2);
    EXPECT_EQ(factory.log.freed, 2); // the first after its own show returned
    EXPECT_EQ(factory.log.calls.back(), "#1 shown 1");

    // The window is destroyed from outside while its modal show runs, and a script asks.
    Owned<TMapForm> other(new TMapForm("Other", 1));
    factory.onCreate = [&](RecordingWindow &window) {
        window.onShow = [&] {
            window.alive_ = false;
            EXPECT_FALSE(other->get_Visible());
        };
    };
    other->Show(2, true);
    EXPECT_EQ(other->window(), nullptr);
    EXPECT_EQ(factory.log.freed, 3);
    EXPECT_EQ(factory.log.calls.back(), "#3 shown 2");
}

TEST(ScriptFormWindows, LinkRuleAndRunHook)
{
    std::vector<std::string> runs;
    Owned<TMapForms> forms(new TMapForms);
    forms->setRunHook([&](QObject *sender, const std::string &form, const std::string &function) {
        runs.push_back((sender ? "sender " : "") + form + " " + function);
    });
    forms->Add("Page", 1);
    TMapForm *form = forms->get_Form(0);
    struct Case {
        const char *url;
        bool navigates;
        const char *run; // "" for none
    };
    const Case cases[] = {
        {"about:blank", true, ""},
        {"about:blankDoIt", false, "Page DoIt"},
        {"http://example.org/", false, ""},
        {"http://example.org/?about:blankDoIt", false, ""},
    };
    for (const Case &c : cases) {
        runs.clear();
        EXPECT_EQ(form->FollowLink(c.url), c.navigates) << c.url;
        EXPECT_EQ(runs, *c.run ? std::vector<std::string>{c.run} : std::vector<std::string>{}) << c.url;
    }
    QObject button;
    runs.clear();
    form->RunFunction(&button, "OnClick");
    form->RunFunction(&button, "");
    EXPECT_EQ(runs, std::vector<std::string>{"sender Page OnClick"});

    Owned<TMapForm> alone(new TMapForm("x", 1)); // no hook: nothing runs
    EXPECT_FALSE(alone->FollowLink("about:blankDoIt"));
}

// ---- Chunks --------------------------------------------------------------------------------

TEST(ScriptFormChunks, LayoutAndShiftedCode)
{
    Owned<TMapForm> form(new TMapForm("F1", 2));
    form->set_Caption("Cap");
    form->set_Code("AA");
    form->SetBounds(5, 6, 70, 80);
    const Bytes expected = Fixture()
                               .chunk(chunktag::Form, Fixture().i32(2).i32(5).i32(6).i32(70).i32(80).text("F1").text("Cap").i32(2).raw({0x41, 0x42}).bytes)
                               .bytes;
    EXPECT_EQ(written(*form), expected);

    Owned<TMapForm> back(new TMapForm("", 0));
    EXPECT_EQ(readInto(*back, expected), std::int64_t(expected.size()));
    EXPECT_EQ(back->get_Name(), "F1");
    EXPECT_EQ(back->get_Type(), 2);
    EXPECT_EQ(back->get_Code(), "AA");
    EXPECT_EQ(back->bounds(), (FormBounds{5, 6, 70, 80}));

    const Bytes older = Fixture().chunk(chunktag::FormV1, Fixture().i32(1).i32(0).i32(0).i32(1).i32(1).text("Old").text("").i32(2).raw({0x41, 0x42}).bytes).bytes;
    readInto(*back, older);
    EXPECT_EQ(back->get_Code(), "AB");
    EXPECT_EQ(back->get_Name(), "Old");
    const Bytes other = Fixture().chunk(0x80070003, Fixture().i32(7).bytes).bytes;
    EXPECT_EQ(readInto(*back, other), std::int64_t(other.size()));
    EXPECT_EQ(back->get_Type(), 1);
}

TEST(ScriptFormChunks, ListReadGivesTheHookAndReplacesTheForms)
{
    int runs = 0;
    Owned<TMapForms> source(new TMapForms);
    source->Add("One", 1);
    source->Add("Two", 3);
    const Bytes bytes = written(*source);

    Owned<TMapForms> forms(new TMapForms);
    forms->setRunHook([&](QObject *, const std::string &, const std::string &) { ++runs; });
    forms->Add("Stale", 1);
    EXPECT_EQ(readInto(*forms, bytes), std::int64_t(bytes.size()));
    ASSERT_EQ(forms->get_Count(), 2);
    EXPECT_EQ(forms->get_Form(1)->get_Type(), 3);
    forms->get_Form(1)->FollowLink("about:blankX");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(written(*forms), bytes);

    bool damaged = false;
    readInto(*forms, countedChunk(chunktag::Forms, 0x10000000), &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(forms->get_Count(), 0);
    readInto(*forms, countedChunk(0x80080002, 0), &damaged);
    EXPECT_FALSE(damaged);
}

// ---- The collection's members --------------------------------------------------------------

TEST(ScriptFormMembers, Collection)
{
    Owned<TMapForms> forms(new TMapForms);
    EXPECT_EQ(Call(forms.p, "Add", kMethod, {Text("A"), I4(1)}).result.lVal, 0);
    EXPECT_EQ(Call(forms.p, "Add", kGet, {Text("B"), I4(2)}).result.lVal, 1); // any flags
    EXPECT_EQ(Call(forms.p, "Add", kMethod, {Text("A"), I4(2)}).result.lVal, -1);
    EXPECT_EQ(Call(forms.p, "Count", kMethod, {}).result.lVal, 2);
    EXPECT_EQ(Call(forms.p, "Form", kGet, {Text("B")}).result.pdispVal, forms->get_Form(1));
    EXPECT_EQ(Call(forms.p, "Form", kGet, {I4(0)}).result.pdispVal, forms->get_Form(0));
    EXPECT_EQ(Call(forms.p, "Form", kGet, {Text("C")}).result.vt, VT_NULL);
    EXPECT_EQ(Call(forms.p, "Form", kGet, {I4(2)}).result.vt, VT_NULL);
    EXPECT_EQ(forms->FormByName("B"), forms->get_Form(1));
    EXPECT_EQ(forms->FormByName("b"), nullptr);
    EXPECT_TRUE(forms->IsValidName("C_1"));
    EXPECT_FALSE(forms->IsValidName("B"));
    EXPECT_FALSE(forms->IsValidName("a b"));
    EXPECT_EQ(Call(forms.p, "Delete", kMethod, {I4(0)}).result.vt, VT_NULL);
    EXPECT_EQ(forms->get_Count(), 1);
    EXPECT_EQ(forms->get_Form(0)->get_Name(), "B");
}

} // namespace
