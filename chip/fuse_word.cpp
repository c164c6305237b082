// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/fuse_word.h"

namespace lorvane {
namespace {
unsigned shiftOf(uint8_t which) {
    return 16u - 8u * which;
}
}  // namespace

uint8_t fuseByteOf(uint32_t word, uint8_t which) {
    return static_cast<uint8_t>(word >> shiftOf(which));
}

uint32_t withFuseByte(uint32_t word, uint8_t which, uint8_t value) {
    const unsigned shift = shiftOf(which);
    return (word & ~(0xFFu << shift)) | (uint32_t{value} << shift);
}

bool fuseBytePresent(uint32_t enableMask, uint8_t which) {
    return fuseByteOf(enableMask, which) != 0;
}

}  // namespace lorvane
