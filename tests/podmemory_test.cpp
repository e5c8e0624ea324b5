// SPDX-License-Identifier: MIT
// The mapped blocks that are given back are kept for the next ones asked for, with their pages mapped
// in still; under a limit on the address space they are not kept, and kept ones are given back when a
// new block needs their room.
#include "addressspace.h"

#include <core/podbuffer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

void *Block(size_t bytes)
{
    return PodMemory::Resize(nullptr, 0, bytes);
}

bool AllMappedIn(const void *block, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages(bytes / page);
    if (mincore(const_cast<void *>(block), bytes, pages.data()) != 0)
        return false;
    return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
}

#if !defined(__SANITIZE_ADDRESS__) // the sanitizer build skips the tests that use it
// Runs `body` in a child process and returns its exit code; the parent's kept blocks are given back first.
int InChild(const std::function<int()> &body)
{
    PodMemory::GiveBackKept();
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

class KeptBlocks : public testing::Test
{
protected:
    void SetUp() override { PodMemory::GiveBackKept(); }
    void TearDown() override { PodMemory::GiveBackKept(); }
};

TEST_F(KeptBlocks, ComeBackWithTheirPagesMappedInWhateverTheSizeAskedFor)
{
    for (const size_t next : {8 * kMiB, 5 * kMiB, 12 * kMiB}) {
        void *block = Block(8 * kMiB);
        std::memset(block, 1, 8 * kMiB);
        PodMemory::Free(block, 8 * kMiB);
        EXPECT_EQ(PodMemory::KeptBytes(), 8 * kMiB);

        void *again = Block(next);
        EXPECT_EQ(PodMemory::KeptBytes(), 0u);
        EXPECT_TRUE(AllMappedIn(again, std::min(next, 8 * kMiB))) << next / kMiB << " MiB";
        std::memset(again, 2, next); // all of it is there to write
        PodMemory::Free(again, next);
        PodMemory::GiveBackKept();
    }
}

TEST_F(KeptBlocks, AreTwoAtMostAndNoneFromTheHeap)
{
    void *blocks[3] = {Block(2 * kMiB), Block(3 * kMiB), Block(4 * kMiB)};
    void *small = Block(4096);
    PodMemory::Free(small, 4096);
    PodMemory::Free(blocks[0], 2 * kMiB);
    PodMemory::Free(blocks[1], 3 * kMiB);
    PodMemory::Free(blocks[2], 4 * kMiB);
    EXPECT_EQ(PodMemory::KeptBytes(), 5 * kMiB);
    PodMemory::GiveBackKept();
    EXPECT_EQ(PodMemory::KeptBytes(), 0u);
}

#if !defined(__SANITIZE_ADDRESS__) // its shadow memory does not fit under an address-space limit
TEST_F(KeptBlocks, AreNotKeptUnderAnAddressSpaceLimit)
{
    EXPECT_EQ(InChild([] {
                  const rlimit limit{rlim_t(VmSizeBytes() + 64 * kMiB), RLIM_INFINITY};
                  if (setrlimit(RLIMIT_AS, &limit) != 0)
                      return 100;
                  void *block = Block(16 * kMiB);
                  PodMemory::Free(block, 16 * kMiB);
                  return int(PodMemory::KeptBytes() / kMiB);
              }),
              0);
}

TEST_F(KeptBlocks, GiveTheirRoomToABlockThatNeedsIt)
{
    // Two kept blocks of 24 MiB, and room for 4 MiB more: 40 MiB fit only once both are unmapped.
    EXPECT_EQ(InChild([] {
                  void *first = Block(24 * kMiB), *second = Block(24 * kMiB);
                  PodMemory::Free(first, 24 * kMiB);
                  PodMemory::Free(second, 24 * kMiB);
                  const rlimit limit{rlim_t(VmSizeBytes() + 4 * kMiB), RLIM_INFINITY};
                  if (PodMemory::KeptBytes() != 48 * kMiB || setrlimit(RLIMIT_AS, &limit) != 0)
                      return 100;
                  try {
                      void *large = Block(40 * kMiB);
                      std::memset(large, 1, 40 * kMiB);
                  } catch (const std::bad_alloc &) {
                      return 1;
                  }
                  return PodMemory::KeptBytes() == 0 ? 0 : 2;
              }),
              0);
}
#endif

} // namespace
