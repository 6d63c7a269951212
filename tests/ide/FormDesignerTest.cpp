// The form designer on the editor window's page "Форма": opening forms, the hit test, the
// mouse (creation from the palettes, moving with the snap, resizing), the tools (delete,
// copy, paste, Apply, Preview) and what the grids are told. The mouse goes through the
// editor's window as a window system delivers it.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "docmodel/TMapForms.h"
#include "docmodel/formwindows/FormWidget.h"
#include "docmodel/formwindows/FormWindows.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TKivStradaControl.h"
#include "ide/ComponentPalette.h"
#include "ide/ControlClasses.h"
#include "ide/designer/DesignerHitTest.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "platform/registry/Registry.h"
#include "scriptbase/FormText.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

QRect bounds(const TQFControlBase *control) { return control->widget()->geometry(); }

std::string caption(const TQFControlBase *control) { return control->textValue(DesignProp::Caption); }

const char *const kEmptyForm = "FORM()\r\n{\r\n\r\n}";

} // namespace

class FormDesignerTest : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        InstallFormWindows();
        designer = editor->Designer;
        Environment::instance().setDesigner(designer);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void TearDown() override
    {
        Environment::instance().setDesigner(nullptr);
        SetFormWindowFactory(nullptr);
        IdeFixture::TearDown();
    }

    TMapForms *forms() const { return document()->scriptData()->Forms(); }
    TMapForm *addForm(const std::string &name, int type, const std::string &code, int width = 300,
                      int height = 200)
    {
        TMapForm *form = forms()->get_Form(forms()->Add(name, type));
        form->set_Caption(cp("Окно"));
        form->set_Code(code);
        form->SetSize(width, height);
        return form;
    }
    // Opens a designed form as the objects window does, by its name.
    void open(const std::string &name)
    {
        Environment::instance().designer().EditForm(name);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    QWidget *surface() const { return designer->DesignForm.data(); }
    std::vector<TQFControlBase *> controls(QWidget *owner) const { return OwnedDesignControls(owner); }

    // Screen points of the designer form's coordinates.
    QPoint at(int x, int y) const { return surface()->mapToGlobal(QPoint(x, y)); }
    void mouse(QTest::MouseAction action, QPoint screen)
    {
        QWindow *window = editor->windowHandle();
        const QPoint local = window->mapFromGlobal(screen);
        switch (action) {
        case QTest::MousePress: QTest::mousePress(window, Qt::LeftButton, {}, local); break;
        case QTest::MouseRelease: QTest::mouseRelease(window, Qt::LeftButton, {}, local); break;
        default: QTest::mouseMove(window, local); break;
        }
    }
    void click(QPoint screen)
    {
        mouse(QTest::MousePress, screen);
        mouse(QTest::MouseRelease, screen);
    }
    // Press, move there in two steps, release.
    void drag(QPoint from, QPoint to)
    {
        mouse(QTest::MousePress, from);
        mouse(QTest::MouseMove, (from + to) / 2);
        mouse(QTest::MouseMove, to);
        mouse(QTest::MouseRelease, to);
    }
    // Chooses a control kind on the standard palette.
    void pick(int kind)
    {
        for (QToolButton *button : main->Palette->standardButtons())
            if (button->property("tag").toInt() == kind) button->click();
        ASSERT_EQ(main->Palette->selectedEntry(), kind);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    TFormDesigner *designer = nullptr;
};

TEST_F(FormDesignerTest, ADesignedFormIsDesignedWithTheMouseAndAppliedAsFormText)
{
    TMapForm *form = addForm("Dialog", TMapForm::DesignedForm, kEmptyForm);
    open("Dialog");
    EXPECT_EQ(editor->CurrentForm, "Dialog");
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::DesignerPageIndex);
    ASSERT_TRUE(surface());
    EXPECT_EQ(surface()->geometry(), QRect(2, 22, 300, 180));
    EXPECT_TRUE(designer->CFormCaption->isVisible());
    EXPECT_EQ(designer->CFormCaption->text(), QString::fromUtf8(" Окно"));
    EXPECT_EQ(designer->CFormCaption->geometry(), QRect(2, 2, 300, 20));
    EXPECT_FALSE(designer->HasUnappliedChanges());

    std::vector<TKivDesignLib *> shown;
    QObject listener;
    QObject::connect(designer, &TFormDesigner::designLibShown, &listener,
                     [&](TKivDesignLib *table) { shown.push_back(table); });

    // A button placed by a click, dragged (Left 13 + 5, Top 27 + 3 snap to 16, 28) and made wider.
    pick(1);
    click(at(13, 27));
    ASSERT_EQ(controls(surface()).size(), 1u);
    TQFControlBase *button = controls(surface())[0];
    EXPECT_EQ(button->ClassName(), "TQFButton");
    EXPECT_EQ(bounds(button), QRect(13, 27, 75, 25));
    EXPECT_EQ(main->Palette->selectedEntry(), -1);
    drag(at(30, 40), at(35, 43));
    EXPECT_EQ(bounds(button), QRect(16, 28, 75, 25));
    EXPECT_EQ(shown.back(), button->Tag());
    mouse(QTest::MousePress, at(16 + 73, 40));
    EXPECT_EQ(designer->DragMode, 1);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);
    mouse(QTest::MouseMove, at(16 + 93, 40));
    mouse(QTest::MouseRelease, at(16 + 93, 40));
    EXPECT_EQ(bounds(button), QRect(16, 28, 95, 25));
    EXPECT_EQ(designer->DragMode, 0);

    // A group box made lower at its bottom edge, then dragged to Left 60, Top 68.
    pick(3);
    click(at(100, 64));
    ASSERT_EQ(controls(surface()).size(), 2u);
    TQFControlBase *group = controls(surface())[1];
    EXPECT_EQ(bounds(group), QRect(100, 64, 185, 105));
    mouse(QTest::MousePress, at(150, 64 + 103));
    EXPECT_EQ(designer->DragMode, 2);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitVCursor);
    mouse(QTest::MouseMove, at(150, 64 + 88));
    mouse(QTest::MouseRelease, at(150, 64 + 88));
    EXPECT_EQ(bounds(group), QRect(100, 64, 185, 90));
    drag(at(150, 100), at(110, 105));
    EXPECT_EQ(bounds(group), QRect(60, 68, 185, 90));

    // A label clicked into the group box belongs to it; a small drag snaps it to 32, 40.
    pick(0);
    click(at(90, 110));
    ASSERT_EQ(controls(group->widget()).size(), 1u);
    TQFControlBase *label = controls(group->widget())[0];
    EXPECT_EQ(bounds(label), QRect(30, 42, 65, 17));
    drag(at(95, 115), at(98, 116));
    EXPECT_EQ(bounds(label), QRect(32, 40, 65, 17));
    EXPECT_EQ(designer->CurrentDesignLib(), label->Tag());
    EXPECT_TRUE(designer->SpeedButton9->isEnabled());
    label->setTextValue(DesignProp::Name, "Label1");

    // Copied and pasted with the keys: the copy lands on the form at the copied position,
    // without the name; then it is dragged to the bottom right.
    EXPECT_FALSE(designer->SpeedButton10->isEnabled());
    QTest::keyClick(designer->ScrollBox1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(designer->SpeedButton10->isEnabled());
    QTest::keyClick(designer->ScrollBox1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(controls(surface()).size(), 3u);
    TQFControlBase *copy = controls(surface())[2];
    EXPECT_EQ(copy->ClassName(), "TQFLabel");
    EXPECT_EQ(bounds(copy), QRect(32, 40, 65, 17));
    EXPECT_EQ(copy->textValue(DesignProp::Name), "");
    EXPECT_EQ(designer->CurrentDesignLib(), label->Tag()) << "a pasted copy is not selected";
    drag(at(40, 45), at(240, 165));
    EXPECT_EQ(bounds(copy), QRect(232, 160, 65, 17));

    // An edit placed and deleted with the key; the grids let go of it first.
    pick(6);
    click(at(180, 10));
    ASSERT_EQ(controls(surface()).size(), 4u);
    TQFControlBase *edit = controls(surface())[3];
    click(at(190, 15));
    ASSERT_EQ(designer->CurrentDesignLib(), edit->Tag());
    bool releasedAlive = false;
    QObject::connect(designer, &TFormDesigner::designLibReleasing, &listener, [&](TKivDesignLib *table) {
        releasedAlive = table == edit->Tag() && controls(surface()).size() == 4u;
    });
    QTest::keyClick(designer->ScrollBox1, Qt::Key_Delete);
    EXPECT_TRUE(releasedAlive);
    EXPECT_EQ(controls(surface()).size(), 3u);
    EXPECT_EQ(designer->CurrentDesignLib(), nullptr);
    EXPECT_EQ(shown.back(), nullptr);
    EXPECT_FALSE(designer->SpeedButton9->isEnabled());

    // Nothing is stored before Apply.
    EXPECT_EQ(form->get_Code(), kEmptyForm);
    EXPECT_TRUE(designer->HasUnappliedChanges());
    designer->SpeedButton2->click();
    EXPECT_FALSE(designer->HasUnappliedChanges());
    EXPECT_EQ(form->bounds().Width, 300);
    EXPECT_EQ(form->bounds().Height, 200);

    // The stored text builds exactly those controls, and writes itself again.
    QWidget host;
    EXPECT_EQ(ReadFormText(&host, form->get_Code(), false, {}), "");
    const std::vector<TQFControlBase *> built = controls(&host);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0]->ClassName(), "TQFButton");
    EXPECT_EQ(bounds(built[0]), QRect(16, 28, 95, 25));
    EXPECT_EQ(caption(built[0]), cp("Кнопка"));
    EXPECT_EQ(built[1]->ClassName(), "TQFGroupBox");
    EXPECT_EQ(bounds(built[1]), QRect(60, 68, 185, 90));
    EXPECT_EQ(caption(built[1]), cp("Панель групы"));
    const std::vector<TQFControlBase *> inner = controls(built[1]->widget());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->ClassName(), "TQFLabel");
    EXPECT_EQ(bounds(inner[0]), QRect(32, 40, 65, 17));
    EXPECT_EQ(inner[0]->textValue(DesignProp::Name), "Label1");
    EXPECT_EQ(caption(inner[0]), cp("Текст"));
    EXPECT_EQ(built[2]->ClassName(), "TQFLabel");
    EXPECT_EQ(bounds(built[2]), QRect(232, 160, 65, 17));
    EXPECT_EQ(built[2]->textValue(DesignProp::Name), "");
    EXPECT_EQ(WriteFormText(&host), form->get_Code());
    EXPECT_EQ(WriteFormText(surface()), form->get_Code());
}

