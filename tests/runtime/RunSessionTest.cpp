// A run in the run-time: the functions run as traced copies with "Document", "window" and
// "debug"; errors carry the function and the copy's line, which maps back to the body line.
#include "RuntimeFixture.h"

#include "codeedit/KivQuillpadControl.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TracedCopy.h"
#include "docmodel/formwindows/FormWindows.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TKivStradaControl.h"
#include "runtime/RunTimeForms.h"
#include "runtime/RunWindow.h"
#include "runtime/TXUMDebug.h"
#include "runtime/TXUMTimers.h"
#include "docmodel/TMapBlobs.h"
#include "docmodel/formwindows/FormWidget.h"
#include "platform/htmlview/HtmlView.h"
#include "tests/mapctl/LocalHttpServer.h"
#include "tests/support/AddressSpaceCap.h"
#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"
#include "tests/support/MenuWhileOpen.h"
#include "tests/support/Pictures.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTest>

using RunSessionTest = RuntimeFixture;

namespace {

// The body line that a report names, mapped back as the environment does.
int bodyLine(const RunSession &session, const Report &report)
{
    // The session must still be alive here, because the function's source is read from its
    // document. Call this before session.reset().
    TMapFunctions *functions = session.document()->scriptData()->Functions();
    const int index = functions->IndexOfName(report.function);
    // -100 is no possible body line, so a report with an unknown function name fails the
    // comparison in the test instead of matching by chance.
    if (index < 0) return -100;
    // The reported line counts in the traced copy, which has lines of its own. OwnLineOf works out
    // the body line from the source text and the language, so both must be those of the function
    // that failed.
    return runtimeerrors::OwnLineOf(functions->get_Items(index)->SourceText(functions->language()),
                                    functions->language(), report.line);
}

} // namespace

// In both cases Main calls Helper and Helper fails on the third line of its body. The report has
// to name Helper, where the error arose, and not the caller, and there has to be just one report
// although the error passes through Main as well.
TEST_F(RunSessionTest, RunTimeErrorsNameTheFunctionAndTheBodyLineInBothLanguages)
{
    const struct {
        int language;
        std::vector<FunctionText> functions;
        std::string failing;
        int line;
    } cases[] = {
        {0, {{"Main", "", "var a = 1;\r\nHelper(a);"}, {"Helper", "x", "var y = x + 1;\r\nif (y) {\r\n  missing.call();\r\n}"}}, "Helper", 3},
        {1, {{"Main", "", "Dim a\r\na = 1\r\nHelper a"}, {"Helper", "x", "Dim y\r\ny = x + 1\r\nmissing.Call"}}, "Helper", 3},
    };
    for (const auto &c : cases) {
        // The reports gather in the fixture across the passes, so the count of 1 below holds only
        // after clearing.
        errors.clear();
        RunSession &run = open(c.functions, c.language);
        run.run();
        ASSERT_EQ(errors.size(), 1u) << c.language;
        EXPECT_EQ(errors[0].function, c.failing);
        EXPECT_EQ(bodyLine(run, errors[0]), c.line) << c.language << ": " << errors[0].description;
        EXPECT_FALSE(errors[0].description.empty());
        // Drops this language's session before the next pass opens another; run must not be used
        // after this.
        session.reset();
    }
}

TEST_F(RunSessionTest, ASyntaxErrorIsReportedAndTheOtherFunctionsStillRun)
{
    // Broken stands before Main, so Main's result shows that a function that does not parse does
    // not hold up those after it.
    RunSession &run = open({{"Broken", "", "var a = ;"}, {"Main", "", "Document.Params.Value(1) = \"ran\";"}});
    run.run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].function, "Broken");
    EXPECT_EQ(bodyLine(run, errors[0]), 1);
    EXPECT_EQ(run.document()->values()->GetValue(1), "ran");
}

TEST_F(RunSessionTest, TracesReachTheEnvironmentOncePerLine)
{
    // The loop makes 50 passes over the same lines and stores the counter each time, so the value
    // left is 49 while the number of traces must not grow with the passes.
    RunSession &run = open({{"Main", "", "for (var i = 0; i < 50; i++) {\r\nDocument.Params.Value(1) = \"\" + i;\r\n}"}});
    run.run();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(run.document()->values()->GetValue(1), "49");
    // Lines 1..3 of the body (and the opening brace line) traced once each, not 50 times.
    EXPECT_LE(traces.size(), 5u);
    EXPECT_EQ(run.debug()->lastFunction(), "Main");
}

