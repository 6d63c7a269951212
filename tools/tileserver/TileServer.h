// A tiny tile server on 127.0.0.1 for tests and trial runs: answers GET /<z>/<x>/<y>.png
// with a generated 256-pixel PNG whose pixel (px, py) has red px, green py and blue
// tileBlue(z, x, y), so a picture made from its tiles shows where every pixel came from.
// It also answers as an HTTP proxy (absolute addresses), and can ask for proxy credentials,
// answer with another status or never answer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <cstdint>
#include <functional>

class QTcpSocket;

class TileServer : public QObject
{
public:
    static std::uint8_t tileBlue(int z, std::int64_t x, std::int64_t y);
    static QByteArray tilePng(int z, std::int64_t x, std::int64_t y);

    // Listens on 127.0.0.1 at `port` (0: any free port).
    explicit TileServer(std::uint16_t port = 0, QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    std::uint16_t port() const { return m_server.serverPort(); }
    // The address template for the tile library's settings.
    QString urlTemplate() const;

    // The status tiles are answered with (200: the tile).
    int status = 200;
    // When not empty, tiles are answered with these bytes instead.
    QByteArray body;
    // Requests are read but never answered.
    bool stall = false;
    // When not empty, requests must carry these proxy credentials ("user:password"); others
    // are answered 407.
    QByteArray proxyCredentials;

    // The request targets as received, and the credentials that came with them.
    QList<QByteArray> targets;
    QList<QByteArray> credentialsSeen;

private:
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
};
