// SPDX-License-Identifier: MIT
#include <toolkit/threadprobe.h>

#include <condition_variable>
#include <mutex>

#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The probe's threads only wait, so they need little stack; a small one also leaves an address-space
// limit out of the count, which concerns the threads that start later, not the number of them.
constexpr size_t kProbeStackBytes = size_t(64) << 10;
// A joined thread may still count against the limit for a moment; it is waited for this long at most.
constexpr int kCountedOffWaits = 200;
constexpr useconds_t kCountedOffWait = 500;

struct TGate
{
    std::mutex Mutex;
    std::condition_variable Opened;
    bool Open = false;
};

void *WaitAtGate(void *argument)
{
    auto *gate = static_cast<TGate *>(argument);
    std::unique_lock lock(gate->Mutex);
    gate->Opened.wait(lock, [gate] { return gate->Open; });
    return nullptr;
}

} // namespace

int CountedThreads() noexcept
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.'; // not "." and ".."
    closedir(tasks);
    return count;
}

int StartableThreads(int most) noexcept
{
    if (most <= 0)
        return 0;
    const int before = CountedThreads();
    TGate gate;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kProbeStackBytes);
    constexpr int kMostProbed = 64;
    pthread_t threads[kMostProbed];
    int started = 0;
    // A refusal may pass by, as when another process's threads have just ended meanwhile: the system is
    // asked once more before the count ends.
    const auto start = [&] {
        for (int attempt = 0; attempt < 2; ++attempt)
            if (pthread_create(&threads[started], &attributes, &WaitAtGate, &gate) == 0)
                return true;
        return false;
    };
    while (started < most && started < kMostProbed && start())
        ++started;
    pthread_attr_destroy(&attributes);
    {
        const std::lock_guard lock(gate.Mutex);
        gate.Open = true;
    }
    gate.Opened.notify_all();
    for (int i = 0; i < started; ++i)
        pthread_join(threads[i], nullptr);
    // A thread is joined once it has let go of its stack, a little before the system stops counting it.
    for (int wait = 0; before > 0 && CountedThreads() > before && wait < kCountedOffWaits; ++wait)
        usleep(kCountedOffWait);
    return started;
}
