// The property editor and its inspector: the rows each element shows, Enter writing back
// the changed rows (numbers, colours with the state byte, node index, placement bits, pick
// lists), conversion errors, the colour and picture editors and the parameter menu through
// the real dialog library (answered by the test).
#include "InspectorTestSupport.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPages.h"
#include "mapctl/inspectors/PictureDialog.h"
#include "mapctl/inspectors/PropertyText.h"
#include "mapctl/inspectors/TMapPropertyInspector.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/ValueListEditor.h"

#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

std::string cp(const char *utf8) { return cp1251::fromUtf8(utf8); }

std::int32_t idOf(const TObjectParam &values, const char *name)
{
    for (int i = 0; i < values.get_Count(); ++i)
        if (values.get_Name(*values.get_ID(i)) == name) return *values.get_ID(i);
    ADD_FAILURE() << "no value " << name;
    return -1;
}

class PropertyEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = doc->pages()->get_Page(doc->pages()->Add());
        if (page->get_LayerCount() == 0) page->AddLayer();
        layer = page->get_Layer(0);
        TMapObjects *library = doc->mapMarks();
        for (const char *name : {"Дом", "Лес", "Дом"}) {
            TMapObject *mark = library->get_MapObject(library->Add(TMapObject::Polyline));
            mark->values()->SetValue(TMapObjects::ObjectName, cp(name));
        }
        editor.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        editor.OnPropertyChange = [this](QObject *) { ++changes; };
        editor.set_Visible(true);
    }

    TMapObject *newObject(std::int32_t type)
    {
        return layer->get_MapObject(layer->Add(type));
    }
    TMapComm *newComm(int nodes)
    {
        TMapCommLevels *levels = page->commLevels();
        if (levels->get_Count() == 0) levels->Add();
        TMapComms *level = levels->get_Layer(0);
        TMapComm *comm = level->get_CommObject(level->Add());
        for (int i = 0; i < nodes; ++i) comm->AddNode(i * 10, 0);
        return comm;
    }
    vcl::ValueListEditor *props() { return editor.propsGrid(); }
    vcl::ValueListEditor *params() { return editor.paramsGrid(); }
    QStringList keys(vcl::ValueListEditor *grid)
    {
        QStringList k;
        for (int row = 1; row <= grid->dataRowCount(); ++row) k << grid->key(row);
        return k;
    }
    int rowOf(vcl::ValueListEditor *grid, const char *key)
    {
        for (int row = 1; row <= grid->dataRowCount(); ++row)
            if (grid->key(row) == utf(key)) return row;
        ADD_FAILURE() << "no row " << key;
        return 0;
    }
    void type(vcl::ValueListEditor *grid, const char *key, const char *text)
    {
        grid->setValue(rowOf(grid, key), utf(text));
    }
    void enter() { QTest::keyClick(props(), Qt::Key_Return); }
    QAction *menuItem(const char *caption)
    {
        for (QAction *a : editor.paramMenu()->actions())
            if (a->text() == utf(caption)) return a;
        ADD_FAILURE() << "no menu item " << caption;
        return nullptr;
    }

    Owned<TMapDocument> doc{new TMapDocument};
    TMapPage *page = nullptr;
    TMapObjects *layer = nullptr;
    TMapObjEdit editor;
    int changes = 0;
};

TEST_F(PropertyEditor, EachElementShowsItsPropertyRows)
{
    const QStringList common{utf("Цвет"), utf("Цвет подписи"), utf("Ориентация подписи"),
                             utf("Размер подписи")};
    struct Case {
        std::int32_t type;
        QStringList extra;
    } const cases[] = {
        {TMapObject::Raster, {}},
        {TMapObject::Polyline, {utf("Заливка"), utf("Цвет символов"), utf("Толщина линии")}},
        {TMapObject::LibraryMark, {utf("Постоянный размер"), utf("Значок")}},
        {TMapObject::MultiState, {utf("Постоянный размер")}},
    };
    for (const Case &c : cases) {
        editor.set_MapObject(newObject(c.type));
        EXPECT_EQ(keys(props()), common + c.extra) << c.type;
    }
    editor.set_MapComm(newComm(2));
    EXPECT_EQ(keys(props()),
              QStringList({utf("Цвет линии"), utf("Толщина линии"), utf("Цвет подписи"),
                           utf("Размер подписи"), utf("Номер узла подписи"),
                           utf("Выравнивание горизонтальное"), utf("Выравнивание вертикальное"),
                           utf("Проводимость"), utf("Заливка")}));
    EXPECT_TRUE(props()->readOnly(6));
    EXPECT_TRUE(props()->readOnly(8));
    EXPECT_FALSE(props()->readOnly(9));

    editor.set_CommLayer(page->commLevels()->get_Layer(0));
    EXPECT_EQ(props()->dataRowCount(), 0);
    EXPECT_GT(params()->dataRowCount(), 0);
    editor.set_MapPage(page);
    EXPECT_EQ(props()->dataRowCount(), 0);
    EXPECT_EQ(keys(params()).first(), utf("PageKey"));
    editor.set_MapObject(nullptr);
    EXPECT_EQ(params()->dataRowCount(), 0);
}

