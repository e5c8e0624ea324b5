// SPDX-License-Identifier: MIT
// Where blocks are not mapped pages of their own, there is nothing for helpers to map in: the calling
// thread does the work.
#include <core/pagehelpers.h>

#include <cstring>

namespace PageHelpers {

void Prefault(void *, size_t, void *, size_t) noexcept {}

void Pace(const void *, size_t) noexcept {}

void Copy(void *target, const void *source, size_t bytes) noexcept
{
    std::memcpy(target, source, bytes);
}

void Forget(const void *) noexcept {}

unsigned Count() noexcept
{
    return 0;
}

} // namespace PageHelpers
