// The map editor control's background picture: a BMP file placed by a click, and map tiles
// of the tile library, served by the local tile server, kept in a folder or ".tlz" cache.
#include "mapctl/TKivStradaED.h"
#include "mapctl/TMapNavigate.h"
#include "mapctl/TTilewire.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TBMP.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "platform/gdi/Bmp.h"
#include "platform/text/Cp1251.h"
#include "platform/tilebridge/TileMath.h"
#include "tools/tileserver/TileServer.h"

#include "EditorTiles.h"
#include "TileTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The build passes the library's path in as a macro. A test that needs the library absent points
// useTileLibrary at a path with no file.
const QString kLibrary = QStringLiteral(QP_TILEBRIDGE_LIBRARY);

// One message told to the user. Those that come through SetMessageSink carry no caption and are
// stored with an empty one, so a check of the caption also tells the two routes apart.
struct Message {
    std::string caption;
    std::string text;
};

using tiletest::filesUnder;
using tiletest::tileCount;

// Gives each test a shown 320 by 240 editor on a page with one layer, a local tile server and a
// temporary folder. Events and messages are recorded in the order they arrive. A test sets
// GoogleCashe and then calls SetMode(8) to switch the tiles on; a second SetMode(8) switches them
// off again, so a test must know the present state before the call.
class EditorBackground : public ::testing::Test {
protected:
    EditorBackground()
    {
        control.useTileLibrary(kLibrary);
        // The tests count on this size: (319, 239) is the last window pixel and (160, 120) the
        // middle one.
        control.resize(320, 240);
        control.show();
        page = editortiles::useMetrePage(control);
        page->AddLayer();
        page->setCurrentLayerIndex(0);
        // At scale 100 a window pixel is one map unit, so window pixel (10, 20) lies at map point
        // (1010, 2020). The positions expected in the tests are worked out from this origin.
        page->SetViewCoord(1000, 2000);
        page->GridStep = 0; // the compass is the only drawing over the background
        control.OnEditorEvent = [this](TKivStradaED *, int code) { events.push_back(code); };
        control.showPlainMessage = [this](const std::string &caption, const std::string &text) {
            messages.push_back({caption, text});
        };
        // The sink is set by a free function and not on the control, so it does not go away with
        // the control. The lambda holds this, which is why the destructor has to clear it.
        SetMessageSink([this](std::string_view text) { messages.push_back({"", std::string(text)}); });
        settings.setTileUrl(server.urlTemplate());
        control.TileDownload = true;
    }
    ~EditorBackground() override { SetMessageSink({}); }

    // Writes a picture whose colours tell the position: red is 10 times x and green 10 times y, so
    // pixel (5, 3) is (50, 30, 200). Width and height must stay at 26 or less, or the products
    // pass 255 and no longer fit a colour channel.
    QString writeBmp(const QString &name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10 * x, 10 * y, 200));
        const std::string bytes = gdi::WriteBmp(image);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the local QFile goes out of scope on return, so the bytes are
        // written out before the caller hands the path to the editor.
        file.write(bytes.data(), qint64(bytes.size()));
        return file.fileName();
    }
    void choose(const QString &file)
    {
        // Answers the control's request for a picture file, which SetMode(3) makes. The lambda
        // keeps its own copy of the path, so the argument may be a temporary.
        control.choosePicture = [file] { return file; };
    }
    // This and the helpers below read the page member at the moment of the call. A test that
    // replaces the document must set page anew before it uses them.
    QRgb tilePixel(int i, int j, int level) const { return editortiles::tilePixel(control, *page, i, j, level); }
    int expectedLevel() const { return editortiles::expectedLevel(control, *page); }
    static void waitForTiles(const TKivStradaED &editor) { editortiles::waitForTiles(editor); }
    void waitForTiles() const { waitForTiles(control); }
    void expectTilesCoverTheWindow(int level) { editortiles::expectTilesCoverTheWindow(control, *page, level); }
    // Tiles on over a folder cache that keeps nothing, so that every picture asks the server.
    void showTilesFromTheServerOnly()
    {
        control.GoogleCashe = dir.filePath("tiles");
        // With nothing kept, a view shown earlier has to be requested again, so a later change of
        // the server's answer shows up at the next fetch.
        control.TileCaching = false;
        control.SetMode(8);
        waitForTiles();
        EXPECT_TRUE(control.get_TileBackground());
        EXPECT_TRUE(messages.empty());
    }
    void rightDrag(QPoint from, QPoint to) { editortiles::rightDrag(control, from, to); }

    // Members are destroyed in reverse order, so the control goes first, while the folder, the
    // server and the settings it works with still exist.
    tiletest::PrivateRegistry settings;
    TileServer server;
    QTemporaryDir dir;
    TKivStradaED control;
    // Not owned: the page belongs to the control's document and is gone once set_FileName replaces
    // that document.
    TMapPage *page = nullptr;
    // Tests compare the whole list, so an extra, missing or misplaced event fails them as much as
    // a wrong code.
    std::vector<int> events;
    std::vector<Message> messages;
};

} // namespace

