// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulator/virtual_clock.h"

namespace lorvane::emu {

// Options of 13 and above fall back to entry 0.
uint32_t sckHzForOption(uint8_t option) {
    static const uint32_t kHz[13] = {375000, 500,   1000,   2000,   4000,   8000,   16000,
                                     32000,  93750, 187500, 375000, 750000, 1500000};
    return option < 13 ? kHz[option] : kHz[0];
}

// Shifts 0..5 onto options 7..12: 0 gives 7 (32 kHz), 3 gives 10 (375 kHz); 6 and above give 0.
uint8_t optionForClockOption(uint8_t clockOption) {
    return clockOption <= 5 ? static_cast<uint8_t>(7 + clockOption) : 0;
}

uint32_t sckHzForClockOption(uint8_t clockOption) {
    return sckHzForOption(optionForClockOption(clockOption));
}

}  // namespace lorvane::emu
