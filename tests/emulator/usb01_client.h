// A minimal libusb 0.1 client for the virtual programmer, the way a host
// program talks to a USBasp: find by ids, open, vendor control requests.
#pragma once

#include <usb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane::emu::test {

struct FoundDevice {
    std::string bus, file;
    uint16_t vendor, product;
};

// Re-enumerates and lists every device in bus and device order.
inline std::vector<FoundDevice> enumerate() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<FoundDevice> out;
    for (usb_bus* b = usb_get_busses(); b; b = b->next)
        for (struct usb_device* d = b->devices; d; d = d->next)
            out.push_back(
                {b->dirname, d->filename, d->descriptor.idVendor, d->descriptor.idProduct});
    return out;
}

// Only the devices with the USBasp's ids.
inline std::vector<FoundDevice> programmers() {
    std::vector<FoundDevice> out;
    for (const FoundDevice& d : enumerate())
        if (d.vendor == 0x16C0 && d.product == 0x05DC) out.push_back(d);
    return out;
}

class Usb01Client {
public:
    Usb01Client(uint16_t vendor = 0x16C0, uint16_t product = 0x05DC) {
        usb_init();
        usb_find_busses();
        usb_find_devices();
        for (usb_bus* b = usb_get_busses(); b && !dev_; b = b->next)
            for (struct usb_device* d = b->devices; d; d = d->next)
                if (d->descriptor.idVendor == vendor && d->descriptor.idProduct == product) {
                    dev_ = d;
                    break;
                }
        if (dev_) handle_ = usb_open(dev_);
    }
    ~Usb01Client() {
        if (handle_) usb_close(handle_);
    }
    Usb01Client(const Usb01Client&) = delete;
    Usb01Client& operator=(const Usb01Client&) = delete;

    bool ok() const { return handle_ != nullptr; }
    usb_dev_handle* handle() const { return handle_; }

    std::string stringDescriptor(int index) {
        char buf[256] = {0};
        int n = usb_get_string_simple(handle_, index, buf, sizeof buf);
        return n < 0 ? std::string("<error>") : std::string(buf, static_cast<size_t>(n));
    }

    // The USBasp request layout: s0..s3 into wValue and wIndex.
    int transmit(bool toHost, uint8_t func, const uint8_t s[4], uint8_t* buf, int len) {
        return usb_control_msg(handle_, 0x40 | (toHost ? 0x80 : 0), func, (s[1] << 8) | s[0],
                               (s[3] << 8) | s[2], reinterpret_cast<char*>(buf), len, 5000);
    }
    int in(uint8_t func, uint8_t s0 = 0, uint8_t s1 = 0, uint8_t s2 = 0, uint8_t s3 = 0,
           uint8_t* buf = nullptr, int len = 4) {
        uint8_t local[4] = {0, 0, 0, 0};
        const uint8_t s[4] = {s0, s1, s2, s3};
        return transmit(true, func, s, buf ? buf : local, len);
    }
    // Function 3: one ISP command, reply in `r`; returns bytes moved.
    int isp(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t r[4]) {
        return in(3, c0, c1, c2, c3, r, 4);
    }

private:
    struct usb_device* dev_ = nullptr;
    usb_dev_handle* handle_ = nullptr;
};

}  // namespace lorvane::emu::test