// Loading and placing are two steps. SetMode(3) reads the file and leaves action 3 pending with
// the picture hidden; the left click gives the picture its position, shows it and ends the action.
TEST_F(EditorBackground, ABmpPictureIsLoadedThenPlacedByTheNextLeftClick)
{
    choose(writeBmp("picture.bmp", 6, 4));
    control.SetMode(3);
    // A reference to the page's own picture, so the checks after the click see the changed values
    // without fetching it again.
    TBMP &picture = page->BackgroundPicture();
    EXPECT_EQ(picture.get_Width(), 6);
    EXPECT_FALSE(picture.Visible) << "hidden until placed";
    EXPECT_EQ(control.editorCursor(), EditorCursor::AddBgImage);
    EXPECT_EQ(control.editor().pendingAction(), 3);
    EXPECT_EQ(events, (std::vector<int>{28, 29}));

    QTest::mouseClick(&control, Qt::RightButton, {}, {50, 50});
    EXPECT_EQ(control.editor().pendingAction(), 3) << "another button keeps it waiting";
    QTest::mouseClick(&control, Qt::LeftButton, {}, {10, 20});
    // The click is turned into map coordinates: view origin 1000 plus 10 pixels, and 2000 plus 20,
    // at one unit a pixel.
    EXPECT_EQ(picture.X, 1010);
    EXPECT_EQ(picture.Y, 2020);
    EXPECT_EQ(picture.Scale, 100);
    EXPECT_TRUE(picture.Visible);
    EXPECT_EQ(control.editorCursor(), EditorCursor::Default);
    EXPECT_EQ(control.editor().pendingAction(), 0);
    // The list was not cleared after loading: the first two codes come from SetMode(3), the last
    // two from the placing click.
    EXPECT_EQ(events, (std::vector<int>{28, 29, 3, 28}));
    const QImage frame = control.frame();
    EXPECT_EQ(frame.pixel(10, 20), qRgb(0, 0, 200)) << "the picture's top-left at the click";
    // The picture's last pixel: (15 - 10, 23 - 20) is (5, 3), which writeBmp coloured (50, 30,
    // 200). Together with the top-left pixel this shows that the picture is neither scaled nor
    // flipped.
    EXPECT_EQ(frame.pixel(15, 23), qRgb(50, 30, 200));
    EXPECT_TRUE(messages.empty());

    // The picture stays with its page.
    control.Document()->pages()->Add();
    control.SetActivePage(1);
    // The added page has a background picture object of its own, still empty, hence width 0.
    EXPECT_EQ(control.currentPage()->BackgroundPicture().get_Width(), 0);
    control.SetActivePage(0);
    EXPECT_EQ(control.currentPage()->BackgroundPicture().X, 1010);
    EXPECT_EQ(control.currentPage()->BackgroundPicture().get_Width(), 6);
}

