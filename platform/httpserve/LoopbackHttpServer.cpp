#include "platform/httpserve/LoopbackHttpServer.h"

#include "platform/httpserve/HttpRequestParser.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// What a connection reads at a time, and all it buffers of what its peer sends; the
// parser's bounds cap what it keeps.
constexpr qint64 kReadChunk = 4096;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

QByteArray responseHead(const HttpResponse &response, qsizetype bodyLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(bodyLength) + "\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

// A connection as the system handed it over: it buffers no more than a chunk of what its
// peer sends, also while it waits in the queue for its turn, and knows how long it has
// waited, which counts toward its head deadline.
class AcceptedSocket : public QTcpSocket {
public:
    explicit AcceptedSocket(QObject *parent) : QTcpSocket(parent)
    {
        since_.start();
        setReadBufferSize(kReadChunk);
    }
    qint64 waitedMs() const { return since_.elapsed(); }

private:
    QElapsedTimer since_;
};

class AcceptingTcpServer : public QTcpServer {
protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new AcceptedSocket(this);
        socket->setSocketDescriptor(descriptor);
        // What the system buffers of an answer for a peer that does not read is bounded too.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, LoopbackHttpServer::kSendWindow);
        addPendingConnection(socket);
    }
};

} // namespace

// One accepted connection: its request head read within the parser's bounds and the head
// deadline, one answer written as the socket drains, then the close. It goes when the peer,
// the deadline or the idle timer ends it.
class LoopbackHttpServer::Connection : public QObject {
public:
    // `headMs`: what is left of the head deadline. A head that came whole while the
    // connection waited its turn is answered even when nothing is left.
    Connection(LoopbackHttpServer &server, QTcpSocket *socket, qint64 headMs)
        : QObject(&server), server_(server), socket_(socket)
    {
        server_.connections_.append(this);
        socket_->setParent(this);
        deadline_.setSingleShot(true);
        deadline_.setTimerType(Qt::PreciseTimer);
        idle_.setSingleShot(true);
        idle_.setInterval(server_.idleTimeoutMs_);
        connect(&deadline_, &QTimer::timeout, this, [this] { end(); });
        connect(&idle_, &QTimer::timeout, this, [this] { end(); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            idle_.start();
            fill();
        });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Whatever the peer sends meanwhile.
        deadline_.start(std::chrono::milliseconds(std::max<qint64>(headMs, 0)));
        read(); // what came with the connection
    }
    ~Connection() override
    {
        server_.connections_.removeOne(this);
        // A place is free for the next connection waiting in the queue.
        QMetaObject::invokeMethod(&server_, [server = &server_] { server->accept(); }, Qt::QueuedConnection);
    }

    qint64 buffered() const { return socket_->bytesToWrite(); }

private:
    void end()
    {
        socket_->abort();
        deleteLater();
    }

    void read()
    {
        if (answered_) {
            socket_->readAll(); // a body or more: nothing is done with it
            return;
        }
        while (socket_->bytesAvailable() > 0) {
            switch (parser_.feed(socket_->read(kReadChunk))) {
            case HttpRequestParser::State::Reading: continue;
            case HttpRequestParser::State::Complete: answerRequest(); return;
            case HttpRequestParser::State::Malformed: refuse(400); return;
            case HttpRequestParser::State::RequestLineTooLong: refuse(414); return;
            case HttpRequestParser::State::HeadTooLarge: refuse(431); return;
            }
        }
    }

    void answerRequest()
    {
        const QByteArray &method = parser_.method();
        if (method != "GET" && method != "HEAD") {
            send(HttpResponse{405, {}, {}, {{"Allow", "GET, HEAD"}}}, false);
            return;
        }
        send(server_.handler_(parser_.target()), method == "HEAD");
    }

    void refuse(int status) { send(HttpResponse{status, {}, {}, {}}, false); }

    void send(HttpResponse response, bool headOnly)
    {
        answered_ = true;
        deadline_.stop();
        idle_.start();
        socket_->write(responseHead(response, response.body ? response.body->size() : 0));
        if (!headOnly) body_ = std::move(response.body);
        fill();
    }

    // Copies the next part of the body for sending, never holding more than the window;
    // once all of it is copied, the connection closes as its last byte leaves.
    void fill()
    {
        if (!answered_ || closing_) return;
        const qint64 size = body_ ? body_->size() : 0;
        while (sent_ < size && socket_->bytesToWrite() < kSendWindow) {
            const qint64 part = std::min(kSendWindow - socket_->bytesToWrite(), size - sent_);
            socket_->write(body_->constData() + sent_, part);
            sent_ += part;
        }
        if (sent_ < size) return;
        body_.reset(); // the shared bytes go once no connection sends them
        closing_ = true;
        socket_->disconnectFromHost();
    }

    LoopbackHttpServer &server_;
    QTcpSocket *socket_; // a child
    HttpRequestParser parser_;
    QTimer deadline_; // until the head is complete
    QTimer idle_;     // while the answer is sent
    bool answered_ = false;
    bool closing_ = false;
    std::shared_ptr<const QByteArray> body_;
    qint64 sent_ = 0; // bytes of the body copied for sending
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler)), server_(std::make_unique<AcceptingTcpServer>())
{
    // What waits in the queue has its head deadline counted already: as many as are served.
    server_->setMaxPendingConnections(kMaxConnections);
    connect(server_.get(), &QTcpServer::newConnection, this, [this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    close();
}

bool LoopbackHttpServer::listen(std::uint16_t port)
{
    return server_->listen(QHostAddress::LocalHost, port);
}

void LoopbackHttpServer::close()
{
    server_->close();
    while (!connections_.isEmpty()) delete connections_.first();
}

qint64 LoopbackHttpServer::bufferedBytes() const
{
    qint64 total = 0;
    for (const Connection *connection : connections_) total += connection->buffered();
    return total;
}

void LoopbackHttpServer::accept()
{
    // Past the bound a connection waits in the queue until one of these goes.
    while (connections_.size() < kMaxConnections) {
        auto *socket = static_cast<AcceptedSocket *>(server_->nextPendingConnection());
        if (!socket) return;
        // Never answered: a peer from outside the machine.
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Connection(*this, socket, headDeadlineMs_ - socket->waitedMs());
    }
}
