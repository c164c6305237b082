// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pause_thread.h"

#include <chrono>
#include <thread>

namespace lorvane::detail {

void PauseThread(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace lorvane::detail
