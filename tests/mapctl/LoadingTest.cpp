// Loading documents by file name: local files, "http:" copies fetched from a server on
// 127.0.0.1, and the non-visual holder.
#include "LocalHttpServer.h"
#include "MapCtlTestSupport.h"

#include "mapctl/HttpCache.h"
#include "mapctl/TKivStrada.h"
#include "mapctl/TKivStradaNV.h"
#include "mapctl/THTTPEX.h"
#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int boxCount(TMapDocument *doc)
{
    return doc->pages()->get_Page(0)->get_Layer(0) ? doc->pages()->get_Page(0)->get_Layer(0)->get_Count() : 0;
}

struct Loading : ::testing::Test {
    QTemporaryDir dir;
    TKivStrada view;
    RecordedMessages messages;
    Loading()
    {
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The copy a name gets, starting from an empty cache.
    QString copyOf(const QString &name) { return mapview::CacheFileName(mapview::CacheFolder(), name); }
};

// A document without pages leaves the layers list empty: it shows no page of the document
// before it, whose layers it could otherwise still hide and show.
TEST_F(Loading, ADocumentWithoutPagesEmptiesTheLayersList)
{
    ASSERT_TRUE(view.set_FileName(saveDocumentWithBox(dir, "plan.kvs", 100, 50, 200, 101)));
    ASSERT_NE(view.layersEditor()->get_MapPage(), nullptr);
    auto *empty = new TMapDocument;
    const QString file = dir.filePath("empty.kvs");
    ASSERT_EQ(empty->SaveToFile(file), TMapDocument::SaveOk);
    empty->Release();

    ASSERT_TRUE(view.set_FileName(file));
    EXPECT_EQ(view.currentPage(), nullptr);
    EXPECT_EQ(view.layersEditor()->get_MapPage(), nullptr);
}

TEST_F(Loading, LocalFileOpensWithTheContentCentreAtTheTopLeft)
{
    const QString file = saveDocumentWithBox(dir, "plan.kvs", 100, 50, 200, 101);
    ASSERT_TRUE(view.set_FileName(file));
    EXPECT_EQ(view.FileName(), file);
    EXPECT_EQ(boxCount(view.Document()), 1);
    const MapPoint origin = view.currentPage()->GetViewCoord();
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 100);
    EXPECT_EQ(view.layersEditor()->get_MapPage(), view.currentPage());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(Loading, AFailedOpenKeepsTheDocumentAndTheName)
{
    const QString file = saveDocumentWithBox(dir, "plan.kvs", 0, 0, 10, 10);
    ASSERT_TRUE(view.set_FileName(file));
    TMapDocument *doc = view.Document();
    const QString broken = dir.filePath("broken.kvs");
    writeFile(broken, "not a map");
    EXPECT_FALSE(view.set_FileName(broken));
    EXPECT_FALSE(view.set_FileName(dir.filePath("missing.kvs")));
    EXPECT_EQ(view.FileName(), file);
    EXPECT_EQ(view.Document(), doc);
    EXPECT_EQ(boxCount(doc), 1);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{LoadErrorMessage(2), LoadErrorMessage(1)}));
}

TEST_F(Loading, EmptyNameGivesANewOnePageDocument)
{
    ASSERT_TRUE(view.set_FileName(saveDocumentWithBox(dir, "plan.kvs", 0, 0, 10, 10)));
    view.Document()->pages()->Add();
    // A script may keep the old document; it no longer paints into the view.
    TMapDocument *old = view.Document();
    old->AddRef();
    ASSERT_TRUE(view.set_FileName(""));
    EXPECT_NE(view.Document(), old);
    EXPECT_EQ(view.Document()->pages()->get_Count(), 1);
    EXPECT_EQ(view.FileName(), "");
    EXPECT_EQ(view.layersEditor()->get_MapPage(), view.currentPage());
    EXPECT_EQ(old->pages()->get_Page(0)->window().target, nullptr);
    EXPECT_FALSE(old->OnPaint);
    old->pages()->get_Page(0)->Paint();
    old->Release();
}

