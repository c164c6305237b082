// SPDX-License-Identifier: GPL-3.0-or-later
// The serial counter of a job file, shared by every window that runs the
// job: a board's number is taken from the file itself, under a lock, and the
// number after it stored before the lock is let go, so that two windows (two
// programmers) on one job never hand out one number twice.
#pragma once

#include <cstdint>
#include <string>

#include "production/serial_number.h"

namespace lorvane {

struct SerialTake {
    bool ok = false;
    std::string reason;       // !ok: what failed (English), for the message box
    SerialResult serial;      // !ok because of the number: Exhausted and the like
    uint64_t number = 0;      // ok: the board's number
    uint64_t nextStored = 0;  // ok: Next= as the file holds it now
};

// Takes the next number of the job file at `path`: under an exclusive lock
// of the file "<path>.lock" (made when missing, held only while this runs),
// reads [Serial] Next=, stores the number after it (storeNextSerial) and
// gives the one read. Refused when the file's serial settings other than
// Next are not `spec`'s (the file was changed under the window), or the
// number after it does not fit (Exhausted: the number is not given).
SerialTake takeSerialNumber(const std::string& path, const SerialSpec& spec);

// An exclusive lock of a file, released by the destructor (or when the
// process ends, however it ends). System-specific.
class CounterLock {
public:
    explicit CounterLock(const std::string& lockPath);
    ~CounterLock();
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;
    bool held() const { return handle_ != -1; }
    int error() const { return error_; }

private:
    std::intptr_t handle_ = -1;
    int error_ = 0;
};

}  // namespace lorvane
