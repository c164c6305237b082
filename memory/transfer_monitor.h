// SPDX-License-Identifier: GPL-3.0-or-later
// Bookkeeping of the one transfer worker the frame may run: whether a
// transfer holds the programmer, how the last one ended, and the stop
// request and wait of a closing window. Shared by the frame and its worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "memory/transfer_runner.h"

namespace lorvane {

enum class TransferKind { Write, Read };

struct TransferRecord {
    uint64_t id = 0;  // counts the transfers begun; 0 before the first
    bool running = false;
    int memory = 0;  // 0 flash, 1 EEPROM
    TransferKind kind = TransferKind::Read;
    // How the last finished transfer ended; failed covers a failed block, a
    // lost link, a stop and a worker that could not take the programmer.
    bool finished = false;
    bool failed = false;
    TransferEnd end = TransferEnd::Complete;  // why it failed, when it did
    uint32_t failedAddress = 0;
};

class TransferMonitor {
public:
    // A transfer of `memory` is about to start; false when one is running.
    bool begin(int memory, TransferKind kind);
    // The worker never ran (creation failed): as if nothing had started.
    void abandon();
    // The worker's transfer ended: it no longer uses the programmer.
    void finish(const TransferOutcome& outcome);
    // The worker touches nothing of the frame after this.
    void workerExited();

    // Asks a running worker to stop between blocks and waits until every
    // worker has exited.
    void stopAndWait();
    bool stopRequested() const;

    TransferRecord record() const;
    bool running() const { return record().running; }
    // Whether a transfer that works on `memory`'s image is running.
    bool usesImage(int memory) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable exited_;
    TransferRecord record_;
    int liveWorkers_ = 0;
    uint64_t lastId_ = 0;
    bool stop_ = false;
};

}  // namespace lorvane
