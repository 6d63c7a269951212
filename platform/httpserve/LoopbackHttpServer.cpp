#include "platform/httpserve/LoopbackHttpServer.h"

#include "platform/httpserve/HttpRequestParser.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// What a connection reads at a time; the parser's bounds cap what it keeps.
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

QByteArray responseBytes(const HttpResponse &response, bool headOnly)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    return headOnly ? head : head + response.body;
}

} // namespace

// One accepted connection: its request head read within the parser's bounds, one answer,
// then the close. It goes when the peer or the idle timer ends it.
class LoopbackHttpServer::Connection : public QObject {
public:
    Connection(LoopbackHttpServer &server, QTcpSocket *socket) : QObject(&server), server_(server), socket_(socket)
    {
        server_.connections_.append(this);
        socket_->setParent(this);
        socket_->setReadBufferSize(kReadChunk);
        idle_.setSingleShot(true);
        idle_.setInterval(server_.idleTimeoutMs_);
        connect(&idle_, &QTimer::timeout, this, [this] { end(); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { idle_.start(); });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        idle_.start();
        read(); // what came with the connection
    }
    ~Connection() override { server_.connections_.removeOne(this); }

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
        idle_.start();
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
            HttpResponse notAllowed{405, {}, {}, {{"Allow", "GET, HEAD"}}};
            send(notAllowed, false);
            return;
        }
        send(server_.handler_(parser_.target()), method == "HEAD");
    }

    void refuse(int status) { send(HttpResponse{status, {}, {}, {}}, false); }

    void send(const HttpResponse &response, bool headOnly)
    {
        answered_ = true;
        socket_->write(responseBytes(response, headOnly));
        socket_->disconnectFromHost(); // once every byte is written
    }

    LoopbackHttpServer &server_;
    QTcpSocket *socket_; // a child
    HttpRequestParser parser_;
    QTimer idle_;
    bool answered_ = false;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler))
{
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    close();
}

bool LoopbackHttpServer::listen(std::uint16_t port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

void LoopbackHttpServer::close()
{
    server_.close();
    while (!connections_.isEmpty()) delete connections_.first();
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        // Never answered: a peer from outside the machine, or one more than the bound.
        if (!socket->peerAddress().isLoopback() || connections_.size() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Connection(*this, socket);
    }
}
