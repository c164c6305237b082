// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/transfer_monitor.h"

namespace lorvane {

bool TransferMonitor::begin(int memory, TransferKind kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record_.running || stop_) return false;
    record_ = TransferRecord{};
    record_.id = ++lastId_;
    record_.running = true;
    record_.memory = memory;
    record_.kind = kind;
    ++liveWorkers_;
    return true;
}

void TransferMonitor::abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    record_.running = false;
    record_.finished = true;
    record_.failed = true;
    record_.end = TransferEnd::Stopped;
    --liveWorkers_;
    exited_.notify_all();
}

void TransferMonitor::finish(const TransferOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    record_.running = false;
    record_.finished = true;
    record_.failed = outcome.end != TransferEnd::Complete;
    record_.end = outcome.end;
    record_.failedAddress = outcome.failedAddress;
}

void TransferMonitor::workerExited() {
    std::lock_guard<std::mutex> lock(mutex_);
    --liveWorkers_;
    exited_.notify_all();
}

void TransferMonitor::stopAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    exited_.wait(lock, [this] { return liveWorkers_ <= 0; });
}

bool TransferMonitor::stopRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

TransferRecord TransferMonitor::record() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

bool TransferMonitor::usesImage(int memory) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_.running && record_.memory == memory;
}

}  // namespace lorvane
