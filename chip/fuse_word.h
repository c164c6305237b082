// SPDX-License-Identifier: GPL-3.0-or-later
// The three fuse bytes packed in one word: bits 23-16 low, 15-8 high and
// 7-0 extended fuse. The enable mask has the same layout; a zero byte there
// marks a fuse byte the chip does not have.
#pragma once

#include <cstdint>

namespace lorvane {

// `which`: 0 low, 1 high, 2 extended.
uint8_t fuseByteOf(uint32_t word, uint8_t which);
uint32_t withFuseByte(uint32_t word, uint8_t which, uint8_t value);
bool fuseBytePresent(uint32_t enableMask, uint8_t which);

}  // namespace lorvane