TEST_F(RunSessionTest, WindowMembersReachTheRunTimesWindowAndObjects)
{
    // AddVariable comes first because the next line assigns counter without declaring it. The
    // value is joined from the version 2, the index 1 that the second Blobs.Add returns (the first
    // returns 0), and PropertyWin, which is false here.
    RunSession &run = open({{"Main", "",
                             "window.AddVariable(\"counter\");\r\n"
                             "counter = window.Version;\r\n"
                             "window.NawigatorBox = true;\r\n"
                             "window.CommStateSelector = true;\r\n"
                             "var b = window.Blobs.Add(); b = window.Blobs.Add();\r\n"
                             "Document.Params.Value(1) = \"\" + counter + \",\" + b + \",\" + window.PropertyWin;"}});
    run.run();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    EXPECT_EQ(run.document()->values()->GetValue(1), "2,1,false");
    // isHidden asks for the widget's own state. isVisible would also need the window around it to
    // be shown.
    EXPECT_FALSE(run.window().navigators()->isHidden());
    EXPECT_TRUE(run.window().map()->CommStateSelector);
}

// A script object handed to a member that takes a value goes as its text: the alert shows it,
// the document keeps it.
TEST_F(RunSessionTest, ScriptObjectsReachTheWindowAndTheDocumentAsTheirTexts)
{
    RunSession &run = open({{"Main", "",
                             "window.alert([1, 2]);\r\n"
                             "window.alert({ toString: function () { return \"своё\"; } });\r\n"
                             "window.alert(new Date(0));\r\n"
                             "Document.Params.Value(1) = [3, 4];\r\n"
                             "Document.Params.Value(2) = String(new Date(0));"}});
    // The library path has to be set before run(), since the alerts open while the script is
    // running.
    run.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    QStringList shown;
    {
        // The text is read before accept() closes the box. The same handler serves the three
        // alerts, and shown keeps their order.
        const auto answer = [&shown](QDialog &d) {
            shown << dialogText(d);
            d.accept();
        };
        // The sequence must exist before run() and outlive it: an alert holds the script until its
        // box is answered, so run() would not return without it.
        DialogSequence boxes({answer, answer, answer});
        run.run();
    }
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    EXPECT_EQ(run.document()->values()->GetValue(1), "3,4");
    // The text of a date depends on the time zone and the engine, so the script stores its own
    // String(new Date(0)) and the alert is compared with that instead of a fixed text.
    const QString dateText = cp1251::toQString(run.document()->values()->GetValue(2));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("1,2"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("своё"))) << shown[1].toStdString();
    // Needed for the next check to mean something, as any string contains an empty one.
    EXPECT_FALSE(dateText.isEmpty());
    EXPECT_TRUE(shown[2].contains(dateText)) << shown[2].toStdString() << " / " << dateText.toStdString();
}

// A script that fills the engine's heap ends with "Out of memory" at its line when the
// address space runs out (in a child of the test whose address space may grow by 1 GB), and
// the run-time goes on: the next run works.
TEST_F(RunSessionTest, FillingTheHeapEndsWithOutOfMemoryAndTheRunGoesOn)
{
    // The test runs twice: the first process only starts itself again with the cap of 1 << 30
    // bytes and returns, and the child, where inCappedChild() is true, goes on to the body.
    // Without the cap the script could use up the memory of the whole machine.
    if (!addressspace::inCappedChild()) {
        addressspace::runThisTestCapped(qint64(1) << 30);
        return;
    }
    // Value 1 is the switch between the two runs. The first run sets it to "filled" before the
    // loop, so the second run, on the same document, skips the loop and reaches the last line.
    RunSession &run = open({{"Main", "",
                             "if (Document.Params.Value(1) != \"filled\") {\r\n"
                             "  Document.Params.Value(1) = \"filled\";\r\n"
                             "  var a = []; for (var i = 0; i < 100000000; ++i) a.push({x: i});\r\n"
                             "}\r\n"
                             "Document.Params.Value(2) = \"ran\";"}});
    run.run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, "Out of memory");
    EXPECT_EQ(errors[0].function, "Main");
    // The filling loop is the third line of the body, after the if and the assignment.
    EXPECT_EQ(bodyLine(run, errors[0]), 3);
    // The error ends the function, so the line after the block was not reached in the first run.
    EXPECT_NE(run.document()->values()->GetValue(2), "ran");
    run.run();
    // errors is not cleared between the runs, so a count still at 1 means that the second run
    // reported nothing.
    EXPECT_EQ(errors.size(), 1u) << errors.back().description;
    EXPECT_EQ(run.document()->values()->GetValue(2), "ran");
}

