// A tiny HTTP server on 127.0.0.1 for the download tests: answers every request with the
// status and body it is given, or never answers; counts requests and remembers paths.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class LocalHttpServer {
public:
    int status = 200;
    QByteArray body;
    bool stall = false;
    int requests = 0;
    QList<QByteArray> paths;
    // Called when a request has arrived, before it is answered.
    std::function<void()> onRequest;

    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        pending_.remove(socket);
        ++requests;
        paths << requestLine.split(' ').value(1);
        if (onRequest) onRequest();
        if (stall) return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};
