// SPDX-License-Identifier: GPL-3.0-or-later
// Where a chip takes its serial programming data. Most AVRs take it on the
// SPI pins (MOSI, MISO); the ATmega64/128 and the AT90CAN take it on PE0
// (PDI) and PE1 (PDO), with SCK on PB1, so a board wired to MOSI/MISO never
// lets them enter programming mode.
#pragma once

#include <string>

namespace lorvane {

bool ispDataOnPortE(const std::string& device);

}  // namespace lorvane
