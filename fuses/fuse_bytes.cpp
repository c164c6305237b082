// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/fuse_bytes.h"

#include <cctype>

namespace lorvane {

namespace {

// The default of 0 is the extended byte's real shift, but kLock and kUnknown land there too.
// Callers therefore test the byte first; without that, the lock byte would alias the extended one.
int byteShift(FuseByte which) {
    switch (which) {
        case FuseByte::kLow:
            return 16;
        case FuseByte::kHigh:
            return 8;
        default:
            return 0;
    }
}

bool isFuseWordByte(FuseByte which) {
    return which == FuseByte::kLow || which == FuseByte::kHigh || which == FuseByte::kExtended;
}

}  // namespace

FuseByte fuseByteNamed(const std::string& name) {
    std::string upper;
    upper.reserve(name.size());
    // The cast to unsigned char matters because std::toupper is undefined for negative char
    // values, which non-ASCII text can produce.
    for (char c : name)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper == "FUSEL") return FuseByte::kLow;
    if (upper == "FUSEH") return FuseByte::kHigh;
    if (upper == "FUSEEXT") return FuseByte::kExtended;
    if (upper == "FUSELOCK") return FuseByte::kLock;
    return FuseByte::kUnknown;
}

uint8_t byteValue(const FuseBytes& bytes, FuseByte which) {
    if (which == FuseByte::kLock) return bytes.lockValue;
    if (!isFuseWordByte(which)) return 0;
    // Narrowing drops the bytes above the wanted one: with fuseValue 0x62D9FF, kHigh shifts down
    // to 0x62D9 and is cut to 0xD9.
    return static_cast<uint8_t>(bytes.fuseValue >> byteShift(which));
}

FuseBytes withByteValue(FuseBytes bytes, FuseByte which, uint8_t value) {
    if (which == FuseByte::kLock) {
        bytes.lockValue = value;
    } else if (isFuseWordByte(which)) {
        int shift = byteShift(which);
        // Clears the target's eight bits before inserting the new ones, so the neighbours survive:
        // 0x62D9FF with kHigh set to 0xDF becomes 0x62DFFF.
        bytes.fuseValue = (bytes.fuseValue & ~(0xFFu << shift)) | (uint32_t{value} << shift);
    }
    return bytes;
}

FuseBytes withBit(FuseBytes bytes, FuseByte which, int bit, bool one) {
    if (bit < 0 || bit > 7) return bytes;
    uint8_t value = byteValue(bytes, which);
    uint8_t mask = static_cast<uint8_t>(1u << bit);
    value = one ? static_cast<uint8_t>(value | mask) : static_cast<uint8_t>(value & ~mask);
    return withByteValue(bytes, which, value);
}

}  // namespace lorvane
