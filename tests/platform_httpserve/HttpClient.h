// Sends raw request bytes to a server of this process on 127.0.0.1 and collects the whole
// answer, waiting in the event loop (the server answers from the same thread).
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// Connections that each send `request` and then stop taking the answer: this process
// buffers at most 4 KB of each and the system a small window, so that the server meets
// readers that take nothing once its own buffers for them are full. Null entries are connections that could not be made.
inline std::vector<std::unique_ptr<QTcpSocket>> StalledReaders(std::uint16_t port, const QByteArray &request, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(4096);
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000)) {
            readers.push_back(nullptr);
            continue;
        }
        // Small, and still large enough to read quickly once the test reads (a window of a
        // few KB crawls on loopback).
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        socket->write(request);
        socket->flush();
        readers.push_back(std::move(socket));
    }
    return readers;
}

// Takes everything a stalled reader's server still sends, up to its close.
inline QByteArray ReadToClose(QTcpSocket &socket, int waitMs = 30000)
{
    QByteArray received = socket.readAll();
    socket.setReadBufferSize(0);
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    if (socket.state() != QAbstractSocket::UnconnectedState) loop.exec();
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    return received + socket.readAll();
}
