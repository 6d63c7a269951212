#include "docmodel/ByteStream.h"

#include "platform/files/AtomicFileWriter.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

std::int64_t ByteStream::readLimit() const
{
    const std::int64_t streamEnd = size();
    return readLimits_.empty() ? streamEnd : std::min(readLimits_.back().end, streamEnd);
}

std::int64_t ByteStream::declaredLimit() const
{
    return readLimits_.empty() ? std::numeric_limits<std::int64_t>::max() : readLimits_.back().declared;
}

std::span<const std::uint8_t> ByteStream::contiguousAt(std::int64_t) const
{
    return {};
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
        if (end > size()) bytes_.resize(size_t(end)); // zeros fill a gap after a far seek
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    std::memcpy(bytes_.data() + position_, data, size_t(count));
    position_ += count;
    return true;
}

// ---- FileStream ----------------------------------------------------------------------------

namespace {

// The window a seekable file is read through, and the least of it a reader is handed: a
// window nearly used up is read again from the position asked for.
constexpr std::int64_t kWindowBytes = std::int64_t(1) << 20;
constexpr std::int64_t kLeastSpan = std::int64_t(1) << 16;

} // namespace

FileStream::FileStream(std::unique_ptr<QFileDevice> file) : file_(std::move(file)) {}

FileStream::FileStream(std::unique_ptr<files::AtomicFileWriter> writer) : writer_(std::move(writer)) {}

FileStream::~FileStream() = default;

std::unique_ptr<FileStream> FileStream::openForReading(const QString &path)
{
    // The window is read in large pieces, which Qt's own buffer would only copy once more.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return nullptr;
    if (file->isSequential()) {
        file->close();
        if (!file->open(QIODevice::ReadOnly)) return nullptr;
        return std::unique_ptr<FileStream>(new FileStream(std::move(file)));
    }
    std::unique_ptr<FileStream> stream(new FileStream(std::move(file)));
    try {
        stream->window_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_t(kWindowBytes));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    stream->size_ = stream->file_->size();
    return stream;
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
    return windowed() ? size_ : writer_ ? writer_->size() : file_->size();
}

std::int64_t FileStream::position() const
{
    return windowed() ? position_ : writer_ ? writer_->position() : file_->pos();
}

bool FileStream::seek(std::int64_t position)
{
    if (position < 0) return false;
    if (writer_) return writer_->seek(position);
    if (!windowed()) return file_->seek(position);
    position_ = position;
    return true;
}

std::int64_t FileStream::read(void *data, std::int64_t count)
{
    if (count <= 0 || writer_) return 0;
    if (!windowed()) {
        const qint64 n = file_->read(static_cast<char *>(data), count);
        return n < 0 ? 0 : n;
    }
    const std::int64_t n = std::min(count, std::max<std::int64_t>(0, size_ - position_));
    if (n == 0) return 0;
    if (position_ >= windowBegin_ && position_ + n <= windowBegin_ + windowSize_) {
        std::memcpy(data, window_.get() + (position_ - windowBegin_), size_t(n));
        position_ += n;
        return n;
    }
    if (!file_->seek(position_)) return 0;
    const qint64 got = file_->read(static_cast<char *>(data), n);
    if (got <= 0) return 0;
    position_ += got;
    return got;
}

bool FileStream::fillWindow(std::int64_t position) const
{
    memoryMoved();
    windowBegin_ = position;
    windowSize_ = 0;
    if (!file_->seek(position)) return false;
    const qint64 n = file_->read(reinterpret_cast<char *>(window_.get()), std::min(kWindowBytes, size_ - position));
    windowSize_ = std::max<qint64>(0, n);
    return windowSize_ > 0;
}

std::span<const std::uint8_t> FileStream::contiguousAt(std::int64_t position) const
{
    if (!windowed() || position < 0 || position >= size_) return {};
    const std::int64_t windowEnd = windowBegin_ + windowSize_;
    const bool inside = position >= windowBegin_ && position < windowEnd;
    if ((!inside || (windowEnd - position < kLeastSpan && windowEnd < size_)) && !fillWindow(position)) return {};
    return {window_.get() + (position - windowBegin_), size_t(windowBegin_ + windowSize_ - position)};
}

bool FileStream::write(const void *data, std::int64_t count)
{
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
