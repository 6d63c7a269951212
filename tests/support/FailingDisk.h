// A disk that takes only the first N bytes of any file and refuses the rest, as a full disk
// does: while a FailingDisk lives, the kernel answers every write of this process past byte N
// of a file with EFBIG (a file size limit, with the signal that limit sends ignored). Reading
// and writing below N, and files already longer than N, are not touched.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

class FailingDisk {
public:
    explicit FailingDisk(std::int64_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        const struct rlimit limit = {rlim_t(bytes), oldLimit_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FailingDisk()
    {
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;

    // The places where a disk that fills up breaks a write: nothing at all, a few bytes, both
    // sides of a 4 KiB block and of a 16 KiB write buffer, and the middle and the last byte of
    // a file of `size` bytes. Only the limits below `size`: at `size` the write succeeds.
    static std::vector<std::int64_t> limitsBelow(std::int64_t size)
    {
        std::vector<std::int64_t> limits;
        for (std::int64_t n : {std::int64_t(0), std::int64_t(3), std::int64_t(4095), std::int64_t(4096),
                               std::int64_t(4097), std::int64_t(8192), std::int64_t(16383),
                               std::int64_t(16384), std::int64_t(16385), size / 2, size - 1})
            if (n >= 0 && n < size) limits.push_back(n);
        std::sort(limits.begin(), limits.end());
        limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
        return limits;
    }

private:
    struct rlimit oldLimit_ = {};
    struct sigaction oldAction_ = {};
};
