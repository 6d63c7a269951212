// Serves the run's blobs, read-only, at the addresses their scripts were given:
// GET or HEAD http://127.0.0.1:<port>/blob?<blob index>&<stream index> answers the stream's
// bytes with the content type its data shows. Anything else (another path, a query not of
// two decimal indexes, an index out of range) gets 404 and nothing else.
#pragma once

#include "platform/httpserve/LoopbackHttpServer.h"

#include <QString>

#include <cstdint>

class TMapBlobCollection;

class BlobServer {
public:
    explicit BlobServer(TMapBlobCollection *blobs); // holds a reference
    ~BlobServer();
    BlobServer(const BlobServer &) = delete;
    BlobServer &operator=(const BlobServer &) = delete;

    // Listens on 127.0.0.1 at `port` (0: a free one) and points the blobs' addresses at the
    // port it got; false, with errorString(), when the port is taken.
    bool listen(std::uint16_t port);
    void close() { http_.close(); }
    bool isListening() const { return http_.isListening(); }
    std::uint16_t port() const { return http_.port(); }
    QString errorString() const { return http_.errorString(); }

private:
    HttpResponse answer(const QByteArray &target) const;

    TMapBlobCollection *blobs_;
    LoopbackHttpServer http_;
};
