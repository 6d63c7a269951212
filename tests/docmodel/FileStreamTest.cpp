#include "docmodel/ByteStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// While it lives, a write to a pipe nobody reads fails with EPIPE instead of ending the test.
class PipeSignalIgnored {
public:
    PipeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old_);
    }
    ~PipeSignalIgnored() { sigaction(SIGPIPE, &old_, nullptr); }

private:
    struct sigaction old_ = {};
};

std::vector<std::uint8_t> patternOf(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 31 + (i >> 8));
    return bytes;
}

TEST(FileStreamTest, AFifoIsOpenedOnceAndReadAsItsOnlyWriterWroteIt)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("doc.vmd")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Every close of the FIFO opened for reading is seen here, in order.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.constData(), IN_CLOSE_NOWRITE), 0);
    const PipeSignalIgnored pipeSignal;

    for (const std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(300 * 1024)}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> sent = patternOf(size);
        std::atomic<bool> readToEnd = false;
        std::vector<std::uint8_t> received;
        bool windowed = true;
        std::thread reader([&] {
            std::unique_ptr<FileStream> stream = FileStream::openForReading(QString::fromLocal8Bit(fifo));
            if (stream) {
                windowed = stream->windowed();
                std::uint8_t piece[4096];
                for (std::int64_t n; (n = stream->read(piece, sizeof piece)) > 0;)
                    received.insert(received.end(), piece, piece + n);
            }
            // Set before the stream closes: a close seen while it is false came before the end.
            readToEnd = true;
        });

        // The one writer: it waits for the reader, writes everything once and goes.
        const int out = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(out, 0);
        std::size_t written = 0;
        while (written < sent.size()) {
            const ssize_t n = ::write(out, sent.data() + written, sent.size() - written);
            if (n <= 0) break; // EPIPE: the reader let go of the FIFO
            written += std::size_t(n);
        }
        ::close(out);
        EXPECT_EQ(written, sent.size());

        int closesBeforeTheEnd = 0;
        while (!readToEnd) {
            struct pollfd ready = {watch, POLLIN, 0};
            ::poll(&ready, 1, 50);
            alignas(struct inotify_event) char events[4096];
            for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
                for (char *at = events; at < events + got;) {
                    const auto *event = reinterpret_cast<const struct inotify_event *>(at);
                    if ((event->mask & IN_CLOSE_NOWRITE) && !readToEnd) {
                        ++closesBeforeTheEnd;
                        // A reader that closed it to open it again now waits for a writer who
                        // has gone: one that comes and goes at once lets it see the end.
                        int unblock;
                        while ((unblock = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
                               !readToEnd)
                            ::sched_yield();
                        if (unblock >= 0) ::close(unblock);
                    }
                    at += sizeof(struct inotify_event) + event->len;
                }
            }
        }
        reader.join();
        EXPECT_EQ(closesBeforeTheEnd, 0);
        EXPECT_FALSE(windowed);
        EXPECT_EQ(received, sent);
    }
    ::close(watch);
}

TEST(FileStreamTest, ARegularFileIsReadThroughAWindowAndAFolderIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.vmd"));
    const std::vector<std::uint8_t> bytes = patternOf(70000);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
    }
    std::unique_ptr<FileStream> stream = FileStream::openForReading(path);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->windowed());
    EXPECT_EQ(stream->size(), std::int64_t(bytes.size()));
    std::vector<std::uint8_t> back(bytes.size());
    ASSERT_TRUE(stream->seek(0));
    EXPECT_EQ(stream->read(back.data(), std::int64_t(back.size())), std::int64_t(back.size()));
    EXPECT_EQ(back, bytes);

    EXPECT_FALSE(FileStream::openForReading(dir.path()));
    EXPECT_FALSE(FileStream::openForReading(dir.filePath(QStringLiteral("missing.vmd"))));
}

} // namespace
