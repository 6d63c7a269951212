/*
 * Runs the commands of the objects window, which shows menus as a tree and functions and forms as
 * lists, and checks the document and the widgets after each. Every test starts from a fresh main
 * window, editor and objects window, joined through the one global Environment and sharing the
 * editor's document. A command blocks while its dialog is open, so the answer is set up in an
 * inner scope before the call. Tests that change the document directly refill the tree or list
 * before they look up a node or row.
 */
#include "ide/UObjects.h"

#include "ModalDriver.h"
#include "TemplateFixture.h"
#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"
#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "ide/Environment.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/OwnerDrawMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Widget texts are compared as Unicode, so literals with Russian letters go through here.
QString utf(const char *text) { return QString::fromUtf8(text); }
// Names and captions in the document are CP1251 bytes, so expected values are converted before
// they are compared with document strings.
std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

// The edits of a described dialog in the order the description names them.
void fillEdits(QDialog &d, const QStringList &texts)
{
    // Extra texts are dropped and extra edits keep what they show, so passing one text changes
    // just the first edit. The edit inside a spin box is a QLineEdit too and counts here when a
    // dialog has one.
    const QList<QLineEdit *> edits = d.findChildren<QLineEdit *>();
    for (int i = 0; i < texts.size() && i < edits.size(); ++i) edits[i]->setText(texts[i]);
}

// A message box that must say `text`; closed with its first button.
std::function<void(QDialog &)> expectMessage(const char *text)
{
    // The lambda keeps only the pointer, so the text must outlive the dialog; the callers pass
    // string literals.
    return [text](QDialog &d) {
        EXPECT_TRUE(dialogText(d).contains(utf(text))) << dialogText(d).toStdString();
        d.findChildren<QPushButton *>().value(0)->click();
    };
}

// Records the requested names in order instead of opening a form, so a test can read what the
// window asked for. Deleting a form asks for an empty name, and that is recorded as well.
struct FakeDesigner : FormDesigner {
    std::vector<std::string> opened;
    void EditForm(const std::string &name) override { opened.push_back(name); }
};

// Builds two menus, Main with File and its sub-item Open, and Other with Help. The depth of two
// under Main gives the tests an item with a sub-item, and Other gives them a second parent to move
// to.
class ObjectsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library path is set before the objects window receives these dialogs.
        dialogs.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        main = std::make_unique<TQuillpad>();
        Environment::instance().main = main.get();
        // The editor is built on the dialogs of the main window, so the main window is created
        // first and released last.
        editor = std::make_unique<TMapWin>(main->dialogs());
        Environment::instance().editor = editor.get();
        form = std::make_unique<TObjectsForm>(dialogs);
        Environment::instance().setObjects(form.get());
        Environment::instance().setDesigner(&designer);
        TMapMenus *m = menus();
        mainMenu = m->get_Menu(m->Add());
        mainMenu->set_Name("Main");
        file = addItem(mainMenu, "File");
        open = addItem(file, "Open");
        other = m->get_Menu(m->Add());
        other->set_Name("Other");
        help = addItem(other, "Help");
        // The menus were added straight to the document, so the tree has no nodes for them until
        // this refresh.
        form->Refresh();
    }
    void TearDown() override
    {
        // The fake designer belongs to the fixture, so the global must drop its pointer before the
        // fixture goes. The windows are then released in the reverse order of their creation.
        Environment::instance().setDesigner(nullptr);
        form.reset();
        editor.reset();
        Environment::instance().editor = nullptr;
        main.reset();
    }

    // Works for a menu and for an item alike, since both return the new index from Add and take it
    // in get_Items. The caption is made to differ from the name, for example Open and OpenCaption,
    // so a test can tell which of the two is shown.
    template <class Parent>
    TMapMenuItem *addItem(Parent *parent, const std::string &name)
    {
        TMapMenuItem *item = parent->get_Items(parent->Add(name + "Caption"));
        item->Name = name;
        return item;
    }
    TMapScriptData *data() const { return editor->document()->scriptData(); }
    TMapMenus *menus() const { return data()->Menus(); }
    TMapFunctions *functions() const { return data()->Functions(); }

    // Finds the node by the identity of the item it carries, at any depth, and gives null when the
    // tree has none. Tests call this anew each time rather than keep a node, because filling the
    // tree again may replace its nodes.
    QTreeWidgetItem *node(const TMapMenuItem *item) const
    {
        for (QTreeWidgetItemIterator it(form->MenuTree); *it; ++it)
            if (NodeItem(*it) == item) return *it;
        return nullptr;
    }
    // Menus are top-level nodes only, so the search does not go down into items.
    QTreeWidgetItem *node(const TMapMenu *menu) const
    {
        for (int i = 0; i < form->MenuTree->topLevelItemCount(); ++i)
            if (NodeMenu(form->MenuTree->topLevelItem(i)) == menu) return form->MenuTree->topLevelItem(i);
        return nullptr;
    }
    // The node must exist, since it is used without a check. It is made current and also selected,
    // so a command finds it whichever of the two it reads.
    void select(QTreeWidgetItem *n) const
    {
        form->MenuTree->setCurrentItem(n);
        n->setSelected(true);
    }
    // Lists the direct items only; sub-items do not appear, so moving File together with Open
    // shows up as one name.
    std::vector<std::string> names(const TMapMenu *menu) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu->get_Count(); ++i) out.push_back(menu->get_Items(i)->Name);
        return out;
    }

    TKivDialogs dialogs;
    FakeDesigner designer;
    std::unique_ptr<TQuillpad> main;
    std::unique_ptr<TMapWin> editor;
    std::unique_ptr<TObjectsForm> form;
    // These point into the editor's document and own nothing. After a test deletes an item or
    // menu, its pointer must not be used again.
    TMapMenu *mainMenu = nullptr, *other = nullptr;
    TMapMenuItem *file = nullptr, *open = nullptr, *help = nullptr;
};

} // namespace

