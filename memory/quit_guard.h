// SPDX-License-Identifier: GPL-3.0-or-later
// What a window that is asked to close is doing to the chip, which decides
// whether it asks first and what it says once the work was stopped.
#pragma once

#include "memory/transfer_monitor.h"

namespace lorvane {

enum class ChipWork {
    kNone,     // nothing: close at once
    kReading,  // a read-back or verify transfer: stopping costs only the read
    kRunning,  // a run between or inside steps that are no transfer
    kWriting,  // a write transfer: stopping leaves the memory part written
};

// `runGoing`: a run of steps has not ended; `transfer`: the worker's record.
ChipWork chipWorkUnderway(bool runGoing, const TransferRecord& transfer);

// What the window says once the work was stopped.
enum class QuitNotice {
    kNone,      // the chip holds what was asked of it (a read was cut, or
                // the write reached its last block before the stop)
    kWriteCut,  // the write stopped between blocks: the memory is part written
    kRunCut,    // the run stopped before its last step
};
QuitNotice noticeAfterStop(ChipWork stopped, bool runGoing, const TransferRecord& after);

}  // namespace lorvane
