// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/isp_pins.h"

namespace lorvane {

bool ispDataOnPortE(const std::string& device) {
    static const char* const kChips[] = {"ATmega64",  "ATmega64A", "ATmega128", "ATmega128A",
                                         "AT90CAN32", "AT90CAN64", "AT90CAN128"};
    for (const char* chip : kChips)
        if (device == chip) return true;
    return false;
}

}  // namespace lorvane