TEST_F(Loading, HttpNameIsFetchedIntoItsCopy)
{
    LocalHttpServer server;
    server.body = fileBytes(saveDocumentWithBox(dir, "plan.kvs", 100, 50, 200, 101));
    // The progress box shows while the fetch runs: grey box, black frames, empty bar.
    QImage during;
    server.onRequest = [&] { during = view.frame(); };
    const QString name = server.url("/Maps/Plan.KVS").replace("http:", "HTTP:");
    const QString copy = copyOf(name);
    QFile::remove(copy);

    ASSERT_TRUE(view.set_FileName(name));
    EXPECT_EQ(server.paths, QList<QByteArray>{"/Maps/Plan.KVS"});
    EXPECT_EQ(view.FileName(), copy);
    EXPECT_TRUE(copy.endsWith("-plan.kvs"));
    EXPECT_EQ(fileBytes(copy), server.body);
    EXPECT_EQ(boxCount(view.Document()), 1);
    EXPECT_EQ(view.currentPage()->GetViewCoord().x, 200);
    EXPECT_EQ(view.loadProgress(), 100);

    ASSERT_FALSE(during.isNull());
    const int bx = (400 - 140) / 2, barX = (400 - 104) / 2, barY = (300 - 20) / 2;
    const QRgb grey = qRgb(0xAF, 0xAF, 0xAF);
    EXPECT_EQ(during.pixel(bx, (300 - 50) / 2 - 30), qRgb(0, 0, 0));     // outer frame corner
    EXPECT_EQ(during.pixel(bx + 5, (300 - 50) / 2 - 25), grey);          // box fill
    EXPECT_EQ(during.pixel(bx + 139, barY + 49), qRgb(0, 0, 0));         // last frame pixel
    EXPECT_EQ(during.pixel(barX, barY + 10), qRgb(0, 0, 0));             // bar frame
    EXPECT_EQ(during.pixel(barX + 2, barY + 10), grey);                  // progress 0: no red
    EXPECT_NE(view.frame().pixel(bx + 5, (300 - 50) / 2 - 25), grey);    // gone afterwards
}

TEST_F(Loading, CachedCopyIsUsedWithoutAFetch)
{
    LocalHttpServer server;
    const QString name = server.url("/cached.kvs");
    const QString copy = copyOf(name);
    writeFile(copy, fileBytes(saveDocumentWithBox(dir, "c.kvs", 0, 0, 30, 30)));
    ASSERT_TRUE(view.set_FileName(name));
    EXPECT_EQ(server.requests, 0);
    EXPECT_EQ(view.FileName(), copy);
    EXPECT_EQ(boxCount(view.Document()), 1);

    // Without caching the copy is fetched again.
    view.HTTPCaching = false;
    server.body = fileBytes(saveDocumentWithBox(dir, "d.kvs", 5, 5, 10, 10));
    ASSERT_TRUE(view.set_FileName(name));
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(fileBytes(copy), server.body);
}

TEST_F(Loading, FailedFetchesKeepThePreviousCopyAndDocument)
{
    LocalHttpServer server;
    const QString name = server.url("/kept.kvs");
    const QString copy = copyOf(name);
    const QByteArray previous = fileBytes(saveDocumentWithBox(dir, "p.kvs", 0, 0, 30, 30));
    writeFile(copy, previous);
    view.HTTPCaching = false;
    TMapDocument *doc = view.Document();

    server.status = 404;
    server.body = "not here";
    EXPECT_FALSE(view.set_FileName(name));

    server.status = 200;
    server.body = QByteArray(4096, 'x');
    view.HTTPMaxBytes = 1000;
    EXPECT_FALSE(view.set_FileName(name));

    view.HTTPMaxBytes = THTTPEX::DefaultMaxBytes;
    server.stall = true;
    view.HTTPTimeoutMs = 200;
    EXPECT_FALSE(view.set_FileName(name));

    EXPECT_EQ(server.requests, 3);
    EXPECT_EQ(messages.texts, std::vector<std::string>(3, "Error loading map!"));
    EXPECT_EQ(fileBytes(copy), previous);
    EXPECT_EQ(QDir(mapview::CacheFolder()).entryList({QFileInfo(copy).fileName() + "*"}, QDir::Files), QStringList{QFileInfo(copy).fileName()});
    EXPECT_EQ(view.Document(), doc);
    EXPECT_EQ(view.FileName(), "");
    EXPECT_EQ(view.loadProgress(), 100);
}

