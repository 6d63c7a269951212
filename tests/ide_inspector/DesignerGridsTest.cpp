// The designer's property and event grids on the inspector: the rows by value kind, values
// typed and chosen in the grids and read back through the property table, refused values,
// the font, list and picture editors, the handler chooser, and the designer driving the
// grids until Apply stores what they wrote.
#include "ModalDriver.h"

#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"

#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "ide/DesignerGrids.h"
#include "ide/Environment.h"
#include "ide/HandlerChooser.h"
#include "ide/ObjectValueEditors.h"
#include "ide/UInspector.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "ide/designer/TDesignForm.h"
#include "ide/designer/TFormDesigner.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FontDialog.h"
#include "scriptbase/DesignControls.h"
#include "scriptbase/FormText.h"
#include "scriptbase/TGridCells.h"
#include "scriptbase/VariantHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using vcl::ValueListEditor;

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }
QString utf(const char *text) { return QString::fromUtf8(text); }

// A message box that must say `text`; closed with its first button.
std::function<void(QDialog &)> expectMessage(const QString &text)
{
    return [text](QDialog &d) {
        EXPECT_TRUE(dialogText(d).contains(text)) << dialogText(d).toStdString();
        d.findChildren<QPushButton *>().value(0)->click();
    };
}

QString refusal(const char *value, const char *key)
{
    return utf("Значение ") + utf(value) + utf(" не является допустимым для свойства ") + utf(key);
}

// Replaces the memo's lines as a person does.
void retype(TListEditor &editor, const QString &lines)
{
    editor.Memo->selectAll();
    editor.Memo->insertPlainText(lines);
}

struct RecordingObjects : ObjectsWindow {
    int functionListFills = 0;
    void FillFunctionList() override { ++functionListFills; }
};

std::string text(const TKivDesignLib &table, const char *name)
{
    const DesignValue value(table, name);
    return VariantDisplayText(value.v);
}

template <class T>
T *object(const TKivDesignLib &table, const char *name)
{
    const DesignValue value(table, name);
    return value.v.vt == kVtObject ? static_cast<T *>(value.v.byref) : nullptr;
}

class GridsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<TQuillpad>();
        Environment::instance().main = main.get();
        const_cast<TKivDialogs &>(main->dialogs()).setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        inspector = std::make_unique<TInspector>(nullptr, [](const QString &) {});
        Environment::instance().setInspector(inspector.get());
        editor = std::make_unique<TMapWin>(main->dialogs());
        Environment::instance().editor = editor.get();
        main->attachEditor(*editor);
        Environment::instance().setObjects(&objects);
        inspector->ShowPanel(InspectorTool::DesignerPanel);
        inspector->show();
        host.resize(300, 200);
    }
    void TearDown() override
    {
        Environment::instance().setObjects(nullptr);
        inspector.reset();
        Environment::instance().setInspector(nullptr);
        editor.reset();
        Environment::instance().editor = nullptr;
        main.reset();
        Environment::instance().main = nullptr;
    }

    TDesignerGrids &grids() const { return *inspector->Panel2; }
    TMapFunctions *functions() const { return editor->document()->scriptData()->Functions(); }
    TKivDesignLib *show(int paletteIndex)
    {
        TQFControlBase *control = CreatePaletteControl(paletteIndex, &host, true, 8, 16);
        inspector->ShowDesignLib(control->Tag());
        return control->Tag();
    }

    static int rowOf(const ValueListEditor *grid, const QString &key)
    {
        for (int row = 1; row <= grid->dataRowCount(); ++row)
            if (grid->key(row) == key) return row;
        return 0;
    }
    QString shown(const char *key) const
    {
        const int row = rowOf(grids().QFProperty, key);
        return row ? grids().QFProperty->value(row) : QStringLiteral("<no row>");
    }
    // Types into the row's editor and presses Enter, then lets the grids do what it asked.
    void type(const char *key, const QString &typed)
    {
        QWidget *editor = grids().QFProperty->openEditor(rowOf(grids().QFProperty, key));
        ASSERT_TRUE(editor) << key;
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_TRUE(line) << key;
        line->selectAll();
        line->insert(typed); // as typed: the test's keyboard has Latin letters only
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Chooses an item of the row's pick list as a person does: from the list, then Enter.
    void choose(const char *key, const QString &item)
    {
        auto *combo = qobject_cast<QComboBox *>(grids().QFProperty->openEditor(rowOf(grids().QFProperty, key)));
        ASSERT_TRUE(combo) << key;
        EXPECT_FALSE(combo->isEditable()) << key;
        const int at = combo->findText(item);
        ASSERT_GE(at, 0) << key;
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Clicks the ellipsis of the row in `grid`; the editor behind it runs once the click returns.
    void ellipsis(ValueListEditor *grid, const char *key)
    {
        QWidget *editor = grid->openEditor(rowOf(grid, key));
        ASSERT_TRUE(editor) << key;
        auto *button = editor->findChild<QToolButton *>();
        ASSERT_TRUE(button) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TQuillpad> main;
    std::unique_ptr<TInspector> inspector;
    std::unique_ptr<TMapWin> editor;
    RecordingObjects objects;
    QWidget host;
};

} // namespace

TEST_F(GridsTest, RowsFollowTheKindOfEachValue)
{
    EXPECT_EQ(grids().PageControl1->tabText(0), utf("Свойства"));
    EXPECT_EQ(grids().PageControl1->tabText(1), utf("События"));
    const auto titles = [](const ValueListEditor *grid) {
        return grid->horizontalHeaderItem(0)->text() + u'|' + grid->horizontalHeaderItem(1)->text();
    };
    EXPECT_EQ(titles(grids().QFProperty), utf("Свойство|Значение"));
    EXPECT_EQ(titles(grids().QFEvents), utf("Событие|Обработчик"));
    EXPECT_EQ(grids().QFProperty->dataRowCount(), 0) << "nothing is shown at first";

    TKivDesignLib *table = show(0); // a label
    EXPECT_EQ(inspector->CurrentDesignLib(), table);
    struct Row {
        const char *key;
        QString value;
        ValueListEditor::EditStyle style;
        QStringList pickList;
        bool readOnly;
    };
    const QStringList flags{"false", "true"};
    const QStringList aligns{"None", "Top", "Bottom", "Left", "Right", "Client", "Custom"};
    const Row rows[] = {
        {"Align", "None", ValueListEditor::esPickList, aligns, true},
        {"Enabled", "true", ValueListEditor::esPickList, flags, true},
        {"Height", "17", ValueListEditor::esSimple, {}, false},
        {"Left", "16", ValueListEditor::esSimple, {}, false},
        {"Name", "", ValueListEditor::esSimple, {}, false},
        {"Top", "8", ValueListEditor::esSimple, {}, false},
        {"Visible", "true", ValueListEditor::esPickList, flags, true},
        {"Width", "65", ValueListEditor::esSimple, {}, false},
        {"Caption", utf("Текст"), ValueListEditor::esSimple, {}, false},
        {"Font", "[OBJECT]", ValueListEditor::esEllipsis, {}, true},
        {"WordWrap", "false", ValueListEditor::esPickList, flags, true},
    };
    const ValueListEditor *properties = grids().QFProperty;
    ASSERT_EQ(properties->dataRowCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row &r = rows[i];
        EXPECT_EQ(properties->key(i + 1), r.key);
        EXPECT_EQ(properties->value(i + 1), r.value) << r.key;
        EXPECT_EQ(properties->editStyle(i + 1), r.style) << r.key;
        EXPECT_EQ(properties->pickList(i + 1), r.pickList) << r.key;
        EXPECT_EQ(properties->readOnly(i + 1), r.readOnly) << r.key;
    }
    const ValueListEditor *events = grids().QFEvents;
    ASSERT_EQ(events->dataRowCount(), 1);
    EXPECT_EQ(events->key(1), "onClick");
    EXPECT_EQ(events->value(1), "");
    EXPECT_EQ(events->editStyle(1), ValueListEditor::esEllipsis);
    EXPECT_TRUE(events->readOnly(1));

    // The hosted automation object has no row; the class id has a text row.
    show(9);
    EXPECT_EQ(rowOf(properties, "Interface"), 0);
    EXPECT_EQ(properties->editStyle(rowOf(properties, "GUID")), ValueListEditor::esSimple);
    // A grid's cells are an object row.
    show(11);
    EXPECT_EQ(shown("Cells"), "[OBJECT]");

    inspector->ShowDesignLib(nullptr);
    EXPECT_EQ(properties->dataRowCount(), 0);
    EXPECT_EQ(events->dataRowCount(), 0);
    EXPECT_EQ(inspector->CurrentDesignLib(), nullptr);
}

TEST_F(GridsTest, ValuesTypedAndChosenInTheGridsReachTheControl)
{
    TKivDesignLib *table = show(1); // a button
    type("Caption", utf("Отправить"));
    EXPECT_EQ(text(*table, "Caption"), cp("Отправить"));
    type("Left", "40");
    EXPECT_EQ(text(*table, "Left"), "40");
    EXPECT_EQ(shown("Left"), "40");
    type("Name", "SendButton");
    EXPECT_EQ(text(*table, "Name"), "SendButton");

    choose("Visible", "false");
    EXPECT_EQ(text(*table, "Visible"), "false");
    EXPECT_EQ(shown("Visible"), "false");
    choose("Visible", "true");
    EXPECT_EQ(text(*table, "Visible"), "true");

    choose("Align", "Client");
    {
        const DesignValue align(*table, "Align");
        EXPECT_EQ(align.v.vt, kVtAlign);
        EXPECT_EQ(align.v.lVal, 5);
    }
    EXPECT_EQ(shown("Align"), "Client");
    EXPECT_EQ(table->control()->numberValue(DesignProp::Width), 300) << "the button fills its owner";

    // The font dialog works on a copy; OK gives it to the control's font.
    DialogSequence answers({[](QDialog &d) {
        auto &dialog = static_cast<vcl::FontDialog &>(d);
        dialog.SizeBox->setValue(12);
        dialog.BoldBox->setChecked(true);
        dialog.ColorBox->setCurrentIndex(dialog.ColorBox->findText(utf("Синий")));
        dialog.accept();
    }});
    ellipsis(grids().QFProperty, "Font");
    const TFont *font = object<TFont>(*table, "Font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Size(), 12);
    EXPECT_EQ(font->Style(), fsBold);
    EXPECT_EQ(font->Color(), 0xFF0000);
}

TEST_F(GridsTest, EnterWritesOnceAndTheGridIsRefilledAfterItsEvent)
{
    TKivDesignLib *table = show(6); // an edit
    QWidget *open = grids().QFProperty->openEditor(rowOf(grids().QFProperty, "Top"));
    auto *line = qobject_cast<QLineEdit *>(open);
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClicks(line, "x");
    // A text for a number is refused once, although both the edit and Enter report it.
    DialogSequence answers({expectMessage(refusal("x", "Top"))});
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(shown("Top"), "x") << "nothing is written inside the grid's own event";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown("Top"), "8");
    EXPECT_EQ(text(*table, "Top"), "8");

    // Enter on the grid itself writes the current row's value as it stands.
    grids().QFProperty->setCurrentDataRow(rowOf(grids().QFProperty, "Text"));
    table->control()->setTextValue(DesignProp::Text, "changed behind the grid");
    QTest::keyClick(grids().QFProperty, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(*table, "Text"), "") << "the grid's value was written back";
}

TEST_F(GridsTest, RefusedValuesAreReportedAndLeaveTheControl)
{
    TQFControlBase *other = CreatePaletteControl(1, &host, true, 0, 0);
    other->setTextValue(DesignProp::Name, "Taken");
    TKivDesignLib *table = show(1);
    type("Name", "Mine");
    struct Case {
        const char *key;
        const char *value;
        QString kept; // as the grid shows it
    } const cases[] = {
        {"Left", "abc", "16"},
        {"Left", "12abc", "16"},
        {"Width", "99999999999", "75"},
        {"Caption", "say \"hi\"", utf("Кнопка")},
        {"Name", "Taken", "Mine"},
        {"Name", "1st", "Mine"},
        {"Align", "Middle", "None"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(shown(c.key), c.kept) << c.key;
        const std::string before = text(*table, c.key);
        DialogSequence answers({expectMessage(refusal(c.value, c.key))});
        grids().QFPropertyValidate(c.key, utf(c.value));
        EXPECT_EQ(text(*table, c.key), before) << c.key << " " << c.value;
        EXPECT_EQ(shown(c.key), c.kept) << c.key;
    }
    // The pick lists never offer a value the control refuses; a typed flag text follows the table.
    grids().QFPropertyValidate("Visible", "False");
    EXPECT_EQ(text(*table, "Visible"), "true");
    // Without a key or a control nothing happens.
    grids().QFPropertyValidate("", "1");
    inspector->ShowDesignLib(nullptr);
    grids().QFPropertyValidate("Left", "abc");
}

TEST_F(GridsTest, TheListEditorChangesTheItemsHoweverItCloses)
{
    TKivDesignLib *table = show(7); // a memo
    TStrings *items = object<TStrings>(*table, "Items");
    ASSERT_TRUE(items);
    items->Assign({"first", ""});
    struct Case {
        std::function<void(TListEditor &)> edit;
        std::vector<std::string> lines;
    } const cases[] = {
        // Looking changes nothing, not even a last empty line.
        {[](TListEditor &e) { clickButton(e, "Ok"); }, {"first", ""}},
        {[](TListEditor &e) {
             retype(e, utf("один\nдва"));
             clickButton(e, "Ok");
         },
         {cp("один"), cp("два")}},
        {[](TListEditor &e) {
             retype(e, "closed\nby the frame\n");
             e.close();
         },
         {"closed", "by the frame"}},
        {[](TListEditor &e) {
             retype(e, "escaped");
             QTest::keyClick(&e, Qt::Key_Escape);
         },
         {"escaped"}},
    };
    for (const Case &c : cases) {
        std::string title;
        QRect geometry;
        DialogSequence answers({[&](QDialog &d) {
            auto &editor = static_cast<TListEditor &>(d);
            title = cp1251::fromQString(editor.windowTitle());
            geometry = editor.Memo->geometry();
            EXPECT_EQ(editor.OkButton->pos(), QPoint(112, 140));
            EXPECT_EQ(editor.size(), QSize(300, 200));
            c.edit(editor);
        }});
        ellipsis(grids().QFProperty, "Items");
        EXPECT_EQ(title, cp("Редактор списка"));
        EXPECT_EQ(geometry, QRect(0, 0, 300, 130));
        EXPECT_EQ(items->Items(), c.lines);
    }
    EXPECT_EQ(items->Count(), 1);
    EXPECT_EQ(shown("Items"), "[OBJECT]");
}

TEST_F(GridsTest, ThePictureEditorLoadsABitmapRefusesOtherFilesAndClears)
{
    QTemporaryDir dir;
    TBitmap picture;
    picture.SetSize(20, 10);
    const QString bmp = dir.filePath("picture.bmp"), png = dir.filePath("picture.png");
    ASSERT_TRUE(picture.SaveToFile(bmp));
    ASSERT_TRUE(picture.image().save(png, "PNG"));
    QString offered;
    QString next;
    grids().fileDialogs.openFileName = [&](const QString &filter) {
        offered = filter;
        return next;
    };

    TKivDesignLib *table = show(12); // an image
    TBitmap *bitmap = object<TBitmap>(*table, "Bitmap");
    ASSERT_TRUE(bitmap);
    QString sizeShown;
    const auto label = [](QDialog &d) {
        for (QLabel *l : d.findChildren<QLabel *>())
            if (l->text().startsWith("Size: ")) return l->text();
        return QString();
    };

    // Loaded, then closed with "Ок".
    next = bmp;
    {
        DialogSequence answers({[&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), utf("Редактор изображения"));
            EXPECT_EQ(label(d), "Size: 0x0");
            clickButton(d, utf("Загрузить"));
            sizeShown = label(d);
            clickButton(d, utf("Ок"));
        }});
        ellipsis(grids().QFProperty, "Bitmap");
    }
    EXPECT_EQ(offered, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(sizeShown, "Size: 20x10");
    EXPECT_EQ(bitmap->Width(), 20);
    EXPECT_EQ(bitmap->Height(), 10);

    // A file that is no BMP is reported and changes nothing, not even when the window closes.
    next = png;
    {
        DialogSequence answers(
            {[&](QDialog &d) {
                 // The message shows inside the click: the click runs after this answer.
                 QTimer::singleShot(0, &d, [&d] {
                     clickButton(d, utf("Загрузить"));
                     d.close();
                 });
             },
             expectMessage(utf("Значение ") + png + utf(" не является допустимым для свойства Bitmap"))});
        ellipsis(grids().QFProperty, "Bitmap");
    }
    EXPECT_EQ(bitmap->Width(), 20);

    // Cleared, and closed by the frame.
    {
        DialogSequence answers({[&](QDialog &d) {
            clickButton(d, utf("Очистить"));
            sizeShown = label(d);
            d.close();
        }});
        ellipsis(grids().QFProperty, "Bitmap");
    }
    EXPECT_EQ(sizeShown, "Size: 0x0");
    EXPECT_TRUE(bitmap->isEmpty());
}

TEST(HandlerChooser, OffersTheFunctionsWithTwoParameters)
{
    TMapFunctions functions;
    const std::pair<const char *, const char *> list[] = {
        {"OnTwo", "Form,Source"}, {"OnOne", "Form"}, {"OnThree", "a,b,c"}, {"NoParams", ""}, {"Spaced", "a, b"}};
    for (const auto &[name, params] : list) functions.get_Items(functions.Add(name))->Params = params;
    const std::vector<std::string> names = handlerchooser::EligibleHandlers(functions);
    EXPECT_EQ(names, (std::vector<std::string>{"OnTwo", "Spaced"}));
    EXPECT_EQ(handlerchooser::Description(names),
              cp("{OKBUTTON(1,115,120,70,20,0,Ok) LABEL(10,10,0,0,0,Функция: ) COMBOBOX(256,100,10,170,0,0,0,"
                 "OnTwo,Spaced)GROUPBOX(10,40,280,70,0,0,Новая функция){CHECKBOX(260,10,20,0,0,0,Создать новую "
                 "функцию) LABEL(10,40,0,0,0,Имя: ) EDIT(0,50,40,170,0,0,0) }}"));
    EXPECT_NE(handlerchooser::Description({}).find("COMBOBOX(256,100,10,170,0,0,0)GROUPBOX"), std::string::npos)
        << "no function, no items";
}

TEST_F(GridsTest, TheHandlerChooserSetsTheEventAndCreatesNewHandlers)
{
    const std::pair<const char *, const char *> list[] = {
        {"OnTwo", "Form,Source"}, {"OnOne", "Form"}, {"OnThree", "a,b,c"}, {"Other", "x,y"}};
    for (const auto &[name, params] : list) functions()->get_Items(functions()->Add(name))->Params = params;
    TKivDesignLib *table = show(1);
    const auto handler = [&] { return text(*table, "onClick"); };

    struct Answer {
        int index;
        bool create;
        const char *name;
    };
    QStringList offered;
    int shownIndex = -2;
    const auto answer = [&](Answer a) {
        return [&, a](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), utf("Выбор обработчика события"));
            auto *combo = d.findChild<QComboBox *>();
            ASSERT_TRUE(combo);
            offered.clear();
            for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
            shownIndex = combo->currentIndex();
            combo->setCurrentIndex(a.index);
            d.findChild<QCheckBox *>()->setChecked(a.create);
            d.findChild<QLineEdit *>()->setText(a.name);
            clickButton(d, "Ok");
        };
    };

    // An existing function from the list.
    {
        DialogSequence answers({answer({1, false, ""})});
        ellipsis(grids().QFEvents, "onClick");
    }
    EXPECT_EQ(offered, (QStringList{"OnTwo", "Other"})) << "the functions that fit, and no empty row";
    EXPECT_EQ(shownIndex, -1) << "an event without a handler shows none chosen";
    EXPECT_EQ(handler(), "Other");
    EXPECT_EQ(grids().QFEvents->value(1), "Other");
    EXPECT_EQ(objects.functionListFills, 1);

    // A new function: two parameters, an empty body, listed at once.
    {
        DialogSequence answers({answer({0, true, "SendClick"})});
        ellipsis(grids().QFEvents, "onClick");
    }
    EXPECT_EQ(shownIndex, 1) << "the current handler is chosen";
    EXPECT_EQ(handler(), "SendClick");
    const TMapFunction *created = functions()->get_Items(functions()->IndexOfName("SendClick"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Params, "Form,Source");
    EXPECT_EQ(created->Body, "");
    EXPECT_EQ(objects.functionListFills, 2);
    EXPECT_EQ(handlerchooser::EligibleHandlers(*functions()).back(), "SendClick");

    // A name that exists, or that is none, is refused and leaves the event without a handler.
    for (const char *name : {"OnOne", "with space", "a-b"}) {
        DialogSequence answers({answer({0, true, name}),
                                expectMessage(utf("Пункт с таким именем уже существует или имя недопустимое!"))});
        ellipsis(grids().QFEvents, "onClick");
        EXPECT_EQ(handler(), "") << name;
        EXPECT_EQ(functions()->get_Count(), 5) << name;
    }

    // Unticked, a typed name is ignored; a cancelled chooser changes nothing.
    {
        DialogSequence answers({answer({0, false, "Ignored"})});
        ellipsis(grids().QFEvents, "onClick");
    }
    EXPECT_EQ(handler(), "OnTwo");
    const int fills = objects.functionListFills;
    {
        DialogSequence answers({[](QDialog &d) { d.reject(); }});
        ellipsis(grids().QFEvents, "onClick");
    }
    EXPECT_EQ(handler(), "OnTwo");
    EXPECT_EQ(objects.functionListFills, fills);

    // Confirmed with nothing chosen, the event has no handler.
    {
        DialogSequence answers({answer({-1, false, ""})});
        ellipsis(grids().QFEvents, "onClick");
    }
    EXPECT_EQ(handler(), "");
}

