// The find dialog offscreen: the chained search by name, caption and owner, the layer choice,
// the result texts, placement, the double click that reports a point, and found objects that
// are deleted or pages that are replaced after the search.
#include "ToolWindowTestSupport.h"

#include "mapctl/TKivStrada.h"
#include "mapctl/toolwindows/TMapFind.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <vector>

namespace {

struct FindDialog : DocFixture {
    TMapFind find;
    std::vector<std::pair<int, int>> focused;

    FindDialog()
    {
        find.OnFocused = [this](std::int32_t x, std::int32_t y) { focused.emplace_back(x, y); };
    }
    // Types the criteria (UTF-8, lines apart by \n) and presses "Найти".
    std::vector<std::string> search(const char *criteria)
    {
        if (!find.get_Visible()) find.Show(page, 10, 10);
        find.criteria()->setPlainText(QString::fromUtf8(criteria));
        QTest::mouseClick(find.findButton(), Qt::LeftButton);
        return results();
    }
    std::vector<std::string> results() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < find.results()->count(); ++i) texts.push_back(find.results()->item(i)->text().toStdString());
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST_F(FindDialog, FirstLineMatchesNameOrCaptionInEitherCase)
{
    addObject(0, "дом 5");
    addObject(0, "", "ДОМ");
    addObject(0, "Парк", "Домик"); // the caption counts as well
    addObject(0, "Сад", "");
    addObject(1, "Ёлка");
    struct Case {
        const char *criterion;
        Texts expected;
    } cases[] = {
        {"Дом", {"дом 5", "ДОМ", "Парк"}},
        {"ДОМ 5", {"дом 5"}},
        {"ёЛК", {"Ёлка"}},
        {"сад", {"Сад"}},
        {"улица", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(search(c.criterion), c.expected) << c.criterion;
    EXPECT_EQ(find.pageControl()->currentIndex(), 1);
}

TEST_F(FindDialog, EachFurtherLineKeepsObjectsOwnedByWhatTheLineBeforeFound)
{
    addObject(0, "Улица");
    addObject(1, "Улица"); // a second owner of the same name lists its objects once
    addObject(0, "Дом 5", "", "Улица");
    addObject(0, "Дом 15", "", "улица"); // owner compared exactly: not listed
    addObject(0, "Дом 25", "", "Проспект");
    addObject(0, "Гараж 5", "", "Дом 5");
    EXPECT_EQ(search("улица\n5"), (Texts{"УлицаДом 5"}));
    EXPECT_EQ(search("улица\n5\nгараж"), (Texts{"Дом 5Гараж 5"}));
    EXPECT_EQ(search("улица\nпарк\n5"), Texts{}); // a line finding nothing empties the rest
    // A final line break adds no empty criterion.
    EXPECT_EQ(search("улица\n5\n"), (Texts{"УлицаДом 5"}));
}

TEST_F(FindDialog, AnEmptyFirstLineFindsNothingWhateverFollows)
{
    addObject(0, "Дом 5");
    find.Show(page, 10, 10);
    find.pageControl()->setCurrentIndex(0);
    EXPECT_EQ(search("\n5"), Texts{});
    EXPECT_EQ(find.pageControl()->currentIndex(), 1) << "the results tab is shown all the same";
    // No lines at all does nothing, not even the tab change.
    find.pageControl()->setCurrentIndex(0);
    EXPECT_EQ(search(""), Texts{});
    EXPECT_EQ(find.pageControl()->currentIndex(), 0);
}

TEST_F(FindDialog, ResultsShowOwnerThenNameOrCaption)
{
    addObject(0, "Дом 5", "Подпись", "Улица");
    addObject(0, "", "Парк");
    EXPECT_EQ(search("о"), (Texts{"УлицаДом 5"}));
    EXPECT_EQ(search("парк"), (Texts{"Парк"}));
}

TEST_F(FindDialog, TheLayerChoiceRestrictsEveryLine)
{
    layer(0).layerValues()->SetValue(TMapObjects::LayerName, w1251("Дороги"));
    layer(1).layerValues()->SetValue(TMapObjects::LayerName, w1251("Дома"));
    commLayer(0).layerValues()->SetValue(TMapComms::LevelName, w1251("Трубы"));
    addObject(0, "Улица");
    addObject(1, "Улица");
    addObject(0, "Дом 5", "", "Улица");
    addObject(1, "Дом 7", "", "Улица");
    find.Show(page, 10, 10);
    ASSERT_EQ(find.layerChoice()->count(), 3);
    EXPECT_EQ(find.layerChoice()->itemText(0).toStdString(), "Все слои");
    EXPECT_EQ(find.layerChoice()->itemText(2).toStdString(), "Дома");
    EXPECT_EQ(find.layerChoice()->currentIndex(), 0);
    ASSERT_EQ(find.levelChoice()->count(), 2);
    EXPECT_EQ(find.levelChoice()->itemText(1).toStdString(), "Трубы");

    find.layerChoice()->setCurrentIndex(2);
    EXPECT_EQ(search("улица\nдом"), (Texts{"УлицаДом 7"}));
    find.layerChoice()->setCurrentIndex(1);
    EXPECT_EQ(search("улица\nдом"), (Texts{"УлицаДом 5"}));
    find.layerChoice()->setCurrentIndex(0);
    EXPECT_EQ(search("улица\nдом"), (Texts{"УлицаДом 5", "УлицаДом 7"}));

    // A layer deleted after the choice was filled leaves an entry that names no layer.
    find.layerChoice()->setCurrentIndex(2);
    page->DeleteLayer(1);
    EXPECT_EQ(search("улица"), Texts{});
}

TEST_F(FindDialog, ShowPlacesTheWindowKeepsItsSizeAndClearsTheCriteria)
{
    find.Show(page, 400, 300);
    const QSize size = find.window()->size();
    EXPECT_EQ(size, QSize(300, 270));
    EXPECT_EQ(find.window()->pos(), QPoint(400, 300));
    find.criteria()->setPlainText("abc");
    find.pageControl()->setCurrentIndex(1);
    find.Show(page, 400, 300);
    EXPECT_EQ(find.window()->size(), size);
    EXPECT_EQ(find.criteria()->toPlainText(), QString());
    EXPECT_EQ(find.pageControl()->currentIndex(), 0);
    EXPECT_TRUE(find.get_Visible());

    // The criteria span the window's width as it is resized.
    find.window()->resize(500, 300);
    QTest::qWait(0);
    EXPECT_GT(find.criteria()->width(), 400);
    EXPECT_EQ(find.criteria()->height(), 100);
    find.window()->resize(size);

    find.Show(page, -1, -1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = find.window()->frameGeometry().size();
    EXPECT_EQ(find.window()->frameGeometry().topLeft(),
              QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
    // Only both coordinates negative centre the window.
    find.Show(page, -1, 40);
    EXPECT_EQ(find.window()->pos(), QPoint(-1, 40));
}

TEST_F(FindDialog, DoubleClickReportsTheCaptionPointOfTheSelectedObject)
{
    TMapObject *o = addObject(0, "Дом", "", "", 100, 200);
    o->captionDx = 7;
    o->captionDy = -3;
    addObject(0, "Дом 2", "", "", 0, 0);
    ASSERT_EQ(search("дом").size(), 2u);

    find.ResultDblClick(); // nothing selected
    EXPECT_TRUE(focused.empty());

    QListWidget *list = find.results();
    const QRect item = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), (std::pair<int, int>(107, 197)));
}

TEST_F(FindDialog, CaptionPointsBeyondTheIntegerRangeAreClamped)
{
    TMapObject *o = addObject(0, "Дом", "", "", 0, 0);
    o->SetPosition(2147483000, -2147483000);
    o->captionDx = 2000;
    o->captionDy = -2000;
    search("дом");
    find.results()->setCurrentRow(0);
    find.ResultDblClick();
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0], (std::pair<int, int>(2147483647, -2147483647 - 1)));
}

TEST_F(FindDialog, FoundObjectsDeletedOrPagesReplacedAfterTheSearchAreNeverTouched)
{
    addObject(0, "Дом 1");
    addObject(0, "Дом 2");
    ASSERT_EQ(search("дом").size(), 2u);
    // The layer (and its objects) goes: the results still name them, but a double click
    // reports nothing.
    page->DeleteLayer(0);
    find.results()->setCurrentRow(1);
    find.ResultDblClick();
    EXPECT_TRUE(focused.empty());

    // The whole document goes while the dialog still holds its page and results.
    addObject(0, "Дом 3");
    ASSERT_EQ(search("дом").size(), 1u);
    doc->Release();
    doc = new TMapDocument; // for the fixture's release
    find.results()->setCurrentRow(0);
    find.ResultDblClick();
    EXPECT_EQ(search("дом"), (Texts{"Дом 3"})) << "the page held stays readable";
    find.SetPage(nullptr);
    EXPECT_EQ(find.results()->count(), 0);
    EXPECT_EQ(find.layerChoice()->count(), 0);
    find.FindClick(); // without a page
    EXPECT_EQ(find.results()->count(), 0);
}

// The map view builds its own find dialog: showing it, centring on a picked object, and
// letting go of the results when a document replaces the old one.
TEST(MapViewFindDialog, CentresTheViewOnThePickedObjectAndForgetsReplacedContent)
{
    TKivStrada view;
    view.resize(400, 300);
    TMapPage &page = *view.currentPage();
    page.AddLayer();
    TMapObject *o = page.get_Layer(0)->get_MapObject(page.get_Layer(0)->AddRasterObject());
    o->AllocRaster(10, 10);
    o->SetPosition(1000, 2000);
    o->EnsureParamValues();
    o->values()->SetValue(TMapObjects::ObjectName, w1251("Дом"));

    EXPECT_FALSE(view.get_FindDialog());
    view.ShowFindDialog();
    ASSERT_TRUE(view.get_FindDialog());
    auto *memo = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8("Поиск объекта"))
                return w->findChild<QPlainTextEdit *>();
        return static_cast<QPlainTextEdit *>(nullptr);
    }();
    ASSERT_NE(memo, nullptr);
    QWidget *dialog = memo->window();
    memo->setPlainText(QString::fromUtf8("дом"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    auto *list = dialog->findChild<QListWidget *>();
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    const MapPoint origin = page.GetViewCoord();
    EXPECT_EQ(origin.x, 1000 - 200);
    EXPECT_EQ(origin.y, 2000 - 150);

    view.set_FileName(QString());
    EXPECT_EQ(list->count(), 0) << "a new document empties the results";
}

} // namespace
