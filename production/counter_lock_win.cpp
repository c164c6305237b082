// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "platform/utf16_text_win.h"
#include "production/job_counter.h"

namespace lorvane {

CounterLock::CounterLock(const std::string& lockPath) {
    const HANDLE h =
        CreateFileW(detail::WideFromUtf8(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = static_cast<int>(GetLastError());
        return;
    }
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        error_ = static_cast<int>(GetLastError());
        CloseHandle(h);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

CounterLock::~CounterLock() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace lorvane
