// SPDX-License-Identifier: GPL-3.0-or-later
// The ticked steps of a programming run that did not succeed while the run
// went on past them (a fuse write that failed or was declined, a failed lock
// write). The end of the run names them instead of reporting completion.
#pragma once

#include <cstdint>
#include <vector>

#include "sequencer/run_steps.h"

namespace lorvane {

class RunFailures {
public:
    void clear() { mask_ = 0; }
    void add(StepWork step);
    bool empty() const { return steps().empty(); }
    // The run's steps recorded, each once, in the order a run reaches them.
    std::vector<StepWork> steps() const;

private:
    uint32_t mask_ = 0;  // one bit per StepWork value
};

}  // namespace lorvane
