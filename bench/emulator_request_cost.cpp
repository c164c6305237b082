// Wall time of one request through the virtual USBasp, as a libusb 0.1 client
// sees it. Run under the runner: virtual-usbasp -- emulator_request_bench [N]
#include <usb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_dev_handle* h = nullptr;
    for (usb_bus* b = usb_get_busses(); b && !h; b = b->next)
        for (struct usb_device* d = b->devices; d && !h; d = d->next)
            if (d->descriptor.idVendor == 0x16C0 && d->descriptor.idProduct == 0x05DC)
                h = usb_open(d);
    if (!h) {
        std::fprintf(stderr, "no USBasp found\n");
        return 1;
    }
    char buf[128];
    usb_control_msg(h, 0xC0, 1, 1, 0, buf, 4, 5000);  // connect at 93.75 kHz
    usb_control_msg(h, 0xC0, 5, 0, 0, buf, 4, 5000);  // enable programming
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) usb_control_msg(h, 0xC0, 3, 0x0030, 0x0001, buf, 4, 5000);
    auto t1 = Clock::now();
    for (int i = 0; i < n; ++i) usb_control_msg(h, 0xC0, 4, (i * 128) & 0x1FFF, 0, buf, 128, 5000);
    auto t2 = Clock::now();
    auto us = [n](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    std::printf("ISP command (function 3): %.1f us per request\n", us(t1 - t0));
    std::printf("128-byte block read (function 4): %.1f us per request\n", us(t2 - t1));
    usb_close(h);
    return 0;
}
