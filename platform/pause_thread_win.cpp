// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pause_thread.h"

#include <windows.h>
#include <timeapi.h>

namespace lorvane::detail {

void PauseThread(unsigned ms) {
    // Windows' timer ticks every 15.6 ms unless a program asks for more:
    // a 9 ms pause would take 15 or 16. The finer tick is asked for only
    // while the pause lasts.
    const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;
    Sleep(ms);
    if (fine) timeEndPeriod(1);
}

}  // namespace lorvane::detail