TEST(Download, RefusesAddressesThatAreNotHttp)
{
    QTemporaryDir dir;
    THTTPEX http({});
    http.SetFileName(dir.filePath("x"));
    QString error;
    EXPECT_FALSE(http.Get("file:///etc/passwd", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(http.Get("http://", &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

TEST(Download, ReportsItsProgress)
{
    LocalHttpServer server;
    server.body = QByteArray(3 * 1024 * 1024, 'k');
    QTemporaryDir dir;
    THTTPEX http({});
    http.SetFileName(dir.filePath("copy"));
    int sends = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> packets;
    http.OnAboutToSend = [&] {
        EXPECT_EQ(server.requests, 0) << "before the request";
        ++sends;
    };
    http.OnPacketRecvd = [&](std::int64_t received, std::int64_t total) { packets.emplace_back(received, total); };
    ASSERT_TRUE(http.Get(server.url("/big")));
    EXPECT_EQ(sends, 1);
    ASSERT_FALSE(packets.empty());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].second, server.body.size());
        EXPECT_LE(packets[i].first, server.body.size());
        if (i > 0) {
            EXPECT_GT(packets[i].first, packets[i - 1].first);
        }
    }
}

// A copy downloaded onto a disk that fills up fails with the reason and leaves the copy
// before it whole, with no piece of the new one beside it.
TEST(Download, ADiskThatFillsUpKeepsTheOldCopy)
{
    LocalHttpServer server;
    server.body = QByteArray(40000, 'n');
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy");
    const QByteArray previous(20000, 'o');
    writeFile(copy, previous);
    for (const std::int64_t limit : FailingDisk::limitsBelow(server.body.size())) {
        THTTPEX http({});
        http.SetFileName(copy);
        QString error;
        {
            FailingDisk disk(limit);
            EXPECT_FALSE(http.Get(server.url("/doc"), &error)) << "limit " << limit;
        }
        EXPECT_FALSE(error.isEmpty()) << "limit " << limit;
        EXPECT_EQ(fileBytes(copy), previous) << "limit " << limit;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"copy"}) << "limit " << limit;
    }
    THTTPEX http({});
    http.SetFileName(copy);
    ASSERT_TRUE(http.Get(server.url("/doc")));
    EXPECT_EQ(fileBytes(copy), server.body);
}

TEST_F(Loading, TheProgressBarFollowsTheBytesReceived)
{
    view.HTTPAboutToSend();
    EXPECT_EQ(view.loadProgress(), 0);
    view.HTTPPacketRecvd(50, 200);
    EXPECT_EQ(view.loadProgress(), 25);
    const int barX = (400 - 104) / 2, barY = (300 - 20) / 2;
    const QImage frame = view.frame();
    EXPECT_EQ(frame.pixel(barX + 2 + 24, barY + 10), qRgb(0xFF, 0, 0)) << "a quarter of the bar";
    EXPECT_NE(frame.pixel(barX + 2 + 26, barY + 10), qRgb(0xFF, 0, 0));
    view.HTTPPacketRecvd(10, 0); // length unknown: the bar stays
    EXPECT_EQ(view.loadProgress(), 25);
    view.HTTPPacketRecvd(200, 200);
    EXPECT_EQ(view.loadProgress(), 99) << "full only once the download has ended";
}

TEST(NonVisualHolder, OpensQuietlyAndSignalsFailureByAnEmptyName)
{
    QTemporaryDir dir;
    RecordedMessages messages;
    TKivStradaNV holder;
    EXPECT_EQ(holder.Document()->pages()->get_Count(), 1);
    EXPECT_EQ(ShowLoadErrors, 1);

    EXPECT_FALSE(holder.set_FileName(dir.filePath("missing.kvs")));
    EXPECT_EQ(holder.FileName(), "");
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ShowLoadErrors, 1); // other documents still report their errors

    const QString file = saveDocumentWithBox(dir, "plan.kvs", 100, 50, 10, 10);
    ASSERT_TRUE(holder.set_FileName(file));
    EXPECT_EQ(holder.FileName(), file);
    EXPECT_EQ(boxCount(holder.Document()), 1);
    EXPECT_EQ(holder.Document()->pages()->get_Page(0)->GetViewCoord().x, 0); // no view origin set

    ASSERT_TRUE(holder.set_FileName(""));
    EXPECT_EQ(holder.Document()->pages()->get_Count(), 1);
    EXPECT_EQ(boxCount(holder.Document()), 0);
}

} // namespace
