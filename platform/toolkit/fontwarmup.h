// SPDX-License-Identifier: MIT
#pragma once

#include <pthread.h>

/// Reads the system's font configuration (fontconfig's FcInit: its files parsed, its caches loaded) on a
/// thread of its own, while the toolkit starts on the calling thread. The toolkit's first text layout
/// needs it and otherwise reads it there itself, some milliseconds before the window can show; read
/// ahead, it is only found there. Where the toolkit asks before it is read, it reads it too, and the
/// one read first is kept. The faces themselves are still matched and opened by the toolkit.
class TFontWarmUp final
{
public:
    /// Starts the thread when `start` is set and the system lets it start; else does nothing, and the
    /// toolkit reads the configuration when it first needs it, as without this.
    explicit TFontWarmUp(bool start) noexcept;
    /// Waits for the thread, if one started.
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp &) = delete;
    TFontWarmUp &operator=(const TFontWarmUp &) = delete;

private:
    pthread_t FThread{};
    bool FStarted = false;
};
