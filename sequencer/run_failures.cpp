// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequencer/run_failures.h"

#include <algorithm>

namespace lorvane {
namespace {

uint32_t bitOf(StepWork step) {
    return uint32_t{1} << static_cast<unsigned>(step);
}

}  // namespace

void RunFailures::add(StepWork step) {
    mask_ |= bitOf(step);
}

std::vector<StepWork> RunFailures::steps() const {
    // The step table decides the order: follow the run's states from the
    // first one and take each recorded step where it first comes.
    std::vector<StepWork> out;
    for (unsigned state = kRunFirstState; state < kReadFlashState; ++state) {
        const StepWork work = runStep(static_cast<uint8_t>(state)).work;
        if ((mask_ & bitOf(work)) != 0 && std::find(out.begin(), out.end(), work) == out.end())
            out.push_back(work);
    }
    return out;
}

}  // namespace lorvane
