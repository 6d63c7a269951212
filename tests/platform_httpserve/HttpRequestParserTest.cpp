// The bounded request head parser: heads it takes (in pieces too), heads it refuses for
// their form, and the bounds it holds before a line is even ended.
#include "platform/httpserve/HttpRequestParser.h"

#include <gtest/gtest.h>

using State = HttpRequestParser::State;

TEST(HttpRequestParser, ReadsHeadsAndRefusesMalformedOnes)
{
    const struct {
        QByteArray bytes;
        State state;
        const char *method;
        const char *target;
    } cases[] = {
        {"GET /blob?0&1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", State::Complete, "GET", "/blob?0&1"},
        {"HEAD / HTTP/1.0\n\n", State::Complete, "HEAD", "/"}, // bare line feeds
        {"\r\n\r\nGET /x HTTP/1.1\r\n\r\nbody bytes", State::Complete, "GET", "/x"},
        {"POST /blob HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", State::Complete, "POST", "/blob"},
        {"GET /blob HTTP/1.1\r\nHost: x\r\n", State::Reading, "GET", "/blob"},
        {"GET /blob HTTP/1.1", State::Reading, "", ""},
        {"GET /blob\r\n\r\n", State::Malformed, "", ""},
        {"GET /blob HTTP/2.0\r\n\r\n", State::Malformed, "", ""},
        {"GET /blob HTTP/1.1 extra\r\n\r\n", State::Malformed, "", ""},
        {"GET  /blob HTTP/1.1\r\n\r\n", State::Malformed, "", ""},
        {"G(T /blob HTTP/1.1\r\n\r\n", State::Malformed, "", ""},
        {"GET /bl\x01ob HTTP/1.1\r\n\r\n", State::Malformed, "", ""},
        {"GET /blob HTTP/1.1\r\nno colon here\r\n\r\n", State::Malformed, "GET", "/blob"},
        {"GET /blob HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", State::Malformed, "GET", "/blob"},
        {"GET /blob HTTP/1.1\r\n: empty name\r\n\r\n", State::Malformed, "GET", "/blob"},
    };
    for (const auto &c : cases) {
        const std::string shown = c.bytes.toStdString();
        HttpRequestParser whole;
        EXPECT_EQ(whole.feed(c.bytes), c.state) << shown;
        EXPECT_EQ(whole.method(), c.method) << shown;
        EXPECT_EQ(whole.target(), c.target) << shown;
        // Byte by byte, as a slow peer sends it, the same.
        HttpRequestParser pieces;
        for (char byte : c.bytes) pieces.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(pieces.state(), c.state) << shown;
        EXPECT_EQ(pieces.target(), c.target) << shown;
    }
}

TEST(HttpRequestParser, RefusesAHeadBeyondItsBoundsBeforeTheLineEnds)
{
    const QByteArray longTarget = "/blob?" + QByteArray(HttpRequestParser::kMaxRequestLine, '0');
    // No line end yet: the bound holds anyway, and what follows changes nothing.
    HttpRequestParser line;
    EXPECT_EQ(line.feed("GET " + longTarget), State::RequestLineTooLong);
    EXPECT_EQ(line.feed(" HTTP/1.1\r\n\r\n"), State::RequestLineTooLong);
    EXPECT_TRUE(line.target().isEmpty());

    // A request line just within the bound is read.
    const QByteArray request = "GET /";
    const QByteArray fits = request + QByteArray(HttpRequestParser::kMaxRequestLine - request.size() - 11, 'a') + " HTTP/1.1\r\n";
    ASSERT_EQ(fits.size(), HttpRequestParser::kMaxRequestLine);
    HttpRequestParser atBound;
    EXPECT_EQ(atBound.feed(fits + "\r\n"), State::Complete);

    // Many small headers add up to the head's bound.
    HttpRequestParser head;
    EXPECT_EQ(head.feed("GET / HTTP/1.1\r\n"), State::Reading);
    State state = State::Reading;
    for (int i = 0; i < 1000 && state == State::Reading; ++i) state = head.feed("X-Filler: 0123456789abcdef\r\n");
    EXPECT_EQ(state, State::HeadTooLarge);
}