// A failed load must change nothing, so a good picture is first loaded and placed. Its width,
// position and visibility then show whether the failure touched it.
TEST_F(EditorBackground, AFileThatIsNoBmpLeavesTheBackgroundAsItWas)
{
    choose(writeBmp("picture.bmp", 6, 4));
    control.SetMode(3);
    QTest::mouseClick(&control, Qt::LeftButton, {}, {10, 20});
    // Cleared so that the last check covers the failed loads alone: they fire no event at all, not
    // even the two that a successful load fires.
    events.clear();
    QFile text(dir.filePath("notes.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, no picture");
    text.close();
    // Two ways to fail: a file that opens but holds no BMP, and a path with no file. Both must
    // give the same message and leave no placement pending.
    for (const QString &file : {text.fileName(), dir.filePath("missing.bmp")}) {
        choose(file);
        control.SetMode(3);
        const TBMP &picture = page->BackgroundPicture();
        EXPECT_EQ(picture.get_Width(), 6);
        EXPECT_EQ(picture.X, 1010);
        EXPECT_TRUE(picture.Visible);
        EXPECT_EQ(control.editor().pendingAction(), 0);
        ASSERT_EQ(messages.size(), 1u);
        // rfind with position 0 tests for a beginning, as the rest of the text depends on the
        // file. Messages are in code page 1251 while this source is UTF-8, hence the conversion.
        EXPECT_EQ(messages[0].text.rfind(cp1251::fromUtf8("Не удалось прочитать рисунок: "), 0), 0u);
        messages.clear();
    }
    EXPECT_TRUE(events.empty());
}

// Follows one folder cache through a first fetch, a pan, a coarser scale, switching off and
// switching on without downloading. The server's request count shows at the end where the tiles
// came from.
TEST_F(EditorBackground, TilesFillTheViewAtTwoZoomLevelsAndAreKeptInAFolderCache)
{
    control.GoogleCashe = dir.filePath("cache/tiles"); // made when missing
    control.KLat = 0.5;                                 // the factors take part
    control.SetMode(8);
    waitForTiles();
    // The streamed part is evaluated just when the assertion fails, that is when there is a
    // message, so messages[0] exists.
    ASSERT_TRUE(messages.empty()) << messages[0].text;
    EXPECT_TRUE(control.get_TileBackground());
    EXPECT_EQ(control.tileCache(), nullptr) << "a folder needs no handle";
    EXPECT_EQ(events, (std::vector<int>{28, 29}));
    const int fine = expectedLevel();
    expectTilesCoverTheWindow(fine);
    EXPECT_FALSE(server.targets.isEmpty());
    rightDrag({250, 100}, {100, 100});
    // Dragging the map 150 pixels to the left moves the view to the right: 1000 + (250 - 100) =
    // 1150.
    EXPECT_EQ(page->GetViewCoord().x, 1150);
    expectTilesCoverTheWindow(fine);

    // A new scale is fetched at the next mouse-up; a right-button drag fetches on release.
    page->set_Scale(25);
    // The level depends on the page's scale, so it is worked out again after the change. From 100
    // to 25 is a factor of 4, or 2 squared, hence two levels fewer.
    const int coarse = expectedLevel();
    EXPECT_EQ(coarse, fine - 2) << "four times coarser";
    QTest::mouseClick(&control, Qt::LeftButton, {}, {5, 5});
    expectTilesCoverTheWindow(coarse);
    rightDrag({100, 100}, {60, 80});
    // At scale 25 a pixel spans 4 map units, so the 40 pixel drag moves the view by 160, from 1150
    // to 1310.
    EXPECT_EQ(page->GetViewCoord().x, 1150 + 40 * 4);
    expectTilesCoverTheWindow(coarse);

    const QStringList files = filesUnder(control.GoogleCashe);
    // One file for each request: no tile was asked for twice, and none that was fetched failed to
    // be stored.
    EXPECT_EQ(files.size(), server.targets.size());
    // Paths in the cache begin with the level's number, so this checks that tiles of both scales
    // were kept side by side.
    for (const QString &level : {QString::number(fine), QString::number(coarse)})
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString &f) { return f.startsWith(level + "/"); }))
            << level.toStdString();

    // Off: the picture hides; on again without downloading: the cached tiles come back.
    control.SetMode(8);
    EXPECT_FALSE(control.get_TileBackground());
    EXPECT_FALSE(page->BackgroundPicture().Visible);
    // Counted before the tiles come back on. An unchanged count afterwards, with the window
    // covered, means that the picture was built from the folder alone.
    const auto asked = server.targets.size();
    control.TileDownload = false;
    control.SetMode(8);
    EXPECT_TRUE(control.get_TileBackground());
    expectTilesCoverTheWindow(coarse);
    EXPECT_EQ(server.targets.size(), asked);
    EXPECT_TRUE(messages.empty());
}

