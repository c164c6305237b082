// Millisecond pauses between programmer requests and between tones.
#pragma once

#include <functional>

namespace lorvane {

// Suspends the calling thread for at least `ms` milliseconds. A sleep observer,
// when installed, is told the length first; the pause is taken all the same.
void SleepMs(unsigned ms);

using SleepObserver = std::function<void(unsigned ms)>;

// Installs `observer` (an empty function removes it) and returns the one it
// replaces. The observer runs on the sleeping thread under the platform's
// sleep lock: it must not call SleepMs or SetSleepObserver itself.
SleepObserver SetSleepObserver(SleepObserver observer);

}  // namespace lorvane
