// The loopback server: one answer per connection by method and head, HEAD without the
// body, the idle bound, and nothing after close.
#include "HttpClient.h"

#include "platform/httpserve/HttpRequestParser.h"
#include "platform/httpserve/LoopbackHttpServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

struct Server : ::testing::Test {
    Server()
        : http([this](const QByteArray &target) {
              targets << target;
              return HttpResponse{200, "text/plain", "for " + target, {{"X-Extra", "1"}}};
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

TEST_F(Server, DropsAnIdleConnectionUnansweredAndStopsAtClose)
{
    http.setIdleTimeout(300);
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
