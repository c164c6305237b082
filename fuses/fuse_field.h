// SPDX-License-Identifier: GPL-3.0-or-later
// A fuse field of the guided tree: a run of adjacent bits inside one of the
// four bytes, written as binary digits (most significant first), so a field
// is matched to its options by comparing texts.
#pragma once

#include "fuses/fuse_bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lorvane {

// The options' text for a reserved value, which cannot be chosen.
inline const char* const kReservedOption = "保留";

// Binary text of a field value: the four digits of value & 0x0F, of which
// the last 1, 2 or 3 are kept for a width mask of 1, 3 or 7, all four for
// any other. (2, 3) -> "10"; (1, 15) -> "0001".
std::string byteToBin(uint8_t value, uint8_t widthMask);

// Position of the lowest 1 bit of the mask; 8 when there is none.
uint8_t lowestSetBit(uint8_t mask);

// A field's `mask` attribute: hexadecimal, low 8 bits kept.
uint8_t fieldMask(const std::string& maskText);

// Fields the format allows: one run of 1 to 4 adjacent bits.
bool maskInFormat(uint8_t mask);

// The field's bits in `byte` as its value text: byteToBin of the bits
// shifted down, as many digits as the field is wide.
std::string fieldValueText(uint8_t byte, uint8_t mask);

// The clock-source bits, bits 3..0 of the low fuse, as four digits.
std::string ckselBitsText(uint32_t fuseValue);

// An SUT table applies when its `CKSEL` attribute contains the CKSEL bits
// text (any separator between the values it lists).
bool sutTableApplies(const std::string& ckselAttribute, const std::string& ckselBits);

// The bytes after choosing an option: the field's bits replaced by `value`,
// read as binary. Nothing is chosen (nullopt) when the byte is unknown, the
// mask is outside the format, or the value is not exactly as many binary
// digits as the field is wide: no bit may come from a value the field
// cannot hold.
std::optional<FuseBytes> withFieldValue(const FuseBytes& bytes, const std::string& fuseText,
                                        const std::string& maskText, const std::string& value);

}  // namespace lorvane
