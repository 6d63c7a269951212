// The run's blob server against slow peers, each a plain socket of this process.
// - 32 readers of a 50 MB blob that take one byte every 2 s: the target is that the
//   server's resident growth (grown_mb) stays within one copy of the blob plus a bounded
//   buffer each (blob_mb + 32 x 64 KB).
// - 40 and 72 peers sending one byte of a head every 3 s, then a fresh GET, retried every
//   100 ms while it is refused: the target is that every slow head is dropped 5 s after it
//   connected (dropped_s, the latest of them) and the fresh GET is answered within that
//   deadline (fresh_s). A figure of the cap (15 s) means "not within the cap".
#include "docmodel/TMapBlobs.h"
#include "runtime/BlobServer.h"

#include "../ProcessMemory.h"
#include "../QtBenchmarkMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr int kBlobBytes = 50'000'000;
constexpr double kCapSeconds = 15;

// A blocking loopback connection (the system completes it before the server accepts), or -1.
int connectTo(std::uint16_t port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const char *text) { (void)!::send(fd, text, std::strlen(text), MSG_NOSIGNAL); }

// What a non-blocking read of up to `count` bytes gives: > 0 bytes, 0 when the peer
// closed, -1 when nothing is there yet, -2 when the connection was reset.
ssize_t readSome(int fd, char *data, size_t count)
{
    const ssize_t got = ::recv(fd, data, count, MSG_DONTWAIT);
    if (got >= 0) return got;
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
}

// Runs the event loop, calling `step` between turns, until it returns true or `ms` passed.
template <class Step>
void pump(qint64 ms, Step step)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (step(clock.elapsed())) return;
        ::usleep(500);
    }
}

TMapBlobCollection *blobsOf(int bytes)
{
    auto *blobs = new TMapBlobCollection;
    blobs->Add();
    TMapBlobData *blob = blobs->get_Items(0);
    MemoryStream &stream = *blob->get_Stream(blob->Add());
    std::vector<char> data(bytes);
    for (int i = 0; i < bytes; ++i) data[i] = char(unsigned(i) * 7919u >> 3);
    stream.write(data.data(), bytes);
    return blobs;
}

void BM_SlowReadersOfALargeBlob(benchmark::State &state)
{
    TMapBlobCollection *blobs = blobsOf(kBlobBytes);
    double grown = 0;
    for (auto _ : state) {
        BlobServer server(blobs);
        if (!server.listen(0)) state.SkipWithError("no port");
        const std::int64_t before = TrimmedResidentBytes();
        std::vector<int> readers;
        for (int i = 0; i < 32; ++i) {
            const int fd = connectTo(server.port(), 4096);
            sendAll(fd, "GET /blob?0&0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            readers.push_back(fd);
        }
        qint64 lastRead = -2000;
        std::int64_t peak = 0;
        pump(6000, [&](qint64 now) {
            if (now - lastRead >= 2000) {
                lastRead = now;
                char byte;
                for (int fd : readers) readSome(fd, &byte, 1);
            }
            peak = std::max(peak, ResidentBytes());
            return false;
        });
        grown = double(peak - before) / 1e6;
        for (int fd : readers) ::close(fd);
        pump(200, [](qint64) { return false; });
    }
    blobs->Clear(); // its blobs hold it until they go
    blobs->Release();
    state.counters["grown_mb"] = grown;
    state.counters["blob_mb"] = kBlobBytes / 1e6;
}

void BM_FreshGetUnderSlowHeads(benchmark::State &state)
{
    TMapBlobCollection *blobs = blobsOf(1000);
    const int heads = int(state.range(0));
    double fresh = kCapSeconds, dropped = kCapSeconds;
    for (auto _ : state) {
        BlobServer server(blobs);
        if (!server.listen(0)) state.SkipWithError("no port");
        // A head that never ends: a header line that goes on and on.
        static constexpr char kHead[] = "GET /blob?0&0 HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        struct Peer {
            int fd;
            size_t sent = 0;
            qint64 droppedAt = -1;
        };
        std::vector<Peer> flood;
        // The server takes each in as it comes: a connect blocks while the system's queue
        // of connections not yet taken in is full.
        for (int i = 0; i < heads; ++i) {
            flood.push_back({connectTo(server.port())});
            QCoreApplication::processEvents();
        }
        int freshFd = -1;
        qint64 freshSentAt = 0, answeredAt = -1, lastByte = -3000;
        QByteArray answer;
        pump(qint64(kCapSeconds * 1000), [&](qint64 now) {
            if (now - lastByte >= 3000) {
                lastByte = now;
                for (Peer &peer : flood)
                    if (peer.droppedAt < 0 && peer.sent + 1 < sizeof kHead)
                        (void)!::send(peer.fd, kHead + peer.sent++, 1, MSG_NOSIGNAL);
            }
            char data[4096];
            for (Peer &peer : flood) {
                if (peer.droppedAt >= 0) continue;
                const ssize_t got = readSome(peer.fd, data, sizeof data);
                if (got == 0 || got == -2) peer.droppedAt = now;
            }
            if (answeredAt < 0) {
                if (freshFd < 0 && now - freshSentAt >= 100) {
                    freshFd = connectTo(server.port());
                    sendAll(freshFd, "GET /blob?0&0 HTTP/1.1\r\n\r\n");
                    freshSentAt = now;
                    answer.clear();
                }
                if (freshFd >= 0) {
                    const ssize_t got = readSome(freshFd, data, sizeof data);
                    if (got > 0) answer.append(data, got);
                    if (answer.startsWith("HTTP/1.1 200")) answeredAt = now;
                    else if (got == 0 || got == -2) { // refused: try again
                        ::close(freshFd);
                        freshFd = -1;
                    }
                }
            }
            return answeredAt >= 0 &&
                   std::all_of(flood.begin(), flood.end(), [](const Peer &peer) { return peer.droppedAt >= 0; });
        });
        if (answeredAt >= 0) fresh = answeredAt / 1000.0;
        qint64 latest = 0;
        for (const Peer &peer : flood) latest = peer.droppedAt < 0 ? qint64(kCapSeconds * 1000) : std::max(latest, peer.droppedAt);
        dropped = latest / 1000.0;
        for (const Peer &peer : flood) ::close(peer.fd);
        if (freshFd >= 0) ::close(freshFd);
    }
    blobs->Clear(); // its blobs hold it until they go
    blobs->Release();
    state.counters["fresh_s"] = fresh;
    state.counters["dropped_s"] = dropped;
}

} // namespace

BENCHMARK(BM_SlowReadersOfALargeBlob)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FreshGetUnderSlowHeads)->Arg(40)->Arg(72)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return runBenchmarksUnder<QCoreApplication>(argc, argv);
}