// The cache is filled by one editor, closed by switching the tiles off, then opened by a second
// editor that cannot get anything from the server.
TEST_F(EditorBackground, TilesAreKeptInACompactCacheAndReopenWithoutTheServer)
{
    const QString tlz = dir.filePath("cache/map.tlz");
    control.GoogleCashe = tlz;
    control.SetMode(8);
    // Unlike a folder, a compact cache is an open file with a handle, which is there as soon as
    // SetMode(8) returns.
    ASSERT_NE(control.tileCache(), nullptr);
    const int level = expectedLevel();
    expectTilesCoverTheWindow(level);
    ASSERT_TRUE(messages.empty()) << messages[0].text;
    EXPECT_EQ(tileCount(tlz), server.targets.size());
    // The cache folder holds the one file, so no loose tiles and no side files lie next to it even
    // while it is open.
    EXPECT_TRUE(filesUnder(dir.filePath("cache")) == QStringList{"map.tlz"});
    control.SetMode(8);
    EXPECT_EQ(control.tileCache(), nullptr) << "switching off disconnects";

    // Another editor, later, with the server gone and downloading off.
    server.status = 500;
    // A request that slipped through would get an error from the server and would also raise this
    // count.
    const auto asked = server.targets.size();
    TKivStradaED again;
    again.useTileLibrary(kLibrary);
    // Size, page and view must equal those of the first editor. The expected pixels below are
    // computed from the first editor and hold for the second just because both look at the same
    // place.
    again.resize(control.size());
    again.showPlainMessage = control.showPlainMessage;
    TMapPage *second = editortiles::useMetrePage(again);
    second->AddLayer();
    second->SetViewCoord(1000, 2000);
    again.GoogleCashe = tlz;
    again.SetMode(8);
    waitForTiles(again);
    ASSERT_TRUE(messages.empty());
    // Opposite corners are compared, so a picture that is shifted or filled only in part does not
    // pass.
    EXPECT_EQ(second->BackgroundPicture().bitmap().pixel(0, 0), tilePixel(0, 0, level));
    EXPECT_EQ(second->BackgroundPicture().bitmap().pixel(319, 239), tilePixel(319, 239, level));
    EXPECT_EQ(server.targets.size(), asked);
}

// The ending is compared with its case: the upper-case name is taken for a folder, which is
// created under that very name and filled with tile files.
TEST_F(EditorBackground, OnlyALowerCaseTlzIsACompactCache)
{
    control.GoogleCashe = dir.filePath("maps.TLZ");
    control.SetMode(8);
    waitForTiles();
    EXPECT_TRUE(control.get_TileBackground());
    EXPECT_EQ(control.tileCache(), nullptr);
    EXPECT_TRUE(QFileInfo(dir.filePath("maps.TLZ")).isDir());
    EXPECT_FALSE(filesUnder(dir.filePath("maps.TLZ")).isEmpty());
}

TEST_F(EditorBackground, WithoutACacheOrTheLibraryTilesStayOff)
{
    // Set by hand, without any picture loaded, so that the value read after SetMode(8) shows that
    // the call itself hid it.
    page->BackgroundPicture().Visible = 1;
    control.SetMode(8);
    EXPECT_FALSE(control.get_TileBackground());
    EXPECT_FALSE(page->BackgroundPicture().Visible) << "no cache configured: only hides the picture";
    EXPECT_EQ(events, (std::vector<int>{28, 29}));
    EXPECT_TRUE(messages.empty());

    // Nothing exists at this path, so the library cannot be loaded. The version query then answers
    // with a text instead of failing.
    control.useTileLibrary(dir.filePath("program/tilebridge.so"));
    EXPECT_EQ(control.tileLibrary().DllVersion(), "Library Tilebridge.dll inaccessible");
    control.GoogleCashe = dir.filePath("tiles");
    control.SetMode(8);
    EXPECT_FALSE(control.get_TileBackground());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Компонент недоступен"));
    EXPECT_EQ(messages[0].text, cp1251::fromUtf8("Не найден модуль связи с Google. Загрузите библиотеку "
                                                 "Tilebridge.dll с сайта разработчика."));
    // Both attempts are in the list. Each fires 28 and 29, though neither switches the tiles on.
    EXPECT_EQ(events, (std::vector<int>{28, 29, 28, 29}));
    // The missing library is noticed before the cache is prepared, so no empty folder is left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tiles")));
    QTest::mouseClick(&control, Qt::LeftButton, {}, {5, 5}); // nothing to reload
    EXPECT_TRUE(server.targets.isEmpty());
}