TEST_F(ObjectsForm, EveryTabShowsItsWholeCaptionAtTheNarrowestWidth)
{
    // The narrowest allowed width is the hardest case for the captions; any wider window leaves
    // more room.
    form->resize(form->minimumWidth(), 400);
    form->show();
    // Tab rectangles are reliable only after the window is shown and its pending layout events
    // have run.
    QCoreApplication::processEvents();
    const QTabBar *tabs = form->PageControl1->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        const QRect tab = tabs->tabRect(i);
        // The style paints the caption inside the tab less its own space round it.
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + space);
        // Both sides are the last pixel inside: in a window 200 wide the columns run from 0 to
        // 199, so a tab may end at 199 at most.
        EXPECT_LE(tabs->mapTo(form.get(), tab.topRight()).x(), form->width() - 1);
    }
}

TEST_F(ObjectsForm, TreeMirrorsTheMenusAndTheirExpandedFlags)
{
    ASSERT_EQ(form->MenuTree->topLevelItemCount(), 2);
    EXPECT_EQ(form->MenuTree->topLevelItem(0)->text(0), "Main");
    EXPECT_EQ(node(open)->text(0), "OpenCaption");
    EXPECT_EQ(node(open)->parent(), node(file));
    EXPECT_FALSE(node(file)->isExpanded());
    // Expanding in the tree sets the flag; a rebuild keeps the shape.
    node(mainMenu)->setExpanded(true);
    node(file)->setExpanded(true);
    EXPECT_TRUE(mainMenu->expanded);
    EXPECT_TRUE(file->expanded);
    // The tree is filled again from the document, so an expanded node after this proves that the
    // flag was stored and read back.
    form->FillMenuTree();
    EXPECT_TRUE(node(file)->isExpanded());
    node(file)->setExpanded(false);
    EXPECT_FALSE(file->expanded);
    // An item with a glyph shows it; one without has no icon.
    QTemporaryDir dir;
    open->LoadGlyph(writeGlyph(QDir(dir.path()), "g.bmp", 0x0000FF));
    // The glyph was loaded into the item behind the tree's back, so the icon appears only once the
    // tree is filled again.
    form->FillMenuTree();
    EXPECT_FALSE(node(open)->icon(0).isNull());
    EXPECT_TRUE(node(file)->icon(0).isNull());
}

// Calls the drop handler directly with DragNode set, so the rules of a move are tested apart from
// the mouse handling.
TEST_F(ObjectsForm, DragMovesAnItemBeforeTheTargetAndNeverIntoItsOwnSubtree)
{
    // Onto its own sub-item: nothing moves.
    form->DragNode = node(file);
    form->MenuTreeDragDrop(node(open));
    EXPECT_EQ(names(mainMenu), std::vector<std::string>{"File"});
    EXPECT_EQ(file->get_Count(), 1);
    // Onto a menu node: nothing moves.
    form->DragNode = node(file);
    form->MenuTreeDragDrop(node(other));
    EXPECT_EQ(names(mainMenu), std::vector<std::string>{"File"});
    // Onto an item of another menu: it lands before that item, with its sub-items.
    form->DragNode = node(file);
    form->MenuTreeDragDrop(node(help));
    EXPECT_EQ(mainMenu->get_Count(), 0);
    EXPECT_EQ(names(other), (std::vector<std::string>{"File", "Help"}));
    // The moved item is the same object with its sub-items attached, so pointers taken before the
    // move still hold.
    EXPECT_EQ(file->get_Items(0), open);
    EXPECT_EQ(node(file)->parent(), node(other));
    // Within the same parent, after a sibling: before the target, at its index after removal.
    TMapMenuItem *last = addItem(other, "Last");
    // Without this the new item has no node and the drag would start from null.
    form->FillMenuTree();
    form->DragNode = node(last);
    form->MenuTreeDragDrop(node(file));
    // Other held File, Help, Last. Taking Last out leaves File at index 0, and inserting there
    // gives Last, File, Help.
    EXPECT_EQ(names(other), (std::vector<std::string>{"Last", "File", "Help"}));
}

