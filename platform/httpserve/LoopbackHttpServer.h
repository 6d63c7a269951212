// A read-only HTTP/1.1 server on 127.0.0.1. It listens on the loopback address only and
// drops, unanswered, any peer whose address is not a loopback one. Each connection carries
// one request: GET or HEAD (405 for any other method), read by the bounded parser (400, 414
// or 431 for a head it refuses), answered by the handler with "Connection: close", then
// closed.
//
// No peer can hold the server for long: a head must be complete within the head deadline,
// counted from when the system handed the connection over (a peer sending a byte now and
// then gains nothing), and a peer that takes no byte of its answer for the idle timeout is
// dropped. An answer's body is shared, never copied per connection: each connection holds
// at most kSendWindow of it beyond what the system takes, written as the socket drains. At
// most kMaxConnections are open at once; as many again wait in the queue for their turn, in
// the order they came, their time there counted toward their head deadline, so a flood of
// slow heads keeps a fresh request waiting for about the deadline at most.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <cstdint>
#include <functional>
#include <memory>

struct HttpResponse {
    int status = 404;
    QByteArray contentType; // none when empty
    // Shared by every connection sending it; none: an empty body.
    std::shared_ptr<const QByteArray> body;
    QList<QPair<QByteArray, QByteArray>> headers; // further header lines
};

class LoopbackHttpServer : public QObject {
public:
    static constexpr int kHeadDeadlineMs = 5000;
    static constexpr int kIdleTimeoutMs = 5000;
    static constexpr int kMaxConnections = 64;
    static constexpr qint64 kSendWindow = 64 * 1024;

    // Answers the request target of a GET or a HEAD (a HEAD is sent the head alone).
    using Handler = std::function<HttpResponse(const QByteArray &target)>;

    explicit LoopbackHttpServer(Handler handler, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 at `port` (0: a free port); false, with errorString(), when the
    // port cannot be had.
    bool listen(std::uint16_t port);
    // kHeadDeadlineMs and kIdleTimeoutMs unless set, for the connections accepted from then on.
    void setHeadDeadline(int ms) { headDeadlineMs_ = ms; }
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    // Stops listening and drops every open connection.
    void close();
    bool isListening() const { return server_->isListening(); }
    std::uint16_t port() const { return server_->serverPort(); }
    QString errorString() const { return server_->errorString(); }
    // The bytes of answers copied for sending that the system has not taken yet, over all
    // connections.
    qint64 bufferedBytes() const;

private:
    class Connection;

    void accept();

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
    QList<Connection *> connections_; // children, each removing itself as it goes
    int headDeadlineMs_ = kHeadDeadlineMs;
    int idleTimeoutMs_ = kIdleTimeoutMs;
};