TEST_F(PropertyEditor, ShownValuesOfAMapObject)
{
    TMapObject *o = newObject(TMapObject::Polyline);
    o->set_Color(0x00123456);
    o->set_CaptionColor(0xABCDEF);
    o->captionAngle = -455;
    o->captionSize = 12;
    o->set_MarkIndex(1);
    o->setColorA(0xFF);
    o->setLineWidth(3);
    editor.set_MapObject(o);
    EXPECT_EQ(props()->value(1), "0x00123456");
    EXPECT_EQ(props()->value(2), "0x00ABCDEF");
    EXPECT_EQ(props()->value(3), "-45");
    EXPECT_EQ(props()->value(4), "12");
    EXPECT_EQ(props()->value(5), utf("Лес"));
    EXPECT_EQ(props()->pickList(5), QStringList({utf("Дом"), utf("Лес"), utf("Дом")}));
    EXPECT_EQ(props()->value(6), "0x000000FF");
    EXPECT_EQ(props()->value(7), "3");
}

TEST_F(PropertyEditor, ColourTextsInPropertyRows)
{
    EXPECT_EQ(proptext::hex8(0xFF000000), "0xFF000000");
    EXPECT_EQ(proptext::hex8(0xAB), "0x000000AB");
}

TEST_F(PropertyEditor, EnterWritesTheChangedRowsOnly)
{
    TMapObject *o = newObject(TMapObject::LibraryMark);
    o->set_MarkIndex(2); // the second "Дом"
    o->captionAngle = 455;
    editor.set_MapObject(o);
    EXPECT_EQ(props()->value(3), "45");
    EXPECT_EQ(props()->value(rowOf(props(), "Значок")), utf("Дом"));
    type(props(), "Размер подписи", "$20");
    enter();
    EXPECT_EQ(o->captionSize, 32);
    EXPECT_EQ(o->captionAngle, 455) << "an unrelated Enter keeps the angle";
    EXPECT_EQ(o->markIndex(), 2) << "and the mark";
    EXPECT_EQ(changes, 1);

    type(props(), "Ориентация подписи", "46");
    type(props(), "Постоянный размер", "Да");
    enter();
    EXPECT_EQ(o->captionAngle, 460);
    EXPECT_TRUE(o->notScaled);
    type(props(), "Значок", "");
    enter();
    EXPECT_EQ(o->markIndex(), -1);
    type(props(), "Значок", "Лес");
    enter();
    EXPECT_EQ(o->markIndex(), 1);
    EXPECT_EQ(changes, 4);
}

TEST_F(PropertyEditor, TheColourRowKeepsTheState)
{
    TMapObject *o = newObject(TMapObject::MultiState);
    for (int i = 0; i < 3; ++i) o->stateMarks()->Add();
    o->set_Color(0x02000000);
    editor.set_MapObject(o);
    EXPECT_EQ(props()->value(1), "0x02000000");
    type(props(), "Цвет", "0x05FF0000");
    enter();
    EXPECT_EQ(o->currentState(), 2);

    TMapObject *line = newObject(TMapObject::Polyline);
    editor.set_MapObject(line);
    type(props(), "Цвет", "0x7F00FF00");
    type(props(), "Цвет символов", "0x01020304");
    type(props(), "Толщина линии", "0x102");
    enter();
    EXPECT_EQ(line->get_Color(), 0x0000FF00u);
    EXPECT_EQ(line->colorA(), 0x01020304u);
    EXPECT_EQ(line->LineWidth(), 2);
}

