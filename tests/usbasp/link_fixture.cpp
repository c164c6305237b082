// Leave fcntl.h's open() undecorated: this file defines open() itself.
#undef _FORTIFY_SOURCE
#include "tests/usbasp/link_fixture.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

// open(2) refusals for device node paths. Fixed storage, no allocation: the
// interposed open() runs from the first instant of the process.
struct NodeRefusal {
    char path[48];
    int error;
    bool writeOnly;  // refuse only opens that ask for write access
};
constexpr int kMaxRefusals = 4;
NodeRefusal refusals[kMaxRefusals];
std::atomic<int> refusalCount{0};

}  // namespace

void RefuseNodeOpens(const char* path, int error, bool writeOnly) {
    const int n = refusalCount.load();
    ASSERT_LT(n, kMaxRefusals);
    ASSERT_LT(std::strlen(path), sizeof refusals[n].path);
    std::strcpy(refusals[n].path, path);
    refusals[n].error = error;
    refusals[n].writeOnly = writeOnly;
    refusalCount.store(n + 1);
}

void ClearNodeRefusals() {
    refusalCount.store(0);
}

// The errno an open of `path` with `flags` is refused with, or 0.
int NodeRefusalFor(const char* path, int flags) {
    const int n = refusalCount.load();
    for (int i = 0; i < n && path != nullptr; ++i) {
        if (std::strcmp(path, refusals[i].path) != 0) continue;
        if (refusals[i].writeOnly && (flags & O_ACCMODE) == O_RDONLY) continue;
        return refusals[i].error;
    }
    return 0;
}

namespace {
std::atomic<const LinkTest*> runningTest{nullptr};
}

const lorvane::emu::TestBed* CurrentBed() {
    const LinkTest* t = runningTest.load();
    return t ? t->bed.get() : nullptr;
}

void LinkTest::SetUp() {
    usbasp_close();
    bed = std::make_unique<lorvane::emu::TestBed>("ATmega8");
    runningTest.store(this);
}

void LinkTest::TearDown() {
    runningTest.store(nullptr);
    usbasp_close();
    RefuseOpen("", "");
    ClearNodeRefusals();
    bed.reset();
}

std::vector<Packet> LinkTest::Requests(int dev) const {
    std::vector<Packet> out;
    for (const auto& r : bed->vendorLog(dev)) out.push_back(r.setup);
    return out;
}

size_t LinkTest::Transfers(int dev) const {
    return bed->log(dev).size();
}

void SetNodeReadOnly(lorvane::emu::TestBed& bed, bool on) {
    bed.setReadOnlyNode(on);
    ClearNodeRefusals();
    if (on) RefuseNodeOpens("/dev/bus/usb/001/002", EACCES, true);
}

void MakeNodeUnreadable() {
    RefuseNodeOpens("/dev/bus/usb/001/002", EACCES, false);
}

size_t OpenDeviceFiles(const lorvane::emu::TestBed& bed) {
    const std::string nodes = bed.rootDir() + "/dev/bus/usb/";
    size_t n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.compare(0, nodes.size(), nodes) == 0) ++n;
    }
    return n;
}

}  // namespace lorvane::test

// The kernel's permission check on a device node, which root never meets:
// both libraries open nodes with open(2) (libusb-1.0 also through the
// fortified __open_2), which resolves here first. The umockdev preload
// library, next in line, then redirects the path to the test bed.
namespace {

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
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
    if (const int error = lorvane::test::NodeRefusalFor(path, flags)) {
        errno = error;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    if (const int error = lorvane::test::NodeRefusalFor(path, flags)) {
        errno = error;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" int __open_2(const char* path, int flags) {
    if (const int error = lorvane::test::NodeRefusalFor(path, flags)) {
        errno = error;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

extern "C" int __open64_2(const char* path, int flags) {
    if (const int error = lorvane::test::NodeRefusalFor(path, flags)) {
        errno = error;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int)>("__open64_2");
    return real(path, flags);
}
