// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the fuse editor works on: the three fuse bytes packed in one
// word (bits 23-16 low, 15-8 high, 7-0 extended) and the lock byte. A bit of
// 1 is unprogrammed, 0 programmed.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane {

struct FuseBytes {
    uint32_t fuseValue = 0;
    uint8_t lockValue = 0xFF;
    bool operator==(const FuseBytes& o) const {
        return fuseValue == o.fuseValue && lockValue == o.lockValue;
    }
};

// One of the four bytes; kUnknown names none of them.
enum class FuseByte : uint8_t { kLow, kHigh, kExtended, kLock, kUnknown };

// The byte a field's `fuse` attribute names: "FUSEL", "FUSEH", "FUSEEXT" or
// "FUSELOCK" in any letter case.
FuseByte fuseByteNamed(const std::string& name);

// The byte's value; 0 for kUnknown.
uint8_t byteValue(const FuseBytes& bytes, FuseByte which);
// The bytes with `which` replaced; unchanged for kUnknown.
FuseBytes withByteValue(FuseBytes bytes, FuseByte which, uint8_t value);
// The bytes with bit `bit` (0 to 7) of `which` set to `one`.
FuseBytes withBit(FuseBytes bytes, FuseByte which, int bit, bool one);

}  // namespace lorvane
