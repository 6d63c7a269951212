// The windows of script forms, driven through the model and its script members: what each
// form type shows, links and clicks into the run hook, the show modes, bounds and a window
// that goes while a call of its own runs.
#include "../scriptbase_wrappers/ScriptCall.h"

#include "docmodel/formwindows/FormWidget.h"
#include "docmodel/formwindows/FormWindows.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/vcl/FormPosition.h"
#include "scriptbase/DesignControls.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string u(const char *utf8) { return cp1251::fromUtf8(utf8); }

struct HookCall {
    QObject *sender;
    std::string form;
    std::string function;
    bool operator==(const HookCall &) const = default;
};

class FormWindowsTest : public ::testing::Test {
protected:
    FormWindowsTest()
    {
        InstallFormWindows();
        forms->setRunHook([this](QObject *sender, const std::string &form, const std::string &fn) {
            calls.push_back({sender, form, fn});
            if (onRun) onRun(fn);
        });
    }
    ~FormWindowsTest() override
    {
        forms->Release();
        SetFormWindowFactory(nullptr);
        // Windows let go during a call of their own go once the event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TMapForm *add(const char *name, std::int32_t type, const std::string &code)
    {
        TMapForm *form = forms->get_Form(forms->Add(name, type));
        form->set_Code(code);
        return form;
    }
    static FormWidget *widgetOf(const TMapForm *form)
    {
        auto *window = dynamic_cast<ScriptFormWindow *>(form->window());
        return window ? window->widget() : nullptr;
    }
    static bool visible(TMapForm *form)
    {
        ScriptCall call(form, "Visible", kGet, {});
        EXPECT_EQ(call.result.vt, VT_BOOL);
        return call.result.boolVal != VARIANT_FALSE;
    }
    static HRESULT show(TMapForm *form, std::vector<VARIANT> args)
    {
        return ScriptCall(form, "Show", kMethod, std::move(args)).hr;
    }
    // The window of a form whose window is built hidden (mode 0).
    static FormWidget *built(TMapForm *form)
    {
        EXPECT_EQ(show(form, {I4(0)}), S_OK);
        return widgetOf(form);
    }
    static void clickLinkAt(HtmlView *view, int position)
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->cursorRect(cursor).center() + QPoint(2, 0));
    }

    TMapForms *forms = new TMapForms;
    std::vector<HookCall> calls;
    std::function<void(const std::string &)> onRun;
};

} // namespace

TEST_F(FormWindowsTest, EachTypeShowsItsContent)
{
    TMapForm *html = add("Page", TMapForm::HtmlForm, u("<p>Привет, <b>мир</b></p>"));
    TMapForm *text = add("Note", 7, u("<b>не разметка</b>"));
    TMapForm *designed =
        add("Dlg", TMapForm::DesignedForm, "FORM{TQFLABEL(Name=\"L1\" Caption=\"one\") TQFEDIT(Name=\"E1\")}");
    html->set_Caption(u("Страница"));

    FormWidget *page = built(html);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->htmlView(), nullptr);
    EXPECT_EQ(page->htmlView()->toPlainText(), QString::fromUtf8("Привет, мир"));
    EXPECT_EQ(page->windowTitle(), QString::fromUtf8("Страница"));
    EXPECT_EQ(page->htmlView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    html->set_Code("<p>second</p>");  // a live page shows new code at once
    EXPECT_EQ(page->htmlView()->toPlainText(), "second");

    FormWidget *note = built(text);
    ASSERT_NE(note->label(), nullptr);
    EXPECT_EQ(note->label()->text(), QString::fromUtf8("<b>не разметка</b>"));  // shown as text
    EXPECT_EQ(note->label()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->label()->wordWrap());
    EXPECT_TRUE(note->label()->alignment() & Qt::AlignHCenter);
    text->set_Code("new");
    EXPECT_EQ(note->label()->text(), "new");
    EXPECT_EQ(show(text, {I4(4), Bool(false)}), S_OK);
    note->resize(250, 120);
    EXPECT_EQ(note->label()->geometry(), QRect(0, 0, 250, 120));  // fills the window

    FormWidget *dlg = built(designed);
    const std::vector<TQFControlBase *> controls = OwnedDesignControls(dlg);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->ClassName(), "TQFLabel");
    EXPECT_FALSE(controls[0]->designMode());  // live controls, not the designer's
    EXPECT_EQ(dlg->htmlView(), nullptr);
    EXPECT_EQ(dlg->label(), nullptr);
    designed->set_Code("FORM{}");  // a designed form changes only with its window
    EXPECT_EQ(OwnedDesignControls(dlg).size(), 2u);
    EXPECT_EQ(show(designed, {I4(0)}), S_OK);
    EXPECT_TRUE(OwnedDesignControls(widgetOf(designed)).empty());

    // A damaged text keeps what was built before the error.
    TMapForm *damaged = add("Bad", TMapForm::DesignedForm, "FORM{TQFBUTTON(Name=\"B\") TQFBOGUS(");
    EXPECT_EQ(OwnedDesignControls(built(damaged)).size(), 1u);
}

