// The map tiles as the user reaches them in the environment: the tile address, cache and
// "Download" box set in the settings window, the editor window's tile and scale buttons, a
// pan by the right button, and the tile server program started and stopped beside it.
#include "IdeFixture.h"

#include "ide/ComponentPalette.h"
#include "ide/MapEditorControl.h"
#include "ide/UQPSettings.h"
#include "platform/registry/Registry.h"
#include "tests/mapctl_tiles/EditorTiles.h"
#include "tests/platform_kivdialogs/ModalDriver.h"
#include "tests/platform_tilebridge/TileTestSupport.h"
#include "tests/support/DialogSequence.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

// Answers a message box of the map editor: it must have this caption and hold this text.
std::function<void(QDialog &)> expectNotice(const char *caption, const char *text)
{
    return [caption, text](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        ASSERT_TRUE(box) << dialog.windowTitle().toStdString();
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(caption));
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(text))) << box->text().toStdString();
        box->accept();
    };
}

} // namespace

class MapTiles : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        server.start(QStringLiteral(QP_TILESERVER_PROGRAM), {QStringLiteral("0")});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(server.waitForReadyRead(10000));
        // The program prints the address template of the port it listens on.
        address = QString::fromUtf8(server.readLine()).trimmed();
        ASSERT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:"))) << address.toStdString();

        map = editor->MapControl;
        map->useTileLibrary(QStringLiteral(QP_TILEBRIDGE_LIBRARY));
        page = editortiles::useMetrePage(*map);
        page->SetViewCoord(1000, 2000);
        page->GridStep = 0; // the compass is the only drawing over the tiles
        editor->resize(700, 500);
        editor->show();
        editor->PageControl1->setCurrentIndex(TMapWin::MapPageIndex);
        // The settings window as the program makes it.
        activeX = std::make_unique<PaletteActiveXList>(*main->Palette, classes);
        settingsWindow = std::make_unique<TSettings>(editor->CodeEditor, *activeX, classes, main.get());
        settingsWindow->MapControl = map;
        main->SettingsWindow = settingsWindow.get();
    }
    void TearDown() override
    {
        main->SettingsWindow = nullptr;
        settingsWindow.reset();
        activeX.reset();
        stopServer();
        IdeFixture::TearDown();
    }
    void stopServer()
    {
        if (server.state() == QProcess::NotRunning) return;
        server.kill();
        server.waitForFinished();
    }
    // "Настройки" with the map page's fields as a user types them, confirmed by "Ok".
    void setTiles(bool download)
    {
        ModalDriver driver([&](QDialog &dialog) {
            auto *settings = dynamic_cast<TSettings *>(&dialog);
            ASSERT_TRUE(settings);
            settings->PageControl1->setCurrentIndex(2);
            settings->GCashe->setText(dir.filePath(QStringLiteral("tiles")));
            settings->GTileUrl->setText(address);
            settings->GDownload->setChecked(download);
            settings->OkClick();
        });
        main->ShowSettings(0);
        ASSERT_TRUE(driver.answered());
    }
    void expectTilesCoverTheWindow()
    {
        editortiles::expectTilesCoverTheWindow(*map, *page, editortiles::expectedLevel(*map, *page));
    }

    tiletest::PrivateRegistry settings;
    QProcess server;
    QString address;
    registry::Registry classes;
    std::unique_ptr<PaletteActiveXList> activeX;
    std::unique_ptr<TSettings> settingsWindow;
    MapEditorControl *map = nullptr;
    TMapPage *page = nullptr;
};

TEST_F(MapTiles, TheTilesFollowThePanAndTheZoomAndEachFailureIsToldOnce)
{
    // "Download" is off at first: the empty cache is told once, however the view moves.
    setTiles(false);
    {
        DialogSequence notices({expectNotice("Фон карты", "загрузка с сервера выключена")});
        editor->SpeedButton18->click();
        ASSERT_TRUE(map->TileBackground());
        editortiles::waitForTiles(*map);
        editortiles::rightDrag(*map, {200, 150}, {150, 120});
        editortiles::waitForTiles(*map);
        editor->SpeedButton13->click();
        editortiles::waitForTiles(*map);
    }
    EXPECT_TRUE(editor->SpeedButton18->isChecked());
    EXPECT_TRUE(tiletest::filesUnder(dir.filePath(QStringLiteral("tiles"))).isEmpty())
        << "nothing was downloaded";

    // With downloading on, the next pan brings the server's tiles of the new view.
    setTiles(true);
    editortiles::rightDrag(*map, {200, 150}, {120, 100});
    expectTilesCoverTheWindow();
    EXPECT_FALSE(tiletest::filesUnder(dir.filePath(QStringLiteral("tiles"))).isEmpty());

    // A zoom out by the tool bar: coarser tiles cover the whole view, not the old picture shrunk.
    const int fine = editortiles::expectedLevel(*map, *page);
    const std::int32_t zoom = page->get_Scale();
    editor->SpeedButton12->click();
    ASSERT_LT(page->get_Scale(), zoom);
    EXPECT_LT(editortiles::expectedLevel(*map, *page), fine);
    expectTilesCoverTheWindow();

    // The server stops: told once, while the last tiles stay on.
    stopServer();
    {
        DialogSequence notices(
            {expectNotice("Ошибка", "Не удалось загрузить фон: сервер карт не ответил или прислал не изображение.")});
        for (const int step : {1, 2, 3}) {
            editortiles::rightDrag(*map, {300, 200}, {300 - 90 * step, 200});
            editortiles::waitForTiles(*map);
        }
    }
    EXPECT_TRUE(map->TileBackground());
    EXPECT_TRUE(page->BackgroundPicture().Visible);
}
