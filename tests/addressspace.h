// SPDX-License-Identifier: MIT
#pragma once

// The process's address space, for tests that set a limit on it a little above what is in use.

#include <cstdio>
#include <cstdlib>
#include <cstring>

/// The address space the process has mapped now (VmSize), in bytes; -1 where it cannot be read.
inline long long VmSizeBytes()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long long kb = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            kb = std::strtoll(line + 7, nullptr, 10);
            break;
        }
    if (status)
        std::fclose(status);
    return kb < 0 ? -1 : kb * 1024;
}

/// The address space the process has mapped for use, readable or writable, in bytes: VmSize without the
/// room held back inaccessible, such as the 64 MB that the C library reserves for a thread's heap when a
/// thread first allocates, which a busy machine may make come later. -1 where it cannot be read.
inline long long UsableMappedBytes()
{
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return -1;
    char line[512];
    long long bytes = 0;
    while (std::fgets(line, sizeof line, maps)) {
        // "start-end perms ...", the addresses in hexadecimal
        char *at = line;
        const unsigned long long start = std::strtoull(at, &at, 16);
        const unsigned long long end = *at == '-' ? std::strtoull(at + 1, &at, 16) : 0;
        if (end > start && *at == ' ' && (at[1] != '-' || at[2] != '-'))
            bytes += (long long)(end - start);
    }
    std::fclose(maps);
    return bytes;
}