TEST_F(FormWindowsTest, AFormWithoutACaptionHasABlankTitleBar)
{
    // An empty title would be filled with the program's name by the windowing system.
    TMapForm *form = add("Untitled", TMapForm::DesignedForm, "FORM{}");
    FormWidget *window = built(form);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->windowTitle().trimmed().isEmpty());
    form->set_Caption(u("Окно"));
    EXPECT_EQ(built(form)->windowTitle(), QString::fromUtf8("Окно"));
}

TEST_F(FormWindowsTest, DesignedFormClicksRunTheirHandler)
{
    TMapForm *form = add("Dlg", TMapForm::DesignedForm,
                         "FORM{TQFBUTTON(Name=\"Go\" onClick=\"GoClick\" Width=\"80\" Height=\"25\") "
                         "TQFBUTTON(Name=\"Mute\" Top=\"40\" Width=\"80\" Height=\"25\")}");
    ASSERT_EQ(show(form, {I4(4)}), S_OK);
    const std::vector<TQFControlBase *> controls = OwnedDesignControls(widgetOf(form));
    ASSERT_EQ(controls.size(), 2u);
    QWidget *go = controls[0]->widget();
    QTest::mouseClick(go, Qt::LeftButton);
    QTest::mouseClick(controls[1]->widget(), Qt::LeftButton);  // no handler: nothing runs
    EXPECT_EQ(calls, (std::vector<HookCall>{{go, "Dlg", "GoClick"}}));

    // Without a run hook a click runs nothing.
    form->setRunHook({});
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FormWindowsTest, ObjectsByIndexAndExactNameDepthFirst)
{
    TMapForm *form = add("Dlg", TMapForm::DesignedForm,
                         "FORM{TQFGROUPBOX(Name=\"G\"){TQFLABEL(Name=\"inner\" Caption=\"deep\")} "
                         "TQFLABEL(Name=\"Inner\" Caption=\"top\") TQFEDIT(Name=\"E\")}");
    // Objects builds the hidden window first.
    {
        ScriptCall byIndex(form, "Objects", kGet, {I4(2)});
        ASSERT_EQ(byIndex.result.vt, VT_DISPATCH);
        EXPECT_EQ(ScriptCall(byIndex.result.pdispVal, "Name", kGet, {}).text(), "E");
    }
    EXPECT_NE(widgetOf(form), nullptr);
    EXPECT_FALSE(visible(form));

    const struct {
        const char *name;
        const char *caption;  // null: none found
    } cases[] = {{"inner", "deep"}, {"Inner", "top"}, {"INNER", nullptr}, {"", nullptr}, {"G", ""}};
    for (const auto &c : cases) {
        ScriptCall byName(form, "Objects", kGet, {Text(c.name)});
        if (!c.caption) {
            EXPECT_TRUE(byName.isNull()) << c.name;
            continue;
        }
        ASSERT_EQ(byName.result.vt, VT_DISPATCH) << c.name;
        if (*c.caption) {
            EXPECT_EQ(ScriptCall(byName.result.pdispVal, "Caption", kGet, {}).text(), c.caption);
        }
    }
    EXPECT_TRUE(ScriptCall(form, "Objects", kGet, {I4(3)}).isNull());
    EXPECT_TRUE(ScriptCall(form, "Objects", kGet, {I4(-1)}).isNull());
}

TEST_F(FormWindowsTest, HtmlLinksRunTheNamedFunction)
{
    TMapForm *form = add("Page", TMapForm::HtmlForm,
                         "<a href=\"about:blankDoIt\">run</a> <a href=\"http://example.org/\">web</a> "
                         "<a href=\"about:blank\">blank</a>");
    ASSERT_EQ(show(form, {I4(4)}), S_OK);
    HtmlView *view = widgetOf(form)->htmlView();
    clickLinkAt(view, 1);
    clickLinkAt(view, 5);  // refused, runs nothing
    EXPECT_EQ(calls, (std::vector<HookCall>{{nullptr, "Page", "DoIt"}}));
    EXPECT_EQ(view->toPlainText(), "run web blank");
    clickLinkAt(view, 10);  // the blank page loads
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(view->toPlainText(), "");

    // Names outside ASCII reach the hook as the document's own text.
    form->set_Code(u("<a href=\"about:blankПуск\">пуск</a>"));
    clickLinkAt(view, 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back().function, u("Пуск"));
}

