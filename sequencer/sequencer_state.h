// SPDX-License-Identifier: GPL-3.0-or-later
// What the timer tick keeps between ticks besides the step number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sequencer/run_failures.h"

namespace lorvane {

struct SequencerRuntime {
    // A step's work is under way (possibly inside one of its message boxes):
    // a tick delivered in a nested event loop must not start it again.
    bool stepRunning = false;
    // The transfer the last start step began; 0 when its starter refused or
    // failed, which the wait step reports as a transfer that never ran.
    uint64_t transferId = 0;
    // The steps of the current run that failed while it went on.
    RunFailures failures;
    // The signature of the chip the user chose to go on with although it
    // is not the selected device's; empty when the chip matched.
    std::string acceptedSignature;
    // A production board runs: the run's messages are kept (UTF-8) for the
    // board's result and log line instead of shown in boxes, and a chip
    // other than the selected one ends the run instead of being asked about.
    // Questions that guard a chip (a fuse lockout, a factory bootloader)
    // are still asked.
    bool keepMessages = false;
    std::vector<std::string> keptMessages;
    // The run reached its last step (its end tones and message).
    bool completed = false;
};

}  // namespace lorvane
