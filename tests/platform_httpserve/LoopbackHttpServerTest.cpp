// The loopback server: one answer per connection by method and head, HEAD without the
// body, the bounds on slow peers (the head deadline, the idle reader, the send window),
// and nothing after close.
#include "HttpClient.h"

#include "platform/httpserve/HttpRequestParser.h"
#include "platform/httpserve/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

struct Server : ::testing::Test {
    Server()
        : http([this](const QByteArray &target) {
              targets << target;
              return HttpResponse{200, "text/plain", std::make_shared<const QByteArray>("for " + target), {{"X-Extra", "1"}}};
          })
    {
        EXPECT_TRUE(http.listen(0));
    }
    QList<QByteArray> targets;
    LoopbackHttpServer http;
};

} // namespace

TEST_F(Server, AnswersGetAndHeadOnceAndRefusesTheRest)
{
    const QByteArray tooLong = "GET /" + QByteArray(HttpRequestParser::kMaxRequestLine, 'a') + " HTTP/1.1\r\n\r\n";
    const struct {
        QByteArray request;
        int status;
        QByteArray body;
        QByteArray allow;
    } cases[] = {
        {"GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200, "for /a", ""},
        {"HEAD /a HTTP/1.1\r\n\r\n", 200, "", ""},
        {"POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nxy", 405, "", "GET, HEAD"},
        {"PUT /a HTTP/1.1\r\n\r\n", 405, "", "GET, HEAD"},
        {"DELETE /a HTTP/1.1\r\n\r\n", 405, "", "GET, HEAD"},
        {"get /a HTTP/1.1\r\n\r\n", 405, "", "GET, HEAD"}, // methods are case-sensitive
        {"GET /a\r\n\r\n", 400, "", ""},
        {tooLong, 414, "", ""},
        {"GET /a HTTP/1.1\r\n" + QByteArray(20000, 'x'), 431, "", ""},
    };
    for (const auto &c : cases) {
        const std::string shown = c.request.left(40).toStdString();
        const HttpAnswer answer = Exchange(http.port(), c.request);
        EXPECT_TRUE(answer.closed) << shown;
        EXPECT_EQ(answer.status, c.status) << shown;
        EXPECT_EQ(answer.body, c.body) << shown;
        EXPECT_EQ(answer.header("Connection"), "close") << shown;
        EXPECT_EQ(answer.header("Allow"), c.allow) << shown;
    }
    // HEAD tells the length of the body it leaves out; only GET and HEAD reached the handler.
    EXPECT_EQ(Exchange(http.port(), "HEAD /abc HTTP/1.1\r\n\r\n").header("Content-Length"), "8");
    EXPECT_EQ(targets, (QList<QByteArray>{"/a", "/a", "/abc"}));
}

TEST_F(Server, DropsAnUnfinishedHeadUnansweredAndStopsAtClose)
{
    http.setHeadDeadline(300);
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer idle = Exchange(http.port(), "GET /a HTTP/1.1\r\n"); // the head never ends
    EXPECT_TRUE(idle.closed);
    EXPECT_EQ(idle.status, 0);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(targets.isEmpty());

    const std::uint16_t port = http.port();
    http.close();
    EXPECT_FALSE(http.isListening());
    EXPECT_EQ(Exchange(port, "GET /a HTTP/1.1\r\n\r\n", 1000).status, 0);
}

namespace {

// Peers that send a head one byte at a time, every `intervalMs`, and never end it.
class SlowHeads {
public:
    SlowHeads(std::uint16_t port, int count, int intervalMs)
    {
        for (int i = 0; i < count; ++i) {
            auto peer = std::make_unique<Peer>();
            peer->socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            // The event loop runs meanwhile, so the server takes them in as they come.
            EXPECT_TRUE(QTest::qWaitFor([&] { return peer->socket.state() == QAbstractSocket::ConnectedState; }, 5000));
            peer->since.start();
            QObject::connect(&peer->socket, &QTcpSocket::readyRead, [p = peer.get()] { p->answered = true; });
            QObject::connect(&peer->socket, &QTcpSocket::disconnected, [p = peer.get()] { p->lasted = p->since.elapsed(); });
            peers_.push_back(std::move(peer));
        }
        sendNext();
        ticks_.setInterval(intervalMs);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { sendNext(); });
        ticks_.start();
    }

    int open() const
    {
        return int(std::count_if(peers_.begin(), peers_.end(), [](const auto &p) { return p->lasted < 0; }));
    }
    bool anyAnswered() const
    {
        return std::any_of(peers_.begin(), peers_.end(), [](const auto &p) { return p->answered; });
    }
    // The shortest and the longest time a peer was kept, from its connection to its drop.
    qint64 shortestLife() const
    {
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (const auto &p : peers_) shortest = std::min(shortest, p->lasted);
        return shortest;
    }
    qint64 longestLife() const
    {
        qint64 longest = 0;
        for (const auto &p : peers_) longest = std::max(longest, p->lasted);
        return longest;
    }
    int bytesSentEach() const { return sent_; }

private:
    struct Peer {
        QTcpSocket socket;
        QElapsedTimer since;
        qint64 lasted = -1; // until the server dropped it
        bool answered = false;
    };

    void sendNext()
    {
        static constexpr QByteArrayView kHead = "GET /a HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        const char byte = kHead[std::min<qsizetype>(sent_, kHead.size() - 1)];
        for (const auto &p : peers_)
            if (p->lasted < 0) p->socket.write(&byte, 1);
        ++sent_;
    }

    std::vector<std::unique_ptr<Peer>> peers_;
    QTimer ticks_;
    int sent_ = 0;
};

} // namespace

