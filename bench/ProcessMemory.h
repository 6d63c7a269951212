// What a benchmark reads of its own memory: the resident set of the process, with the
// heap's free pages handed back first, so that a difference of two readings is what the
// code between them keeps in memory.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// Bytes of the process's resident set, from /proc/self/statm; 0 when it cannot be read.
inline std::int64_t ResidentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? std::int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// The resident set once the heap has returned what it holds free to the system.
inline std::int64_t TrimmedResidentBytes()
{
    malloc_trim(0);
    return ResidentBytes();
}
