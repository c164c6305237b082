// Wall-clock helpers for the platform tests. Only coarse bounds are checked
// here (the call returns, not before its time, and not wildly late); exact
// timing is measured by the benchmarks.
#pragma once

#include <chrono>

namespace lorvane::test {

// Generous upper slack for a loaded two-core machine under the sanitizers.
constexpr long kSlackMs = 1500;

template <typename F>
long ElapsedMs(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
}

}  // namespace lorvane::test
