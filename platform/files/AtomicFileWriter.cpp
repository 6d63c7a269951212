#include "platform/files/AtomicFileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

constexpr int kMaxLinkHops = 40;          // what the kernel allows in one path
constexpr qsizetype kMaxTempStem = 200;   // leaves room for the suffix below NAME_MAX
constexpr std::int64_t kMaxWriteChunk = 1 << 30;
constexpr int kMaxNameAttempts = 100;

std::atomic<bool> unnamedNewFiles{true};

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

// Takes the lock that tells a live save's temporary from one a killed save left. False when
// another holds it: a save removing what was left has it, and removes it.
bool lockTemporary(int fd)
{
    // A file system without such locks keeps every temporary: none can be told to be left.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

} // namespace

void setUnnamedNewFiles(bool allowed) { unnamedNewFiles = allowed; }

TemporaryNames::TemporaryNames(const QByteArray &target)
    : folder_(target.left(std::max<qsizetype>(0, target.lastIndexOf('/')))),
      prefix_('.' + target.mid(target.lastIndexOf('/') + 1).left(kMaxTempStem) + '.')
{
}

QByteArray TemporaryNames::fresh() const
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(QRandomGenerator::global()->generate()));
    return folder_ + '/' + prefix_ + digits + '~';
}

bool TemporaryNames::matches(const char *name) const
{
    if (std::strncmp(name, prefix_.constData(), size_t(prefix_.size())) != 0) return false;
    const char *digits = name + prefix_.size();
    size_t count = 0;
    while (count < 9 && std::isxdigit(static_cast<unsigned char>(digits[count]))) ++count;
    return count >= 1 && count <= 8 && digits[count] == '~' && digits[count + 1] == '\0';
}

void TemporaryNames::removeLeftOnes() const
{
    const QByteArray folder = folder_.isEmpty() ? QByteArray("/") : folder_;
    DIR *dir = ::opendir(folder.constData());
    if (!dir) return;
    const int at = ::dirfd(dir);
    while (const struct dirent *entry = ::readdir(dir)) {
        if (!matches(entry->d_name)) continue;
        struct stat there;
        if (::fstatat(at, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) continue;
        const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // Locked, and still the file of that name: no save holds it, none can take it now.
        struct stat held;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(at, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == held.st_ino &&
            there.st_dev == held.st_dev)
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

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
    pending_.forget();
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
    unnamed_ = false;
    names_ = TemporaryNames(target_);
    names_.removeLeftOnes();
    const mode_t createMode = exists ? 0600 : mode_.bits;
    if (!(unnamedNewFiles && createUnnamed(folder, createMode)) && !createNamed(createMode)) return false;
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

bool AtomicFileWriter::createUnnamed(const QByteArray &folder, mode_t mode)
{
    fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ < 0) return false;
    // It is linked in through /proc at the commit; without /proc a named file is safer.
    if (::access(procPath().constData(), F_OK) == 0) {
        // Held from the link to the rename, so that no other save takes it for one left.
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
        unnamed_ = true;
        return true;
    }
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool AtomicFileWriter::createNamed(mode_t mode)
{
    for (int attempt = 0;; ++attempt) {
        temp_ = names_.fresh();
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            pending_.hold(temp_);
            struct stat st;
            if (lockTemporary(fd_) && ::fstat(fd_, &st) == 0 && st.st_nlink > 0) return true;
            // A save that removes what killed saves left took it in the moment before the lock.
            pending_.forget();
            ::close(fd_);
            fd_ = -1;
            errno = EEXIST;
        }
        const int why = errno;
        temp_.clear();
        if (why != EEXIST || attempt == kMaxNameAttempts) return fail(why);
    }
}

QByteArray AtomicFileWriter::procPath() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

bool AtomicFileWriter::linkIn()
{
    for (int attempt = 0;; ++attempt) {
        temp_ = names_.fresh();
        int linked = ::linkat(AT_FDCWD, procPath().constData(), AT_FDCWD, temp_.constData(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno != EEXIST) linked = ::linkat(fd_, "", AT_FDCWD, temp_.constData(), AT_EMPTY_PATH);
        if (linked == 0) {
            pending_.hold(temp_);
            return true;
        }
        const int why = errno;
        temp_.clear();
        if (why != EEXIST || attempt == kMaxNameAttempts) return fail(why);
    }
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
    // A second descriptor keeps the lock, and an unnamed file, while the close of the first
    // is checked: a file system that writes back on close says there what went wrong.
    const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) return fail(errno);
    const int fd = fd_;
    fd_ = kept;
    // Linux has closed the file even when close() was interrupted.
    if (::close(fd) != 0 && errno != EINTR) return fail(errno);
    if (unnamed_ && !linkIn()) return false;
    if (::rename(temp_.constData(), target_.constData()) != 0) {
        // The new file went from under the writer (removed meanwhile): the folder is there.
        return errno == ENOENT ? fail(QStringLiteral("записанный файл пропал до замены")) : fail(errno);
    }
    temp_.clear();
    pending_.forget();
    ::close(fd_);
    fd_ = -1;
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
