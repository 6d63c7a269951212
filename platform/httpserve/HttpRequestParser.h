// Reads the head of one HTTP/1.1 request (the request line and the header lines up to the
// empty line) from bytes as they arrive, within fixed bounds: a request line longer than
// kMaxRequestLine or a head longer than kMaxHead is refused as soon as it is seen, so a
// peer can never make the server hold more than that. Headers are checked for their form
// and otherwise skipped: the servers built on it answer by the request line alone.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class HttpRequestParser {
public:
    static constexpr qsizetype kMaxRequestLine = 8 * 1024;
    static constexpr qsizetype kMaxHead = 16 * 1024; // the request line and the headers

    enum class State {
        Reading,         // the head is not complete yet
        Complete,        // method(), target() and version() hold the request
        Malformed,       // not an HTTP/1.x request head
        RequestLineTooLong,
        HeadTooLarge,
    };

    // Takes the next bytes of the connection; bytes after a complete head (a body) are
    // ignored. Returns the state reached.
    State feed(QByteArrayView bytes);
    State state() const { return state_; }

    const QByteArray &method() const { return method_; }
    const QByteArray &target() const { return target_; }
    const QByteArray &version() const { return version_; }

private:
    State readLine(QByteArrayView line);
    State requestLine(QByteArrayView line);

    State state_ = State::Reading;
    QByteArray pending_; // the line begun and not ended
    qsizetype headBytes_ = 0;
    bool haveRequestLine_ = false;
    QByteArray method_;
    QByteArray target_;
    QByteArray version_;
};