TEST_F(FormWindowsTest, ShowHideAndVisible)
{
    TMapForm *form = add("F", 0, "text");
    EXPECT_EQ(show(form, {I4(0)}), S_OK);  // built, not shown
    EXPECT_FALSE(visible(form));

    EXPECT_EQ(show(form, {I4(3)}), S_OK);
    FormWidget *w = widgetOf(form);
    EXPECT_TRUE(visible(form));
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a dialog border is fixed
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(ScriptCall(form, "Hide", kMethod, {}).hr, S_OK);
    EXPECT_FALSE(visible(form));
    EXPECT_EQ(widgetOf(form), w);  // hidden, not destroyed
    EXPECT_EQ(PutValue(form, "Visible", Bool(true)), S_OK);
    EXPECT_TRUE(visible(form));
    EXPECT_EQ(PutValue(form, "Visible", I4(0)), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(visible(form));
    w->close();  // the close box hides too
    EXPECT_FALSE(visible(form));

    // Show with Recreate false keeps the window; one argument rebuilds it.
    EXPECT_EQ(show(form, {I4(4), Bool(false)}), S_OK);
    EXPECT_EQ(widgetOf(form), w);
    EXPECT_NE(w->minimumSize(), w->maximumSize());  // sizeable
    EXPECT_TRUE(visible(form));
    QPointer<FormWidget> old(w);
    EXPECT_EQ(show(form, {I4(4)}), S_OK);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(visible(form));
    // An unknown mode leaves a showing window showing.
    EXPECT_EQ(show(form, {I4(42), Bool(false)}), S_OK);
    EXPECT_TRUE(visible(form));

    // Destroyed from outside: the form forgets it.
    delete widgetOf(form);
    EXPECT_EQ(form->window(), nullptr);
    EXPECT_FALSE(visible(form));
}

TEST_F(FormWindowsTest, ModalShowsReturnWhenClosed)
{
    TMapForm *form = add("M", 0, "modal");
    for (const bool visibleBefore : {false, true}) {
        if (visibleBefore) {
            ASSERT_EQ(show(form, {I4(3)}), S_OK);
        }
        bool wasModal = false;
        QTimer::singleShot(0, [&] {
            FormWidget *w = widgetOf(form);
            wasModal = w && w->isVisible() && w->isModal();
            ScriptCall(form, "Hide", kMethod, {});
        });
        EXPECT_EQ(show(form, {I4(visibleBefore ? 2 : 1), Bool(false)}), S_OK);
        EXPECT_TRUE(wasModal) << visibleBefore;
        EXPECT_FALSE(visible(form));
        EXPECT_FALSE(widgetOf(form)->isModal());
    }

    // A script in the modal window rebuilds it: the modal show ends, the new window shows.
    QPointer<FormWidget> modal;
    QTimer::singleShot(0, [&] {
        modal = widgetOf(form);
        show(form, {I4(4)});
    });
    EXPECT_EQ(show(form, {I4(1), Bool(false)}), S_OK);
    EXPECT_TRUE(modal.isNull());  // freed once the modal show returned
    ASSERT_NE(widgetOf(form), nullptr);
    EXPECT_TRUE(visible(form));
    EXPECT_FALSE(widgetOf(form)->isModal());
}

TEST_F(FormWindowsTest, ContextWindowAtTheCursorClosesOnDeactivation)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    TMapForm *form = add("Ctx", 0, "menu");
    const struct {
        QPoint cursor;
        QPoint placed;
    } cases[] = {
        {{30, 40}, {30, 40}},
        {{screen.width() - 10, screen.height() - 10}, {screen.width() - 110, screen.height() - 110}},
    };
    for (const auto &c : cases) {
        QCursor::setPos(c.cursor);
        if (QCursor::pos() != c.cursor) GTEST_SKIP() << "this platform does not move the cursor";
        EXPECT_EQ(ScriptCall(form, "ShowContext", kMethod, {}).hr, S_OK);
        FormWidget *w = widgetOf(form);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(w->pos(), c.placed);
        EXPECT_TRUE(visible(form));
    }
    // Losing activation closes it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(widgetOf(form), &deactivate);
    EXPECT_FALSE(visible(form));
    // Another mode ends that rule.
    EXPECT_EQ(show(form, {I4(4), Bool(false)}), S_OK);
    QApplication::sendEvent(widgetOf(form), &deactivate);
    EXPECT_TRUE(visible(form));
}

