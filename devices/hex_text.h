// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers shared by device.xml and the HEX reader: hexadecimal text to a
// number, and the "|"-separated lists of bit names and calibration labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {

// Hexadecimal text to a 32-bit number. Any letter from G to Z (either case)
// anywhere in the text gives 0xFFFFFFFF; otherwise any character that is not
// a hexadecimal digit (space, sign, punctuation) gives 0. Digits beyond the
// eighth wrap around modulo 2^32. An empty text gives 0.
uint32_t strHexToInt(const std::string& text);

// Splits a "|" list into exactly `count` fields: each field runs to the next
// "|", the last one to the end of the text (so it keeps any further bars);
// fields the text does not reach are empty.
std::vector<std::string> splitBarList(const std::string& text, std::size_t count);

}  // namespace lorvane