TEST_F(ObjectsForm, DragWithTheMouseNeedsTenPixels)
{
    form->resize(300, 400);
    form->show();
    form->PageControl1->setCurrentIndex(TObjectsForm::MenusPage);
    // Items under a collapsed menu have no rectangle on screen, so both menus are opened before
    // the positions are taken.
    node(mainMenu)->setExpanded(true);
    node(other)->setExpanded(true);
    QWidget *viewport = form->MenuTree->viewport();
    const QPoint from = form->MenuTree->visualItemRect(node(file)).center();
    const QPoint to = form->MenuTree->visualItemRect(node(help)).center();
    // If the two rows were closer than the threshold, the second half of the test would fail for a
    // reason that has nothing to do with the move.
    ASSERT_GE((to - from).manhattanLength(), 10);
    // A press and release without moving far moves nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The move event is built by hand to state that no button changed while the left one is still
    // held, which is what a drag looks like. Three pixels down stays under the limit of ten.
    QMouseEvent small(QEvent::MouseMove, QPointF(from + QPoint(0, 3)), viewport->mapToGlobal(QPointF(from + QPoint(0, 3))),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &small);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 3));
    EXPECT_EQ(names(mainMenu), std::vector<std::string>{"File"});
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // The release over Help does the drop, so File lands before Help as with a direct call of the
    // drop handler.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_EQ(names(other), (std::vector<std::string>{"File", "Help"}));
}

// Weight tells whether a function has a body, and colour tells whether a script added it. Row 0
// has a body and row 1 has none but is marked as added by a script.
TEST_F(ObjectsForm, FunctionListColourAndWeight)
{
    TMapFunction *a = functions()->get_Items(functions()->Add("a"));
    a->Body = "x = 1;";
    functions()->Add("b");
    form->AddScriptAddedFunction("b");
    form->FillFunctionList();
    // An ordinary row turns white when selected, while a row added by a script keeps its own
    // colour in both states.
    struct { int row; bool selected; unsigned colour; bool bold; } cases[] = {
        {0, false, 0x000000, true}, {0, true, 0xFFFFFF, true}, {1, false, 0x0000CF, false}, {1, true, 0x0000CF, false}};
    for (auto c : cases) {
        const TObjectsForm::EntryLook look = form->functionLook(c.row, c.selected);
        EXPECT_EQ(look.colour, c.colour) << c.row << c.selected;
        EXPECT_EQ(look.bold, c.bold) << c.row;
    }
    form->ClearScriptAddedFunctions();
    // Clearing the marks takes effect at once; the look is worked out on request and the list need
    // not be filled again.
    EXPECT_EQ(form->functionLook(1, false).colour, 0u);
}

TEST_F(ObjectsForm, NewItemRefusesANameUsedAnywhereInTheMenus)
{
    select(node(other));
    {
        // The command shows two dialogs one after the other, so the answers are queued in that
        // order: first the input, then the refusal. The name Open lives in the other menu and one
        // level down, and is still taken.
        DialogSequence answers({[](QDialog &d) {
                                    fillEdits(d, {"Open", "Again"});
                                    clickButton(d, "Ok");
                                },
                                expectMessage("Пункт с таким именем уже существует или имя недопустимое!")});
        form->N4Click();
    }
    EXPECT_EQ(names(other), std::vector<std::string>{"Help"});
    // With an item selected the new one becomes its sub-item, whereas a selected menu would take
    // it directly.
    select(node(help));
    {
        ModalDriver driver([](QDialog &d) {
            fillEdits(d, {"About", "О программе"});
            clickButton(d, "Ok");
        });
        form->N4Click();
    }
    ASSERT_EQ(help->get_Count(), 1);
    EXPECT_EQ(help->get_Items(0)->Name, "About");
    EXPECT_EQ(help->get_Items(0)->Caption, cp("О программе"));
    // The parent is expanded in the document and in the tree, so the new sub-item is visible
    // straight away.
    EXPECT_TRUE(help->expanded);
    EXPECT_TRUE(node(help)->isExpanded());
}