TEST_F(FormWindowsTest, DockedModesAlignInTheParentWindow)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    forms->setParentWindow(&host);
    const struct {
        int mode;
        QRect geometry;
    } cases[] = {{6, {0, 0, 120, 300}}, {7, {280, 0, 120, 300}}, {8, {0, 0, 400, 80}}, {9, {0, 220, 400, 80}}};
    TMapForm *form = nullptr;
    for (const auto &c : cases) {
        form = add(("Side" + std::to_string(c.mode)).c_str(), 0, "docked");
        form->SetBounds(5, 5, 120, 80);
        EXPECT_EQ(show(form, {I4(c.mode)}), S_OK);
        FormWidget *w = widgetOf(form);
        EXPECT_EQ(w->parentWidget(), &host) << c.mode;
        EXPECT_FALSE(w->isWindow());
        EXPECT_EQ(w->geometry(), c.geometry) << c.mode;
        EXPECT_TRUE(visible(form));
    }
    // Shown as a window again it leaves the parent.
    EXPECT_EQ(show(form, {I4(4), Bool(false)}), S_OK);
    EXPECT_TRUE(widgetOf(form)->isWindow());
    EXPECT_EQ(widgetOf(form)->parentWidget(), nullptr);
    // Without a parent window a docked mode shows a borderless window.
    TMapForm *loose = forms->get_Form(forms->Add("Loose", 0));
    loose->setParentWindow(nullptr);
    EXPECT_EQ(show(loose, {I4(8)}), S_OK);
    EXPECT_TRUE(widgetOf(loose)->isWindow());
    EXPECT_TRUE(widgetOf(loose)->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(visible(loose));
    forms->Clear();  // the docked windows go before the host
}

TEST_F(FormWindowsTest, BoundsReachTheWindowAndComeBack)
{
    TMapForm *form = add("B", 0, "x");
    EXPECT_EQ(ScriptCall(form, "SetBounds", kMethod, {I4(10), I4(20), I4(200), I4(150)}).hr, S_OK);
    EXPECT_EQ(widgetOf(form), nullptr);  // only designed forms get a window from SetBounds
    EXPECT_EQ(show(form, {I4(4)}), S_OK);
    FormWidget *w = widgetOf(form);
    EXPECT_EQ(w->pos(), QPoint(10, 20));
    EXPECT_EQ(w->size(), QSize(200, 150));
    form->SetBounds(30, 40, -1, 90);
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(w->size(), QSize(200, 90));

    // What the user did to the window is kept when the window goes.
    w->resize(321, 123);
    w->move(7, 8);
    form->DestroyWindow();
    EXPECT_EQ(form->bounds(), (FormBounds{7, 8, 321, 123}));

    // Absurd bounds are cut to what a window can have.
    form->SetBounds(std::numeric_limits<std::int32_t>::max(), 0, std::numeric_limits<std::int32_t>::max(), 5);
    EXPECT_EQ(show(form, {I4(3)}), S_OK);
    EXPECT_EQ(widgetOf(form)->size(), QSize(QWIDGETSIZE_MAX, 5));

    // A designed form gets its hidden window from SetBounds.
    TMapForm *designed = add("D", TMapForm::DesignedForm, "FORM{}");
    designed->SetBounds(1, 2, 50, 60);
    ASSERT_NE(widgetOf(designed), nullptr);
    EXPECT_EQ(widgetOf(designed)->geometry().size(), QSize(50, 60));
    EXPECT_FALSE(visible(designed));
}

TEST_F(FormWindowsTest, AWindowFirstShowsCentredOnTheMainWindowThenWhereItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(screen.left() + 50, screen.top() + 40, 600, 400);
    main.show();
    vcl::SetMainForm(&main);
    TMapForm *form = add("C", 0, "x");
    form->SetSize(200, 120);
    EXPECT_EQ(show(form, {I4(4)}), S_OK);
    QPointer<FormWidget> first = widgetOf(form);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frameGeometry().center(), main.frameGeometry().center());
    EXPECT_EQ(first->size(), QSize(200, 120));

    // The user moves and resizes it and closes it with its close box: shown again (and
    // rebuilt), it comes back where it was left.
    const QRect left(screen.left() + 10, screen.top() + 20, 250, 130);
    first->setGeometry(left);
    first->close();
    EXPECT_FALSE(visible(form));
    EXPECT_EQ(show(form, {I4(4)}), S_OK);
    EXPECT_TRUE(first.isNull()) << "one argument rebuilds the window";
    ASSERT_TRUE(widgetOf(form));
    EXPECT_EQ(widgetOf(form)->geometry(), left);

    // Destroyed from outside, the window leaves its bounds with the form.
    const FormBounds moved{screen.left() + 30, screen.top() + 35, 240, 110};
    widgetOf(form)->move(moved.Left, moved.Top);
    widgetOf(form)->resize(moved.Width, moved.Height);
    delete widgetOf(form);
    EXPECT_EQ(form->window(), nullptr);
    EXPECT_EQ(form->bounds(), moved);
    EXPECT_EQ(show(form, {I4(3)}), S_OK);
    EXPECT_EQ(widgetOf(form)->bounds(), moved);

    // Without a main window a new form centres on the screen.
    vcl::SetMainForm(nullptr);
    TMapForm *other = add("S", 0, "y");
    EXPECT_EQ(show(other, {I4(3)}), S_OK);
    EXPECT_EQ(widgetOf(other)->frameGeometry().center(), screen.center());
}