TEST_F(RunSessionTest, ScriptsAskThroughTheDialogService)
{
    // MsgBox returns 2 for Cancel, and InputBox returns the default text when it is confirmed
    // unchanged, which gives "2,карта".
    RunSession &run = open({{"Main", "",
                             "r = MsgBox(\"Сохранить?\", vbOKCancel, \"Карта\")\r\n"
                             "Document.Params.Value(1) = r & \",\" & InputBox(\"Имя:\", , \"карта\")"}}, 1);
    run.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    {
        DialogSequence boxes({
            [](QDialog &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Карта"));
                EXPECT_TRUE(dialogText(d).contains(QStringLiteral("Сохранить?")));
                clickButton(d, QStringLiteral("Cancel"));
            },
            [](QDialog &d) {
                // The script leaves out the title argument of InputBox, so the box shows the
                // program's default title.
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Kiv Quillpad"));
                EXPECT_EQ(d.findChild<QLineEdit *>()->text(), QStringLiteral("карта"));
                clickButton(d, QStringLiteral("Ok"));
            },
        });
        run.run();
    }
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    // The document's values are held in cp1251, so the expected text is converted before the
    // comparison.
    EXPECT_EQ(run.document()->values()->GetValue(1), cp1251::fromUtf8("2,карта"));
}

TEST_F(RunSessionTest, ATimerCallsItsFunctionAndOneThatFailsIsReportedOnceAndDropped)
{
    RunSession &run = open({{"Main", "", "window.Timers.Add(\"Tick\", 5);\r\nwindow.Timers.Add(\"Bad\", 5);"},
                            {"Tick", "", "Document.Params.Value(1) = Document.Params.Value(1) + \"t\";"},
                            {"Bad", "", "nothing.here();"}});
    run.run();
    // Timers fire only while events are processed, which this wait does. Each call of Tick adds
    // one "t", so three letters mean at least three calls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.document()->values()->GetValue(1).size() >= 3; }, 5000));
    // With a period of 5 ms these 50 ms leave room for several more calls of Bad, so a timer that
    // had not been dropped would show up as a second error.
    QTest::qWait(50);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].function, "Bad");
    // Only the timer of Tick is left.
    EXPECT_EQ(run.timers()->count(), 1);
}

TEST_F(RunSessionTest, ExitEndsTheRunAndLaterCallsRunNothing)
{
    // The assignment after window.Exit() shows whether the script really ends at that call. Other
    // is there to be called once the run is over.
    RunSession &run = open({{"Main", "", "window.Exit();\r\nDocument.Params.Value(1) = \"after\";"},
                            {"Other", "", "Document.Params.Value(1) = \"other\";"}});
    run.run();
    EXPECT_EQ(ended, 1);
    // Ending by Exit is not an error, although the script is broken off in the middle.
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(run.document()->values()->GetValue(1), "after");
    // After the end runFunction returns false without running the body, as the value checked next
    // shows.
    EXPECT_FALSE(run.runFunction("Other"));
    EXPECT_NE(run.document()->values()->GetValue(1), "other");
}

TEST_F(RunSessionTest, ADocumentThatDoesNotOpenIsReported)
{
    const QString file = path(QStringLiteral("broken.vm~"));
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write("not a map document at all");
    bytes.close();
    // The session is built here and not with the fixture's open(), because opening is the step
    // that must fail. Only the error callback is given; the other two stay null.
    RunSession run(RunReports{
        [this](const std::string &d, int line, const std::string &f) { errors.push_back({d, line, f}); }, nullptr, nullptr}, 0);
    EXPECT_FALSE(run.open(file));
    ASSERT_EQ(errors.size(), 1u);
    // No function was running, so the name is empty and the description has to carry the file's
    // name.
    EXPECT_EQ(errors[0].function, "");
    EXPECT_NE(errors[0].description.find("broken.vm~"), std::string::npos);
}

