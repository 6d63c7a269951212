/*
 * Answers HTTP requests for blob streams with a snapshot of their bytes. A request target is
 * parsed into two indexes, the stream is looked up in the blob collection, and its bytes are
 * copied or matched to a copy still in use. The list of copies holds weak pointers only: the
 * responses own the bytes, and an entry whose last response is gone is swept out at the next
 * lookup.
 */
#include "runtime/BlobServer.h"

#include "docmodel/TMapBlobs.h"

#include <QMimeDatabase>

#include <cstring>
#include <optional>

namespace {

// A decimal index as the blob addresses write it: digits only, small enough for an int.
std::optional<int> indexOf(QByteArrayView text)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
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
    // The server stops before the reference is given up, because its handler reads the collection.
    http_.close();
    blobs_->Release();
}

bool BlobServer::listen(std::uint16_t port)
{
    if (!http_.listen(port)) return false;
    // Read back from the server, since a request for port 0 gets its real number only by
    // listening.
    blobs_->setPort(http_.port());
    return true;
}

qint64 BlobServer::heldBytes() const
{
    // A stream that changed while an older answer was still held counts once for each copy.
    qint64 total = 0;
    for (const Copy &copy : copies_)
        if (const auto bytes = copy.bytes.lock()) total += bytes->size();
    return total;
}

HttpResponse BlobServer::answer(const QByteArray &target)
{
    const QByteArray prefix = QByteArray(kBlobPath) + '?';
    if (!target.startsWith(prefix)) return {};
    const QByteArrayView query = QByteArrayView(target).sliced(prefix.size());
    const qsizetype amp = query.indexOf('&');
    if (amp < 0) return {};
    // For "12&0" the parts are "12" and "0". In "1&2&3" the second part is "2&3", which indexOf
    // refuses.
    const std::optional<int> blobIndex = indexOf(query.first(amp));
    const std::optional<int> streamIndex = indexOf(query.sliced(amp + 1));
    if (!blobIndex || !streamIndex) return {};
    const TMapBlobData *blob = blobs_->get_Items(*blobIndex);
    const MemoryStream *stream = blob ? blob->get_Stream(*streamIndex) : nullptr;
    if (!stream) return {};
    QByteArray type;
    std::shared_ptr<const QByteArray> body = copyOf(*stream, type);
    // The stream may change with the next script: nothing keeps it.
    return {200, type, std::move(body), {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}};
}

std::shared_ptr<const QByteArray> BlobServer::copyOf(const MemoryStream &stream, QByteArray &type)
{
    std::erase_if(copies_, [](const Copy &copy) { return copy.bytes.expired(); });
    const std::vector<std::uint8_t> &bytes = stream.bytes();
    const auto same = [&](const std::shared_ptr<const QByteArray> &held) {
        // The size is compared first, so memcmp never reads past the shorter one; empty streams
        // match without it.
        return held->size() == qsizetype(bytes.size()) &&
               (bytes.empty() || std::memcmp(held->constData(), bytes.data(), bytes.size()) == 0);
    };
    // The latest copy of the stream, when its bytes are still the stream's (the address may
    // even be another stream's by now: the bytes tell).
    for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy) {
        if (copy->stream != &stream) continue;
        std::shared_ptr<const QByteArray> held = copy->bytes.lock();
        // Only the newest copy of this address is tried; if it differs, the search ends and a new
        // copy is made.
        if (!held || !same(held)) break;
        type = copy->type;
        return held;
    }
    auto held = std::make_shared<const QByteArray>(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // The type is worked out from the copied bytes and stored with them, so a shared copy is not
    // examined again.
    type = QMimeDatabase().mimeTypeForData(*held).name().toLatin1();
    copies_.push_back({&stream, held, type});
    return held;
}
