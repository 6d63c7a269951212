#include "platform/tilebridge/TileFetcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tilebridge {

ProxyTarget ProxyTarget::parse(const QByteArray &text)
{
    ProxyTarget proxy;
    const qsizetype first = text.indexOf(':');
    const qsizetype second = first < 0 ? -1 : text.indexOf(':', first + 1);
    const qsizetype third = second < 0 ? -1 : text.indexOf(':', second + 1);
    const QByteArray host = text.left(first < 0 ? text.size() : first).trimmed();
    bool portOk = false;
    const uint port = first < 0 ? 0 : text.mid(first + 1, second < 0 ? -1 : second - first - 1).trimmed().toUInt(&portOk);
    if (host.isEmpty() || !portOk || port == 0 || port > 65535) return proxy;
    proxy.host = QString::fromUtf8(host);
    proxy.port = std::uint16_t(port);
    if (second >= 0) proxy.user = QString::fromUtf8(text.mid(second + 1, third < 0 ? -1 : third - second - 1));
    if (third >= 0) proxy.password = QString::fromUtf8(text.mid(third + 1));
    return proxy;
}

void TileFetcher::fetch(std::vector<TileRequest> &requests) const
{
    if (requests.empty() || !QCoreApplication::instance()) return;
    QNetworkAccessManager network;
    network.setProxy(m_proxy.host.isEmpty()
                         ? QNetworkProxy(QNetworkProxy::NoProxy)
                         : QNetworkProxy(QNetworkProxy::HttpProxy, m_proxy.host, m_proxy.port,
                                         m_proxy.user, m_proxy.password));
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(m_stallMs);
    std::size_t pending = 0;
    std::vector<QNetworkReply *> replies(requests.size(), nullptr);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!requests[i].url.isValid()) continue;
        QNetworkRequest request(requests[i].url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        QNetworkReply *reply = network.get(request);
        replies[i] = reply;
        ++pending;
        QByteArray *data = &requests[i].data;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, data, &stall] {
            stall.start();
            *data += reply->read(kMaxTileBytes + 1 - data->size());
            if (data->size() > kMaxTileBytes) reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, data] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status != 200
                || data->size() > kMaxTileBytes)
                data->clear();
            if (--pending == 0) loop.quit();
        });
    }
    if (pending == 0) return;
    QObject::connect(&stall, &QTimer::timeout, &loop, [&replies] {
        for (QNetworkReply *reply : replies)
            if (reply && reply->isRunning()) reply->abort();
    });
    stall.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    for (QNetworkReply *reply : replies) delete reply;
}

} // namespace tilebridge
