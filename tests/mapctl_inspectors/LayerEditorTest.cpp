// The layer editor and its inspector: the lists follow the page, clicks choose and show
// layers, the menus create, delete, rename, reorder and hide layers through the real dialog
// library (answered by the test), and rows draw their eye and exclamation mark.
#include "InspectorTestSupport.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPages.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TKivStradaED.h"
#include "mapctl/inspectors/LayerListBox.h"
#include "mapctl/inspectors/TMapLayerInspector.h"
#include "platform/gdi/ImageDc.h"
#include "platform/text/Cp1251.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <optional>

namespace {

struct Event {
    std::string name;
    QObject *sender;
};

class LayerEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = doc->pages()->get_Page(doc->pages()->Add());
        ASSERT_TRUE(page);
        while (page->get_LayerCount() < 2) page->AddLayer();
        while (page->get_LayerCount() > 2) page->DeleteLayer(2);
        setName(0, "A");
        setName(1, "B");
        page->setCurrentLayerIndex(0);
        levels = page->commLevels();
        while (levels->get_Count() < 2) levels->Add();
        levels->get_Layer(0)->layerValues()->SetValue(TMapComms::LevelName, "L1");
        levels->get_Layer(1)->layerValues()->SetValue(TMapComms::LevelName, "L2");
        levels->CurrentLayerIndex = 0;

        editor.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        editor.OnMapVisibleChange = record("map");
        editor.OnCommsVisibleChange = record("comms");
        editor.OnEditChange = record("edit");
        editor.set_MapPage(page);
        editor.set_Visible(true);
    }

    NotifyEvent record(std::string name)
    {
        return [this, name](QObject *sender) { events.push_back({name, sender}); };
    }
    void setName(int layer, const char *name)
    {
        page->get_Layer(layer)->layerValues()->SetValue(TMapObjects::LayerName, name);
    }
    std::string layerName(int layer) const { return page->get_Layer(layer)->name(); }
    std::string layerKey(int layer) const
    {
        return page->get_Layer(layer)->layerValues()->GetValue(TMapObjects::LayerKey);
    }
    QAction *item(QMenu *menu, const char *caption)
    {
        for (QAction *a : menu->actions())
            if (a->text() == utf(caption)) return a;
        ADD_FAILURE() << "no menu item " << caption;
        return nullptr;
    }
    LayerListBox *layers() { return editor.layersList(); }
    LayerListBox *levelsList() { return editor.levelsList(); }

    Owned<TMapDocument> doc{new TMapDocument};
    TMapPage *page = nullptr;
    TMapCommLevels *levels = nullptr;
    TMapLayersEditor editor;
    std::vector<Event> events;
};

