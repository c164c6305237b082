// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "production/job_counter.h"

namespace lorvane {

CounterLock::CounterLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    handle_ = fd;
}

CounterLock::~CounterLock() {
    // Closing the descriptor drops the lock.
    if (handle_ != -1) ::close(static_cast<int>(handle_));
}

}  // namespace lorvane
