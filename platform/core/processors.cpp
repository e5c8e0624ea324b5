// SPDX-License-Identifier: MIT
#include <core/processors.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>

namespace {

// Reads a decimal number from the start of `text` and moves past it and the blanks after it.
bool ReadNumber(std::string_view &text, unsigned long long &value)
{
    // from_chars skips no leading blanks and fails on "max", which is how an unlimited quota ends
    // up as 0 in ProcessorsOfCpuMax.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    text.remove_prefix(size_t(end - text.data()));
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
        text.remove_prefix(1);
    return true;
}

#if defined(__linux__)
unsigned AffinityProcessors()
{
    cpu_set_t set;
    // The call can fail where the kernel's mask is larger than cpu_set_t. hardware_concurrency may
    // itself return 0, hence the floor of 1.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::max(1, CPU_COUNT(&set)));
}

// The tightest cpu.max from this process's cgroup v2 group up to the root: 0 when none limits it.
unsigned QuotaProcessors()
{
    std::ifstream membership("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(membership, line))
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    if (group.empty())
        return 0;
    unsigned tightest = 0;
    for (;;) {
        std::ifstream file("/sys/fs/cgroup" + group + "/cpu.max");
        std::string text;
        // A level whose cpu.max is absent or sets no limit leaves the result alone.
        if (file && std::getline(file, text))
            if (const unsigned limit = ProcessorsOfCpuMax(text); limit && (!tightest || limit < tightest))
                tightest = limit;
        if (group.empty() || group == "/")
            break;
        // Drops the last path component: "/a/b" becomes "/a", then "", which reads the mount's top
        // directory and ends the loop.
        group.erase(group.find_last_of('/'));
    }
    return tightest;
}
#endif

} // namespace

unsigned ProcessorsOfCpuMax(std::string_view text)
{
    unsigned long long quota = 0, period = 0;
    // Text left after the two numbers also makes it no quota, and a zero period must be refused
    // before the division.
    if (!ReadNumber(text, quota) || !ReadNumber(text, period) || !text.empty() || quota == 0 || period == 0)
        return 0;
    // "150000 100000" gives (150000 + 99999) / 100000 = 2. The cap of 65536 keeps the result
    // within unsigned.
    return unsigned(std::min<unsigned long long>((quota + period - 1) / period, 1u << 16));
}

unsigned UsableProcessors()
{
#if defined(__linux__)
    const unsigned affinity = AffinityProcessors();
    const unsigned quota = QuotaProcessors();
    // A quota of 0 means no limit, so it must not enter the minimum.
    return quota ? std::min(affinity, quota) : affinity;
#else
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}
