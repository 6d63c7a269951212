// Serves the run's blobs, read-only, at the addresses their scripts were given:
// GET or HEAD http://127.0.0.1:<port>/blob?<blob index>&<stream index> answers the stream's
// bytes with the content type its data shows. Anything else (another path, a query not of
// two decimal indexes, an index out of range) gets 404 and nothing else.
//
// An answer sends the stream as it was when the request came, from a copy that every
// connection asking for the same bytes shares; the copy goes with the last of them.
#pragma once

#include "platform/httpserve/LoopbackHttpServer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class MemoryStream;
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
    LoopbackHttpServer &http() { return http_; }
    // The bytes of the stream copies that answers hold now.
    qint64 heldBytes() const;

private:
    struct Copy {
        const MemoryStream *stream;
        std::weak_ptr<const QByteArray> bytes;
        QByteArray type;
    };

    HttpResponse answer(const QByteArray &target);
    // The copy an answer sends of the stream: the one answers hold already when the stream
    // has not changed since, a new one otherwise.
    std::shared_ptr<const QByteArray> copyOf(const MemoryStream &stream, QByteArray &type);

    TMapBlobCollection *blobs_;
    std::vector<Copy> copies_; // in the order they were made
    LoopbackHttpServer http_;
};
