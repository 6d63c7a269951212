/*
 * Serves document reads from memory, from a window over a seekable file, or from a pipe or device,
 * and sends writes to a growing buffer or to an atomic file writer. A file stream holds either a
 * reader or a writer and forwards each call to it; for a regular file, reads go on to the window,
 * which fetches with pread(). Code that resizes or refills memory handed out by contiguousAt()
 * counts the move, which is how readers learn that their piece is stale. Reads here stop at the
 * stream's size, not at the read limits, so callers clip to those themselves.
 */
#include "docmodel/ByteStream.h"

#include "platform/files/AtomicFileWriter.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

std::int64_t ByteStream::readLimit() const
{
    const std::int64_t streamEnd = size();
    return readLimits_.empty() ? streamEnd : std::min(readLimits_.back().end, streamEnd);
}

// Not clipped to the size, unlike readLimit(). For a chunk framed to end at 500 in a file cut at
// 300, readLimit() gives 300 and this gives 500; the difference is how readers recognise the cut.
std::int64_t ByteStream::declaredLimit() const
{
    return readLimits_.empty() ? std::numeric_limits<std::int64_t>::max() : readLimits_.back().declared;
}

ByteStream::ReadLimit ByteStream::outerLimit() const
{
    const std::int64_t streamEnd = size();
    // ~ChunkReader calls this while its own limit is still on the stack, so the entry before the
    // last is the enclosing reader's. With fewer than two entries, only the stream itself encloses
    // it.
    if (readLimits_.size() < 2) return {streamEnd, std::numeric_limits<std::int64_t>::max()};
    const ReadLimit &outer = readLimits_[readLimits_.size() - 2];
    return {std::min(outer.end, streamEnd), outer.declared};
}

std::span<const std::uint8_t> ByteStream::contiguousAt(std::int64_t) const
{
    return {};
}

std::unique_ptr<ByteStream> ByteStream::concurrentReader() const
{
    const std::span<const std::uint8_t> all = contiguousAt(0);
    // A shorter piece would hide the rest of the stream from the other reader. An empty stream
    // passes, 0 against 0, and gets an empty view.
    if (all.size() != size_t(size())) return nullptr;
    return std::make_unique<MemoryView>(all);
}

// ---- MemoryStream --------------------------------------------------------------------------

std::span<const std::uint8_t> MemoryStream::contiguousAt(std::int64_t position) const
{
    if (position < 0 || position >= size()) return {};
    return std::span<const std::uint8_t>(bytes_).subspan(size_t(position));
}

bool MemoryStream::seek(std::int64_t position)
{
    if (position < 0) return false;
    position_ = position;
    return true;
}

