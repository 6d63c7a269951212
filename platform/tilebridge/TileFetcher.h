// Downloads tiles from the tile server, all of one picture at once, through the proxy when
// one is given. Each transfer is bounded in size and in the time it may stall; the call
// waits for them, processing events but no user input. The proxy password stays in memory.
#pragma once

#include "platform/tilebridge/TileStore.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <vector>

namespace tilebridge {

struct ProxyTarget {
    QString host;
    std::uint16_t port = 0;
    QString user;
    QString password;

    // "host:port:user:password", the password being everything after the third colon;
    // no proxy when the host is empty or the port is not 1..65535.
    static ProxyTarget parse(const QByteArray &text);
};

struct TileRequest {
    TileKey key;
    QUrl url;
    QByteArray data; // the tile as received; empty when the download failed
};

class TileFetcher
{
public:
    static constexpr int kDefaultStallMs = 10000;

    explicit TileFetcher(ProxyTarget proxy, int stallMs = kDefaultStallMs)
        : m_proxy(std::move(proxy)), m_stallMs(stallMs)
    {
    }

    // Fills each request's data; needs a running application object (nothing is fetched
    // without one).
    void fetch(std::vector<TileRequest> &requests) const;

private:
    ProxyTarget m_proxy;
    int m_stallMs;
};

} // namespace tilebridge
