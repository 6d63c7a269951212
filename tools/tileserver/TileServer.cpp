#include "tools/tileserver/TileServer.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

constexpr qsizetype kMaxHeadBytes = 16 * 1024;

QByteArray response(int status, const QByteArray &reason, const QByteArray &type,
                    const QByteArray &body, const QByteArray &extra = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra
        + "Connection: close\r\n\r\n" + body;
}

} // namespace

std::uint8_t TileServer::tileBlue(int z, std::int64_t x, std::int64_t y)
{
    return std::uint8_t((x * 31 + y * 17 + z * 7 + 1) & 0xFF);
}

QByteArray TileServer::tilePng(int z, std::int64_t x, std::int64_t y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    const std::uint8_t blue = tileBlue(z, x, y);
    for (int py = 0; py < 256; ++py) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(py));
        for (int px = 0; px < 256; ++px) line[px] = qRgb(px, py, blue);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TileServer::TileServer(std::uint16_t port, QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, port);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString TileServer::urlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port());
}

void TileServer::read(QTcpSocket *socket)
{
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHeadBytes) socket->abort();
        else socket->setProperty("head", head);
        return;
    }
    socket->setProperty("head", QByteArray());
    answer(socket, head.left(end));
}

void TileServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QByteArray target = requestLine.value(1);
    targets.append(target);
    QByteArray credentials;
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("proxy-authorization: basic "))
            credentials = QByteArray::fromBase64(trimmed.mid(27).trimmed());
    }
    credentialsSeen.append(credentials);
    if (stall) return;
    if (!proxyCredentials.isEmpty() && credentials != proxyCredentials) {
        socket->write(response(407, "Proxy Authentication Required", "text/plain", "proxy",
                               "Proxy-Authenticate: Basic realm=\"tiles\", charset=\"UTF-8\"\r\n"));
        socket->disconnectFromHost();
        return;
    }
    // A proxy request names the whole address; the tile is its path.
    if (target.startsWith("http://")) target = target.mid(target.indexOf('/', 7));
    static const QRegularExpression tilePath(QStringLiteral("^/(\\d{1,2})/(\\d{1,8})/(\\d{1,8})\\.png$"));
    const QRegularExpressionMatch match = tilePath.match(QString::fromLatin1(target));
    if (requestLine.value(0) != "GET" || !match.hasMatch()) {
        socket->write(response(404, "Not Found", "text/plain", "no such tile"));
    } else if (status != 200) {
        socket->write(response(status, "Refused", "text/plain", "refused"));
    } else if (!body.isEmpty()) {
        socket->write(response(200, "OK", "image/png", body));
    } else {
        socket->write(response(200, "OK", "image/png",
                               tilePng(match.captured(1).toInt(), match.captured(2).toLongLong(),
                                       match.captured(3).toLongLong())));
    }
    socket->disconnectFromHost();
}