TEST_F(RunSessionTest, AScriptsDocumentOpenThatFailsShowsItsMessageAndReachesTheEnvironment)
{
    const QString missing = path(QStringLiteral("missing.vmd"));
    RunSession &run = open({{"Main", "", "Document.Open(\"" + missing.toStdString() + "\");"}});
    run.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    QString shown;
    {
        // The box holds up run() until it is answered, so the answer must be in place before the
        // run starts.
        DialogSequence boxes({[&](QDialog &d) {
            shown = dialogText(d);
            d.accept();
        }});
        run.run();
    }
    // The expected text is asked from the same source that the document uses, so the test holds
    // when the wording changes. The box and the report must both carry it.
    const std::string message = LoadErrorMessage(TMapDocument::LoadOpenFailed);
    EXPECT_TRUE(shown.contains(cp1251::toQString(message))) << shown.toStdString();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, message);
}

TEST_F(RunSessionTest, AMenuClickRunsItsFunctionAndItsErrorIsReported)
{
    // The empty string in front makes + join texts: true + true alone would give the number 2,
    // while "" + true + true gives "truetrue", which shows that both calls succeeded.
    RunSession &run = open({{"Main", "",
                             "var menu = window.Menus.Menu(window.Menus.Add(\"Main_menu\"));\r\n"
                             "menu.Insert(0, \"Bad\", \"Bad\", \"\", \"Failing\");\r\n"
                             "window.Menus.SetMainMenu(\"Main_menu\");\r\n"
                             "Document.Params.Value(1) = \"\" + window.Menus.SetToolBar(\"Main_menu\", -1) + window.Menus.SetPopUpMenu(\"Main_menu\");"},
                            {"Failing", "", "var a = 1;\r\nnotThere(a);"}});
    run.run();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    QAction *item = nullptr;
    // The menu bar is not filled when run() returns, so its actions are looked up again on each
    // pass until the entry appears.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QAction *action : run.window().menuBar()->actions())
            if (action->text() == "Bad") item = action;
        return item != nullptr;
    }, 5000));
    ASSERT_TRUE(item);
    // The same menu as the run-time window's tool bar and popup menu.
    EXPECT_EQ(run.document()->values()->GetValue(1), "truetrue");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.window().toolBarParent()->findChildren<QToolButton *>().isEmpty(); }, 5000));
    EXPECT_EQ(run.window().popupMenu()->actions().size(), 1);
    item->trigger();
    // The function need not have run when trigger() returns, so its report is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].function, "Failing");
    // notThere is called on the second line of the body.
    EXPECT_EQ(bodyLine(run, errors[0]), 2);
}

