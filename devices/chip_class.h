// SPDX-License-Identifier: GPL-3.0-or-later
// Chip class codes, taken from the name of the enclosing <type> element.
#pragma once

#include <cstdint>

namespace lorvane {

enum ChipClassCode : uint8_t {
    kChipNone = 0,  // no device loaded
    kChipTiny = 1,
    kChipMega = 2,
    kChipS51 = 3,
    kChipOther = 255,
};

// "TINY", "MEGA" and "S51", matched exactly; anything else or no name is
// kChipOther.
uint8_t chipClassFromTypeName(const char* name);

// TINY and MEGA chips carry fuse bits, calibration choices and a guide tree.
inline bool chipHasFuses(uint8_t chipClass) {
    return chipClass == kChipTiny || chipClass == kChipMega;
}

}  // namespace lorvane
