// A picture of the main window and the editor window as a real window system shows them,
// kept with the build for people to look at. It runs only under Xvfb; elsewhere it is skipped.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "ide/UInspector.h"
#include "ide/UObjects.h"
#include "../scriptbase_wrappers/ScriptCall.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/formwindows/FormWidget.h"
#include "docmodel/formwindows/FormWindows.h"
#include "ide/ComponentPalette.h"
#include "ide/ControlClasses.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TKivStradaControl.h"
#include "platform/registry/Registry.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "scriptbase/DesignControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using Screenshot = IdeFixture;

// Puts the inspector, objects, main and editor windows on the screen together, fills the editor
// with a function and an error line, saves the picture and then checks how the windows are placed.
TEST_F(Screenshot, MainAndEditorWindows)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    // The inspector and the objects window are locals, while the fixture owns the main and editor
    // windows. That difference in lifetime is why the test ends with explicit resets.
    TInspector inspector(nullptr, [](const QString &) {});
    Environment::instance().setInspector(&inspector);
    TObjectsForm objects(main->dialogs());
    Environment::instance().setObjects(&objects);
    inspector.show();
    objects.show();
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    QTest::qWait(300); // the first showing runs the pipeline, which starts a new document
    // Fetched only after the waits: the first showing starts a new document, and a function added
    // earlier would have gone into the one it replaces.
    TMapFunctions *functions = document()->scriptData()->Functions();
    TMapFunction *f = functions->get_Items(functions->Add("Main"));
    f->Body = "var x = 1;\r\neditor.alert(x);";
    // Language 0 is JScript, matching the body above; RuntimeErrorsTest uses 1 for VBScript.
    editor->CodeEditor->set_Language(0);
    editor->OpenFunction(0);
    // The line goes straight into the list instead of through ReportError, so the box does not
    // open by itself and its height is set by hand below.
    editor->ErrorBox->addItem("Main:2:   ERROR: x is undefined");
    editor->setErrorBoxHeight(50);
    QTest::qWait(500);
    // Window id 0 stands for the whole screen, so the picture holds all the windows with their
    // frames.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(main->frameGeometry().width(), 1000);
    EXPECT_GE(editor->geometry().top(), main->geometry().bottom());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/ide-main-window.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    // Every window lies inside the screen's available area, frame included, and no frame
    // covers another window.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The casts give the list one element type; without them the braces would mix pointer types
    // and the loop would not compile.
    for (const QWidget *w : {static_cast<QWidget *>(main.get()), static_cast<QWidget *>(editor.get()),
                             static_cast<QWidget *>(&inspector), static_cast<QWidget *>(&objects)})
        EXPECT_TRUE(screen.contains(w->frameGeometry()))
            << w->windowTitle().toStdString() << " " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
            << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    // frameGeometry includes the title bar and borders, unlike the geometry compared above. The
    // pairs tested are those with the editor.
    EXPECT_FALSE(editor->frameGeometry().intersects(main->frameGeometry()));
    EXPECT_FALSE(editor->frameGeometry().intersects(inspector.frameGeometry()));
    EXPECT_FALSE(editor->frameGeometry().intersects(objects.frameGeometry()));
    // The inspector and the layers window dock before the objects window and the editor go.
    editor.reset();
    // Left to the fixture, both windows would be destroyed only after the local inspector and
    // objects window had gone. The editor goes first, then the main window.
    main.reset();
}