TEST_F(ObjectsForm, NewMenuClosedWithoutANameSaysSo)
{
    {
        // Closing the dialog is not a silent cancel here: it leads to the same message as a bad
        // name, and no menu is added.
        DialogSequence answers({[](QDialog &d) { d.reject(); },
                                expectMessage("Меню с таким именем уже существует или имя недопустимое!")});
        form->N1Click();
    }
    EXPECT_EQ(menus()->get_Count(), 2);
    {
        ModalDriver driver([](QDialog &d) {
            fillEdits(d, {"Tools"});
            clickButton(d, "Ok");
        });
        form->N1Click();
    }
    ASSERT_EQ(menus()->get_Count(), 3);
    // A menu node shows the name, while an item node shows the caption.
    EXPECT_EQ(form->MenuTree->topLevelItem(2)->text(0), "Tools");
}

TEST_F(ObjectsForm, DeletesAskFirst)
{
    select(node(open));
    {
        ModalDriver driver([](QDialog &d) {
            EXPECT_TRUE(dialogText(d).contains("Open"));
            clickButton(d, utf("Отмена"));
        });
        form->N5Click();
    }
    EXPECT_EQ(file->get_Count(), 1);
    {
        // The item is not selected again: the cancelled question left both the item and the
        // selection in place.
        ModalDriver driver([](QDialog &d) { clickButton(d, "Ok"); });
        form->N5Click();
    }
    EXPECT_EQ(file->get_Count(), 0);
    select(node(other));
    {
        ModalDriver driver([](QDialog &d) { clickButton(d, "Ok"); });
        form->N2Click();
    }
    // Deleting Other takes Help with it, and the tree follows without a refresh from the test.
    ASSERT_EQ(menus()->get_Count(), 1);
    EXPECT_EQ(form->MenuTree->topLevelItemCount(), 1);
}

// The handler list is a filtered view of the functions, so its row numbers are not function
// indexes, and the chosen row has to be turned back into a name.
TEST_F(ObjectsForm, ItemPropertiesOfferOnlyFunctionsWithoutParameters)
{
    functions()->Add("Plain");
    functions()->get_Items(functions()->Add("WithArgs"))->Params = "a";
    functions()->Add("Second");
    open->Function = "Second";
    form->FillFunctionList();
    select(node(open));
    {
        ModalDriver driver([](QDialog &d) {
            QComboBox *combo = d.findChild<QComboBox *>();
            ASSERT_NE(combo, nullptr);
            QStringList offered;
            for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
            // The last, empty row stands for an item without a handler.
            EXPECT_EQ(offered, (QStringList{"Plain", "Second", ""}));
            // Second is function 2 in the document, but WithArgs is left out, so it sits in row 1.
            EXPECT_EQ(combo->currentIndex(), 1);
            combo->setCurrentIndex(0);
            fillEdits(d, {"Opened", "Открыть"});
            clickButton(d, "Ok");
        });
        form->N7Click();
    }
    EXPECT_EQ(open->Name, "Opened");
    EXPECT_EQ(open->Caption, cp("Открыть"));
    EXPECT_EQ(open->Function, "Plain");
    // A new handler: checked and named, it is added and used.
    select(node(open));
    {
        ModalDriver driver([](QDialog &d) {
            for (QCheckBox *box : d.findChildren<QCheckBox *>())
                if (box->text().startsWith(utf("Новый"))) box->setChecked(true);
            const QList<QLineEdit *> edits = d.findChildren<QLineEdit *>();
            // The last edit of the dialog takes the name of the new handler. The name alone is not
            // enough: the box above must be checked too.
            edits.last()->setText("OnOpen");
            clickButton(d, "Ok");
        });
        form->N7Click();
    }
    EXPECT_EQ(open->Function, "OnOpen");
    EXPECT_GE(functions()->IndexOfName("OnOpen"), 0);
    // Plain, WithArgs, Second and OnOpen: the command has also put the new function into the
    // visible list.
    EXPECT_EQ(form->FuncList->count(), 4);
}

// Without a function that takes no parameters the handler list is empty, with no empty
// rows, and a new handler can still be made.
TEST_F(ObjectsForm, ItemPropertiesListNoHandlerWhenNoFunctionFits)
{
    functions()->get_Items(functions()->Add("WithArgs"))->Params = "a";
    form->FillFunctionList();
    select(node(open));
    // Starts at a count no list can have, so a later 0 proves that the dialog was really looked
    // at.
    int rows = -1;
    {
        ModalDriver driver([&rows](QDialog &d) {
            QComboBox *combo = d.findChild<QComboBox *>();
            // A failed assertion here leaves only the lambda, not the test, so the counts are
            // checked again after the command.
            ASSERT_NE(combo, nullptr);
            rows = combo->count();
            for (QCheckBox *box : d.findChildren<QCheckBox *>())
                if (box->text().startsWith(utf("Новый"))) box->setChecked(true);
            d.findChildren<QLineEdit *>().last()->setText("OnOpen");
            clickButton(d, "Ok");
        });
        form->N7Click();
    }
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(open->Function, "OnOpen");
    EXPECT_GE(functions()->IndexOfName("OnOpen"), 0);
}

