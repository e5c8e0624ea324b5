// SPDX-License-Identifier: MIT
// The memory reserve under a real address-space limit, in a child process of its own: while it is held,
// an allocation that its room would take fails; once it is given back, the same allocation succeeds.

#include <core/memoryreserve.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kReserve = 16 << 20;
constexpr std::size_t kBlock = 8 << 20;

// The address space that the process uses now, from /proc.
std::size_t AddressSpaceBytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    std::size_t kb = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmSize:", 7) == 0)
            kb = std::strtoull(line + 7, nullptr, 10);
    }
    if (status)
        std::fclose(status);
    return kb * 1024;
}

// Whether a block of memory fits, asked of the system directly so that the allocator's caching of freed
// blocks plays no part.
bool CanAllocate(std::size_t bytes)
{
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
}

// The child's steps; the exit code says which one failed, 0 when none did.
int ReserveUnderLimit()
{
    TMemoryReserve reserve(kReserve);
    if (!reserve.Acquire() || !reserve.Held())
        return 1;
    const rlimit limit{AddressSpaceBytes() + (2 << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    if (CanAllocate(kBlock))
        return 3; // the limit leaves no room for the block
    reserve.Release();
    if (reserve.Held() || !CanAllocate(kBlock))
        return 4; // the reserve's room did not come back
    if (!reserve.Acquire())
        return 5; // nor can it be taken again once there is room
    if (CanAllocate(kBlock))
        return 6;
    return 0;
}

TEST(MemoryReserve, GivesItsRoomBackUnderAnAddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(ReserveUnderLimit());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " of the child failed";
}

} // namespace
