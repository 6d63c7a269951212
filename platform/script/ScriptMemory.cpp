/*
 * Reads the process's size from the kernel and works out, once per process, how far it may grow
 * before scripts are told that memory is out. The budget keeps the reading taken when it was first
 * asked for, and later readings are measured against that one.
 */
#include "platform/script/ScriptMemory.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace script {

ProcessMemory ProcessMemory::now()
{
    // Opened anew each time: a descriptor kept open would go on naming the parent in a child.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return {};
    text[n] = '\0';
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return {};
    const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    // The kernel counts pages here: 1000 pages of 4096 bytes become 4096000 bytes.
    return {size * page, resident * page};
}

std::int64_t ProcessMemory::gainedSince(const ProcessMemory &before) const
{
    return std::max(addressSpace - before.addressSpace, resident - before.resident);
}

std::int64_t ScriptMemoryBudget::defaultBytes(std::int64_t machineMemory, std::int64_t addressSpaceLeft)
{
    const std::int64_t half = machineMemory / 2;
    if (addressSpaceLeft < 0) return half;
    // Dividing before multiplying keeps a huge limit from overflowing. With 8 GiB of memory and 4
    // GiB left, the smaller of 4 and 3 GiB is taken.
    return std::min(half, addressSpaceLeft / 4 * 3);
}

const ScriptMemoryBudget &ScriptMemoryBudget::process()
{
    static const ScriptMemoryBudget budget = [] {
        const ProcessMemory start = ProcessMemory::now();
        bool ok = false;
        const qint64 mebibytes = qEnvironmentVariable(kSetting).toLongLong(&ok);
        // The cap of 2^40 MiB keeps the shift at 2^60 bytes at most, within 64 bits.
        if (ok && mebibytes > 0) return ScriptMemoryBudget(std::min<qint64>(mebibytes, qint64(1) << 40) << 20, start);
        const std::int64_t machine = std::int64_t(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
        struct rlimit limit = {};
        std::int64_t left = -1;
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            left = std::max<std::int64_t>(0, std::int64_t(limit.rlim_cur) - start.addressSpace);
        return ScriptMemoryBudget(defaultBytes(machine, left), start);
    }();
    return budget;
}

} // namespace script