// Opens a form described by text in the designer, selects a nested control with a real mouse click
// and looks for the selection frame in the screen picture.
TEST_F(Screenshot, FormDesignerWithASelectedControl)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    QTest::qWait(300);
    // The environment now points at a designer that belongs to the editor window. It is set back
    // to null at the end, before the fixture drops the editor.
    Environment::instance().setDesigner(editor->Designer);
    TMapForms *forms = document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("Order", TMapForm::DesignedForm));
    form->set_Caption(cp1251::fromUtf8("Заказ"));
    form->SetSize(360, 240);
    // The inner braces make the label, edit and check box children of the group box; the list box
    // and buttons belong to the form. The lookup below relies on this order: the form's control 0
    // is the group box, and that box's control 1 is the edit.
    form->set_Code(cp1251::fromUtf8(
        "FORM()\r\n{\r\n"
        "TQFGROUPBOX(Name=\"Customer\" Caption=\"Покупатель\" Left=\"8\" Top=\"8\" Width=\"220\" Height=\"100\" )\r\n"
        "{\r\nTQFLABEL(Caption=\"Имя:\" Left=\"12\" Top=\"28\" )\r\n"
        "TQFEDIT(Name=\"CustomerName\" Text=\"Иванов\" Left=\"60\" Top=\"24\" Width=\"140\" )\r\n"
        "TQFCHECKBOX(Caption=\"Доставка\" Left=\"12\" Top=\"60\" Checked=\"true\" )\r\n}\r\n"
        "TQFLISTBOX(Left=\"240\" Top=\"12\" Width=\"108\" Height=\"96\" )\r\n"
        "TQFBUTTON(Name=\"Ok\" Caption=\"Заказать\" Left=\"180\" Top=\"180\" )\r\n"
        "TQFBUTTON(Name=\"Cancel\" Caption=\"Отмена\" Left=\"264\" Top=\"180\" )\r\n\r\n}"));
    editor->Designer->EditForm("Order");
    QTest::qWait(300);
    QWidget *surface = editor->Designer->DesignForm.data();
    ASSERT_TRUE(surface);
    // The user clicks the edit inside the group box.
    const TQFControlBase *edit = OwnedDesignControls(OwnedDesignControls(surface)[0]->widget())[1];
    QWindow *window = editor->windowHandle();
    // The click is sent to the editor's native window, so Qt finds the target widget as it would
    // for a user. The point 20 right and 10 down from the edit's corner goes through global
    // coordinates into that window's own.
    const QPoint inside = window->mapFromGlobal(edit->widget()->mapToGlobal(QPoint(20, 10)));
    QTest::mouseClick(window, Qt::LeftButton, {}, inside);
    // The designer names its selection by the control's tag. The test stops here if the click
    // missed, since the frame check would then mean nothing.
    ASSERT_EQ(editor->Designer->CurrentDesignLib(), edit->Tag());
    QTest::qWait(300);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    // The red frame runs two pixels outside the edit.
    const QPoint corner = edit->widget()->mapToGlobal(QPoint(-2, edit->widget()->height() / 2));
    // Global coordinates serve directly as picture coordinates, which holds while the screen
    // starts at 0,0 and is grabbed at one image pixel per screen pixel.
    EXPECT_EQ(shot.pixelColor(corner), QColor(255, 0, 0));
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/ide-form-designer.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    Environment::instance().setDesigner(nullptr);
}

