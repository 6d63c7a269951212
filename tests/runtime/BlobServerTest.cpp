// The run's blob server: each stream at its address with the type its data shows, 404
// and nothing else for every address that names no stream, and one copy of a stream for
// all the readers that read it at once.
#include "tests/platform_httpserve/HttpClient.h"

#include "bench/ProcessMemory.h"

#include "docmodel/TMapBlobs.h"
#include "platform/httpserve/HttpRequestParser.h"
#include "runtime/BlobServer.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray png()
{
    return PngOf(Qt::blue, QSize(3, 2));
}

// Adds a stream of these bytes to the blob, as AddFromFile does.
void addStream(TMapBlobData &blob, const QByteArray &bytes)
{
    MemoryStream &stream = *blob.get_Stream(blob.Add());
    stream.write(bytes.constData(), bytes.size());
}

} // namespace

TEST(BlobServer, ServesEachStreamAndAnswers404ForEveryOtherAddress)
{
    auto *blobs = new TMapBlobCollection;
    blobs->Add();
    TMapBlobData *blob = blobs->get_Items(0);
    addStream(*blob, png());
    addStream(*blob, "plain words\n");
    BlobServer server(blobs);
    ASSERT_TRUE(server.listen(0));
    // The addresses scripts are given name the port it got.
    EXPECT_EQ(blob->StreamUrl(1), "http://127.0.0.1:" + std::to_string(server.port()) + "/blob?0&1");

    const QByteArray tooLong = "GET /blob?0&" + QByteArray(HttpRequestParser::kMaxRequestLine, '0') + " HTTP/1.1\r\n\r\n";
    const struct {
        QByteArray request;
        int status;
        QByteArray type;
        QByteArray body;
    } cases[] = {
        {"GET /blob?0&0 HTTP/1.1\r\nHost: 127.0.0.1:7781\r\n\r\n", 200, "image/png", png()},
        {"GET /blob?0&1 HTTP/1.0\r\n\r\n", 200, "text/plain", "plain words\n"},
        {"HEAD /blob?0&0 HTTP/1.1\r\n\r\n", 200, "image/png", ""},
        {"POST /blob?0&0 HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", 405, "", ""},
        {"PUT /blob?0&0 HTTP/1.1\r\n\r\n", 405, "", ""},
        {"OPTIONS * HTTP/1.1\r\n\r\n", 405, "", ""},
        {"GET /blob?1&0 HTTP/1.1\r\n\r\n", 404, "", ""},  // no such blob
        {"GET /blob?0&2 HTTP/1.1\r\n\r\n", 404, "", ""},  // no such stream
        {"GET /blob?-1&0 HTTP/1.1\r\n\r\n", 404, "", ""}, // a blob no longer in the collection
        {"GET /blob?0&-1 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?0& HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?0&0&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?+0&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?%30&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?4294967296&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob?0&0#top HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blob/?0&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET /blobs?0&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET http://127.0.0.1/blob?0&0 HTTP/1.1\r\n\r\n", 404, "", ""},
        {"GET / HTTP/1.1\r\n\r\n", 404, "", ""},
        {tooLong, 414, "", ""},
        {"GET /blob?0&0\r\n\r\n", 400, "", ""},
    };
    for (const auto &c : cases) {
        const std::string shown = c.request.left(48).toStdString();
        const HttpAnswer answer = Exchange(server.port(), c.request);
        EXPECT_TRUE(answer.closed) << shown;
        EXPECT_EQ(answer.status, c.status) << shown;
        EXPECT_EQ(answer.header("Content-Type"), c.type) << shown;
        EXPECT_EQ(answer.body, c.body) << shown;
        EXPECT_EQ(answer.header("Connection"), "close") << shown;
    }
    EXPECT_EQ(Exchange(server.port(), "HEAD /blob?0&0 HTTP/1.1\r\n\r\n").header("Content-Length"),
              QByteArray::number(png().size()));

    // What a script puts in a stream later is what the next request gets.
    blob->get_Stream(1)->write("more", 4);
    EXPECT_EQ(Exchange(server.port(), "GET /blob?0&1 HTTP/1.1\r\n\r\n").body, "plain words\nmore");
    blobs->Clear();
    EXPECT_EQ(Exchange(server.port(), "GET /blob?0&1 HTTP/1.1\r\n\r\n").status, 404);
    blobs->Release(); // the server holds its own reference
}

TEST(BlobServer, APortThatIsTakenIsRefused)
{
    auto *blobs = new TMapBlobCollection;
    BlobServer first(blobs);
    ASSERT_TRUE(first.listen(0));
    BlobServer second(blobs);
    EXPECT_FALSE(second.listen(first.port()));
    EXPECT_FALSE(second.isListening());
    blobs->Release();
}

// 32 readers that stop taking a 50 MB stream: the server holds one copy of it for all of
// them and a bounded buffer each, in what it counts and in the resident memory the process
// grows by (a copy per reader would be 1.6 GB). A stream changed meanwhile is a new copy
// for the next request; each copy goes with the last reader of it.
TEST(BlobServer, SlowReadersOfAStreamShareOneCopyOfIt)
{
    constexpr qsizetype kSize = 50'000'000;
    constexpr int kReaders = 32;
    auto *blobs = new TMapBlobCollection;
    blobs->Add();
    TMapBlobData *blob = blobs->get_Items(0);
    addStream(*blob, QByteArray(kSize, 'b'));
    BlobServer server(blobs);
    ASSERT_TRUE(server.listen(0));
    EXPECT_EQ(server.heldBytes(), 0);

    const std::int64_t before = TrimmedResidentBytes();
    auto readers = StalledReaders(server.port(), "GET /blob?0&0 HTTP/1.1\r\n\r\n", kReaders);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(readers.begin(), readers.end(), [](const auto &r) { return r && r->bytesAvailable() >= 4096; });
    }, 30000));
    EXPECT_EQ(server.heldBytes(), kSize);
    // A bounded buffer: the send window, the socket's own buffers and room to spare.
    constexpr std::int64_t kBufferEach = 1024 * 1024;
    EXPECT_LT(ResidentBytes() - before, kSize + kReaders * kBufferEach) << (ResidentBytes() - before) / 1e6 << " MB";
    EXPECT_GT(server.http().bufferedBytes(), 0);
    EXPECT_LE(server.http().bufferedBytes(), kReaders * LoopbackHttpServer::kSendWindow);

    blob->get_Stream(0)->write("more", 4);
    auto later = StalledReaders(server.port(), "GET /blob?0&0 HTTP/1.1\r\n\r\n", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later[0] && later[0]->bytesAvailable() >= 4096; }, 10000));
    EXPECT_EQ(server.heldBytes(), kSize + kSize + 4);
    readers.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldBytes() == kSize + 4; }, 10000)) << server.heldBytes();
    const QByteArray whole = ReadToClose(*later[0]);
    EXPECT_TRUE(whole.endsWith(QByteArray(1000, 'b') + "more"));
    EXPECT_TRUE(whole.contains("Content-Length: " + QByteArray::number(kSize + 4)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldBytes() == 0; }, 10000)) << server.heldBytes();
    blobs->Clear(); // its blobs hold it until they go
    blobs->Release();
}
