// SPDX-License-Identifier: MIT
#pragma once

// The process's address space, for tests that set a limit on it a little above what is in use.

#include <cstdio>

/// The address space the process has mapped now (VmSize), in bytes; -1 where it cannot be read.
inline long long VmSizeBytes()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long long kb = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmSize: %lld kB", &kb) == 1)
            break;
    if (status)
        std::fclose(status);
    return kb < 0 ? -1 : kb * 1024;
}
