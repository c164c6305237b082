// SPDX-License-Identifier: GPL-3.0-or-later
// String descriptors read through the transport, the same way for every
// backend.
#pragma once

#include <cstdint>
#include <string>

#include "usbasp/usb_transport.h"

namespace lorvane {

// String descriptor `index` in the device's first language, as ASCII (other
// characters become '?'). Empty when the index is 0 or a read fails; a failed
// read does not close the device.
std::string usbReadString(UsbDevice* dev, uint8_t index);

// The text of a string descriptor as it came off the bus (`length` bytes of
// it): UTF-16LE after the two header bytes, cut at the descriptor's own
// length. Empty for anything that is not a string descriptor.
std::string usbStringDescriptorText(const unsigned char* desc, int length);

}  // namespace lorvane