// When no function of the document fits the event, the chooser lists nothing (no empty
// rows) and still makes a new handler.
TEST_F(GridsTest, TheHandlerChooserListsNothingWhenNoFunctionFits)
{
    const std::pair<const char *, const char *> list[] = {{"OnOne", "Form"}, {"OnThree", "a,b,c"}, {"NoParams", ""}};
    for (const auto &[name, params] : list) functions()->get_Items(functions()->Add(name))->Params = params;
    TKivDesignLib *table = show(1);
    struct Case {
        const char *name;
        bool create;
        const char *handler;
    };
    const Case cases[] = {
        {"", false, ""},
        {"Made", true, "Made"},
    };
    for (const Case &c : cases) {
        int rows = -1;
        bool canCreate = false;
        {
            DialogSequence answers({[&](QDialog &d) {
                auto *combo = d.findChild<QComboBox *>();
                ASSERT_TRUE(combo);
                rows = combo->count();
                auto *create = d.findChild<QCheckBox *>();
                ASSERT_TRUE(create);
                canCreate = create->isEnabled() && create->text() == utf("Создать новую функцию");
                create->setChecked(c.create);
                d.findChild<QLineEdit *>()->setText(c.name);
                clickButton(d, "Ok");
            }});
            ellipsis(grids().QFEvents, "onClick");
        }
        EXPECT_EQ(rows, 0) << c.handler;
        EXPECT_TRUE(canCreate) << c.handler;
        EXPECT_EQ(text(*table, "onClick"), c.handler);
    }
    const TMapFunction *made = functions()->get_Items(functions()->IndexOfName("Made"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Params, "Form,Source");
}

TEST_F(GridsTest, AControlLetGoOfIsNeverTouchedAgain)
{
    TQFControlBase *control = CreatePaletteControl(1, &host, true, 8, 16);
    inspector->ShowDesignLib(control->Tag());
    // A value left in the editor is still to be written when the control goes.
    auto *line = qobject_cast<QLineEdit *>(grids().QFProperty->openEditor(rowOf(grids().QFProperty, "Caption")));
    ASSERT_TRUE(line);
    QTest::keyClicks(line, "late");
    QTest::keyClick(line, Qt::Key_Return);
    grids().ReleaseDesignLib(control->Tag());
    delete control;
    EXPECT_EQ(inspector->CurrentDesignLib(), nullptr);
    EXPECT_EQ(grids().QFProperty->dataRowCount(), 0);
    // A new control may take the freed address: the late value never reaches it.
    TQFControlBase *next = CreatePaletteControl(1, &host, true, 8, 16);
    inspector->ShowDesignLib(next->Tag());
    QCoreApplication::processEvents();
    EXPECT_EQ(next->textValue(DesignProp::Caption), cp("Кнопка"));
    // Releasing a table the grids do not show leaves them.
    TQFControlBase *unshown = CreatePaletteControl(0, &host, true, 0, 0);
    grids().ReleaseDesignLib(unshown->Tag());
    EXPECT_EQ(inspector->CurrentDesignLib(), next->Tag());
}

// ---- Through the designer ---------------------------------------------------------------

class GridsThroughTheDesigner : public GridsTest {
protected:
    void SetUp() override
    {
        GridsTest::SetUp();
        designer = editor->Designer;
        inspector->FollowDesigner(*designer);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    QPoint at(int x, int y) const { return designer->DesignForm->mapToGlobal(QPoint(x, y)); }
    void click(QPoint screen)
    {
        QWindow *window = editor->windowHandle();
        const QPoint local = window->mapFromGlobal(screen);
        QTest::mousePress(window, Qt::LeftButton, {}, local);
        QTest::mouseRelease(window, Qt::LeftButton, {}, local);
    }

    TFormDesigner *designer = nullptr;
};

TEST_F(GridsThroughTheDesigner, AValueEditedInTheGridIsStoredByApply)
{
    TMapForms *forms = editor->document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("Dialog", TMapForm::DesignedForm));
    form->SetSize(300, 200);
    form->set_Code("FORM()\r\n{\r\nTQFBUTTON(Name=\"Send\" Caption=\"Go\" Left=\"8\" Top=\"8\" Width=\"75\" "
                   "Height=\"25\" )\r\n\r\n}");
    designer->EditForm("Dialog");
    ASSERT_TRUE(designer->DesignForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    EXPECT_EQ(inspector->CurrentDesignLib(), nullptr);

    click(at(20, 15));
    TKivDesignLib *table = inspector->CurrentDesignLib();
    ASSERT_TRUE(table);
    EXPECT_EQ(text(*table, "Name"), "Send");
    EXPECT_EQ(shown("Caption"), "Go");

    type("Caption", "Send now");
    type("Left", "40");
    choose("Visible", "false");
    EXPECT_EQ(shown("Left"), "40");
    EXPECT_EQ(table->control()->numberValue(DesignProp::Left), 40);

    designer->SpeedButton2->click();
    QWidget stored;
    EXPECT_EQ(ReadFormText(&stored, form->get_Code(), false, {}), "");
    const std::vector<TQFControlBase *> built = OwnedDesignControls(&stored);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->textValue(DesignProp::Caption), "Send now");
    EXPECT_EQ(built[0]->numberValue(DesignProp::Left), 40);
    EXPECT_FALSE(built[0]->flagValue(DesignProp::Visible));
    EXPECT_NE(form->get_Code().find("Caption=\"Send now\""), std::string::npos);

    // Closing the form empties the grids; so does deleting the control, before it goes.
    click(at(45, 15));
    ASSERT_EQ(inspector->CurrentDesignLib(), table);
    designer->EditForm("");
    EXPECT_EQ(inspector->CurrentDesignLib(), nullptr);
    designer->EditForm("Dialog");
    click(at(45, 15));
    ASSERT_TRUE(inspector->CurrentDesignLib());
    designer->SpeedButton8->click();
    EXPECT_EQ(inspector->CurrentDesignLib(), nullptr);
    EXPECT_EQ(grids().QFProperty->dataRowCount(), 0);
    // Opening the form again keeps the deletion.
    designer->EditForm("Dialog");
    EXPECT_EQ(form->get_Code().find("Send"), std::string::npos);
}

// Selecting another control leaves the row: what was typed and not entered goes into the
// control it was typed for, or is refused with the usual message, before the grids show
// the other control.
TEST_F(GridsThroughTheDesigner, AValueTypedWithoutEnterReachesItsControlWhenAnotherIsSelected)
{
    TMapForms *forms = editor->document()->scriptData()->Forms();
    TMapForm *form = forms->get_Form(forms->Add("Dialog", TMapForm::DesignedForm));
    form->SetSize(300, 200);
    form->set_Code("FORM()\r\n{\r\nTQFBUTTON(Name=\"One\" Caption=\"A\" Left=\"8\" Top=\"8\" Width=\"75\" "
                   "Height=\"25\" )\r\nTQFBUTTON(Name=\"Two\" Caption=\"B\" Left=\"8\" Top=\"48\" Width=\"75\" "
                   "Height=\"25\" )\r\n\r\n}");
    designer->EditForm("Dialog");
    ASSERT_TRUE(designer->DesignForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    const auto typeWithoutEnter = [this](const char *key, const char *typed) {
        auto *line = qobject_cast<QLineEdit *>(grids().QFProperty->openEditor(rowOf(grids().QFProperty, key)));
        ASSERT_TRUE(line) << key;
        line->selectAll();
        QTest::keyClicks(line, typed);
    };

    click(at(20, 15));
    TKivDesignLib *one = inspector->CurrentDesignLib();
    ASSERT_TRUE(one);
    typeWithoutEnter("Caption", "Typed");
    click(at(20, 55));
    TKivDesignLib *two = inspector->CurrentDesignLib();
    ASSERT_TRUE(two);
    ASSERT_NE(two, one);
    EXPECT_EQ(text(*one, "Caption"), "Typed");
    EXPECT_EQ(text(*two, "Caption"), "B");
    EXPECT_EQ(shown("Caption"), "B");
    QCoreApplication::processEvents();
    EXPECT_EQ(text(*two, "Caption"), "B") << "the value is written once, into its own control";

    typeWithoutEnter("Left", "abc");
    {
        DialogSequence answers({expectMessage(refusal("abc", "Left"))});
        click(at(20, 15));
    }
    EXPECT_EQ(inspector->CurrentDesignLib(), one);
    EXPECT_EQ(text(*two, "Left"), "8");
    EXPECT_EQ(text(*one, "Left"), "8");
    EXPECT_EQ(shown("Left"), "8");
    QCoreApplication::processEvents();

    designer->SpeedButton2->click();
    EXPECT_NE(form->get_Code().find("Caption=\"Typed\""), std::string::npos);
}

// A value still open in a cell when another form opens, or when the document is saved, goes
// into the control it was typed for and so into the form, as when another control is
// selected.
TEST_F(GridsThroughTheDesigner, AValueStillOpenInACellIsKeptWhenAnotherFormOpensOrTheDocumentIsSaved)
{
    TMapForms *forms = editor->document()->scriptData()->Forms();
    for (const char *name : {"Dialog", "Other"}) {
        TMapForm *form = forms->get_Form(forms->Add(name, TMapForm::DesignedForm));
        form->SetSize(300, 200);
        form->set_Code("FORM()\r\n{\r\nTQFBUTTON(Name=\"One\" Caption=\"A\" Left=\"8\" Top=\"8\" Width=\"75\" "
                       "Height=\"25\" )\r\n\r\n}");
    }
    TMapForm *dialog = forms->FormByName("Dialog");
    const auto typeAndLeaveOpen = [this](const char *typed) {
        click(at(20, 15));
        ASSERT_TRUE(inspector->CurrentDesignLib());
        auto *line = qobject_cast<QLineEdit *>(grids().QFProperty->openEditor(rowOf(grids().QFProperty, "Caption")));
        ASSERT_TRUE(line);
        line->selectAll();
        QTest::keyClicks(line, typed);
    };

    designer->EditForm("Dialog");
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    typeAndLeaveOpen("Typed");
    designer->EditForm("Other");
    EXPECT_NE(dialog->get_Code().find("Caption=\"Typed\""), std::string::npos) << dialog->get_Code();
    EXPECT_NE(forms->FormByName("Other")->get_Code().find("Caption=\"A\""), std::string::npos);

    designer->EditForm("Dialog");
    typeAndLeaveOpen("Saved");
    QTemporaryDir dir;
    main->FileName = dir.filePath("kept.vmd");
    main->SaveClick();
    EXPECT_NE(dialog->get_Code().find("Caption=\"Saved\""), std::string::npos) << dialog->get_Code();
    EXPECT_EQ(shown("Caption"), "Saved");
    auto *reread = new TMapDocument;
    ASSERT_EQ(reread->Open(main->FileName), TMapDocument::LoadOk);
    const TMapForm *stored = reread->scriptData()->Forms()->FormByName("Dialog");
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->get_Code().find("Caption=\"Saved\""), std::string::npos);
    reread->Release();
}

// A count typed for a grid that its cell store cannot hold beside the other count is cut to
// the largest that fits: the grid and its store keep one shape, and nothing is refused.
TEST_F(GridsTest, AGridCountTooLargeForTheStoreIsCutToTheLargestThatFits)
{
    TKivDesignLib *table = show(11); // a grid
    const TGridCells *cells = object<TGridCells>(*table, "Cells");
    ASSERT_TRUE(cells);
    type("ColCount", "600");
    type("RowCount", "600");
    const int rows = int(TGridCells::kMaxCells / 600);
    EXPECT_EQ(text(*table, "ColCount"), "600");
    EXPECT_EQ(text(*table, "RowCount"), std::to_string(rows));
    EXPECT_EQ(shown("RowCount"), QString::number(rows));
    EXPECT_EQ(cells->ColCount(), 600);
    EXPECT_EQ(cells->RowCount(), rows);
    EXPECT_EQ(cells->RecordCount(), 600 * rows);
}

// The event cell of a narrow inspector shows the handler from its start, eliding only what
// cannot fit at its right end, with the whole name as its tool tip.
TEST_F(GridsTest, TheEventCellShowsTheHandlerFromItsStart)
{
    TKivDesignLib *table = show(1);
    VARIANT handler;
    VariantFromString(&handler, "Button1Click");
    ASSERT_EQ(table->SetPropertyValue("onClick", handler), 0);
    VariantRelease(&handler);
    inspector->ShowDesignLib(table);
    grids().PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QWidget *editor = grids().QFEvents->openEditor(rowOf(grids().QFEvents, "onClick"));
    ASSERT_TRUE(editor);
    QCoreApplication::processEvents();
    EXPECT_GT(grids().QFEvents->columnWidth(1), grids().QFEvents->columnWidth(0))
        << "the short event name leaves the handler the room";
    const auto *shownName = editor->findChild<QLabel *>();
    ASSERT_TRUE(shownName) << "the handler shows as text, not in a scrolled line";
    EXPECT_EQ(shownName->toolTip(), "Button1Click");
    const QString visible = shownName->text();
    if (visible != "Button1Click") {
        ASSERT_TRUE(visible.endsWith(QChar(0x2026))) << visible.toStdString();
        EXPECT_TRUE(QStringLiteral("Button1Click").startsWith(visible.chopped(1))) << visible.toStdString();
    }
    EXPECT_LE(shownName->fontMetrics().horizontalAdvance(visible), shownName->contentsRect().width());
}
