#include "platform/files/RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

RegularFileRead ReadRegularFile(const QString &fileName, std::uint64_t maxBytes)
{
    RegularFileRead result;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one;
    // O_NOCTTY: a terminal named here never becomes the program's own.
    const Descriptor file{::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return result;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || S_ISDIR(st.st_mode)) return result;
    if (!S_ISREG(st.st_mode)) {
        result.status = RegularFileRead::NotRegular;
        return result;
    }
    if (std::uint64_t(st.st_size) > maxBytes) {
        result.status = RegularFileRead::TooLarge;
        return result;
    }
    try {
        result.bytes.reserve(size_t(st.st_size));
        // Read to the end, not to the size seen: the file may grow while it is read.
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
            if (got < 0) {
                if (errno == EINTR) continue;
                result.bytes.clear();
                return result;
            }
            if (got == 0) break;
            if (result.bytes.size() + size_t(got) > maxBytes) {
                result.bytes.clear();
                result.status = RegularFileRead::TooLarge;
                return result;
            }
            result.bytes.insert(result.bytes.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc &) {
        result.bytes = {};
        return result;
    }
    result.status = RegularFileRead::Ok;
    return result;
}

} // namespace files