TEST_F(FormDesignerTest, PreviewShowsTheDesignersContentAndLeavesTheStoredFormAlone)
{
    TMapForm *form = addForm("Dialog", TMapForm::DesignedForm,
                             "FORM()\r\n{\r\nTQFLABEL(Name=\"Hello\" Caption=\"Hi\" Left=\"8\" Top=\"8\" )\r\n\r\n}");
    const std::string code = form->get_Code();
    const FormBounds stored = form->bounds();
    open("Dialog");
    ASSERT_EQ(controls(surface()).size(), 1u);
    pick(1);
    click(at(40, 40));
    mouse(QTest::MousePress, at(299 - 2, 100));
    mouse(QTest::MouseMove, at(299 + 18, 100));
    mouse(QTest::MouseRelease, at(299 + 18, 100));
    ASSERT_EQ(surface()->width(), 320) << "the designer form widens at its right edge";
    EXPECT_TRUE(designer->HasUnappliedChanges());

    // The preview window shows the designer's controls, running.
    std::vector<std::string> previewed;
    QString title;
    QSize size;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *window = dynamic_cast<FormWidget *>(top);
            if (!window || !window->isVisible()) continue;
            title = window->windowTitle();
            size = window->size();
            for (TQFControlBase *control : controls(window)) {
                previewed.push_back(control->ClassName());
                EXPECT_FALSE(control->designMode());
            }
            window->close();
        }
    });
    designer->SpeedButton7->click();
    EXPECT_EQ(previewed, (std::vector<std::string>{"TQFLabel", "TQFButton"}));
    EXPECT_EQ(title, QString::fromUtf8("Окно"));
    EXPECT_EQ(size.width(), 320);

    EXPECT_EQ(form->get_Code(), code);
    EXPECT_EQ(form->bounds(), stored);
    EXPECT_EQ(forms()->get_Count(), 1);
    EXPECT_EQ(controls(surface()).size(), 2u) << "the designer keeps its content";
}

