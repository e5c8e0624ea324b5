// SPDX-License-Identifier: MIT
#include <toolkit/fontwarmup.h>

#include <fontconfig/fontconfig.h>

namespace {

// Parsing the configuration's XML nests a few calls deep at most.
constexpr size_t kStackBytes = size_t(256) << 10;

void *ReadConfiguration(void *)
{
    // Safe beside the toolkit: fontconfig makes its current configuration once, whichever thread asks
    // first, and hands the same one to every thread after.
    FcInit();
    return nullptr;
}

} // namespace

TFontWarmUp::TFontWarmUp(bool start) noexcept
{
    if (!start)
        return;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    FStarted = pthread_create(&FThread, &attributes, &ReadConfiguration, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

TFontWarmUp::~TFontWarmUp()
{
    if (FStarted)
        pthread_join(FThread, nullptr);
}
