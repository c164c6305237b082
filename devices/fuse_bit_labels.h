// SPDX-License-Identifier: GPL-3.0-or-later
// How the 24 fuse bit check boxes look right after a device load: label,
// check mark and enabled state from the bit names, defaults and mask.
#pragma once

#include "devices/device_record.h"

#include <array>
#include <string>

namespace lorvane {

struct FuseBitView {
    std::string label;     // bit digit, a space, the bit's name
    bool checked = false;  // bit is 1 (unprogrammed): shown blue, else red
    bool enabled = false;
};

// Boxes in the order low fuse bit 7..0, high fuse bit 7..0, extended fuse
// bit 7..0. Field k of a name list names bit 8 - k.
using FuseBitViews = std::array<FuseBitView, 24>;
FuseBitViews fuseBitViewsAtLoad(const DeviceRecord& record);

}  // namespace lorvane