TEST_F(FormDesignerTest, HtmlAndTextFormsAreEditedAsTextAndNoFormEmptiesThePage)
{
    TMapForm *html = addForm("Page", TMapForm::HtmlForm, "<p>old</p>");
    TMapForm *text = addForm("Note", 3, "plain");
    addForm("Dialog", TMapForm::DesignedForm, kEmptyForm);
    open("Dialog");
    ASSERT_TRUE(surface());

    open("Page");
    EXPECT_EQ(surface(), nullptr) << "another form frees the designer form";
    EXPECT_TRUE(designer->ScrollBox1->isHidden());
    EXPECT_EQ(editor->CurrentForm, "Page");
    EXPECT_EQ(designer->FormCodeEditor->get_Body(), "<p>old</p>");
    EXPECT_EQ(designer->FormCodeEditor->get_Language(), kLanguageMarkup);
    EXPECT_EQ(designer->FormCodeEditor->get_CodeComplete(),
              cp("     HTML форма: \"Page\"\r\n     Заголовок: \"Окно\"") + "\r\n<p>old</p>\r\n");
    EXPECT_FALSE(designer->HasUnappliedChanges());
    designer->FormCodeEditor->set_Body("<p>new</p>");
    EXPECT_TRUE(designer->HasUnappliedChanges());
    designer->SpeedButton2->click();
    EXPECT_EQ(html->get_Code(), "<p>new</p>");
    EXPECT_FALSE(designer->HasUnappliedChanges());

    open("Note");
    EXPECT_EQ(designer->FormCodeEditor->get_Language(), -1);
    EXPECT_EQ(designer->FormCodeEditor->get_CodeComplete(),
              cp("     Текстовая форма: \"Note\"\r\n     Заголовок: \"Окно\"") + "\r\nplain\r\n");
    designer->FormCodeEditor->set_Body("changed");
    designer->SpeedButton2->click();
    EXPECT_EQ(text->get_Code(), "changed");

    // The pipeline's "none".
    designer->EditForm(std::string());
    EXPECT_EQ(editor->CurrentForm, "");
    EXPECT_EQ(designer->FormCodeEditor->get_CodeComplete(), "\r\n\r\n");
    EXPECT_FALSE(designer->CFormCaption->isVisible());
    // Apply and Preview without a form do nothing.
    designer->SpeedButton2->click();
    designer->SpeedButton7->click();
    EXPECT_EQ(text->get_Code(), "changed");
}