TEST_F(FormWindowsTest, AClickOrLinkMayRebuildOrFreeItsOwnForm)
{
    // What the function run by the click does to the form clicked in.
    enum class Act {
        Rebuild,         // shows the form again, which builds a new window
        Delete,          // Forms.Delete of the form itself
        DeleteAll,       // every form goes, as when the document opens another file
        RebuildNested,   // rebuilds, then runs an event loop of its own (a message box)
        DeleteNested,
    };
    const struct {
        std::int32_t type;
        Act act;
    } cases[] = {
        {TMapForm::DesignedForm, Act::Rebuild}, {TMapForm::DesignedForm, Act::Delete},
        {TMapForm::DesignedForm, Act::DeleteAll}, {TMapForm::DesignedForm, Act::RebuildNested},
        {TMapForm::DesignedForm, Act::DeleteNested}, {TMapForm::HtmlForm, Act::Rebuild},
        {TMapForm::HtmlForm, Act::Delete}, {TMapForm::HtmlForm, Act::DeleteAll},
        {TMapForm::HtmlForm, Act::RebuildNested}, {TMapForm::HtmlForm, Act::DeleteNested},
    };
    for (const auto &c : cases) {
        const std::string trace = std::to_string(c.type) + "/" + std::to_string(int(c.act));
        add("Other", 0, "stays");
        TMapForm *form = add("Self", c.type,
                             c.type == TMapForm::HtmlForm
                                 ? "<a href=\"about:blankAct\">x</a>"
                                 : "FORM{TQFBUTTON(Name=\"Go\" onClick=\"Act\" Width=\"80\" Height=\"25\")}");
        ASSERT_EQ(show(form, {I4(4)}), S_OK);
        QPointer<FormWidget> clicked(widgetOf(form));
        bool keptThroughTheLoop = false;
        onRun = [&](const std::string &) {
            if (c.act == Act::Rebuild || c.act == Act::RebuildNested) show(form, {I4(4)});
            if (c.act == Act::Delete || c.act == Act::DeleteNested) forms->Delete(forms->IndexOfName("Self"));
            if (c.act == Act::DeleteAll)
                while (forms->get_Count() > 0) forms->Delete(0);
            if (c.act == Act::RebuildNested || c.act == Act::DeleteNested) {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                loop.exec();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                keptThroughTheLoop = !clicked.isNull();
            }
        };
        if (c.type == TMapForm::HtmlForm)
            clickLinkAt(clicked->htmlView(), 0);
        else
            QTest::mouseClick(OwnedDesignControls(clicked)[0]->widget(), Qt::LeftButton);
        ASSERT_EQ(calls.size(), 1u) << trace;
        EXPECT_EQ(calls.back().function, "Act") << trace;

        // The window clicked in is let go, hidden, and freed only after its event.
        ASSERT_FALSE(clicked.isNull()) << trace;
        EXPECT_TRUE(clicked->isHidden()) << trace;
        if (c.act == Act::RebuildNested || c.act == Act::DeleteNested) {
            EXPECT_TRUE(keptThroughTheLoop) << trace;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(clicked.isNull()) << trace;
        const bool rebuilt = c.act == Act::Rebuild || c.act == Act::RebuildNested;
        EXPECT_EQ(forms->IndexOfName("Self") >= 0, rebuilt) << trace;
        if (rebuilt) {
            EXPECT_TRUE(visible(form)) << trace;
            EXPECT_NE(widgetOf(form), nullptr) << trace;
        }
        EXPECT_EQ(forms->IndexOfName("Other") >= 0, c.act != Act::DeleteAll) << trace;

        while (forms->get_Count() > 0) forms->Delete(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        calls.clear();
        onRun = nullptr;
    }
}