TEST_F(ObjectsForm, NewFunctionAndDeleteEmptiesTheCodePage)
{
    {
        ModalDriver driver([](QDialog &d) {
            fillEdits(d, {"Sum", "a, b"});
            clickButton(d, "Ok");
        });
        form->N8Click();
    }
    ASSERT_EQ(functions()->get_Count(), 1);
    EXPECT_EQ(functions()->get_Items(0)->Params, "a, b");
    {
        // The same name with other parameters is still a duplicate; functions are told apart by
        // name alone.
        DialogSequence answers({[](QDialog &d) {
                                    fillEdits(d, {"Sum", ""});
                                    clickButton(d, "Ok");
                                },
                                expectMessage("Пункт с таким именем уже существует или имя недопустимое!")});
        form->N8Click();
    }
    EXPECT_EQ(functions()->get_Count(), 1);
    functions()->get_Items(functions()->Add("Shown"))->Body = "shown();";
    form->FillFunctionList();
    // Opens the function by its document index, so the code page has something to lose when the
    // delete follows.
    editor->OpenFunction(1);
    EXPECT_EQ(editor->CurrentFunction, "Shown");
    form->FuncList->setCurrentRow(0);
    {
        // This question has a "Да" button where the menu deletes have "Ok", so the answer must
        // name the right one.
        ModalDriver driver([](QDialog &d) { clickButton(d, utf("Да")); });
        form->N9Click();
    }
    EXPECT_EQ(functions()->get_Count(), 1);
    // The page is left with neither a current function nor a body, so no text remains that belongs
    // to a removed function.
    EXPECT_EQ(editor->CurrentFunction, "");
    EXPECT_EQ(editor->CodeEditor->get_Body(), "");
}

TEST_F(ObjectsForm, DoubleClicksOpenFunctionsAndHandlers)
{
    functions()->get_Items(functions()->Add("Go"))->Body = "go();";
    form->FillFunctionList();
    form->FuncList->setCurrentRow(0);
    // The handler works on the current row, so the row is set first; no mouse event is involved.
    form->FuncListDblClick();
    EXPECT_EQ(editor->CurrentFunction, "Go");
    EXPECT_EQ(editor->CodeEditor->get_Body(), "go();");
    EXPECT_EQ(editor->PageControl1->currentIndex(), TMapWin::CodePageIndex);
    // A handler that names no function yet gets that function, which opens.
    open->Function = "Open_Click";
    select(node(open));
    form->MenuTreeDblClick();
    // The item stored only a name, and the double click creates the function of that name before
    // opening it.
    EXPECT_GE(functions()->IndexOfName("Open_Click"), 0);
    EXPECT_EQ(editor->CurrentFunction, "Open_Click");
    EXPECT_EQ(form->PageControl1->currentIndex(), TObjectsForm::FunctionsPage);
}

TEST_F(ObjectsForm, FormsAreAddedWithinTheSizeRangesAndDeletedFromTheDesigner)
{
    {
        ModalDriver driver([](QDialog &d) {
            fillEdits(d, {"Main", "Окно"});
            const QList<QSpinBox *> boxes = d.findChildren<QSpinBox *>();
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_EQ(boxes[0]->maximum(), 640);
            EXPECT_EQ(boxes[0]->minimum(), 100);
            EXPECT_EQ(boxes[1]->maximum(), 480);
            EXPECT_EQ(boxes[1]->minimum(), 30);
            // A spin box clamps what it is given, so 5000 becomes 640, the largest width allowed.
            boxes[0]->setValue(5000);
            // The second entry of the list gives a form of type 2, as checked below.
            d.findChild<QComboBox *>()->setCurrentIndex(1);
            clickButton(d, "Ok");
        });
        form->N11Click();
    }
    ASSERT_EQ(data()->Forms()->get_Count(), 1);
    TMapForm *added = data()->Forms()->get_Form(0);
    EXPECT_EQ(added->get_Type(), 2);
    EXPECT_EQ(added->get_Caption(), cp("Окно"));
    EXPECT_EQ(added->bounds().Width, 640);
    // The height was never touched in the dialog, so this is the value it starts with.
    EXPECT_EQ(added->bounds().Height, 200);
    ASSERT_EQ(form->FormList->count(), 1);
    form->FormList->setCurrentRow(0);
    form->FormListDblClick();
    EXPECT_EQ(designer.opened, std::vector<std::string>{"Main"});
    // The fake designer only records names, so the editor is told by hand which form is open.
    editor->CurrentForm = "Main";
    {
        ModalDriver driver([](QDialog &d) { clickButton(d, utf("Да")); });
        form->N12Click();
    }
    EXPECT_EQ(data()->Forms()->get_Count(), 0);
    // Deleting the open form asks the designer for an empty name, so it does not go on showing a
    // form that has left the document.
    EXPECT_EQ(designer.opened.back(), "");
    EXPECT_EQ(editor->CurrentForm, "");
}