// A script waits at PopUp until its menu closed, then goes on; the entry chosen runs its
// function after the script went on. A stop while the menu is open closes it, and the
// script ends there. In both languages.
TEST_F(RunSessionTest, PopUpWaitsForTheMenuAndTheChosenFunctionRunsAfterTheScriptWentOn)
{
    // The index is the language number passed to open(): 0 for the first script and 1 for the
    // second. Both do the same steps, so one table of expected values serves them.
    const std::vector<FunctionText> scripts[] = {
        {{"Main", "",
          "var menus = window.Menus;\r\n"
          "menus.Menu(menus.Add(\"Pop\")).Insert(0, \"Item\", \"Item\", \"\", \"Chosen\");\r\n"
          "menus.SetPopUpMenu(\"Pop\");\r\n"
          "Document.Params.Value(1) = \"before\";\r\n"
          "menus.PopUp(20, 30);\r\n"
          "Document.Params.Value(1) = Document.Params.Value(1) + \",after\";"},
         {"Chosen", "", "Document.Params.Value(1) = Document.Params.Value(1) + \",chosen\";"}},
        {{"Main", "",
          "Dim menus, menu\r\n"
          "Set menus = window.Menus\r\n"
          "Set menu = menus.Menu(menus.Add(\"Pop\"))\r\n"
          "menu.Insert 0, \"Item\", \"Item\", \"\", \"Chosen\"\r\n"
          "menus.SetPopUpMenu \"Pop\"\r\n"
          "Document.Params.Value(1) = \"before\"\r\n"
          "menus.PopUp 20, 30\r\n"
          "Document.Params.Value(1) = Document.Params.Value(1) & \",after\""},
         {"Chosen", "", "Document.Params.Value(1) = Document.Params.Value(1) & \",chosen\""}},
    };
    enum class Close { Choose, Dismiss, Stop };
    // afterRun is the value when run() returns and atLast the value once waiting events were
    // handled. With an entry chosen they differ, "before,after" and then "before,after,chosen";
    // dismissing adds nothing, and a stop leaves "before" in both.
    const struct {
        const char *what;
        Close close;
        const char *afterRun;
        const char *atLast;
    } cases[] = {
        {"chosen", Close::Choose, "before,after", "before,after,chosen"},
        {"dismissed", Close::Dismiss, "before,after", "before,after"},
        {"stopped", Close::Stop, "before", "before"},
    };
    for (int language : {0, 1}) {
        for (const auto &c : cases) {
            errors.clear();
            RunSession &run = open(scripts[language], language);
            std::string whileOpen;
            // This has to be set up before run(), because PopUp does not return while the menu is
            // open and the handler is called from inside it.
            MenuWhileOpen menu(run.window().popupMenu(), [&](QMenu &shown) {
                // Read while the menu is open: "before" alone proves that the script is still
                // waiting at PopUp.
                whileOpen = run.document()->values()->GetValue(1);
                if (c.close == Close::Choose) MenuWhileOpen::Choose(shown, 0);
                else if (c.close == Close::Dismiss) MenuWhileOpen::Dismiss(shown);
                else run.interrupt(); // the menu is left to close by itself
            });
            run.run();
            EXPECT_EQ(whileOpen, "before") << c.what << " " << language;
            EXPECT_EQ(run.document()->values()->GetValue(1), c.afterRun) << c.what << " " << language;
            // Gives the chosen function its turn. It runs from the event loop and not inside
            // PopUp, which is why ",chosen" comes after ",after".
            QTest::qWait(20);
            EXPECT_EQ(run.document()->values()->GetValue(1), c.atLast) << c.what << " " << language;
            EXPECT_TRUE(errors.empty()) << c.what << " " << language << ": " << errors[0].description;
            // run and the menu belong to this session, so each case gets new ones and no value
            // carries over.
            session.reset();
        }
    }
}

TEST_F(RunSessionTest, FormLinksRunFunctionsAndDockedFormsSitInTheRunTimesWindow)
{
    RunSession &run = open({{"Main", "", "window.Forms.Add(\"Panel\", 1);"},
                            {"Picked", "", "Document.Params.Value(1) = \"picked\";"}});
    run.run();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    TMapForms *forms = run.document()->scriptData()->Forms();
    TMapForm *form = forms->FormByName("Panel");
    ASSERT_TRUE(form);
    // The text after "about:blank" names the function to run. It has run by the time FollowLink
    // returns, so the value can be checked without waiting; the result is false although the
    // function was found.
    EXPECT_FALSE(form->FollowLink("about:blankPicked"));
    EXPECT_EQ(run.document()->values()->GetValue(1), "picked");
    // A docked form has the central widget of the run-time's window as its parent, not a window of
    // its own.
    EXPECT_EQ(form->parentWindow(), run.window().centralWidget());
}