// Takes a map control through its whole path: registry entries, the palette, a map file on disk, a
// form that names the control by class id, and the same form running with the map loaded by script
// calls.
TEST_F(Screenshot, DesignedFormHoldingAMapView)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    // Set before the Registry below is constructed, so that the control entries go into the test's
    // own file. The last line of the test unsets it.
    qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(path("registry.ini")));
    registry::Registry classes;
    controls::RegisterControlClasses();
    controls::WriteControlEntries(classes, QStringLiteral(QP_PROGRAM_DIR));
    // Undone by SetFormWindowFactory(nullptr) at the end; otherwise the factory would stay in
    // place for later tests in the same process.
    InstallFormWindows();
    main->show();
    QTest::qWait(300);
    Environment::instance().setDesigner(editor->Designer);
    std::vector<std::string> ids;
    for (const controls::ControlClass &cls : controls::ControlClasses()) ids.push_back(cls.classId);
    main->Palette->setActiveXClasses(ids, classes);
    main->Palette->setCurrentIndex(1);

    // A district map: a few streets and a river on one page.
    const QString file = path("district.vmd");
    {
        // The document is given up with Release, not delete. Only the saved file lives past this
        // block, and the script loads it from there.
        auto *district = new TMapDocument;
        district->pages()->Add();
        TMapPage *page = district->pages()->get_Page(0);
        page->AddLayer();
        TMapObjects &layer = *page->get_Layer(0);
        struct Line { std::uint32_t colour; int width; std::vector<QPoint> tops; };
        const Line lines[] = {
            {0x2080C0, 6, {{0, 120}, {120, 100}, {260, 140}, {420, 110}}},
            {0x303030, 3, {{40, 0}, {60, 90}, {80, 260}}},
            {0x303030, 3, {{200, 0}, {210, 130}, {190, 260}}},
            {0x303030, 3, {{0, 200}, {150, 190}, {420, 210}}},
            {0xC02020, 2, {{320, 20}, {340, 80}, {330, 240}}},
        };
        // Each table row becomes one polyline. The first row, for example, gives four tops drawn
        // with width 6.
        for (const Line &l : lines) {
            TMapObject *o = layer.get_MapObject(layer.Add(TMapObject::Polyline));
            for (QPoint p : l.tops) o->AddTop(p.x(), p.y());
            o->set_Color(l.colour);
            o->setLineWidth(std::uint8_t(l.width));
        }
        ASSERT_EQ(district->SaveToFile(file), TMapDocument::SaveOk);
        district->Release();
    }

    TMapForms *forms = document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("District", TMapForm::DesignedForm));
    form->set_Caption(cp1251::fromUtf8("Карта района"));
    // The map control ends at 8 + 380 = 388 across and 36 + 260 = 296 down, so it fits the form's
    // 400 by 330.
    form->SetBounds(700, 330, 400, 330);
    // The control is chosen by the class id spliced into the GUID attribute. It is the third
    // control in the text, which is why the search below takes index 2.
    form->set_Code(cp1251::fromUtf8("FORM()\r\n{\r\n"
                                    "TQFLABEL(Caption=\"Район:\" Left=\"8\" Top=\"10\" )\r\n"
                                    "TQFCOMBOBOX(Text=\"Центральный\" Left=\"60\" Top=\"6\" Width=\"160\" )\r\n"
                                    "TQFACTIVEX(Name=\"Map\" Left=\"8\" Top=\"36\" Width=\"380\" Height=\"260\" GUID=\"") +
                   GuidToString(CLSID_KivStrada) + "\" )\r\n\r\n}");
    editor->Designer->EditForm("District");
    QTest::qWait(200);

    // The same form running, its map loaded by a script through the host's Interface.
    ASSERT_EQ(ScriptCall(form, "Show", kMethod, {I4(4)}).hr, S_OK);
    // The returned reference belongs to the test, which releases it after the block below.
    IDispatch *map = form->ObjectByName("Map");
    ASSERT_NE(map, nullptr);
    {
        ScriptCall view(map, "Interface", kGet, {});
        // pdispVal has a meaning only when the type is VT_DISPATCH, so the test must stop here on
        // anything else.
        ASSERT_EQ(view.result.vt, VT_DISPATCH);
        EXPECT_EQ(PutValue(view.result.pdispVal, "FileName", Text(cp1251::fromQString(file))), S_OK);
    }
    map->Release();
    // The view starts at the middle of the streets; the picture shows them from their corner.
    TKivStrada *view = nullptr;
    // The form now exists twice, as a design surface and as a running window. Only the running one
    // is a top-level FormWidget, and the map view is found among the children of its hosted
    // widget.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *running = dynamic_cast<FormWidget *>(top)) {
            auto *host = dynamic_cast<TQFActiveX *>(OwnedDesignControls(running).at(2));
            for (QObject *child : host->hosted()->children())
                if (auto *v = dynamic_cast<TKivStrada *>(child)) view = v;
        } else if (top != main.get() && top != editor.get()) {
            top->hide(); // the loose layer inspector would cover the palette
        }
    }
    ASSERT_TRUE(view && view->isVisible());
    // The streets start at coordinate 0, so an origin of -20, -10 leaves a margin of 20 on the
    // left and 10 at the top.
    view->currentPage()->SetViewCoord(-20, -10);
    view->Paint();
    QTest::qWait(500);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString out = QStringLiteral(QP_SCREENSHOT_DIR "/ide-form-with-map-view.png");
    EXPECT_TRUE(shot.save(out)) << out.toStdString();
    // The running window is closed while the form window factory is still installed; the designer
    // and the factory are detached afterwards.
    form->DestroyWindow();
    Environment::instance().setDesigner(nullptr);
    SetFormWindowFactory(nullptr);
    qunsetenv("KIVQUILLPAD_REGISTRY");
}
