// SPDX-License-Identifier: MIT
// The font configuration read ahead on a thread of its own only where a thread is to spare: asked not to,
// or where the system leaves no more threads than the toolkit and its pool need, it starts none and the
// toolkit reads the configuration itself on its own thread.

#include <toolkit/fontwarmup.h>
#include <toolkit/toolkitpool.h>
#include <toolkit/toolkitstart.h>
#include <toolkit/toolkitthreads.h>

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace {

const pthread_t mainThread = pthread_self();
// Whether fontconfig has read its configuration on a thread other than the main one.
std::atomic<bool> readElsewhere = false;
// How many threads besides the main one may run at once, as a limit on the user's processes allows:
// -1 for no limit.
std::atomic<int> room = -1;
std::atomic<int> running = 0;

struct TStart
{
    void *(*Start)(void *);
    void *Argument;
};

void *Counted(void *argument)
{
    const TStart start = *static_cast<TStart *>(argument);
    delete static_cast<TStart *>(argument);
    void *const result = start.Start(start.Argument);
    --running;
    return result;
}

} // namespace

extern "C" FcBool FcInit()
{
    using Init = FcBool (*)();
    static const auto init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FcInit"));
    if (!pthread_equal(pthread_self(), mainThread))
        readElsewhere = true;
    return init();
}

// Stands in for the C library's: refuses a thread while `room` threads run besides the main one.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const int limit = room.load();
    if (limit >= 0 && ++running > limit) {
        --running;
        return EAGAIN;
    }
    if (limit < 0)
        ++running;
    auto *counted = new TStart{start, argument};
    const int started = create(thread, attributes, &Counted, counted);
    if (started != 0) {
        delete counted;
        --running;
    }
    return started;
}

namespace {

TEST(FontWarmUp, ReadsOnAThreadOfItsOwnOnlyWhenAskedTo)
{
    {
        const TFontWarmUp none(false);
    }
    EXPECT_FALSE(readElsewhere) << "read on another thread though not asked to";
    {
        const TFontWarmUp one(true);
    } // waits for its thread
    EXPECT_TRUE(readElsewhere);
}

void Escaped(std::exception_ptr) noexcept {}

// Starts the toolkit on the offscreen platform in a fresh process where `spare` threads more than the
// toolkit and its pool need may run besides the main one, and exits with 1 when the font configuration
// was read on a thread of its own by the time the pool starts, with 0 when not, and with 3 when the
// toolkit could not start.
[[noreturn]] void ExitWithWarmUp(int spare)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    room = ToolkitThreads(u"offscreen") + kMostToolkitPoolThreads + spare;
    static int argc = 1;
    static char name[] = "fontwarmup_test";
    static char *argv[] = {name, nullptr};
    TToolkitStart toolkit = StartToolkit(argc, argv, &Escaped);
    if (!toolkit.Application)
        std::exit(3);
    toolkit.Fonts.reset();
    std::exit(readElsewhere ? 1 : 0);
}

TEST(FontWarmUp, StartsOnlyWhereAThreadIsToSpare)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &[spare, warmedUp] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}})
        EXPECT_EXIT(ExitWithWarmUp(spare), testing::ExitedWithCode(warmedUp), "") << spare << " threads to spare";
}

} // namespace