// A cache that cannot be used is told at once and leaves the tiles off and the page's
// background as it was.
TEST_F(EditorBackground, BadCachesLeaveTheBackgroundAsItWas)
{
    choose(writeBmp("picture.bmp", 6, 4));
    control.SetMode(3);
    QTest::mouseClick(&control, Qt::LeftButton, {}, {10, 20});
    // A plain file where the path needs a folder: "plain-file/tiles" cannot be created below it.
    QFile blocker(dir.filePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile notSqlite(dir.filePath("broken.tlz"));
    ASSERT_TRUE(notSqlite.open(QIODevice::WriteOnly));
    // The content matters: SQLite accepts an empty file as a new database, so the file is filled
    // with bytes that lack its header.
    notSqlite.write(QByteArray(4096, 'x'));
    notSqlite.close();

    struct Case {
        const char *name;
        QString cache;
        const char *message;
    };
    // The messages are given by their beginnings and compared as such.
    const Case cases[] = {
        {"a folder that cannot be made", dir.filePath("plain-file/tiles"), "Не удалось создать папку кэша карт "},
        {"a .tlz that is no SQLite file", notSqlite.fileName(), "Файл "},
    };
    for (const Case &c : cases) {
        messages.clear();
        events.clear();
        control.GoogleCashe = c.cache;
        control.SetMode(8);
        // No fetch is expected here. Waiting all the same gives a wrongly started one the time to
        // show itself in the checks below.
        waitForTiles();
        EXPECT_FALSE(control.get_TileBackground()) << c.name;
        EXPECT_EQ(control.tileCache(), nullptr) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Ошибка")) << c.name;
        EXPECT_EQ(messages[0].text.rfind(cp1251::fromUtf8(c.message), 0), 0u) << c.name;
        EXPECT_EQ(events, (std::vector<int>{28, 29})) << c.name;
        const TBMP &picture = page->BackgroundPicture();
        EXPECT_EQ(picture.get_Width(), 6) << c.name;
        // 1010 is where the click placed the picture. A tile picture would stand at the view's
        // origin, 1000.
        EXPECT_EQ(picture.X, 1010) << c.name;
        EXPECT_TRUE(picture.Visible) << c.name;
    }
}

// A first fetch that fails is told once; the tiles stay on, and the picture covers the view
// with what the fetch drew (white: no tile came), in place of the page's own picture.
TEST_F(EditorBackground, AFailedFirstFetchKeepsTheTilesOnAndPlacesThePicture)
{
    choose(writeBmp("picture.bmp", 6, 4));
    control.SetMode(3);
    QTest::mouseClick(&control, Qt::LeftButton, {}, {10, 20});
    // Listening on port 0 makes the system pick a free port; after close nothing answers there.
    // The address has to be built in between, since serverPort gives 0 once the server no longer
    // listens.
    QTcpServer dead;
    ASSERT_TRUE(dead.listen(QHostAddress::LocalHost, 0));
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(dead.serverPort());
    dead.close();

    struct Case {
        const char *name;
        QString url;
        int status;
        QByteArray body;
    };
    // The three stages at which a fetch can fail: no connection, an error status, and a good
    // status with a body that is no image. The first case goes to the dead port, so its status and
    // body play no part.
    const Case cases[] = {
        {"a server that is gone", deadUrl, 200, {}},
        {"an unreachable tile", server.urlTemplate(), 404, {}},
        {"a tile that is no picture", server.urlTemplate(), 200, "<html>offline</html>"},
    };
    for (const Case &c : cases) {
        // The tiles stay on after a failure, so from the second case on they must be switched off
        // first; otherwise the SetMode(8) below would switch them off instead of starting a first
        // fetch.
        if (control.get_TileBackground()) control.SetMode(8);
        ASSERT_FALSE(control.get_TileBackground()) << c.name;
        messages.clear();
        events.clear();
        settings.setTileUrl(c.url);
        server.status = c.status;
        server.body = c.body;
        control.GoogleCashe = dir.filePath("tiles");
        control.SetMode(8);
        waitForTiles();
        EXPECT_TRUE(control.get_TileBackground()) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Ошибка")) << c.name;
        EXPECT_EQ(messages[0].text,
                  cp1251::fromUtf8("Не удалось загрузить фон: сервер карт не ответил или прислал не изображение."))
            << c.name;
        EXPECT_EQ(events, (std::vector<int>{28, 29})) << c.name;
        const TBMP &picture = page->BackgroundPicture();
        EXPECT_TRUE(picture.Visible) << c.name;
        // The view's origin, not the 1010 and 2020 of the page's own picture, so the tile picture
        // has taken its place.
        EXPECT_EQ(picture.X, 1000) << c.name;
        EXPECT_EQ(picture.Y, 2000) << c.name;
        EXPECT_EQ(picture.Scale, page->get_Scale()) << c.name;
        // An assertion that ends the test, because the pixel read next needs a picture of the
        // window's size.
        ASSERT_EQ(picture.bitmap().size(), control.size()) << c.name;
        EXPECT_EQ(picture.bitmap().pixel(160, 120), qRgb(255, 255, 255)) << c.name;
        // Painting shows the fetched picture, not the page's own one under it.
        EXPECT_EQ(control.grab().toImage().pixel(12, 22), qRgb(255, 255, 255)) << c.name;
    }
    EXPECT_TRUE(filesUnder(dir.filePath("tiles")).isEmpty()) << "nothing that is no picture is kept";
}

// While the tiles are on, a failing reload is told once; each failed picture is placed at
// the view it was fetched for.
TEST_F(EditorBackground, AFailingReloadIsToldOnceAndPlacesEachPictureAtItsView)
{
    // Begins with a successful fetch, so the failures that follow are reloads and not a failed
    // first fetch.
    showTilesFromTheServerOnly();
    EXPECT_TRUE(filesUnder(dir.filePath("tiles")).isEmpty());
    server.status = 503;
    for (int step = 1; step <= 2; ++step) {
        // Each drag moves the view by 100 in both directions: X is 1100 after the first step and
        // 1200 after the second. Both fetches fail, yet one message is expected.
        rightDrag({100, 100}, {0, 0});
        waitForTiles();
        const TBMP &picture = page->BackgroundPicture();
        EXPECT_EQ(picture.X, page->GetViewCoord().x) << step;
        EXPECT_EQ(picture.Y, page->GetViewCoord().y) << step;
        EXPECT_EQ(picture.X, 1000 + step * 100) << step;
        EXPECT_TRUE(picture.Visible) << step;
        EXPECT_EQ(picture.bitmap().pixel(160, 120), qRgb(255, 255, 255)) << step;
    }
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(control.get_TileBackground());
    // One good fetch in between makes the next failure count as news: the failure after it brings
    // the second message.
    server.status = 200;
    rightDrag({100, 100}, {90, 100});
    expectTilesCoverTheWindow(expectedLevel());
    server.status = 503;
    rightDrag({100, 100}, {0, 0});
    waitForTiles();
    EXPECT_EQ(messages.size(), 2u) << "told again after a success";
}

// Whatever changes the view, the tiles of the new view come without a mouse-up, and the
// window goes on taking events while they are fetched.
TEST_F(EditorBackground, TheTilesFollowEveryChangeOfTheView)
{
    TMapNavigate x;
    TMapNavigate y;
    control.set_XNavigator(&x);
    control.set_YNavigator(&y);
    control.GoogleCashe = dir.filePath("tiles");
    control.SetMode(8);
    expectTilesCoverTheWindow(expectedLevel());
    struct Change {
        const char *name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a right-button drag, the button still held",
         [&] {
             // The button is pressed and not released, so the tiles must come from the move alone.
             // The move event is built by hand to carry the right button as held.
             QTest::mousePress(&control, Qt::RightButton, {}, {200, 100});
             QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), control.mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                              Qt::RightButton, Qt::NoModifier);
             QApplication::sendEvent(&control, &move);
         }},
        {"the release of that drag", [&] { QTest::mouseRelease(&control, Qt::RightButton, {}, {40, 30}); }},
        {"a zoom out by the scale", [&] { page->set_Scale(25); control.Paint(); }},
        {"a zoom in by the scale", [&] { page->set_Scale(200); control.Paint(); }},
        {"a script's view change", [&] { page->SetViewCoord(-70000, 45000); control.Paint(); }},
        {"the navigators",
         [&] {
             x.SetCoord(0, 0, 3);
             y.SetCoord(0, 0, 2);
             control.Navigate();
         }},
    };
    for (const Change &change : changes) {
        const MapPoint before = page->GetViewCoord();
        const std::int32_t zoom = page->get_Scale();
        const auto asked = server.targets.size();
        change.make();
        // The release changes neither view nor scale, as the drag has already moved the map. It is
        // let through by the word "release" in its name, so that word must stay if the case is
        // renamed.
        EXPECT_TRUE(before.x != page->GetViewCoord().x || before.y != page->GetViewCoord().y ||
                    zoom != page->get_Scale() || std::string(change.name).find("release") != std::string::npos)
            << change.name;
        SCOPED_TRACE(change.name);
        expectTilesCoverTheWindow(expectedLevel());
        // A pan may be covered by tiles already in the cache, so new requests are demanded just
        // when the scale has changed.
        if (zoom != page->get_Scale()) {
            EXPECT_GT(server.targets.size(), asked) << "new tiles fetched";
        }
    }
    EXPECT_TRUE(messages.empty());
}

