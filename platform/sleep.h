// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond pauses between programmer requests and between tones.
#pragma once

#include <functional>

namespace lorvane {

// Suspends the calling thread for at least `ms` milliseconds. A sleep observer,
// when installed, is told the length first; the pause is taken all the same,
// by the pause taker when one is installed.
void SleepMs(unsigned ms);

using SleepObserver = std::function<void(unsigned ms)>;

// Installs `observer` (an empty function removes it) and returns the one it
// replaces. The observer runs on the sleeping thread under the platform's
// sleep lock: it must not call SleepMs or SetSleepObserver itself.
SleepObserver SetSleepObserver(SleepObserver observer);

// Takes the pauses instead of the wall clock: a test on a virtual programmer
// hands each pause to the programmer's clock, which then counts it as time
// the host waited, and goes on at once. Called after the observer, outside
// the lock. An empty function brings real pauses back. Returns the one it
// replaces.
using PauseTaker = std::function<void(unsigned ms)>;
PauseTaker SetPauseTaker(PauseTaker taker);

}  // namespace lorvane