// Opening another form applies what was designed or typed on the form shown; emptying the
// page (the form deleted, the document replaced) applies nothing.
TEST_F(FormDesignerTest, AnotherFormOpensOnlyAfterTheShownOneIsApplied)
{
    TMapForm *dialog = addForm("Dialog", TMapForm::DesignedForm, kEmptyForm);
    TMapForm *page = addForm("Page", TMapForm::HtmlForm, "<p>old</p>");
    open("Dialog");
    pick(1);
    click(at(13, 27));
    ASSERT_EQ(controls(surface()).size(), 1u);
    EXPECT_TRUE(designer->HasUnappliedChanges());

    open("Page");
    QWidget stored;
    EXPECT_EQ(ReadFormText(&stored, dialog->get_Code(), false, {}), "");
    ASSERT_EQ(controls(&stored).size(), 1u);
    EXPECT_EQ(controls(&stored)[0]->numberValue(DesignProp::Left), 13);
    EXPECT_FALSE(designer->HasUnappliedChanges());

    designer->FormCodeEditor->set_Body("<p>new</p>");
    open("Dialog");
    EXPECT_EQ(page->get_Code(), "<p>new</p>");

    designer->FormCodeEditor->set_Body("");
    open("Page");
    designer->FormCodeEditor->set_Body("<p>dropped</p>");
    designer->EditForm(std::string());
    EXPECT_EQ(page->get_Code(), "<p>new</p>");
}

TEST_F(FormDesignerTest, TheHitTestFindsTheDeepestControlAndTheEdges)
{
    TDesignForm form(nullptr);
    form.setGeometry(100, 100, 200, 150);
    TQFControlBase *group = CreatePaletteControl(3, &form, true, 10, 10);    // 185 x 105
    TQFControlBase *inner = CreatePaletteControl(1, group->widget(), true, 20, 20);  // 75 x 25
    TQFControlBase *host = CreatePaletteControl(9, &form, true, 120, 10);     // 185 x 41
    CreatePaletteControl(0, host->widget(), true, 5, 5);
    const auto p = [&](int x, int y) { return form.mapToGlobal(QPoint(x, y)); };
    struct Case {
        QPoint point;
        QWidget *control;
        int edge;
    } cases[] = {
        {p(0, 50), nullptr, 0},                        // the form's own edge is outside
        {p(200, 50), nullptr, 0},
        {p(5, 5), &form, 0},
        {p(197, 5), &form, 1},                         // right edge band of the form
        {p(5, 147), &form, 2},
        {p(199, 149), &form, 1},                       // in the corner the width wins
        {p(50, 15), group->widget(), 0},
        {p(10 + 182, 50), group->widget(), 1},
        {p(50, 10 + 102), group->widget(), 2},
        {p(10 + 20 + 10, 10 + 20 + 10), inner->widget(), 0},
        {p(10 + 20 + 73, 10 + 20 + 10), inner->widget(), 1},
        {p(10 + 5 + 5, 120 + 5 + 5), host->widget(), 0}, // inside an ActiveX host: the host
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << form.mapFromGlobal(c.point).x() << "," << form.mapFromGlobal(c.point).y());
        const DesignerHit hit = DesignerHitTest(&form, c.point);
        EXPECT_EQ(hit.control, c.control);
        EXPECT_EQ(hit.edge, c.edge);
    }
    // Of overlapping siblings the later one wins.
    TQFControlBase *over = CreatePaletteControl(1, &form, true, 50, 45);
    EXPECT_EQ(DesignerHitTest(&form, p(60, 55)).control, over->widget());

    for (auto [position, snapped] : {std::pair{13, 12}, {27, 24}, {-5, -4}, {-4, -4}, {3, 0}, {0, 0}, {8, 8}})
        EXPECT_EQ(SnapToDesignerGrid(position), snapped) << position;
}