// On any page, the ground under a window pixel moves with the map: after a pan the tiles
// show at a pixel what they showed where that place was before. The default page's
// geography makes a map point a centimetre, finer than the finest tiles.
TEST_F(EditorBackground, TheTilesMoveWithTheMap)
{
    // An empty name puts a new default document in place of the old one. The old page pointer is
    // void after it, so page is set anew and the view and grid settings of the fixture are
    // repeated.
    control.set_FileName(QString());
    page = control.currentPage();
    page->SetViewCoord(1000, 2000);
    page->GridStep = 0;
    EXPECT_NEAR(TKivStradaED::tileScaleOf(*page, 1.0).cmPerWindowPixel, 1.0, 0.01);
    control.GoogleCashe = dir.filePath("tiles");
    control.SetMode(8);
    expectTilesCoverTheWindow(expectedLevel());
    // A deep copy, so that the reload after the pan cannot alter the picture kept for comparison.
    const QImage before = page->BackgroundPicture().bitmap().copy();
    // The map moves 60 pixels left and 40 up, so what is now at (i, j) was at (i + 60, j + 40)
    // before.
    rightDrag({200, 150}, {140, 110});
    ASSERT_EQ(page->GetViewCoord().x, 1060);
    ASSERT_EQ(page->GetViewCoord().y, 2040);
    expectTilesCoverTheWindow(expectedLevel());
    const QImage after = page->BackgroundPicture().bitmap();
    // The same place, give or take the pixel a rounding may move it by.
    const auto samePlace = [&](int i, int j) {
        // Looks at the nine pixels around the expected one, which allows for a rounding of one
        // pixel each way.
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                if (after.pixel(i, j) == before.pixel(i + 60 + di, j + 40 + dj)) return true;
        return false;
    };
    // (258, 198) is the furthest point that can be tested: with the shift and the extra pixel it
    // reaches (319, 239), the last pixel of the earlier picture.
    for (const auto &[i, j] : {std::pair{1, 1}, {100, 50}, {200, 150}, {258, 198}, {30, 190}})
        EXPECT_TRUE(samePlace(i, j)) << i << "," << j;
}

