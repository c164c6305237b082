// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/job_counter.h"

#include "production/job_file.h"

namespace lorvane {

// Hands out one serial number by reading it from the job file and storing its successor there, all
// under one lock. The lock object lives until the function returns, so every exit releases it. The
// number is reported only after the store succeeded: a failed write gives no number.
SerialTake takeSerialNumber(const std::string& path, const SerialSpec& spec) {
    SerialTake take;
    const CounterLock lock(path + ".lock");
    if (!lock.held()) {
        take.reason = "the lock file " + path + ".lock cannot be locked (error " +
                      std::to_string(lock.error()) + ")";
        return take;
    }
    const JobFileRead read = readJobFile(path);
    if (!read.job) {
        take.reason = describeJobFileError(read.error);
        return take;
    }
    if (!read.job->serial) {
        take.reason = "the job file has no serial numbers any more";
        return take;
    }
    SerialSpec onFile = *read.job->serial;
    SerialSpec mine = spec;
    // Next is expected to differ once another window has taken a number, so it is evened out
    // before the comparison.
    mine.next = onFile.next;
    if (!(onFile == mine)) {
        take.reason = "the serial settings of the job file were changed";
        return take;
    }
    const SerialAdvance advance = advanceSerial(onFile);
    if (!advance.result.ok()) {
        take.serial = advance.result;
        take.reason = advance.result.detail;
        return take;
    }
    const JobFileWrite stored = storeNextSerial(path, advance.next);
    if (!stored.ok) {
        take.reason = stored.reason;
        return take;
    }
    take.ok = true;
    take.number = onFile.next;
    take.nextStored = advance.next;
    return take;
}

}  // namespace lorvane
