// SPDX-License-Identifier: GPL-3.0-or-later
#include "usbasp/usb_strings.h"

#include <algorithm>

namespace lorvane {
namespace {

constexpr uint8_t kGetDescriptor = 6;
constexpr uint8_t kStringDescriptor = 3;
// Both libraries' own string readers wait this long.
constexpr unsigned kStringTimeoutMs = 1000;

int ReadStringDescriptor(UsbDevice* dev, uint8_t index, uint16_t language,
                         unsigned char (&buf)[255]) {
    return usbControl(dev, 0x80, kGetDescriptor, (kStringDescriptor << 8) | index, language, buf,
                      sizeof buf, kStringTimeoutMs);
}

}  // namespace

std::string usbStringDescriptorText(const unsigned char* desc, int length) {
    if (length < 2 || desc[1] != kStringDescriptor) return {};
    const int end = std::min(length, static_cast<int>(desc[0]));
    std::string text;
    for (int i = 2; i + 1 < end; i += 2) {
        const unsigned ch = desc[i] | (desc[i + 1] << 8);
        text += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    return text;
}

UsbStrings usbReadStrings(UsbDevice* dev, const UsbDescriptorIds& ids) {
    UsbStrings out;
    if (ids.manufacturerIndex == 0 && ids.productIndex == 0 && ids.serialIndex == 0) return out;
    unsigned char buf[255];
    // String 0 lists the languages the device speaks; take its first.
    const int n = ReadStringDescriptor(dev, 0, 0, buf);
    if (n < 4 || buf[1] != kStringDescriptor) return out;
    const uint16_t language = static_cast<uint16_t>(buf[2] | (buf[3] << 8));
    const auto read = [&](uint8_t index) {
        if (index == 0) return std::string();
        const int len = ReadStringDescriptor(dev, index, language, buf);
        return len < 0 ? std::string() : usbStringDescriptorText(buf, len);
    };
    out.manufacturer = read(ids.manufacturerIndex);
    out.product = read(ids.productIndex);
    out.serial = read(ids.serialIndex);
    return out;
}

}  // namespace lorvane