// The form is made in C++ between open() and run(): it needs the opened document, and the script
// must find it by name when Main starts.
TEST_F(RunSessionTest, DesignedFormsHoldLiveControlsOfOurOwnClasses)
{
    // The factory is global to the process and has to be in place before the form's window is
    // created. The end of the test takes it away again.
    InstallRunTimeForms();
    RunSession &run = open({{"Main", "",
                             "var form = window.Forms.Form(\"Tools\");\r\n"
                             "form.Show(4);\r\n"
                             "var editor = form.Objects(\"Editor\").Interface;\r\n"
                             "editor.Body = \"x = 1\";\r\n"
                             "Document.Params.Value(1) = form.Objects(\"View\").Interface.Document.Pages.Count + \":\" + "
                             "editor.Body;"}});
    TMapForms *forms = run.document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("Tools", TMapForm::DesignedForm));
    form->SetSize(340, 400);
    // Each control is named by the GUID of its class. The two stand one below the other: View ends
    // at 4 + 240 = 244, Editor starts at 250 and ends at 370, inside the form's height of 400.
    form->set_Code("FORM()\r\n{\r\n"
                   "TQFACTIVEX(Name=\"View\" Left=\"4\" Top=\"4\" Width=\"320\" Height=\"240\" GUID=\"" +
                   GuidToString(CLSID_KivStrada) +
                   "\" )\r\n"
                   "TQFACTIVEX(Name=\"Editor\" Left=\"4\" Top=\"250\" Width=\"320\" Height=\"120\" GUID=\"" +
                   GuidToString(CLSID_KivQuillpad_Editor) + "\" )\r\n\r\n}");
    run.run();
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    // The 1 is the page count of the document inside the View control, and the rest is the text
    // that the Editor control gave back. Both calls reached live objects.
    EXPECT_EQ(run.document()->values()->GetValue(1), "1:x = 1");
    // The session goes first, and its form windows with it, then the factory that made them. The
    // last line carries out the deletions still queued, so that no widget lives on into the next
    // test.
    session.reset();
    SetFormWindowFactory(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Three pictures of different colours stand in one page: blue from the run's own blob, green from
// a local file and red from another server. Only the blue one may be loaded, so the colours on the
// screen tell which sources were let through.
TEST_F(RunSessionTest, AnHtmlFormShowsABlobsPictureFetchedOverTheLoopbackAddressAndNothingFromElsewhere)
{
    InstallRunTimeForms();
    const QString blue = path("blue.png"), green = path("green.png");
    for (const auto &[file, colour] : {std::pair{blue, QColor(Qt::blue)}, std::pair{green, QColor(Qt::green)}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PngOf(colour));
    }
    // Its address has the same host and the same path as a blob of the run and differs only in the
    // port, so a check of host or path alone would let it through.
    LocalHttpServer elsewhere; // another server on the loopback address
    elsewhere.body = PngOf(Qt::red);
    const std::string image = "<img width='40' height='40' src='";
    // The script puts the blob's address into the page when it runs, because the port is not known
    // before. The other two addresses are written into the script's text here.
    RunSession &run = open({{"Main", "",
                             "var blob = window.Blobs.Items(window.Blobs.Add());\r\n"
                             "var url = blob.AddFromFile(\"" + blue.toStdString() + "\");\r\n"
                             "var form = window.Forms.Form(window.Forms.Add(\"Picture\", 1));\r\n"
                             "form.SetBounds(10, 10, 300, 120);\r\n"
                             "form.Code = \"<p>" + image + "\" + url + \"'>" + image + green.toStdString() + "'>" + image +
                                 elsewhere.url("/blob?0&0").toStdString() + "'></p>\";\r\n"
                             "form.Show(4);\r\n"
                             "Document.Params.Value(1) = url;"}});
    run.run();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    const std::string url = run.document()->values()->GetValue(1);
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(url, "http://127.0.0.1:7781/blob?0&0"); // this test's own server, on a free port
    // The factory installed above makes windows of this class; the cast gives access to the widget
    // inside, which the general window type does not offer here.
    auto *window = dynamic_cast<ScriptFormWindow *>(run.document()->scriptData()->Forms()->FormByName("Picture")->window());
    ASSERT_TRUE(window && window->widget() && window->widget()->htmlView());
    HtmlView &view = *window->widget()->htmlView();
    // Waiting for blue comes first: the colours that must be missing prove nothing until the page
    // has been loaded and painted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsColour(*view.viewport(), Qt::blue); }, 10000));
    // Leaves time for a late picture to arrive before its absence is checked.
    QTest::qWait(200);
    EXPECT_FALSE(ShowsColour(*view.viewport(), Qt::green));
    EXPECT_FALSE(ShowsColour(*view.viewport(), Qt::red));
    // The red picture was not merely left out of the view: it was not even asked for.
    EXPECT_EQ(elsewhere.requests, 0);

    // Once the run is over its blobs are no longer served.
    run.exit();
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), run.blobs()->port());
    // connectToHost leaves the unconnected state at once, so coming back to it means that the
    // attempt failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; }, 5000));
    // A socket without an error reports UnknownSocketError, so any other value confirms that the
    // connection was really tried and refused.
    EXPECT_NE(probe.error(), QAbstractSocket::UnknownSocketError);
    session.reset();
    SetFormWindowFactory(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