TEST_F(PropertyEditor, ABadNumberStopsTheRowsAfterIt)
{
    TMapObject *o = newObject(TMapObject::Raster);
    o->captionSize = 10;
    editor.set_MapObject(o);
    type(props(), "Цвет", "0x00000011");
    type(props(), "Цвет подписи", "12abc");
    type(props(), "Размер подписи", "20");
    QString said;
    {
        ModalDriver driver([&](QDialog &d) {
            said = dialogText(d);
            d.accept();
        });
        enter();
    }
    EXPECT_TRUE(said.contains("'12abc' is not a valid integer value")) << said.toStdString();
    EXPECT_EQ(o->get_Color(), 0x11u) << "rows before the bad one stay written";
    EXPECT_EQ(o->captionSize, 10);
    EXPECT_EQ(changes, 0);
}

TEST_F(PropertyEditor, CommRows)
{
    TMapComm *comm = newComm(5);
    TMapCommCaption style = comm->get_CaptionStyle();
    style.placement = 0xF0;
    comm->set_CaptionStyle(style);
    comm->commMarks()->Add();
    comm->commMarks()->get_Items(0)->values()->SetValue(TMapMarks::kMarkName, "Pipe");
    editor.set_MapComm(comm);
    EXPECT_EQ(props()->value(6), utf("По центру"));
    type(props(), "Цвет линии", "0x00010203");
    type(props(), "Толщина линии", "0x103");
    type(props(), "Размер подписи", "300");
    type(props(), "Номер узла подписи", "7");
    type(props(), "Выравнивание горизонтальное", "По правому краю");
    type(props(), "Выравнивание вертикальное", "Вниз");
    type(props(), "Проводимость", "Односторонняя");
    type(props(), "Заливка", "Pipe");
    enter();
    const TMapCommCaption &caption = comm->get_CaptionStyle();
    EXPECT_EQ(comm->get_Color(), 0x010203u);
    EXPECT_EQ(comm->get_Width(), 3);
    EXPECT_EQ(caption.size, 300 & 0xFF);
    EXPECT_EQ(props()->value(5), "3");
    EXPECT_EQ(caption.segment, 3);
    EXPECT_EQ(caption.placement, 0xF0 | 2 | 2 << 2);
    EXPECT_TRUE(comm->get_OneWay());
    EXPECT_EQ(comm->get_FillMarkIndex(), 0);

    TMapComm *single = newComm(1);
    editor.set_MapComm(single);
    type(props(), "Номер узла подписи", "2");
    enter();
    EXPECT_EQ(props()->value(5), "-1");
    EXPECT_EQ(single->get_CaptionStyle().segment, 0xFFFF);
}

TEST_F(PropertyEditor, ParametersHideFixedIdsAndWriteTheRowTheyShow)
{
    layer->AddParam(TMapObjects::Guid, "GUID", ptString);
    ASSERT_EQ(layer->AddUserParam("Height", ptInteger), 1);
    TMapObject *o = newObject(TMapObject::Raster);
    o->values()->SetValue(TMapObjects::Guid, "{G}");
    editor.set_MapObject(o);
    EXPECT_FALSE(keys(params()).contains("GUID"));
    const int row = rowOf(params(), "Height");
    // Through the in-place editor: the typed text is stored before Enter is handled.
    QWidget *edit = params()->openEditor(row);
    ASSERT_TRUE(edit);
    auto *line = qobject_cast<QLineEdit *>(edit);
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClicks(line, "42");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(o->values()->GetValueByName("Height"), "42");
    EXPECT_EQ(o->values()->GetValue(TMapObjects::Guid), "{G}");
    EXPECT_EQ(changes, 1);
}

TEST_F(PropertyEditor, ReadOnlyEnterWritesNothing)
{
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    editor.set_ReadOnly(true);
    type(props(), "Размер подписи", "99");
    enter();
    EXPECT_NE(o->captionSize, 99);
    EXPECT_EQ(changes, 0);
}

