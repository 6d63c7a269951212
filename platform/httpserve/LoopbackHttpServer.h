// A read-only HTTP/1.1 server on 127.0.0.1. It listens on the loopback address only and
// drops, unanswered, any peer whose address is not a loopback one. Each connection carries
// one request: GET or HEAD (405 for any other method), read by the bounded parser (400, 414
// or 431 for a head it refuses), answered by the handler with "Connection: close", then
// closed. A connection that moves no byte for the idle timeout is dropped, and at most
// kMaxConnections are open at once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <cstdint>
#include <functional>

struct HttpResponse {
    int status = 404;
    QByteArray contentType; // none when empty
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // further header lines
};

class LoopbackHttpServer : public QObject {
public:
    static constexpr int kIdleTimeoutMs = 5000;
    static constexpr int kMaxConnections = 32;

    // Answers the request target of a GET or a HEAD (a HEAD is sent the head alone).
    using Handler = std::function<HttpResponse(const QByteArray &target)>;

    explicit LoopbackHttpServer(Handler handler, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 at `port` (0: a free port); false, with errorString(), when the
    // port cannot be had.
    bool listen(std::uint16_t port);
    // kIdleTimeoutMs unless set, for the connections accepted from then on.
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    // Stops listening and drops every open connection.
    void close();
    bool isListening() const { return server_.isListening(); }
    std::uint16_t port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

private:
    class Connection;

    void accept();

    Handler handler_;
    QTcpServer server_;
    QList<Connection *> connections_; // children, each removing itself as it goes
    int idleTimeoutMs_ = kIdleTimeoutMs;
};
