// SPDX-License-Identifier: GPL-3.0-or-later
// String descriptors read through the transport, the same way for every
// backend.
#pragma once

#include <cstdint>
#include <string>

#include "usbasp/usb_transport.h"

namespace lorvane {

// The device's manufacturer, product and serial strings in its first
// language, as ASCII (other characters become '?'). A string is empty when
// its index is 0 or a read fails; a failed read does not close the device.
// The language list is read once, and not at all when the device has no
// strings.
struct UsbStrings {
    std::string manufacturer, product, serial;
};
UsbStrings usbReadStrings(UsbDevice* dev, const UsbDescriptorIds& ids);

// The text of a string descriptor as it came off the bus (`length` bytes of
// it): UTF-16LE after the two header bytes, cut at the descriptor's own
// length. Empty for anything that is not a string descriptor.
std::string usbStringDescriptorText(const unsigned char* desc, int length);

}  // namespace lorvane