// "Свойства" of the form open in the designer stores the designer's unapplied work first, so
// the size typed in the dialog is the size the form keeps and the designer shows.
TEST_F(ObjectsForm, FormPropertiesKeepTheTypedSizeOverUnappliedDesignerWork)
{
    TFormDesigner *real = editor->Designer;
    // The fake has no window to resize and no unapplied work, so this test puts the editor's own
    // designer in its place.
    Environment::instance().setDesigner(real);
    TMapForm *stored = data()->Forms()->get_Form(data()->Forms()->Add("Main", TMapForm::DesignedForm));
    stored->set_Code("FORM()\r\n{\r\n\r\n}");
    // The size in the document differs from the one given to the designer below, so the width in
    // the dialog shows which of the two was read.
    stored->SetSize(300, 200);
    form->FillFormList();
    form->FormList->setCurrentRow(0);
    form->FormListDblClick();
    ASSERT_TRUE(real->DesignForm);
    real->DesignForm->resize(320, 180); // widened with the mouse, not applied
    ASSERT_TRUE(real->HasUnappliedChanges());
    int shownWidth = 0;
    {
        ModalDriver driver([&](QDialog &d) {
            const QList<QSpinBox *> boxes = d.findChildren<QSpinBox *>();
            ASSERT_EQ(boxes.size(), 2);
            shownWidth = boxes[0]->value();
            boxes[0]->setValue(500);
            boxes[1]->setValue(400);
            clickButton(d, "Ok");
        });
        form->N14Click();
    }
    // The document had 300 and the designer 320, so 320 here means that the designer's work was
    // stored before the dialog read the form.
    EXPECT_EQ(shownWidth, 320) << "the dialog shows the size the designer has";
    EXPECT_EQ(stored->bounds().Width, 500);
    EXPECT_EQ(stored->bounds().Height, 400);
    ASSERT_TRUE(real->DesignForm);
    // The designer's window is 20 lower than the stored height: 400 in the document is 380 here,
    // just as the stored 200 was 180 before.
    EXPECT_EQ(real->DesignForm->size(), QSize(500, 380));
    EXPECT_FALSE(real->HasUnappliedChanges());
    Environment::instance().setDesigner(&designer);
}

TEST_F(ObjectsForm, ANameWithDescriptionCharactersCannotAddElements)
{
    // A loaded form name is not checked; pasted into the description it must stay one text.
    data()->Forms()->Add("a) EDIT(600", 1);
    // The closing bracket in this name would end the text early, and what follows would be read as
    // one more edit field.
    form->FillFormList();
    form->FormList->setCurrentRow(0);
    {
        ModalDriver driver([](QDialog &d) {
            int edits = 0;
            // A spin box has a line edit of its own inside it; those are skipped so that only the
            // edits of the description are counted.
            for (QLineEdit *e : d.findChildren<QLineEdit *>())
                if (!qobject_cast<QAbstractSpinBox *>(e->parentWidget())) ++edits;
            EXPECT_EQ(edits, 1); // the caption's only
            d.reject();
        });
        form->N14Click();
    }
}

