#include "platform/files/AtomicFileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

constexpr int kMaxLinkHops = 40;          // what the kernel allows in one path
constexpr qsizetype kMaxTempStem = 200;   // leaves room for the suffix below NAME_MAX
constexpr std::int64_t kMaxWriteChunk = 1 << 30;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The file a write to `path` lands in: symbolic links followed, as the kernel would, to a
// file that may not exist yet. Empty (errno set) for a loop or an unreadable link.
QByteArray followLinks(const QString &path)
{
    QByteArray at = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(at.constData(), link, sizeof link);
        if (n < 0) return {};
        if (size_t(n) == sizeof link) {
            errno = ENAMETOOLONG;
            return {};
        }
        const QByteArray points(link, n);
        at = points.startsWith('/') ? points : folderOf(at) + '/' + points;
    }
    errno = ELOOP;
    return {};
}

// Makes what is in the folder (the rename) reach the disk; a file system that cannot sync a
// folder says so, and the file itself was synced already.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString reasonOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске нет места");
    case EFBIG: return QStringLiteral("файл больше, чем позволено записать");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на запись");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("папка не существует");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case ELOOP: return QStringLiteral("символические ссылки образуют петлю");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

AtomicFileWriter::AtomicFileWriter(const QString &path, FileMode mode) : path_(path), mode_(mode)
{
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::fail(int errorNumber) { return fail(reasonOf(errorNumber)); }

bool AtomicFileWriter::fail(const QString &reason)
{
    if (error_.isEmpty()) error_ = reason;
    discard();
    return false;
}

void AtomicFileWriter::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

bool AtomicFileWriter::open()
{
    if (fd_ >= 0 || failed()) return false;
    if (path_.isEmpty()) return fail(ENOENT);
    target_ = followLinks(path_);
    if (target_.isEmpty()) return fail(errno);
    struct stat old;
    const bool exists = ::stat(target_.constData(), &old) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return fail(EISDIR);
        if (!S_ISREG(old.st_mode)) return fail(QStringLiteral("это не обычный файл"));
        if ((old.st_mode & 0222) == 0) return fail(QStringLiteral("файл только для чтения"));
        if (::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0) return fail(errno);
    }
    const QByteArray folder = folderOf(target_);
    // Nobody may change what a folder without a write bit holds; the new file and the rename
    // would, for a process that may write anything.
    struct stat inside;
    if (::stat(folder.constData(), &inside) == 0 && S_ISDIR(inside.st_mode) && (inside.st_mode & 0222) == 0)
        return fail(QStringLiteral("папка только для чтения"));
    const QByteArray stem = folder + "/." + target_.mid(folder.size() + 1).left(kMaxTempStem) + '.';
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = stem + QByteArray::number(QRandomGenerator::global()->generate(), 16) + '~';
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode_.bits);
        if (fd_ < 0) {
            const int why = errno;
            temp_.clear();
            if (why != EEXIST || attempt == 100) return fail(why);
        }
    }
    const bool keepOld = exists && mode_.keepsOld;
    // The owner first: a change of owner clears the set-id bits that the mode then sets.
    if (keepOld && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd_, old.st_uid, old.st_gid);
    // A new file made with its mode less the umask is right already. A file system that
    // keeps no modes (FAT) refuses a change, and then has nothing to keep.
    if ((keepOld || !mode_.keepsOld) && ::fchmod(fd_, keepOld ? old.st_mode & 07777 : mode_.bits) != 0 &&
        errno != EPERM && errno != EOPNOTSUPP)
        return fail(errno);
    return true;
}

bool AtomicFileWriter::write(const void *data, std::int64_t count)
{
    if (fd_ < 0) return false;
    const char *at = static_cast<const char *>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd_, at, size_t(std::min(count, kMaxWriteChunk)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) return fail(ENOSPC);
        at += n;
        count -= n;
    }
    return true;
}

bool AtomicFileWriter::seek(std::int64_t position)
{
    if (fd_ < 0 || position < 0) return false;
    return ::lseek(fd_, off_t(position), SEEK_SET) >= 0 || fail(errno);
}

std::int64_t AtomicFileWriter::position() const
{
    return fd_ < 0 ? 0 : std::max<std::int64_t>(0, ::lseek(fd_, 0, SEEK_CUR));
}

std::int64_t AtomicFileWriter::size() const
{
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0) return fail(EBADF);
    if (::fsync(fd_) != 0) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    // Linux has closed the file even when close() was interrupted.
    if (::close(fd) != 0 && errno != EINTR) return fail(errno);
    if (::rename(temp_.constData(), target_.constData()) != 0) {
        // The new file went from under the writer (removed meanwhile): the folder is there.
        return errno == ENOENT ? fail(QStringLiteral("записанный файл пропал до замены")) : fail(errno);
    }
    temp_.clear();
    syncFolder(folderOf(target_));
    return true;
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes, QString *error, FileMode mode)
{
    AtomicFileWriter writer(path, mode);
    const bool ok = writer.open() && writer.write(bytes.data(), bytes.size()) && writer.commit();
    if (!ok && error) *error = writer.errorString();
    return ok;
}

bool writeImageFile(const QString &path, const QImage &image, const char *format, QString *error)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
        if (error) *error = QStringLiteral("рисунок не удалось закодировать");
        return false;
    }
    return writeFileAtomically(path, encoded, error);
}

} // namespace files