// A head has its deadline from the connection, however often its peer sends a byte, and a
// flood of such heads, even past the bound of open connections, never shuts a fresh
// request out for longer than that deadline: it is answered, late at most. A head that
// waited in the queue has its deadline from its connection too, not from its turn.
TEST_F(Server, SlowHeadsAreDroppedAtTheirDeadlineAndNeverShutOutAFreshRequest)
{
    constexpr int kDeadlineMs = 500, kByteEveryMs = 300; // as 5 s and a byte every 3 s
    const struct {
        int heads;
        bool freshWhileAllOpen; // the fresh request is answered while every slow head is open
    } cases[] = {
        {40, true},
        {LoopbackHttpServer::kMaxConnections + 8, false}, // it waits its turn
    };
    http.setHeadDeadline(kDeadlineMs);
    for (const auto &c : cases) {
        SlowHeads flood(http.port(), c.heads, kByteEveryMs);
        const HttpAnswer fresh = Exchange(http.port(), "GET /fresh HTTP/1.1\r\n\r\n", 5000);
        EXPECT_EQ(fresh.status, 200) << c.heads;
        EXPECT_EQ(fresh.body, "for /fresh") << c.heads;
        if (c.freshWhileAllOpen) {
            EXPECT_EQ(flood.open(), c.heads);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return flood.open() == 0; }, 10000)) << c.heads << " still open: " << flood.open();
        // None was dropped before its deadline or long after it (a deadline counted from its
        // turn would keep a queued one twice as long), none got an answer, and each had sent
        // more than one byte (a deadline counted from the last byte would never have come).
        EXPECT_GE(flood.shortestLife(), kDeadlineMs - 50) << c.heads;
        EXPECT_LT(flood.longestLife(), 2 * kDeadlineMs - 100) << c.heads;
        EXPECT_GE(flood.bytesSentEach(), 2) << c.heads;
        EXPECT_FALSE(flood.anyAnswered()) << c.heads;
    }
    EXPECT_EQ(targets, (QList<QByteArray>{"/fresh", "/fresh"}));
}