TEST_F(LayerEditor, ListsFollowThePageWithItsCurrentLayersAndMarks)
{
    page->get_Layer(1)->setVisible(false);
    levels->get_Layer(0)->Hidden = 1;
    levels->get_Layer(1)->Visible = 0;
    page->setCurrentLayerIndex(1);
    levels->CurrentLayerIndex = 7; // stale: out of range
    editor.set_MapPage(page);

    ASSERT_EQ(layers()->count(), 2);
    EXPECT_EQ(layers()->textAt(0), "A");
    EXPECT_EQ(layers()->textAt(1), "B");
    EXPECT_EQ(layers()->markAt(0), LayerMark::Eye);
    EXPECT_EQ(layers()->markAt(1), LayerMark::None);
    EXPECT_EQ(layers()->currentRow(), 1);
    ASSERT_EQ(levelsList()->count(), 2);
    EXPECT_EQ(levelsList()->markAt(0), LayerMark::Exclamation);
    EXPECT_EQ(levelsList()->markAt(1), LayerMark::None);
    EXPECT_TRUE(levelsList()->selectedItems().isEmpty());

    editor.set_MapPage(nullptr);
    EXPECT_EQ(layers()->count(), 0);
    EXPECT_EQ(levelsList()->count(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerEditor, TheDocumentTellsTheEditorWhenLayersChange)
{
    doc->pages()->SetLayersEditor(&editor);
    page->AddLayer();
    EXPECT_EQ(layers()->count(), 3);
    levels->Delete(0);
    EXPECT_EQ(levelsList()->count(), 1);
    doc->pages()->SetLayersEditor(nullptr);
}

TEST_F(LayerEditor, ClicksChooseLayersAndDoubleClicksShowOrHideThem)
{
    clickRow(layers(), 1);
    EXPECT_EQ(page->currentLayerIndex(), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "edit");
    EXPECT_EQ(events[0].sender, editor.pageControl());

    events.clear();
    doubleClickRow(layers(), 1);
    EXPECT_FALSE(page->get_Layer(1)->Visible());
    EXPECT_EQ(layers()->markAt(1), LayerMark::None);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "map");
    EXPECT_EQ(events.back().sender, layers());

    editor.pageControl()->setCurrentIndex(1);
    clickRow(levelsList(), 1);
    EXPECT_EQ(levels->CurrentLayerIndex, 1);
    events.clear();
    doubleClickRow(levelsList(), 1);
    EXPECT_EQ(levels->get_Layer(1)->Visible, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "comms");
    EXPECT_EQ(events.back().sender, levelsList());
}

TEST_F(LayerEditor, DoubleClickOnAHiddenLevelChangesNothing)
{
    levels->get_Layer(1)->Hidden = 1;
    editor.set_MapPage(page);
    editor.pageControl()->setCurrentIndex(1);
    events.clear();
    doubleClickRow(levelsList(), 1);
    EXPECT_EQ(levels->get_Layer(1)->Visible, 1);
    EXPECT_EQ(levelsList()->markAt(1), LayerMark::Exclamation);
    for (const Event &e : events) EXPECT_NE(e.name, "comms");
}

TEST_F(LayerEditor, TabChangeClearsEverySelectionBeforeItTells)
{
    TMapObjects *layer = page->get_Layer(1);
    TMapObject *object = layer->get_MapObject(layer->Add(TMapObject::Polyline));
    object->setSelected(true);
    TMapComms *level = levels->get_Layer(0);
    TMapComm *comm = level->get_CommObject(level->Add());
    comm->setSelected(true);
    bool clearedFirst = false;
    editor.OnEditChange = [&](QObject *sender) {
        clearedFirst = !object->selected() && !comm->selected() && sender == editor.pageControl();
    };
    editor.pageControl()->setCurrentIndex(1);
    EXPECT_TRUE(clearedFirst);
    EXPECT_EQ(editor.ActivePageIndex(), 1);
}

TEST_F(LayerEditor, NewLayerConfirmedAsOfferedGoesAfterTheSelectedOne)
{
    QString caption;
    QStringList offered;
    ModalDriver driver([&](QDialog &d) {
        caption = d.windowTitle();
        for (QLineEdit *e : d.findChildren<QLineEdit *>()) offered << e->text();
        clickButton(d, "Ok");
    });
    item(editor.layerMenu(), "Новый слой")->trigger();
    EXPECT_TRUE(driver.answered());
    EXPECT_EQ(caption, utf("Параметры нового слоя"));
    offered.sort();
    EXPECT_EQ(offered, QStringList({"ID_NEW_LAYER", "Layer3"}));
    ASSERT_EQ(page->get_LayerCount(), 3);
    EXPECT_EQ(layerName(0), "A");
    EXPECT_EQ(layerName(1), "Layer3");
    EXPECT_EQ(layerKey(1), "ID_NEW_LAYER");
    EXPECT_EQ(layerName(2), "B");
    EXPECT_EQ(page->currentLayerIndex(), 1);
    EXPECT_EQ(layers()->currentRow(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerEditor, NewLevelIsMadeEvenWhenItsDialogIsCancelled)
{
    ModalDriver driver([](QDialog &d) { d.reject(); });
    levels->CurrentLayerIndex = 1;
    editor.set_MapPage(page);
    item(editor.levelMenu(), "Новый уровень")->trigger();
    EXPECT_TRUE(driver.answered());
    ASSERT_EQ(levels->get_Count(), 3);
    const TObjectParam &values = *levels->get_Layer(2)->layerValues();
    EXPECT_EQ(values.GetValue(TMapComms::LevelName), "Level3");
    EXPECT_EQ(values.GetValue(TMapComms::LevelKey), "ID_NEW_LEVEL");
    EXPECT_EQ(levels->CurrentLayerIndex, 2);
    EXPECT_EQ(levelsList()->currentRow(), 2);
}

TEST_F(LayerEditor, TheOnlyLayerIsNeverDeleted)
{
    page->DeleteLayer(1);
    editor.set_MapPage(page);
    QString said;
    ModalDriver driver([&](QDialog &d) {
        said = d.windowTitle() + u'|' + dialogText(d);
        clickButton(d, "OK");
    });
    item(editor.layerMenu(), "Удалить слой")->trigger();
    EXPECT_TRUE(driver.answered());
    EXPECT_TRUE(said.startsWith(utf("Удаление слоя|")));
    EXPECT_TRUE(said.contains(utf("Невозможно удалить единственный слой!")));
    EXPECT_EQ(page->get_LayerCount(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerEditor, AnEmptyLayerGoesWithoutAQuestion)
{
    page->setCurrentLayerIndex(1);
    editor.set_MapPage(page);
    QAction *del = item(editor.layerMenu(), "Удалить слой");
    {
        NoDialog none;
        del->trigger();
    }
    ASSERT_EQ(page->get_LayerCount(), 1);
    EXPECT_EQ(layerName(0), "A");
    EXPECT_EQ(page->currentLayerIndex(), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "map");
    EXPECT_EQ(events[0].sender, del);
}

TEST_F(LayerEditor, ALayerWithObjectsGoesOnlyAfterYes)
{
    page->get_Layer(0)->Add(TMapObject::Polyline);
    for (const char *answer : {"Нет", "Да"}) {
        QString said;
        ModalDriver driver([&](QDialog &d) {
            said = dialogText(d);
            clickButton(d, utf(answer));
        });
        item(editor.layerMenu(), "Удалить слой")->trigger();
        EXPECT_TRUE(said.contains(utf("Удаляется слой, содержащий объекты! Продолжить?")));
    }
    ASSERT_EQ(page->get_LayerCount(), 1);
    EXPECT_EQ(layerName(0), "B");
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(LayerEditor, UpAndDownSwapWithTheNeighbourAndAlwaysTell)
{
    struct Case {
        int selected;
        const char *command;
        int current;
        const char *first;
    } cases[] = {
        {1, "Вверх", 1, "A"}, // the last layer stays
        {0, "Вниз", 0, "A"},  // the first layer stays
        {0, "Вверх", 1, "B"},
        {1, "Вниз", 0, "A"},
    };
    for (const Case &c : cases) {
        page->setCurrentLayerIndex(c.selected);
        editor.set_MapPage(page);
        events.clear();
        item(editor.layerMenu(), c.command)->trigger();
        EXPECT_EQ(page->currentLayerIndex(), c.current) << c.command << c.selected;
        EXPECT_EQ(layerName(0), c.first) << c.command << c.selected;
        EXPECT_EQ(layers()->currentRow(), c.current);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "map");
    }
}

TEST_F(LayerEditor, PropertiesKeepALongNameThatWasNotEdited)
{
    const std::string longName(300, 'n');
    setName(0, longName.c_str());
    editor.set_MapPage(page);
    {
        ModalDriver driver([](QDialog &d) { clickButton(d, "Ok"); });
        item(editor.layerMenu(), "Свойства")->trigger();
    }
    EXPECT_EQ(layerName(0), longName);
    {
        ModalDriver driver([](QDialog &d) {
            for (QLineEdit *e : d.findChildren<QLineEdit *>())
                if (e->text().startsWith(u'n')) e->setText(utf("Дороги"));
            clickButton(d, "Ok");
        });
        item(editor.layerMenu(), "Свойства")->trigger();
    }
    EXPECT_EQ(layerName(0), cp1251::fromUtf8("Дороги"));
    EXPECT_EQ(layers()->textAt(0), cp1251::fromUtf8("Дороги"));
}

TEST_F(LayerEditor, LevelDeletionAndHiding)
{
    TMapComms *first = levels->get_Layer(0);
    first->Add();
    {
        ModalDriver driver([](QDialog &d) { clickButton(d, utf("Нет")); });
        item(editor.levelMenu(), "Удалить уровень")->trigger();
    }
    EXPECT_EQ(levels->get_Count(), 2);
    item(editor.levelMenu(), "Скрытый/Доступный")->trigger();
    EXPECT_EQ(first->Hidden, 1);
    EXPECT_EQ(levelsList()->markAt(0), LayerMark::Exclamation);
    EXPECT_TRUE(events.empty());

    levels->CurrentLayerIndex = 1;
    editor.set_MapPage(page);
    {
        NoDialog none;
        item(editor.levelMenu(), "Удалить уровень")->trigger();
    }
    ASSERT_EQ(levels->get_Count(), 1);
    EXPECT_EQ(levels->CurrentLayerIndex, 0);
    {
        ModalDriver driver([](QDialog &d) { clickButton(d, utf("Да")); });
        item(editor.levelMenu(), "Удалить уровень")->trigger();
    }
    EXPECT_EQ(levels->get_Count(), 0);
    EXPECT_EQ(levels->CurrentLayerIndex, -1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(LayerEditor, CommandsWithoutASelectionDoNothing)
{
    page->setCurrentLayerIndex(-1);
    levels->CurrentLayerIndex = -1;
    editor.set_MapPage(page);
    NoDialog none;
    for (const char *c : {"Свойства", "Вверх", "Вниз"}) item(editor.layerMenu(), c)->trigger();
    for (const char *c : {"Удалить уровень", "Скрытый/Доступный", "Свойства"})
        item(editor.levelMenu(), c)->trigger();
    EXPECT_EQ(page->get_LayerCount(), 2);
    EXPECT_EQ(levels->get_Count(), 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(LayerEditor, WithoutTheLibraryANewLayerTakesItsDefaults)
{
    editor.dialogs().setLibraryPath(QStringLiteral("/nonexistent/kivdialogs.so"));
    item(editor.layerMenu(), "Новый слой")->trigger();
    ASSERT_EQ(page->get_LayerCount(), 3);
    EXPECT_EQ(layerName(1), "Layer3");
    // A question nobody can answer counts as no.
    page->get_Layer(0)->Add(TMapObject::Polyline);
    page->setCurrentLayerIndex(0);
    editor.set_MapPage(page);
    item(editor.layerMenu(), "Удалить слой")->trigger();
    EXPECT_EQ(page->get_LayerCount(), 3);
}

TEST_F(LayerEditor, ReadOnlyListsOfferNoMenuButStillChoose)
{
    EXPECT_EQ(layers()->popupMenu(), editor.layerMenu());
    EXPECT_EQ(levelsList()->popupMenu(), editor.levelMenu());
    editor.set_ReadOnly(true);
    EXPECT_EQ(layers()->popupMenu(), nullptr);
    EXPECT_EQ(levelsList()->popupMenu(), nullptr);
    clickRow(layers(), 1);
    EXPECT_EQ(page->currentLayerIndex(), 1);
    doubleClickRow(layers(), 1);
    EXPECT_FALSE(page->get_Layer(1)->Visible());
}

TEST_F(LayerEditor, AShownPageOutlivesItsDocument)
{
    Owned<TMapDocument> other(new TMapDocument);
    TMapPage *shown = other->pages()->get_Page(other->pages()->Add());
    editor.set_MapPage(shown);
    const int layersBefore = shown->get_LayerCount();
    other->pages()->Delete(0);
    // The editor still holds the detached page: its commands work on it harmlessly.
    ModalDriver driver([](QDialog &d) { d.reject(); });
    item(editor.layerMenu(), "Новый слой")->trigger();
    EXPECT_EQ(shown->get_LayerCount(), layersBefore + 1);
    EXPECT_EQ(editor.get_MapPage(), shown);
}

TEST(LayerInspector, SetBoundsMovesAndKeepsTheSize)
{
    TMapLayerInspector inspector;
    inspector.set_Visible(true);
    const QSize size = inspector.editor()->window()->size();
    inspector.SetBounds(100, 100, 50, 50);
    EXPECT_EQ(inspector.editor()->window()->pos(), QPoint(100, 100));
    EXPECT_EQ(inspector.editor()->window()->size(), size);
    EXPECT_EQ(inspector.editor()->window()->windowTitle(), utf("Слои"));
}

TEST(LayerInspector, DockingKeepsTheEditorAndItsEvents)
{
    TMapLayerInspector inspector;
    int told = 0;
    inspector.set_OnEditChange([&](QObject *) { ++told; });
    TMapLayersEditor *editor = inspector.editor();
    QWidget host;
    host.resize(240, 400);
    host.show();
    inspector.set_Parent(&host);
    inspector.set_Visible(true);
    EXPECT_EQ(inspector.editor(), editor);
    EXPECT_EQ(editor->window()->parentWidget(), &host);
    EXPECT_FALSE(editor->window()->isWindow());
    EXPECT_EQ(editor->window()->geometry(), host.rect());
    editor->pageControl()->setCurrentIndex(1);
    EXPECT_EQ(told, 1);
    inspector.set_Parent(nullptr);
    EXPECT_TRUE(editor->window()->isWindow());
}

TEST(LayerListItem, RowsDrawTheirMarkInRed)
{
    const COLORREF back = 0xC0C0C0;
    for (LayerMark mark : {LayerMark::None, LayerMark::Eye, LayerMark::Exclamation}) {
        QImage image(120, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        gdi::ImageDc dc(image);
        paintLayerItem(dc, {0, 20, 120, 40}, "", mark, back, 0);
        const QRgb red = qRgb(255, 0, 0);
        const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
        EXPECT_EQ(image.pixel(3, 25) == red, mark == LayerMark::Eye);
        EXPECT_EQ(image.pixel(11, 25) == red, mark == LayerMark::Exclamation);
        EXPECT_EQ(image.pixel(11, 35) == red, mark == LayerMark::Exclamation);
        EXPECT_EQ(image.pixel(100, 30), grey);
        EXPECT_EQ(image.pixel(100, 10), qRgb(0, 0, 0)) << "outside the row";
    }
}

} // namespace

namespace {

TEST(LayerEditorInTheView, TheViewShowsItsPageAndHearsTheEditor)
{
    TKivStrada view;
    TMapLayersEditor editor;
    editor.set_Visible(true);
    int tab = -1;
    view.layersChangeHook = [&](TKivStrada *, int t) { tab = t; };
    view.SetLayerInspector(&editor);
    ASSERT_TRUE(view.currentPage());
    EXPECT_EQ(editor.get_MapPage(), view.currentPage());
    view.currentPage()->AddLayer();
    ASSERT_EQ(editor.layersList()->count(), view.currentPage()->get_LayerCount());
    editor.pageControl()->setCurrentIndex(1);
    EXPECT_EQ(tab, 1);
    editor.pageControl()->setCurrentIndex(0);
    tab = -1;
    doubleClickRow(editor.layersList(), 0);
    EXPECT_EQ(tab, 0) << "a layer shown or hidden repaints the view and tells its host";
    view.SetLayerInspector(nullptr);
}

} // namespace

namespace {

// The layer editor as the map editor's inspector, used as a user uses it: a right click on a
// row opens the layer menu, a command is picked in it, and the map editor draws on the layer
// it takes for the current one.
class LayerEditorOfTheMapEditor : public ::testing::Test {
protected:
    LayerEditorOfTheMapEditor()
    {
        inspector.dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        control.resize(300, 200);
        control.show();
        page = control.currentPage();
        while (page->get_LayerCount() < 2) page->AddLayer();
        page->get_Layer(0)->layerValues()->SetValue(TMapObjects::LayerName, "A");
        page->get_Layer(1)->layerValues()->SetValue(TMapObjects::LayerName, "B");
        page->setCurrentLayerIndex(0);
        control.SetLayerInspector(&inspector);
        inspector.set_Visible(true);
    }
    ~LayerEditorOfTheMapEditor() override { control.SetLayerInspector(nullptr); }

    // A right click on `row` and then the menu item `command`; Escape closes the menu when
    // there is none.
    void rightClickThenChoose(int row, const char *command)
    {
        bool picked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || picked) return;
            picked = true;
            if (!command) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (QAction *a : menu->actions())
                if (a->text() == utf(command)) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            ADD_FAILURE() << "no menu item " << command;
            menu->close();
        });
        poll.start(5);
        LayerListBox *list = inspector.layersList();
        const QPoint at = rowCentre(list, row);
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(picked) << "the menu did not open";
    }
    int highlighted() const
    {
        const QList<QListWidgetItem *> rows = inspector.layersList()->selectedItems();
        return rows.size() == 1 ? inspector.layersList()->row(rows[0]) : -1;
    }
    // A rectangle drawn with the mouse; the index of the layer it landed on (-1: none grew).
    int drawOnTheMap()
    {
        std::vector<int> counts;
        for (int i = 0; i < page->get_LayerCount(); ++i) counts.push_back(page->get_Layer(i)->get_Count());
        control.SetMode(19);
        for (QPoint at : {QPoint(10, 20), QPoint(50, 60)}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), control.mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&control, &move);
            QTest::mouseClick(&control, Qt::LeftButton, {}, at);
        }
        for (int i = 0; i < page->get_LayerCount(); ++i)
            if (page->get_Layer(i)->get_Count() > counts[size_t(i)]) return i;
        return -1;
    }
    std::string names() const
    {
        std::string all;
        for (int i = 0; i < page->get_LayerCount(); ++i) all += page->get_Layer(i)->name() + " ";
        return all;
    }

    TMapLayersEditor inspector;
    TKivStradaED control;
    TMapPage *page = nullptr;
};

TEST_F(LayerEditorOfTheMapEditor, AfterEveryCommandTheHighlightedLayerIsTheOneTheEditorDrawsOn)
{
    struct Step {
        int rightClicked;
        const char *command;    // none: the menu is closed unused
        const char *answer;     // the button of the dialog the command opens, if any
        const char *layers;     // the page's layers afterwards
        int chosen;             // the highlighted row afterwards
    } steps[] = {
        // A right click opens the menu over the row already chosen; it chooses nothing.
        {1, nullptr, nullptr, "A B ", 0},
        {1, "Новый слой", "Ok", "A Layer3 B ", 1},
        {0, "Вверх", nullptr, "A B Layer3 ", 2},
        {0, "Вниз", nullptr, "A Layer3 B ", 1},
        // Layer3 holds what was drawn on it, so its deletion asks first.
        {2, "Удалить слой", "Да", "A B ", 0},
        {1, "Удалить слой", "Нет", "A B ", 0},
        {1, "Свойства", "Ok", "A B ", 0},
    };
    for (const Step &step : steps) {
        const std::string what = step.command ? step.command : "menu closed";
        std::optional<ModalDriver> driver;
        if (step.answer) driver.emplace([&](QDialog &d) { clickButton(d, utf(step.answer)); });
        rightClickThenChoose(step.rightClicked, step.command);
        if (driver) {
            EXPECT_TRUE(driver->answered()) << what;
        }
        EXPECT_EQ(names(), step.layers) << what;
        EXPECT_EQ(highlighted(), step.chosen) << what;
        EXPECT_EQ(page->currentLayerIndex(), step.chosen) << what;
        EXPECT_EQ(drawOnTheMap(), step.chosen) << what;
    }
}

TEST_F(LayerEditorOfTheMapEditor, OnlyALeftClickOnARowChoosesIt)
{
    LayerListBox *list = inspector.layersList();
    const QPoint belowTheRows(10, list->visualItemRect(list->item(1)).bottom() + 30);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowTheRows);
    QTest::mouseClick(list->viewport(), Qt::MiddleButton, {}, rowCentre(list, 1));
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(page->currentLayerIndex(), 0);
    // A press dragged off the rows chooses the row it left them on.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    QMouseEvent drag(QEvent::MouseMove, QPointF(rowCentre(list, 1)), list->viewport()->mapToGlobal(QPointF(rowCentre(list, 1))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drag);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, belowTheRows);
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(page->currentLayerIndex(), 1);
    EXPECT_EQ(drawOnTheMap(), 1);
}

} // namespace
