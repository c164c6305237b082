// SPDX-License-Identifier: GPL-3.0-or-later
// The pause itself, behind SleepMs: the system's own sleep at millisecond
// resolution.
#pragma once

namespace lorvane::detail {

// Suspends the calling thread for at least `ms` milliseconds.
void PauseThread(unsigned ms);

}  // namespace lorvane::detail