// The stalled server keeps the fetch open through all the checks, so whatever works here works
// without the tiles having arrived.
TEST_F(EditorBackground, FetchingTilesLeavesTheWindowFree)
{
    control.GoogleCashe = dir.filePath("tiles");
    server.stall = true; // the server takes the requests and never answers
    control.SetMode(8);
    EXPECT_TRUE(control.get_TileBackground());
    EXPECT_TRUE(control.tilesLoading()) << "the window's thread does not wait for the tiles";
    // Requests arrive while events are processed, so the test waits for the first one. The pan
    // below then surely takes place during a fetch.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.targets.isEmpty(); }));
    // Meanwhile the window pans and paints.
    rightDrag({100, 100}, {50, 100});
    EXPECT_EQ(page->GetViewCoord().x, 1050);
    EXPECT_TRUE(control.tilesLoading());
    server.stall = false;
}

// With downloading off, a view the cache does not cover tells the user once what to turn on,
// and the tiles stay on.
TEST_F(EditorBackground, WithDownloadingOffAMissingTileIsToldOnce)
{
    // Overrides the fixture's setting. The cache folder is empty, so no view in this test can be
    // covered.
    control.TileDownload = false;
    control.GoogleCashe = dir.filePath("tiles");
    control.SetMode(8);
    waitForTiles();
    EXPECT_TRUE(control.get_TileBackground());
    EXPECT_TRUE(page->BackgroundPicture().Visible);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Фон карты"));
    // Looked for as parts of the text: the message must say that downloading is off and name the
    // option to turn on.
    EXPECT_NE(messages[0].text.find(cp1251::fromUtf8("загрузка с сервера выключена")), std::string::npos);
    EXPECT_NE(messages[0].text.find(cp1251::fromUtf8("\"Закачивать недостающие данные с сервера Google\"")),
              std::string::npos);
    // Two more uncovered views, one by a pan and one by a scale change, must add no message.
    rightDrag({100, 100}, {0, 0});
    waitForTiles();
    page->set_Scale(50);
    control.Paint();
    waitForTiles();
    EXPECT_EQ(messages.size(), 1u) << "once";
    EXPECT_TRUE(server.targets.isEmpty());
}

