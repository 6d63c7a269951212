// Sends raw request bytes to a server of this process on 127.0.0.1 and collects the whole
// answer, waiting in the event loop (the server answers from the same thread).
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>
#include <QTest>

#include <cstdint>

struct HttpAnswer {
    bool closed = false; // the server closed the connection
    int status = 0;      // 0: no status line came
    QList<QByteArray> headers; // "Name: value" lines
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : headers)
            if (line.toLower().startsWith(name.toLower() + ": ")) return line.mid(name.size() + 2);
        return {};
    }
};

inline HttpAnswer Exchange(std::uint16_t port, const QByteArray &request, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, waitMs)) return {};
    socket.write(request);
    HttpAnswer answer;
    answer.closed = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, waitMs);
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    const QList<QByteArray> head = received.left(end).split('\n');
    const QList<QByteArray> statusLine = head.value(0).trimmed().split(' ');
    if (statusLine.value(0) == "HTTP/1.1") answer.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < head.size(); ++i) answer.headers << head[i].trimmed();
    if (end >= 0) answer.body = received.mid(end + 4);
    return answer;
}
