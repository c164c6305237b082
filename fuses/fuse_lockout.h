// Whether writing fuse bytes can shut the programmer out of the chip: a
// programmed RSTDISBL turns the reset pin into an I/O pin and a programmed
// DWEN into the debugWIRE line, both of which end serial programming, and an
// unprogrammed SPIEN switches it off; a switch from an internal oscillator
// to a crystal, resonator, RC network or clock on the pins stops the chip
// until one is fitted. Decided from device.xml: the bit names and the
// ExternalClock marks of the CKSEL options.
#pragma once

#include "fuses/fuse_guide.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {

enum class LockoutBit : uint8_t {
    kResetDisabled,     // RSTDISBL programmed (0)
    kDebugWire,         // DWEN programmed (0)
    kSerialProgramOff,  // SPIEN unprogrammed (1)
};

struct FuseWriteRisk {
    // In the order low, high, extended fuse, bit 7 first.
    std::vector<LockoutBit> bits;
    // The text of the outside clock source the new bytes select, when the
    // chip runs from one inside it now.
    std::optional<std::string> externalClock;
    bool any() const { return !bits.empty() || externalClock.has_value(); }
};

// What writing `newWord` (bits 23-16 low, 15-8 high, 7-0 extended fuse)
// risks. Only the bytes `enableMask` marks as present are written and
// judged. The bits are judged by the new bytes alone; the clock by the
// CKSEL option the new bytes select (marked external) against the one
// `currentWord` selects (not marked: an internal oscillator, or bits that
// match no option). `bitNames`: the FUSEL, FUSEH and FUSEEXT lists.
FuseWriteRisk fuseWriteRisk(const std::array<std::string, 3>& bitNames, uint32_t enableMask,
                            uint32_t newWord, uint32_t currentWord,
                            const std::vector<FuseField>& fields);

}  // namespace lorvane