TEST_F(FormDesignerTest, ResizingEndsWithTheReleaseAndLeavesAControlThatCanBeHit)
{
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFBUTTON(Left=\"20\" Top=\"20\" Width=\"30\" Height=\"20\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *button = controls(surface())[0];
    // A bottom edge drawn down, released over the button: the grids show it.
    mouse(QTest::MousePress, at(30, 20 + 18));
    EXPECT_EQ(designer->DragMode, 2);
    mouse(QTest::MouseMove, at(30, 45));
    mouse(QTest::MouseRelease, at(30, 45));
    EXPECT_EQ(bounds(button), QRect(20, 20, 30, 27));
    ASSERT_EQ(designer->CurrentDesignLib(), button->Tag());
    // The release ended the resize, so a click outside the form is no hit on the form.
    EXPECT_EQ(designer->DragMode, 0);
    click(at(30, 260));
    EXPECT_EQ(designer->CurrentDesignLib(), button->Tag());

    // A resize carried out of the designer form goes on until the release out there.
    mouse(QTest::MousePress, at(30, 20 + 25));
    mouse(QTest::MouseMove, at(30, 200));
    EXPECT_EQ(bounds(button).height(), 27 + 155);
    mouse(QTest::MouseRelease, at(30, 200));
    EXPECT_EQ(designer->DragMode, 0);
    EXPECT_EQ(designer->ResizeTarget, nullptr);

    // A right edge drawn far to the left leaves a control that can still be widened.
    mouse(QTest::MousePress, at(20 + 28, 30));
    mouse(QTest::MouseMove, at(5, 30));
    mouse(QTest::MouseRelease, at(5, 30));
    EXPECT_EQ(bounds(button).width(), 2);
    mouse(QTest::MousePress, at(21, 30));
    EXPECT_EQ(designer->DragMode, 1);
    mouse(QTest::MouseMove, at(41, 30));
    mouse(QTest::MouseRelease, at(41, 30));
    EXPECT_EQ(bounds(button).width(), 22);

    // The designer form itself never moves.
    drag(at(150, 100), at(170, 120));
    EXPECT_EQ(surface()->pos(), QPoint(2, 22));
    EXPECT_EQ(designer->CurrentDesignLib(), nullptr) << "the form itself shows no table";
}

TEST_F(FormDesignerTest, TheActiveXPaletteCreatesAHostWithTheClassInTheHitGroupBox)
{
    QTemporaryDir dir;
    registry::Registry classes(dir.filePath("registry.ini"));
    const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
    main->Palette->setActiveXClasses({"{not a guid}", clsid}, classes);
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFGROUPBOX(Left=\"10\" Top=\"10\" Width=\"200\" Height=\"120\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *group = controls(surface())[0];
    main->Palette->setCurrentIndex(1);
    main->Palette->activeXButtons()[1]->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    click(at(30, 40));
    ASSERT_EQ(controls(group->widget()).size(), 1u);
    auto *host = dynamic_cast<TQFActiveX *>(controls(group->widget())[0]);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->get_GUID(), clsid);
    EXPECT_EQ(bounds(host), QRect(20, 30, 185, 41));
    EXPECT_TRUE(host->designMode());
    EXPECT_TRUE(main->Palette->activeXNoneDown());
    EXPECT_TRUE(main->Palette->standardNoneDown());
    // A class id that is no GUID still places a host, without a class.
    main->Palette->activeXButtons()[0]->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    click(at(250, 150));
    ASSERT_EQ(controls(surface()).size(), 2u);
    EXPECT_EQ(controls(surface())[1]->ClassName(), "TQFActiveX");
    // Without a choice a click only selects.
    click(at(250, 20));
    EXPECT_EQ(controls(surface()).size(), 2u);
}

TEST_F(FormDesignerTest, PasteGoesIntoTheSelectedGroupBoxAndOnlyIntoDesignedForms)
{
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFGROUPBOX(Left=\"100\" Top=\"10\" Width=\"150\" Height=\"120\" )\r\n"
            "TQFBUTTON(Name=\"Ok\" Left=\"8\" Top=\"8\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *group = controls(surface())[0];
    click(at(20, 15));
    designer->SpeedButton9Click();
    EXPECT_EQ(designer->ComponentClipboard.find("Name="), std::string::npos);
    EXPECT_EQ(designer->ComponentClipboard.rfind("TQFBUTTON(", 0), 0u);
    click(at(150, 60));
    ASSERT_EQ(designer->CurrentDesignLib(), group->Tag());
    designer->SpeedButton10Click();
    ASSERT_EQ(controls(group->widget()).size(), 1u);
    EXPECT_EQ(bounds(controls(group->widget())[0]), QRect(8, 8, 75, 25));

    // The clipboard stays across forms, but an HTML form takes nothing.
    addForm("Page", TMapForm::HtmlForm, "<p/>");
    open("Page");
    designer->SpeedButton10Click();
    EXPECT_FALSE(designer->ComponentClipboard.empty());
    open("Dialog");
    EXPECT_EQ(controls(surface()).size(), 2u) << "reopened unapplied: the stored form";
}

TEST_F(FormDesignerTest, ControlsOnTheSurfaceNeverSeeTheMouseOrTheKeyboard)
{
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFCHECKBOX(Left=\"10\" Top=\"10\" Checked=\"false\" )\r\n"
            "TQFEDIT(Left=\"10\" Top=\"40\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *check = controls(surface())[0];
    TQFControlBase *edit = controls(surface())[1];
    click(at(15, 15));
    EXPECT_FALSE(check->flagValue(DesignProp::Checked)) << "a click selects, it does not tick";
    click(at(30, 50));
    EXPECT_FALSE(edit->widget()->hasFocus());
    EXPECT_TRUE(designer->ScrollBox1->hasFocus());
    EXPECT_EQ(designer->CurrentDesignLib(), edit->Tag());
    QTest::keyClicks(designer->ScrollBox1, "abc");
    EXPECT_EQ(edit->textValue(DesignProp::Text), "");
    // The press that activates the editor's window is the designer's too.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    click(at(15, 15));
    EXPECT_FALSE(check->flagValue(DesignProp::Checked));
    EXPECT_EQ(designer->CurrentDesignLib(), check->Tag());
    // With another page shown the designer lets the mouse through.
    editor->PageControl1->setCurrentIndex(TMapWin::MapPageIndex);
    EXPECT_FALSE(designer->DesignerMouseHook(QEvent::MouseButtonPress, Qt::LeftButton, at(15, 15)));
}

TEST_F(FormDesignerTest, TheWheelScrollsTheDesignerAndTurnsNoListOnTheForm)
{
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFCOMBOBOX(Left=\"10\" Top=\"10\" Items=\"610D0A620D0A630D0A\" ItemIndex=\"1\" )\r\n\r\n}",
            300, 3000);
    open("Dialog");
    TQFControlBase *combo = controls(surface())[0];
    ASSERT_EQ(combo->numberValue(DesignProp::ItemIndex), 1);
    QWindow *window = editor->windowHandle();
    const QPoint screen = at(20, 15);
    QWheelEvent wheel(window->mapFromGlobal(QPointF(screen)), QPointF(screen), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    EXPECT_EQ(combo->numberValue(DesignProp::ItemIndex), 1);
    EXPECT_GT(designer->ScrollBox1->verticalScrollBar()->value(), 0);
}

TEST_F(FormDesignerTest, AMoveWithoutTheButtonEndsADragWhoseReleaseWasMissed)
{
    addForm("Dialog", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFBUTTON(Left=\"20\" Top=\"20\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *button = controls(surface())[0];
    mouse(QTest::MousePress, at(30, 30));
    ASSERT_TRUE(designer->Dragging);
    // The release went to another window; the next move comes with no button down.
    QWindow *window = editor->windowHandle();
    const QPoint screen = at(60, 60);
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(screen)), QPointF(screen), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    EXPECT_FALSE(designer->Dragging);
    EXPECT_EQ(bounds(button).topLeft(), QPoint(20, 20));
    mouse(QTest::MouseRelease, screen);
}

TEST_F(FormDesignerTest, TheActiveXPalettePlacesALiveMapViewThatShowsWhenTheFormRuns)
{
    controls::RegisterControlClasses();
    QTemporaryDir dir;
    registry::Registry classes(dir.filePath("registry.ini"));
    const std::string clsid = GuidToString(CLSID_KivStrada);
    main->Palette->setActiveXClasses({clsid}, classes);
    TMapForm *form = addForm("Map", TMapForm::DesignedForm, kEmptyForm, 400, 300);
    open("Map");
    main->Palette->setCurrentIndex(1);
    main->Palette->activeXButtons()[0]->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    click(at(16, 16));
    ASSERT_EQ(controls(surface()).size(), 1u);
    auto *host = dynamic_cast<TQFActiveX *>(controls(surface())[0]);
    ASSERT_TRUE(host && host->hosted()) << "the host holds a map view";
    EXPECT_FALSE(host->hosted()->isVisible()) << "hidden behind the placeholder while designing";
    // A click on the host selects the host, as on any ActiveX control.
    click(at(40, 30));
    EXPECT_EQ(designer->CurrentDesignLib(), host->Tag());
    drag(at(16 + 185 - 2, 30), at(16 + 300 - 2, 30));
    EXPECT_EQ(host->widget()->width(), 300);

    designer->SpeedButton2Click();
    EXPECT_NE(form->get_Code().find("GUID=\"" + clsid + "\""), std::string::npos);

    // Running, the form shows the live view in the host's place.
    QSize shown;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *window = dynamic_cast<FormWidget *>(top);
            if (!window || !window->isVisible()) continue;
            for (TQFControlBase *control : controls(window)) {
                auto *running = dynamic_cast<TQFActiveX *>(control);
                if (!running || !running->hosted()) continue;
                for (QObject *child : running->hosted()->children())
                    if (auto *view = dynamic_cast<TKivStrada *>(child); view && view->isVisible())
                        shown = view->size();
            }
            window->close();
        }
    });
    designer->SpeedButton7->click();
    EXPECT_EQ(shown, QSize(300, 200)) << "the view's own minimum height, cut by the host";
}

namespace {

// Where a scroll bar shows its thumb, read from its pixels: along the bar's middle line,
// between its two arrow buttons (squares as thick as the bar), the run of pixels darker
// than halfway between the lightest and the darkest there. First and last pixel from the
// track's start, with the track's length; the run is empty when the track is one colour.
struct ShownThumb {
    int first = -1;
    int last = -1;
    int track = 0;
};

ShownThumb shownThumb(QScrollBar &bar)
{
    const QImage image = bar.grab().toImage();
    const bool vertical = bar.orientation() == Qt::Vertical;
    const int thickness = vertical ? image.width() : image.height();
    const int length = vertical ? image.height() : image.width();
    ShownThumb thumb;
    thumb.track = length - 2 * thickness;
    const auto lightness = [&](int i) {
        const int along = thickness + i;
        return qGray(vertical ? image.pixel(thickness / 2, along) : image.pixel(along, thickness / 2));
    };
    int lightest = 0, darkest = 255;
    for (int i = 0; i < thumb.track; ++i) {
        lightest = std::max(lightest, lightness(i));
        darkest = std::min(darkest, lightness(i));
    }
    if (lightest == darkest) return thumb;
    for (int i = 0; i < thumb.track; ++i)
        if (lightness(i) < (lightest + darkest) / 2) {
            if (thumb.first < 0) thumb.first = i;
            thumb.last = i;
        }
    return thumb;
}

} // namespace

// A form a little larger than the scroll box: each scroll bar shows its thumb (the darker
// block) at the start while the view is at the form's top left, at the end once scrolled
// to the end, and as long as the part of the form in view.
TEST_F(FormDesignerTest, TheScrollBarsShowWhereTheViewIs)
{
    editor->resize(500, 400);
    addForm("Big", TMapForm::DesignedForm, kEmptyForm, 640, 480);
    open("Big");
    QCoreApplication::processEvents();
    for (QScrollBar *bar : {designer->ScrollBox1->verticalScrollBar(), designer->ScrollBox1->horizontalScrollBar()}) {
        const char *name = bar->orientation() == Qt::Vertical ? "vertical" : "horizontal";
        ASSERT_TRUE(bar->isVisible()) << name;
        ASSERT_GT(bar->maximum(), 0) << name;
        // What the view shows of the whole, as a share of the track.
        const double shown = double(bar->pageStep()) / (bar->maximum() - bar->minimum() + bar->pageStep());
        for (const bool atEnd : {false, true}) {
            bar->setValue(atEnd ? bar->maximum() : bar->minimum());
            QCoreApplication::processEvents();
            const ShownThumb thumb = shownThumb(*bar);
            ASSERT_GE(thumb.first, 0) << name << " " << atEnd;
            if (atEnd) EXPECT_GE(thumb.last, thumb.track - 2) << name << ": the thumb at the end";
            else EXPECT_LE(thumb.first, 1) << name << ": the thumb at the start";
            EXPECT_NEAR(thumb.last - thumb.first + 1, shown * thumb.track, 3) << name << " " << atEnd;
        }
    }
}

// In a window narrower than the tool bar's row every button keeps the room its caption needs,
// the row is cut off at the right, and the window may still be made that narrow.
TEST_F(FormDesignerTest, ANarrowWindowCutsTheToolBarOffAndSqueezesNoCaption)
{
    editor->resize(420, 400);
    addForm("Big", TMapForm::DesignedForm, kEmptyForm, 640, 480);
    open("Big");
    QCoreApplication::processEvents();
    ASSERT_LE(designer->width(), 420);
    int right = 0;
    for (QToolButton *button : {designer->SpeedButton2, designer->SpeedButton9, designer->SpeedButton10,
                                designer->SpeedButton8, designer->SpeedButton7}) {
        const std::string text = button->text().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << text;
        EXPECT_GE(button->x(), right) << text << ": overlaps the button before it";
        right = button->x() + button->width();
    }
    EXPECT_GT(right, designer->width()) << "the row should run past the window's edge here";
}

// A form far larger than the scroll box, scrolled: presses on the scroll bar, the error box
// and the page tabs reach them, although the form's rectangle extends under them; presses
// on what the scroll box shows of the form are still the designer's.
TEST_F(FormDesignerTest, PressesOutsideWhatTheScrollBoxShowsReachTheOtherWidgets)
{
    editor->resize(500, 400);
    addForm("Big", TMapForm::DesignedForm,
            "FORM()\r\n{\r\nTQFBUTTON(Left=\"400\" Top=\"420\" )\r\n\r\n}", 2000, 2000);
    open("Big");
    editor->setErrorBoxHeight(60);
    editor->ErrorBox->addItem(QStringLiteral("Error line"));
    QCoreApplication::processEvents();
    QScrollBar *vertical = designer->ScrollBox1->verticalScrollBar();
    ASSERT_TRUE(vertical->isVisible());
    vertical->setValue(400);
    designer->ScrollBox1->horizontalScrollBar()->setValue(300);
    QCoreApplication::processEvents();
    const auto centre = [](QWidget *w, QRect r) { return w->mapToGlobal(r.center()); };

    // The scroll bar's page below its handle pages down.
    const int before = vertical->value();
    click(vertical->mapToGlobal(QPoint(vertical->width() / 2, vertical->height() - 25)));
    EXPECT_GT(vertical->value(), before) << "the scroll bar took the press";

    // The error box's line is chosen.
    QListWidget *errors = editor->ErrorBox;
    const QRect line = errors->visualItemRect(errors->item(0));
    ASSERT_TRUE(surface()->rect().contains(surface()->mapFromGlobal(centre(errors->viewport(), line))))
        << "the form lies under the error box";
    click(centre(errors->viewport(), line));
    EXPECT_EQ(errors->currentRow(), 0);

    // A press on what the scroll box shows still selects the control there.
    const TQFControlBase *button = controls(surface())[0];
    designer->ScrollBox1->ensureWidgetVisible(button->widget());
    QCoreApplication::processEvents();
    ASSERT_TRUE(designer->ScrollBox1->viewport()->rect().contains(
        designer->ScrollBox1->viewport()->mapFromGlobal(button->widget()->mapToGlobal(QPoint(10, 10)))));
    click(button->widget()->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(designer->CurrentDesignLib(), button->Tag());

    // The tab "Карта" above the scroll box opens its page.
    QTabBar *tabs = editor->PageControl1->tabBar();
    const QPoint tab = centre(tabs, tabs->tabRect(TMapWin::MapPageIndex));
    ASSERT_TRUE(surface()->rect().contains(surface()->mapFromGlobal(tab))) << "the form lies under the tabs";
    mouse(QTest::MousePress, tab);
    mouse(QTest::MouseRelease, tab);
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::MapPageIndex);
}

// A control placed with the palette is the one the grids show once the button comes up,
// even while another control was shown before.
TEST_F(FormDesignerTest, TheGridsShowTheControlJustPlaced)
{
    addForm("Dialog", TMapForm::DesignedForm, "FORM()\r\n{\r\nTQFLABEL(Left=\"20\" Top=\"20\" )\r\n\r\n}");
    open("Dialog");
    TQFControlBase *label = controls(surface())[0];
    click(at(30, 25));
    ASSERT_EQ(designer->CurrentDesignLib(), label->Tag());

    std::vector<TKivDesignLib *> shown;
    QObject listener;
    QObject::connect(designer, &TFormDesigner::designLibShown, &listener,
                     [&](TKivDesignLib *table) { shown.push_back(table); });
    for (const int kind : {1, 6}) { // on the form, then into nothing shown before
        pick(kind);
        click(at(100 + 40 * kind, 100));
        const TQFControlBase *placed = controls(surface()).back();
        ASSERT_NE(placed, label);
        EXPECT_EQ(designer->CurrentDesignLib(), placed->Tag()) << kind;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), placed->Tag()) << kind;
        EXPECT_TRUE(designer->SpeedButton9->isEnabled()) << kind;
    }
}
