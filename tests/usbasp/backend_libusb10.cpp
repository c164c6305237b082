// The link tests' view of libusb-1.0: its list order, a refused open and
// virtual time for its timeouts.
#include <dlfcn.h>
#include <libusb.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "tests/usbasp/link_fixture.h"

namespace lorvane::test {

const Backend kBackend = Backend::Libusb10;

namespace {
std::string refusedNode;
}

// libusb-1.0 reads descriptors from sysfs and opens the node only for
// libusb_open, so refusing the node's open(2) refuses exactly that.
void RefuseOpen(const char* bus, const char* devnum, int error) {
    lorvane::emu::TestBed* bed = CurrentBed();
    if (bed == nullptr) return;
    if (!refusedNode.empty()) bed->refuseOpens(refusedNode, 0);
    refusedNode = bus[0] == '\0' ? "" : "/dev/bus/usb/" + std::string(bus) + "/" + devnum;
    if (!refusedNode.empty()) bed->refuseOpens(refusedNode, error);
}

std::vector<std::pair<int, int>> LibraryListOrder() {
    std::vector<std::pair<int, int>> out;
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return out;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < n; ++i)
        out.push_back({libusb_get_bus_number(list[i]), libusb_get_device_address(list[i])});
    if (n >= 0) libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return out;
}

}  // namespace lorvane::test

// Virtual time for libusb-1.0's timeouts. libusb 0.1 hands its timeout to the
// kernel with the request, and the test bed answers a timed-out one at once,
// charging its clock. libusb-1.0 keeps the timeout itself: it arms a timerfd
// (CLOCK_MONOTONIC, absolute) for the deadline before it submits the URB,
// waits in poll(), and when the timer fires compares clock_gettime() with the
// deadline and cancels the URB. The test bed leaves a timed-out URB pending,
// so without help every timeout would take its full time. Here, when libusb
// is about to wait while the bed holds a hung request, the process's
// monotonic clock jumps to the deadline and the timer is made to fire now:
// libusb then cancels the URB exactly as after the real wait, and the bed
// charges its clock the (virtual) time the request hung. When libusb disarms
// its timer, no deadline is left and the clock returns to real time.
namespace {

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

constexpr int64_t kNsPerSecond = 1000000000;
std::atomic<int64_t> skippedNs{0};

// libusb's timerfds and their armed deadlines in virtual time (0: disarmed).
constexpr int kMaxTimers = 8;
std::atomic<int> timerFd[kMaxTimers];  // fd + 1; 0 = free slot
std::atomic<int64_t> timerDeadline[kMaxTimers];

int64_t Ns(const timespec& t) {
    return t.tv_sec * kNsPerSecond + t.tv_nsec;
}
timespec Timespec(int64_t ns) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    t.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return t;
}

int TimerSlot(int fd) {
    for (int i = 0; i < kMaxTimers; ++i)
        if (timerFd[i].load() == fd + 1) return i;
    return -1;
}

int RealClock(clockid_t id, timespec* ts) {
    static auto real = Next<int (*)(clockid_t, timespec*)>("clock_gettime");
    return real(id, ts);
}

int RealSetTime(int fd, int flags, const itimerspec* value, itimerspec* old) {
    static auto real = Next<int (*)(int, int, const itimerspec*, itimerspec*)>("timerfd_settime");
    return real(fd, flags, value, old);
}

bool Monotonic(clockid_t id) {
    return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE;
}

// Arms the real timer of slot `i` for virtual deadline `deadline`.
int ArmReal(int fd, int64_t deadline) {
    itimerspec v{};
    v.it_value = Timespec(std::max<int64_t>(deadline - skippedNs.load(), 1));
    return RealSetTime(fd, TFD_TIMER_ABSTIME, &v, nullptr);
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) {
    const int r = RealClock(id, ts);
    if (r == 0 && Monotonic(id)) *ts = Timespec(Ns(*ts) + skippedNs.load());
    return r;
}

extern "C" int timerfd_create(int clockid, int flags) {
    static auto real = Next<int (*)(int, int)>("timerfd_create");
    const int fd = real(clockid, flags);
    if (fd >= 0 && clockid == CLOCK_MONOTONIC) {
        for (int i = 0; i < kMaxTimers; ++i) {
            int expected = 0;
            if (timerFd[i].compare_exchange_strong(expected, fd + 1)) {
                timerDeadline[i].store(0);
                break;
            }
        }
    }
    return fd;
}

extern "C" int close(int fd) {
    static auto real = Next<int (*)(int)>("close");
    const int slot = TimerSlot(fd);
    if (slot >= 0) timerFd[slot].store(0);
    return real(fd);
}

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old) {
    const int slot = TimerSlot(fd);
    if (slot < 0 || value == nullptr) return RealSetTime(fd, flags, value, old);
    const int64_t at = Ns(value->it_value);
    if (at == 0) {
        // No timeout pending: libusb holds no deadline now, and the clock
        // goes back to real time, so that the jump stays out of every other
        // measurement (the test's own duration included).
        timerDeadline[slot].store(0);
        skippedNs.store(0);
        return RealSetTime(fd, flags, value, old);
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t deadline = (flags & TFD_TIMER_ABSTIME) ? at : Ns(now) + at;
    timerDeadline[slot].store(deadline);
    return ArmReal(fd, deadline);
}

extern "C" int poll(pollfd* fds, nfds_t nfds, int timeout) {
    static auto real = Next<int (*)(pollfd*, nfds_t, int)>("poll");
    for (nfds_t k = 0; k < nfds; ++k) {
        const int slot = TimerSlot(fds[k].fd);
        if (slot < 0) continue;
        const int64_t deadline = timerDeadline[slot].load();
        const lorvane::emu::TestBed* bed = lorvane::test::CurrentBed();
        if (deadline == 0 || bed == nullptr || !bed->requestHanging()) break;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (deadline > Ns(now)) skippedNs.fetch_add(deadline - Ns(now));
        ArmReal(fds[k].fd, deadline);
        break;
    }
    return real(fds, nfds, timeout);
}