TEST_F(PropertyEditor, ColourValuesHaveTheirOwnEditor)
{
    ASSERT_EQ(layer->AddUserParam("Fill", ptColor), 1);
    TMapObject *o = newObject(TMapObject::Raster);
    o->values()->SetValueByName("Fill", "16711935");
    editor.set_MapObject(o);
    const int row = rowOf(params(), "Fill");
    EXPECT_EQ(params()->editStyle(row), vcl::ValueListEditor::esEllipsis);
    COLORREF offered = 0;
    editor.ChooseColor = [&](COLORREF initial) -> std::optional<COLORREF> {
        offered = initial;
        return 0x00FF00;
    };
    emit params()->editButtonClicked(row);
    EXPECT_EQ(offered, 16711935u);
    EXPECT_EQ(params()->value(row), "65280");
    EXPECT_EQ(o->values()->GetValueByName("Fill"), "65280");
    EXPECT_EQ(changes, 0);

    params()->setValue(row, "red");
    bool asked = false;
    editor.ChooseColor = [&](COLORREF) -> std::optional<COLORREF> {
        asked = true;
        return std::nullopt;
    };
    {
        ModalDriver driver([](QDialog &d) { d.accept(); });
        emit params()->editButtonClicked(row);
        EXPECT_TRUE(driver.answered());
    }
    EXPECT_FALSE(asked);
}

TEST_F(PropertyEditor, ThePictureIsStoredOnlyWhenLoadedOrCleared)
{
    ASSERT_EQ(layer->AddUserParam("Photo", ptPicture), 1);
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    const int row = rowOf(params(), "Photo");
    QTemporaryDir dir;
    const QString path = dir.filePath("p.bmp");
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "BMP"));
    editor.ChoosePictureFile = [&] { return path; };

    const std::int32_t id = idOf(*o->values(), "Photo");
    QString size;
    {
        ModalDriver driver([&](QDialog &d) {
            size = static_cast<PictureDialog &>(d).sizeLabel()->text();
            clickButton(d, utf("Ок"));
        });
        emit params()->editButtonClicked(row);
    }
    EXPECT_EQ(size, "");
    EXPECT_TRUE(o->values()->GetPicture(id).empty()) << "no picture stays no picture";

    {
        ModalDriver driver([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), "Photo");
            clickButton(d, utf("Загрузить"));
            size = static_cast<PictureDialog &>(d).sizeLabel()->text();
            clickButton(d, utf("Ок"));
        });
        emit params()->editButtonClicked(row);
    }
    EXPECT_EQ(size, "Size: 2x3");
    const std::string_view bytes = o->values()->GetPicture(id);
    ASSERT_FALSE(bytes.empty());
    const std::string before(bytes);

    {
        ModalDriver driver([&](QDialog &d) {
            size = static_cast<PictureDialog &>(d).sizeLabel()->text();
            clickButton(d, utf("Ок"));
        });
        emit params()->editButtonClicked(row);
    }
    EXPECT_EQ(size, "Size: 2x3");
    EXPECT_EQ(std::string(o->values()->GetPicture(id)), before)
        << "looking rewrites nothing";
    {
        ModalDriver driver([&](QDialog &d) {
            clickButton(d, utf("Очистить"));
            size = static_cast<PictureDialog &>(d).sizeLabel()->text();
            d.reject();
        });
        emit params()->editButtonClicked(row);
    }
    EXPECT_EQ(size, "Size: 0x0");
    EXPECT_TRUE(o->values()->GetPicture(id).empty());
    EXPECT_EQ(changes, 0);
}

// Answers the parameter dialog: chooses the type item and types the name.
std::function<void(QDialog &)> addAnswer(int typeItem, const char *name)
{
    return [typeItem, name](QDialog &d) {
        if (QComboBox *combo = d.findChild<QComboBox *>()) combo->setCurrentIndex(typeItem);
        if (QLineEdit *edit = d.findChild<QLineEdit *>()) edit->setText(utf(name));
        clickButton(d, "Ok");
    };
}

TEST_F(PropertyEditor, AddParameterListsTheNewRowOrSaysWhyNot)
{
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    {
        DialogSequence dialogs({addAnswer(3, "Tint")});
        menuItem("Добавить параметр")->trigger();
    }
    const int row = rowOf(params(), "Tint");
    ASSERT_GT(row, 0);
    EXPECT_EQ(o->values()->GetType(idOf(*o->values(), "Tint")), ptColor);
    EXPECT_EQ(params()->editStyle(row), vcl::ValueListEditor::esEllipsis);

    for (auto answer : {addAnswer(0, "Tint"), addAnswer(-1, "Other")}) {
        QString said;
        const int rows = params()->dataRowCount();
        DialogSequence dialogs({answer, [&](QDialog &d) {
                                    said = d.windowTitle() + u'|' + dialogText(d);
                                    d.accept();
                                }});
        menuItem("Добавить параметр")->trigger();
        EXPECT_TRUE(said.startsWith(utf("Предупреждение|")));
        EXPECT_TRUE(said.contains(utf("Параметр с таким именем существует или это имя зарезервировано!")));
        EXPECT_EQ(params()->dataRowCount(), rows);
    }
    EXPECT_EQ(layer->objectSchema()->IndexOfName("Other"), -1) << "no type, no parameter";
}

