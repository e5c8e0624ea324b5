// SPDX-License-Identifier: MIT
// Preloaded into the program (LD_PRELOAD) to have the system refuse a thread, as it does when another
// process of the same user has taken the room that the program counted:
//   LISTFILL_REFUSE_THREAD=k    the k-th pthread_create of the process fails with EAGAIN (from 1);
//   LISTFILL_REFUSE_THREAD=k+   that one and every one after it;
//   LISTFILL_THREADS_ASKED=path after each call, how many there have been so far is written there.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<int> asked = 0;

// Whether the system is to refuse the thread asked for as the `k`-th.
bool Refused(int k)
{
    const char *refuse = std::getenv("LISTFILL_REFUSE_THREAD");
    if (!refuse || !*refuse)
        return false;
    char *end = nullptr;
    const long first = std::strtol(refuse, &end, 10);
    return std::strcmp(end, "+") == 0 ? k >= first : k == first;
}

void Tell(int k)
{
    const char *path = std::getenv("LISTFILL_THREADS_ASKED");
    if (!path || !*path)
        return;
    if (FILE *file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", k);
        std::fclose(file);
    }
}

} // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const int k = ++asked;
    Tell(k);
    if (Refused(k))
        return EAGAIN;
    return create(thread, attributes, start, argument);
}