// The same at the real deadline: 40 heads sent a byte every 3 s are dropped 5 s after they
// connected, before their third byte, and a fresh request is answered meanwhile.
TEST_F(Server, HeadsSentAByteEveryThreeSecondsAreDroppedAtFiveSeconds)
{
    constexpr int kHeads = 40;
    SlowHeads slow(http.port(), kHeads, 3000);
    EXPECT_EQ(Exchange(http.port(), "GET /fresh HTTP/1.1\r\n\r\n").status, 200);
    EXPECT_EQ(slow.open(), kHeads);
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.open() == 0; }, 10000));
    EXPECT_GE(slow.shortestLife(), LoopbackHttpServer::kHeadDeadlineMs - 100);
    EXPECT_LT(slow.longestLife(), 6000);
    EXPECT_EQ(slow.bytesSentEach(), 2); // none was there for the third byte, at 6 s
    EXPECT_FALSE(slow.anyAnswered());
}

// One body, answered to many readers that stop taking it: every connection sends the same
// shared bytes, none holds more than the send window of them, and a reader that takes it
// all gets every byte in order. The body goes with the last connection sending it.
TEST(LoopbackHttpServerBody, IsSharedAndSentAsEachReaderTakesIt)
{
    QByteArray bytes(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7919 >> 5);
    auto body = std::make_shared<const QByteArray>(bytes);
    LoopbackHttpServer http([&](const QByteArray &) { return HttpResponse{200, "application/octet-stream", body, {}}; });
    ASSERT_TRUE(http.listen(0));
    constexpr int kReaders = 32;
    auto readers = StalledReaders(http.port(), "GET /big HTTP/1.1\r\n\r\n", kReaders);
    // Every reader has its first bytes and has stopped taking more.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(readers.begin(), readers.end(), [](const auto &r) { return r && r->bytesAvailable() >= 4096; });
    }, 20000));
    EXPECT_EQ(body.use_count(), 1 + kReaders);
    qint64 mostBuffered = 0;
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        mostBuffered = std::max(mostBuffered, http.bufferedBytes());
    }
    EXPECT_LE(mostBuffered, kReaders * LoopbackHttpServer::kSendWindow);
    EXPECT_GT(mostBuffered, 0); // they are stalled with bytes still to send

    for (int i : {0, 1}) {
        const QByteArray received = ReadToClose(*readers[i]);
        const qsizetype end = received.indexOf("\r\n\r\n");
        ASSERT_GT(end, 0);
        EXPECT_TRUE(received.left(end).contains("Content-Length: " + QByteArray::number(bytes.size())));
        EXPECT_TRUE(received.mid(end + 4) == bytes) << "reader " << i << ": " << received.size() - end - 4 << " bytes";
    }
    readers.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return body.use_count() == 1; }, 10000)) << body.use_count();
    EXPECT_EQ(http.bufferedBytes(), 0);
}

// A reader that takes nothing for the idle time is dropped with its answer unsent; one
// that takes its answer is not, however long it stalled before.
TEST(LoopbackHttpServerBody, AReaderThatTakesNothingIsDropped)
{
    auto body = std::make_shared<const QByteArray>(8 * 1024 * 1024, 'x');
    LoopbackHttpServer http([&](const QByteArray &) { return HttpResponse{200, "text/plain", body, {}}; });
    http.setIdleTimeout(300);
    ASSERT_TRUE(http.listen(0));
    auto readers = StalledReaders(http.port(), "GET /big HTTP/1.1\r\n\r\n", 2);
    ASSERT_TRUE(readers[0] && readers[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return body.use_count() == 3 && readers[0]->bytesAvailable() >= 4096 && readers[1]->bytesAvailable() >= 4096;
    }, 10000));
    const QByteArray taken = ReadToClose(*readers[1]);
    EXPECT_EQ(taken.size() - taken.indexOf("\r\n\r\n") - 4, body->size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return body.use_count() == 1; }, 10000)); // the other was dropped
    EXPECT_LT(ReadToClose(*readers[0]).size(), body->size());
}