TEST_F(PropertyEditor, DeleteParameterAfterConfirming)
{
    ASSERT_EQ(layer->AddUserParam("Height", ptInteger), 1);
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    for (const char *name : {"Height", "ObjectName"}) {
        params()->setCurrentDataRow(rowOf(params(), name));
        QString said;
        DialogSequence dialogs({[&](QDialog &d) {
            said = d.windowTitle() + u'|' + dialogText(d);
            clickButton(d, utf("Удалить"));
        }});
        menuItem("Удалить параметр")->trigger();
        EXPECT_TRUE(said.contains(utf("Выбранный параметр будет удален у всех объектов слоя")));
    }
    EXPECT_FALSE(keys(params()).contains("Height"));
    EXPECT_TRUE(keys(params()).contains("ObjectName")) << "a fixed parameter stays";
}

TEST_F(PropertyEditor, ParameterPropertiesShowAPastedNameAsText)
{
    ASSERT_EQ(layer->AddUserParam("a),EDIT(0,1,1,1,0,0,0", ptString), 1);
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    params()->setCurrentDataRow(params()->dataRowCount());
    QString said;
    bool editable = true;
    DialogSequence dialogs({[&](QDialog &d) {
        said = d.windowTitle() + u'|' + dialogText(d);
        editable = d.findChild<QLineEdit *>() != nullptr;
        clickButton(d, "Ok");
    }});
    menuItem("Свойства параметра")->trigger();
    EXPECT_TRUE(said.startsWith(utf("Свойства параметра|")));
    EXPECT_TRUE(said.contains(utf("Строка")));
    EXPECT_TRUE(said.contains("100000"));
    EXPECT_FALSE(editable) << "the name added no field";
}

TEST_F(PropertyEditor, MenuCommandsNeedAnObjectOrAComm)
{
    editor.set_MapPage(page);
    params()->setCurrentDataRow(1);
    NoDialog none;
    for (const char *c : {"Добавить параметр", "Удалить параметр", "Свойства параметра"})
        menuItem(c)->trigger();
    EXPECT_EQ(TMapObjEdit::ParamTypeName(4), cp("Цвет"));
    EXPECT_EQ(TMapObjEdit::ParamTypeName(0), "");
    EXPECT_EQ(TMapObjEdit::ParamTypeName(6), "");
}

TEST_F(PropertyEditor, AnElementDeletedWhileShownIsHarmless)
{
    TMapObject *o = newObject(TMapObject::Raster);
    editor.set_MapObject(o);
    layer->Delete(layer->IndexOf(o));
    type(props(), "Размер подписи", "5");
    enter();
    EXPECT_EQ(changes, 1);
    // The object is in no layer any more: the new parameter has nowhere to go.
    DialogSequence dialogs({addAnswer(0, "Width")});
    menuItem("Добавить параметр")->trigger();
    EXPECT_EQ(layer->objectSchema()->IndexOfName("Width"), -1);
}

TEST(PropertyInspector, DockingKeepsTheEditorAndItsEvents)
{
    TMapPropertyInspector inspector;
    int visibility = 0;
    inspector.set_OnVisibleChange([&](QObject *) { ++visibility; });
    TMapObjEdit *editor = inspector.editor();
    EXPECT_EQ(editor->window()->windowTitle(), utf("Редактор свойств"));
    inspector.Show();
    EXPECT_EQ(visibility, 1);
    QWidget host;
    host.resize(200, 300);
    host.show();
    inspector.set_Parent(&host);
    EXPECT_EQ(inspector.editor(), editor);
    EXPECT_EQ(editor->window()->parentWidget(), &host);
    EXPECT_TRUE(inspector.get_Visible());
    EXPECT_EQ(editor->window()->geometry(), host.rect());
    inspector.Hide();
    EXPECT_FALSE(inspector.get_Visible());
    EXPECT_GE(visibility, 3);
}

} // namespace
