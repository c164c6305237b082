// Cost of the link's requests on one USB backend (the program is built once
// per backend: bench-usb-libusb01, bench-usb-libusb10), on an in-process
// virtual USBasp. bench/usb_backends_compare.sh runs the two side by side.
//   LD_PRELOAD=libumockdev-preload.so.0 bench-usb-libusb10 [ROUNDS]
// Prints one line: microseconds per discovery, per ISP command (function 3)
// and per 128-byte flash block read (function 4).
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "emulator/testbed.h"
#include "usbasp/usbasp.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Fn>
double MicrosecondsEach(int n, Fn fn) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) fn(i);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    // The default 50 us slack of a sleeping thread would dominate each
    // request's round trip through the test bed's thread.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    lorvane::emu::TestBed bed("ATmega328P");
    if (usbasp_open() != USBASP_OPENED) {
        std::fprintf(stderr, "no virtual USBasp\n");
        return 1;
    }
    usbaspInitialize(0, 1);
    const unsigned char zero[4] = {0, 0, 0, 0};
    unsigned char r[4];
    usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_ENABLEPROG, zero, r, 4);

    bool ok = true;
    const double cmd = MicrosecondsEach(n, [&](int) {
        unsigned char b[4] = {0x30, 0x00, 0x01, 0x00};
        ok = ok && usbaspCmd(b, b) == 0;
    });
    const double block = MicrosecondsEach(n, [&](int i) {
        const unsigned char s[4] = {static_cast<unsigned char>((i * 128) & 0xFF),
                                    static_cast<unsigned char>(((i * 128) >> 8) & 0x7F), 0, 0};
        unsigned char buf[128];
        ok = ok && usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_READFLASH, s, buf, 128) == 128;
    });
    const double discovery =
        MicrosecondsEach(n / 10 + 1, [&](int) { ok = ok && usbasp_open() == USBASP_OPENED; });
    usbasp_close();
    if (!ok) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }
    std::printf("discovery %.1f us, ISP command %.1f us, 128-byte block read %.1f us\n", discovery,
                cmd, block);
    return 0;
}