std::int64_t MemoryStream::read(void *data, std::int64_t count)
{
    // A seek may have gone past the end: with size 10 and position 25 the difference is -15, and
    // clamp() needs an upper bound that is not below 0.
    const std::int64_t available = std::max<std::int64_t>(0, size() - position_);
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, available);
    if (n > 0) std::memcpy(data, bytes_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

bool MemoryStream::write(const void *data, std::int64_t count)
{
    if (count < 0) return false;
    if (count == 0) return true;
    memoryMoved(); // the bytes may be reallocated
    try {
        const std::int64_t end = position_ + count;
        // With size 10, position 15 and count 5 the vector grows to 20 and bytes 10 to 14 are
        // zero. A write that ends inside the present size never shrinks it.
        if (end > size()) bytes_.resize(size_t(end)); // zeros fill a gap after a far seek
    } catch (const std::bad_alloc &) {
        // A resize() that throws leaves the bytes as they were, and position_ has not moved yet,
        // so a failed write changes neither.
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    std::memcpy(bytes_.data() + position_, data, size_t(count));
    position_ += count;
    return true;
}

// ---- MemoryView ----------------------------------------------------------------------------

bool MemoryView::seek(std::int64_t position)
{
    if (position < 0) return false;
    position_ = position;
    return true;
}

std::int64_t MemoryView::read(void *data, std::int64_t count)
{
    // setBytes() can bring in fewer bytes without touching position_, so the position may lie past
    // the end here too.
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, size() - position_));
    if (n > 0) std::memcpy(data, bytes_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

bool MemoryView::write(const void *, std::int64_t)
{
    return false;
}

std::span<const std::uint8_t> MemoryView::contiguousAt(std::int64_t position) const
{
    if (position < 0 || position >= size()) return {};
    return bytes_.subspan(size_t(position));
}

// ---- FileWindow ----------------------------------------------------------------------------

namespace {

// The window a seekable file is read through, and the least of it a reader is handed: a
// window nearly used up is read again from the position asked for.
constexpr std::int64_t kWindowBytes = std::int64_t(1) << 20;
constexpr std::int64_t kLeastSpan = std::int64_t(1) << 16;

} // namespace

std::int64_t FileWindow::readAt(void *data, std::int64_t count, std::int64_t offset) const
{
    std::int64_t got = 0;
    while (got < count) {
        ++preads_;
        const ssize_t n = ::pread(descriptor_, static_cast<char *>(data) + got, size_t(count - got), off_t(offset + got));
        // A signal interrupted the call before it read anything: the same piece is asked for
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file and a negative result an error. Both keep what was read so
        // far, and the caller sees only a short count.
        if (n <= 0) break;
        got += n;
    }
    bytesRead_ += got;
    return got;
}

FileWindow::FileWindow(int descriptor, std::int64_t size, PageBuffer window)
    : descriptor_(descriptor), size_(size), window_(std::move(window))
{
}

std::unique_ptr<FileWindow> FileWindow::over(int descriptor, std::int64_t size)
{
    // The windows of a list read in parts are all made on the calling thread: their pages
    // are made by the first fill, on the thread that reads through each.
    PageBuffer window{size_t(kWindowBytes), PageBuffer::Pages::WhenWritten};
    if (!window.data()) return nullptr;
    return std::unique_ptr<FileWindow>(new FileWindow(descriptor, size, std::move(window)));
}

bool FileWindow::seek(std::int64_t position)
{
    if (position < 0) return false;
    position_ = position;
    return true;
}

std::int64_t FileWindow::read(void *data, std::int64_t count)
{
    const std::int64_t n = std::min(count, std::max<std::int64_t>(0, size_ - position_));
    if (n <= 0) return 0;
    // Only a read that lies wholly in the window is copied from it. With a window of 0 to 1048576,
    // 100 bytes at 1048500 would end at 1048600, so all of them come from the file.
    if (position_ >= windowBegin_ && position_ + n <= windowBegin_ + windowSize_) {
        std::memcpy(data, window_.data() + (position_ - windowBegin_), size_t(n));
        position_ += n;
        return n;
    }
    // Goes straight to the caller's memory: refilling the window here would invalidate pieces that
    // readers still hold.
    const std::int64_t got = readAt(data, n, position_);
    position_ += got;
    return got;
}

bool FileWindow::write(const void *, std::int64_t)
{
    return false;
}

bool FileWindow::fillWindow(std::int64_t position) const
{
    // Counted even if the refill then fails, since the old bytes may already be overwritten.
    memoryMoved();
    windowBegin_ = position;
    // The caller has checked that position lies inside the file, so the count is positive. A
    // failed read leaves the window empty, and the next request tries again.
    windowSize_ = readAt(window_.data(), std::min(kWindowBytes, size_ - position), position);
    return windowSize_ > 0;
}

std::span<const std::uint8_t> FileWindow::contiguousAt(std::int64_t position) const
{
    if (position < 0 || position >= size_) return {};
    const std::int64_t windowEnd = windowBegin_ + windowSize_;
    const bool inside = position >= windowBegin_ && position < windowEnd;
    // In a 3 MiB file with the window at 0, position 1000000 has 48576 bytes left, under the least
    // span of 65536, so the window is refilled from there; position 900000 has 148576 and keeps
    // it. A window that reaches the file's end is kept however little is left.
    if ((!inside || (windowEnd - position < kLeastSpan && windowEnd < size_)) && !fillWindow(position)) return {};
    // Worked out from the members again, because windowEnd is out of date after a refill.
    return {window_.data() + (position - windowBegin_), size_t(windowBegin_ + windowSize_ - position)};
}

// ---- FileStream ----------------------------------------------------------------------------

FileStream::FileStream(std::unique_ptr<QFileDevice> file) : file_(std::move(file)) {}

FileStream::FileStream(std::unique_ptr<files::AtomicFileWriter> writer) : writer_(std::move(writer)) {}

// Defined here, where the types that the header only declares are complete. The window is
// destroyed before file_, which closes the descriptor it reads through.
FileStream::~FileStream() = default;

std::unique_ptr<FileStream> FileStream::openForReading(const QString &path)
{
    // Opened once and looked at through the descriptor: a FIFO opened a second time would
    // lose its writer (who may have written and gone) and could wait for one for ever.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return nullptr;
    struct stat st;
    // open() accepts a directory for reading, so it has to be turned away here.
    if (::fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    // The window of a regular file is read in large pieces, which Qt's own buffer would only
    // copy once more; a pipe or device is read through that buffer as it comes.
    const bool seekable = S_ISREG(st.st_mode);
    auto file = std::make_unique<QFile>();
    // Once this succeeds the QFile owns the descriptor and closes it; until then each failing path
    // must close it by hand.
    if (!file->open(descriptor, seekable ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly,
                    QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
    if (!seekable) return std::unique_ptr<FileStream>(new FileStream(std::move(file)));
    const std::int64_t size = file->size();
    std::unique_ptr<FileStream> stream(new FileStream(std::move(file)));
    // The window borrows the descriptor that file_ owns, so both live in the same stream.
    stream->window_ = FileWindow::over(descriptor, size);
    return stream->window_ ? std::move(stream) : nullptr;
}

std::unique_ptr<FileStream> FileStream::createForWriting(const QString &path, QString *error)
{
    auto writer = std::make_unique<files::AtomicFileWriter>(path);
    if (!writer->open()) {
        if (error) *error = writer->errorString();
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(std::move(writer)));
}

std::int64_t FileStream::size() const
{
    return windowed() ? window_->size() : writer_ ? writer_->size() : file_->size();
}

std::int64_t FileStream::position() const
{
    return windowed() ? window_->position() : writer_ ? writer_->position() : file_->pos();
}

bool FileStream::seek(std::int64_t position)
{
    if (position < 0) return false;
    if (writer_) return writer_->seek(position);
    return windowed() ? window_->seek(position) : file_->seek(position);
}

std::int64_t FileStream::read(void *data, std::int64_t count)
{
    if (count <= 0 || writer_) return 0;
    if (windowed()) return window_->read(data, count);
    const qint64 n = file_->read(static_cast<char *>(data), count);
    // An error reads as zero bytes, the same as the end of the input.
    return n < 0 ? 0 : n;
}

// The window's memory is this stream's: a reader sees it move as this stream's.
std::span<const std::uint8_t> FileStream::contiguousAt(std::int64_t position) const
{
    if (!windowed()) return {};
    // The window counts its moves on itself, while readers watch this stream's counter, so a
    // change there is passed on.
    const std::uint64_t moves = window_->memoryMoves();
    const std::span<const std::uint8_t> piece = window_->contiguousAt(position);
    if (window_->memoryMoves() != moves) memoryMoved();
    return piece;
}

std::unique_ptr<ByteStream> FileStream::concurrentReader() const
{
    // The new window shares this stream's descriptor and must not be read after this stream is
    // gone. A pipe or device has no positions to share, so it answers null.
    return windowed() ? window_->concurrentReader() : nullptr;
}

bool FileStream::write(const void *data, std::int64_t count)
{
    // A reading stream has no writer and refuses every write.
    return writer_ && count >= 0 && writer_->write(data, count);
}

bool FileStream::commit()
{
    return writer_ && writer_->commit();
}

QString FileStream::writeError() const
{
    return writer_ ? writer_->errorString() : QString();
}
