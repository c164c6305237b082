// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's permission check on the test bed's device nodes, which a test
// process running as root never meets: open(2) of /dev/bus/usb/BBB/DDD
// resolves here first (the program defines it, so libusb's calls bind to it),
// is refused as the kernel would refuse a user without access, and otherwise
// goes on to the umockdev preload library, which redirects it to the bed.
// libusb 0.1 and libusb-1.0 open nodes with open(2), the latter also through
// the fortified __open_2.
#undef _FORTIFY_SOURCE  // keep fcntl.h's open() undecorated: it is defined here
#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "emulator/testbed_impl.h"

namespace lorvane::emu {
namespace {

std::atomic<TestBed::Impl*> currentBed{nullptr};

}  // namespace

void setNodeAccessBed(TestBed::Impl* bed) {
    currentBed.store(bed);
}

void releaseNodeAccessBed(TestBed::Impl* bed) {
    // A bed made before this one was destroyed keeps its place.
    currentBed.compare_exchange_strong(bed, nullptr);
}

// The errno an open of `path` with `flags` gets, or 0.
int nodeOpenError(const char* path, int flags) {
    static const char kPrefix[] = "/dev/bus/usb/";
    if (path == nullptr || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return 0;
    TestBed::Impl* bed = currentBed.load();
    if (bed == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(bed->mutex);
    auto refused = bed->refusedOpens.find(path);
    if (refused != bed->refusedOpens.end()) return refused->second;
    for (const auto& n : bed->nodes) {
        if (n->devnode != path) continue;
        if (n->unreadable) return EACCES;
        // 0664 without the udev rule: readable, not writable.
        if (n->readOnly && (flags & O_ACCMODE) != O_RDONLY) return EACCES;
    }
    return 0;
}

}  // namespace lorvane::emu

namespace {

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Whether the open is refused; errno then tells why.
bool Refused(const char* path, int flags) {
    const int error = lorvane::emu::nodeOpenError(path, flags);
    if (error != 0) errno = error;
    return error != 0;
}

mode_t ModeArg(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    if (Refused(path, flags)) return -1;
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    if (Refused(path, flags)) return -1;
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" int __open_2(const char* path, int flags) {
    if (Refused(path, flags)) return -1;
    static auto real = Next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

extern "C" int __open64_2(const char* path, int flags) {
    if (Refused(path, flags)) return -1;
    static auto real = Next<int (*)(const char*, int)>("__open64_2");
    return real(path, flags);
}