TEST_F(ObjectsForm, FormPropertiesWriteBackOnlyAnEditedCaption)
{
    // A loaded caption may be longer than the dialog's 255-byte field.
    const std::string longCaption(300, 'c');
    const struct {
        const char *name;
        QString typed; // empty: confirmed without edits
        std::string expected;
    } cases[] = {
        {"unedited", QString(), longCaption},
        {"edited", QString(300, u'e'), std::string(255, 'e')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no forms, so the name Main is free again and row 0 is the form
        // just added.
        data()->Forms()->Clear();
        TMapForm *loaded = data()->Forms()->get_Form(data()->Forms()->Add("Main", 2));
        ASSERT_NE(loaded, nullptr);
        loaded->set_Caption(longCaption);
        form->FillFormList();
        form->FormList->setCurrentRow(0);
        {
            ModalDriver driver([&c](QDialog &d) {
                if (!c.typed.isEmpty())
                    for (QLineEdit *e : d.findChildren<QLineEdit *>())
                        if (!qobject_cast<QAbstractSpinBox *>(e->parentWidget())) e->setText(c.typed);
                clickButton(d, "Ok");
            });
            form->N14Click();
        }
        EXPECT_EQ(loaded->get_Caption(), c.expected);
    }
}

// What a command works on may leave the document while the command's dialog is open (a
// script, a reload): confirmed afterwards, the dialog writes nothing, and nothing freed is
// touched.
TEST_F(ObjectsForm, WhatGoesWhileItsDialogIsOpenIsNotWritten)
{
    // Shared by the lambdas through references: the choosing step sets them and the removing step
    // reads them, so the right object goes.
    TMapMenuItem *item = nullptr;
    TMapMenu *menu = nullptr;
    TMapForms *forms = data()->Forms();
    const auto chooseItem = [&] {
        item = addItem(mainMenu, "Target");
        // A new item has no node before the refresh, and selecting it would use null.
        form->Refresh();
        select(node(item));
    };
    const auto removeItem = [&] { mainMenu->Delete(mainMenu->IndexOf(item)); };
    const auto chooseForm = [&] {
        forms->get_Form(forms->Add("Dialog", TMapForm::DesignedForm))->set_Caption("Before");
        form->FillFormList();
        form->FormList->setCurrentRow(forms->IndexOfName("Dialog"));
    };
    // Looks the form up by name at the moment of removal, so no pointer to it has to be kept
    // between the steps.
    const auto removeForm = [&] { forms->Delete(forms->IndexOfName("Dialog")); };
    // Makes an answer that changes the texts before confirming. Without a change there would be
    // nothing to write, and the test would pass even if the command did write.
    const auto confirm = [](const char *button) {
        return [button](QDialog &d) {
            for (QLineEdit *e : d.findChildren<QLineEdit *>())
                if (!qobject_cast<QAbstractSpinBox *>(e->parentWidget())) e->setText("Changed");
            clickButton(d, button);
        };
    };
    struct Case {
        const char *name;
        std::function<void()> choose;
        std::function<void()> remove;
        std::function<void(QDialog &)> answer; // none: the command shows no described dialog
        std::function<void()> command;
    };
    const Case cases[] = {
        {"item properties", chooseItem, removeItem, confirm("Ok"), [&] { form->N7Click(); }},
        {"a new item under an item", chooseItem, removeItem, confirm("Ok"), [&] { form->N4Click(); }},
        {"a new item under a menu",
         [&] {
             menu = menus()->get_Menu(menus()->Add());
             menu->set_Name("Spare");
             form->Refresh();
             select(node(menu));
         },
         [&] { menus()->Delete(menus()->IndexOf(menu)); }, confirm("Ok"), [&] { form->N4Click(); }},
        {"deleting an item", chooseItem, removeItem, confirm("Ok"), [&] { form->N5Click(); }},
        {"deleting a menu",
         [&] {
             menu = menus()->get_Menu(menus()->Add());
             form->Refresh();
             select(node(menu));
         },
         [&] { menus()->Delete(menus()->IndexOf(menu)); }, confirm("Ok"), [&] { form->N2Click(); }},
        {"an item's icon", chooseItem, removeItem, {}, [&] { form->N10Click(); }},
        {"form properties", chooseForm, removeForm, confirm("Ok"), [&] { form->N14Click(); }},
        {"form properties, the form replaced by one of its name", chooseForm,
         [&] {
             // A form of that name exists again when the dialog is confirmed, so finding one by
             // name is not enough: the command must notice that it is a different form.
             removeForm();
             forms->get_Form(forms->Add("Dialog", TMapForm::DesignedForm))->set_Caption("Other");
         },
         confirm("Ok"), [&] { form->N14Click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.choose();
        // Stays empty until the removal has run, which tells a command that never opened its
        // dialog from one that wrote nothing.
        std::optional<std::uint64_t> afterRemoval;
        const auto remove = [&] {
            c.remove();
            // Read after the removal, and in the last case after the replacement too, so these
            // changes are not counted as the command's own.
            afterRemoval = data()->revision();
        };
        // The icon command asks for a file through this callback rather than a described dialog,
        // so its target is removed here, before the file name is returned.
        form->ChoosePicture = [&] {
            remove();
            return QStringLiteral("icon.bmp");
        };
        if (c.answer) {
            ModalDriver driver([&](QDialog &d) {
                // The target goes first and the confirmation follows, so the command resumes with
                // its target already missing.
                remove();
                c.answer(d);
            });
            c.command();
            EXPECT_TRUE(driver.answered());
        } else {
            c.command();
        }
        ASSERT_TRUE(afterRemoval) << "removed while the dialog was open";
        EXPECT_EQ(data()->revision(), *afterRemoval) << "nothing written";
        // The callback refers to locals of this pass and must not outlive it.
        form->ChoosePicture = {};
    }
    // The replacement keeps its own caption; "Changed" here would mean that the dialog wrote to
    // the wrong form.
    EXPECT_EQ(forms->FormByName("Dialog")->get_Caption(), "Other");
    EXPECT_EQ(names(mainMenu), (std::vector<std::string>{"File"}));
    // The spare menus are gone and none was added in their place, leaving the two from the
    // fixture.
    EXPECT_EQ(menus()->get_Count(), 2);
}

TEST_F(ObjectsForm, MenuItemPropertiesWriteBackOnlyEditedTexts)
{
    // Loaded names and captions may be longer than the dialog's 255-byte fields.
    const std::string longName = "Open" + std::string(296, 'n'), longCaption(300, 'c');
    const struct {
        const char *name;
        QString typedCaption; // empty: confirmed without edits
        std::string expectedCaption;
    } cases[] = {
        {"unedited", QString(), longCaption},
        {"edited", QString(300, u'e'), std::string(255, 'e')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open->Name = longName;
        open->Caption = longCaption;
        form->FillMenuTree();
        select(node(open));
        {
            ModalDriver driver([&c](QDialog &d) {
                // Edit 0 is the name and edit 1 the caption. Only the caption is changed, so the
                // name has to keep its full 300 bytes even in a dialog where something else was
                // edited.
                if (!c.typedCaption.isEmpty()) d.findChildren<QLineEdit *>().at(1)->setText(c.typedCaption);
                clickButton(d, "Ok");
            });
            form->N7Click();
        }
        EXPECT_EQ(open->Name, longName);
        EXPECT_EQ(open->Caption, c.expectedCaption);
    }
}

TEST_F(ObjectsForm, IconsLoadOnlyAt16By16AndTheNoIconBoxRemovesThem)
{
    QTemporaryDir dir;
    const QString good = writeGlyph(QDir(dir.path()), "g.bmp", 0x0000FF);
    TBitmap large;
    large.SetSize(32, 32);
    const QString bad = QDir(dir.path()).filePath("large.bmp");
    ASSERT_TRUE(large.SaveToFile(bad));
    QString chosen;
    // Returns whatever the test last put into the variable, so one callback serves all three
    // choices.
    form->ChoosePicture = [&] { return chosen; };
    select(node(open));
    chosen = good;
    form->N10Click();
    ASSERT_NE(open->get_Glyph(), nullptr);
    // The last pixel of a 16 by 16 picture, so the whole glyph was loaded and not just a corner.
    EXPECT_EQ(open->get_Glyph()->Pixel(15, 15), 0x0000FFu);
    // Selected again before each command, since the one before may have rebuilt the tree.
    select(node(open));
    chosen.clear(); // cancelled: the glyph stays
    form->N10Click();
    EXPECT_NE(open->get_Glyph(), nullptr);
    select(node(open));
    chosen = bad;
    form->N10Click();
    // A picture of the wrong size does not leave the old glyph in place: the item ends up with
    // none, unlike after a cancelled choice.
    EXPECT_EQ(open->get_Glyph(), nullptr);
    open->LoadGlyph(good);
    form->FillMenuTree();
    select(node(open));
    {
        ModalDriver driver([](QDialog &d) {
            for (QCheckBox *box : d.findChildren<QCheckBox *>())
                if (box->text() == utf("Нет пиктограммы")) {
                    // The item has a glyph at this point, so the box starts unchecked, and
                    // checking it is what asks for the removal.
                    EXPECT_FALSE(box->isChecked());
                    box->setChecked(true);
                }
            clickButton(d, "Ok");
        });
        form->N7Click();
    }
    EXPECT_EQ(open->get_Glyph(), nullptr);
    EXPECT_TRUE(node(open)->icon(0).isNull());
}

TEST_F(ObjectsForm, PopupMenusOfferTheCommandsInTheirLook)
{
    const auto captions = [](const QMenu *menu) {
        QStringList out;
        // A separator has no text of its own and is written as a dash, so its place in the menu is
        // compared too.
        for (const QAction *a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
        return out;
    };
    EXPECT_EQ(captions(form->MenuPopup),
              (QStringList{utf("Добавить меню"), utf("Удалить меню"), "-", utf("Добавить пункт"),
                           utf("Удалить пункт"), utf("Загрузить пиктограмму"), "-", utf("Свойства")}));
    EXPECT_EQ(captions(form->FuncPopup), (QStringList{utf("Добавить функцию"), utf("Удалить функцию")}));
    EXPECT_EQ(captions(form->FormPopup),
              (QStringList{utf("Новая форма"), utf("Удалить форму"), "-", utf("Свойства")}));
    for (const QMenu *menu : {form->MenuPopup, form->FuncPopup, form->FormPopup}) {
        const auto *style = qobject_cast<const OwnerDrawMenuStyle *>(menu->style());
        // The cast gives null for any other style, which would mean that the menu is not drawn by
        // the owner-draw style.
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->widthIncrement(), 20);
    }
}

TEST_F(ObjectsForm, F9CarriesTheCheckMarkOfTheWindow)
{
    form->show();
    // The window was shown directly and not through the menu item, so the mark follows the window
    // itself and not just the clicks.
    EXPECT_TRUE(main->ObjectsItem->isChecked());
    main->ObjectsItem->trigger(); // F9 hides it
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(main->ObjectsItem->isChecked());
    main->ObjectsItem->trigger();
    // The same item brings the window back, so the mark and the visibility agree in both
    // directions.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(main->ObjectsItem->isChecked());
}
