// The baselines the document benchmarks compare against: reading a whole file with read(),
// and saving bytes the safe way with write() to a file beside the target, fsync and rename.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// Reads the file into `buffer` (sized by the caller); returns the bytes read.
inline size_t ReadWholeFile(const std::string &path, std::vector<char> &buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return done;
}

// What any safe save of `bytes` to `target` costs.
inline void SafeWriteFile(const std::string &target, const std::vector<char> &bytes)
{
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
}
