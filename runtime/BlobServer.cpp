#include "runtime/BlobServer.h"

#include "docmodel/TMapBlobs.h"

#include <QMimeDatabase>

#include <optional>

namespace {

// A decimal index as the blob addresses write it: digits only, small enough for an int.
std::optional<int> indexOf(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

BlobServer::BlobServer(TMapBlobCollection *blobs)
    : blobs_(blobs), http_([this](const QByteArray &target) { return answer(target); })
{
    blobs_->AddRef();
}

BlobServer::~BlobServer()
{
    http_.close();
    blobs_->Release();
}

bool BlobServer::listen(std::uint16_t port)
{
    if (!http_.listen(port)) return false;
    blobs_->setPort(http_.port());
    return true;
}

HttpResponse BlobServer::answer(const QByteArray &target) const
{
    const QByteArray prefix = QByteArray(kBlobPath) + '?';
    if (!target.startsWith(prefix)) return {};
    const QByteArrayView query = QByteArrayView(target).sliced(prefix.size());
    const qsizetype amp = query.indexOf('&');
    if (amp < 0) return {};
    const std::optional<int> blobIndex = indexOf(query.first(amp));
    const std::optional<int> streamIndex = indexOf(query.sliced(amp + 1));
    if (!blobIndex || !streamIndex) return {};
    const TMapBlobData *blob = blobs_->get_Items(*blobIndex);
    const MemoryStream *stream = blob ? blob->get_Stream(*streamIndex) : nullptr;
    if (!stream) return {};
    const std::vector<std::uint8_t> &bytes = stream->bytes();
    QByteArray body(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    const QByteArray type = QMimeDatabase().mimeTypeForData(body).name().toLatin1();
    // The stream may change with the next script: nothing keeps it.
    return {200, type, std::move(body), {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}};
}