// A server that stops answering while the tiles are shown is told once.
TEST_F(EditorBackground, AStoppedServerIsToldOnce)
{
    showTilesFromTheServerOnly();
    expectTilesCoverTheWindow(expectedLevel());
    QTcpServer stopped;
    ASSERT_TRUE(stopped.listen(QHostAddress::LocalHost, 0));
    // The address is changed while the tiles are on, so the next fetch must already use it. Port
    // and closing work as for the dead server above.
    settings.setTileUrl(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(stopped.serverPort()));
    stopped.close();
    for (const int step : {1, 2, 3}) {
        // A step of 400 is more than the window's 320 pixels, so each view shows ground that the
        // one before did not.
        page->SetViewCoord(1000 + step * 400, 2000);
        control.Paint();
        waitForTiles();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Ошибка"));
    EXPECT_EQ(messages[0].text, cp1251::fromUtf8("Не удалось загрузить фон: сервер карт не ответил или прислал не изображение."));
    EXPECT_TRUE(control.get_TileBackground());
}

// A document replaced while tiles are fetched (here by a timer that fires during the fetch
// started by a mouse-up) is never touched afterwards, nor its page: the picture goes nowhere.
TEST_F(EditorBackground, ADocumentReplacedWhileTilesAreFetchedIsNotTouched)
{
    showTilesFromTheServerOnly();
    page->SelectionFrame = {10, 10, 50, 50};
    page->FrameArmed = true;     // the mouse-up reads its page after the reload
    const auto asked = server.targets.size();
    // The timer fires when events are next processed, which is to happen while the tiles are being
    // fetched. ASSERT_TRUE in the lambda leaves just the lambda, not the test.
    QTimer::singleShot(0, &control, [&] { ASSERT_TRUE(control.set_FileName(QString())); });
    // No Paint follows, so the new view is first noticed by the mouse-up of the click, and the
    // fetch starts there.
    page->SetViewCoord(5000, 2000);
    QTest::mouseClick(&control, Qt::LeftButton, {}, {5, 5});
    waitForTiles();
    // The old page is gone by now, so page is compared as an address and not read. It is read
    // again once it points to the new page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.currentPage() != page; }));
    EXPECT_GT(server.targets.size(), asked);
    // The new document's page gets the tiles of its own view.
    page = control.currentPage();
    page->GridStep = 0;
    control.Paint();
    expectTilesCoverTheWindow(expectedLevel());
}

TEST_F(EditorBackground, TheProxyTextJoinsTheFourFields)
{
    // Empty fields keep their colons, and the port is 80 unless set.
    EXPECT_EQ(control.proxyText(), ":80::");
    control.TileProxy = "proxy.local";
    control.TileProxyPort = 3128;
    control.TileProxyUser = "ivan";
    // The colon inside the password is passed on as it is. The password comes last, so the first
    // three colons still separate the fields.
    control.TileProxyPassword = "p:w";
    EXPECT_EQ(control.proxyText(), "proxy.local:3128:ivan:p:w");
}

// A picture of the tile background in a real window, kept with the build; only under Xvfb.
TEST_F(EditorBackground, Screenshot)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    control.resize(640, 480);
    control.GoogleCashe = dir.filePath("tiles");
    control.SetMode(8);
    waitForTiles();
    ASSERT_TRUE(control.get_TileBackground());
    // Gives the window system time to show and paint the window before it is grabbed.
    QTest::qWait(300);
    const QImage shot = control.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/map-editor-tiles.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}
