// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/fuse_field.h"

#include "devices/hex_text.h"

namespace lorvane {

std::string byteToBin(uint8_t value, uint8_t widthMask) {
    std::string digits;
    for (int bit = 3; bit >= 0; --bit) digits.push_back(((value >> bit) & 1) != 0 ? '1' : '0');
    switch (widthMask) {
        case 1:
            return digits.substr(3);
        case 3:
            return digits.substr(2);
        case 7:
            return digits.substr(1);
        default:
            return digits;
    }
}

uint8_t lowestSetBit(uint8_t mask) {
    for (uint8_t bit = 0; bit < 8; ++bit) {
        if (((mask >> bit) & 1) != 0) return bit;
    }
    // For an empty mask, shifting a promoted byte by 8 is still defined and leaves 0, so
    // fieldValueText(byte, 0) yields "0000".
    return 8;
}

uint8_t fieldMask(const std::string& maskText) {
    return static_cast<uint8_t>(strHexToInt(maskText) & 0xFF);
}

bool maskInFormat(uint8_t mask) {
    // Zero needs its own test: its run would also be 0, which passes the check below.
    if (mask == 0) return false;
    // Moves the field down to bit 0. Mask 0x0C gives 3 and passes, as 3 & 4 is 0; 0x05 fails, as 5
    // & 6 is 4; 0x1F is a single run but exceeds 0x0F.
    unsigned run = mask >> lowestSetBit(mask);
    // A run of ones plus one is a power of two; four bits at most.
    return (run & (run + 1)) == 0 && run <= 0x0F;
}

std::string fieldValueText(uint8_t byte, uint8_t mask) {
    uint8_t shift = lowestSetBit(mask);
    // The shifted mask doubles as the width mask: byte 0x24 with mask 0x30 has shift 4, width mask
    // 3 and value 2, giving "10".
    uint8_t width = static_cast<uint8_t>((unsigned{mask} >> shift) & 0xFF);
    return byteToBin(static_cast<uint8_t>((unsigned{byte} & mask) >> shift), width);
}

std::string ckselBitsText(uint32_t fuseValue) {
    uint8_t low = static_cast<uint8_t>(fuseValue >> 16);
    return byteToBin(low & 0x0F, 15);
}

bool sutTableApplies(const std::string& ckselAttribute, const std::string& ckselBits) {
    return ckselAttribute.find(ckselBits) != std::string::npos;
}

std::optional<FuseBytes> withFieldValue(const FuseBytes& bytes, const std::string& fuseText,
                                        const std::string& maskText, const std::string& value) {
    FuseByte which = fuseByteNamed(fuseText);
    uint8_t mask = fieldMask(maskText);
    if (which == FuseByte::kUnknown || !maskInFormat(mask)) return std::nullopt;
    uint8_t shift = lowestSetBit(mask);
    unsigned width = 0;
    for (unsigned run = unsigned{mask} >> shift; run != 0; run >>= 1) ++width;
    // Leading zeros count, so mask 0x30 accepts "01" but not "1". An empty value always fails,
    // since an accepted mask is at least one bit wide.
    if (value.size() != width) return std::nullopt;
    unsigned bits = 0;
    for (char c : value) {
        if (c != '0' && c != '1') return std::nullopt;
        bits = bits * 2 + static_cast<unsigned>(c - '0');
    }
    // With mask 0x30, value "10" gives bits 2 and placed 0x20; a byte of 0xFF then becomes 0xCF |
    // 0x20, or 0xEF.
    uint8_t placed = static_cast<uint8_t>((bits << shift) & 0xFF);
    uint8_t byte = byteValue(bytes, which);
    return withByteValue(bytes, which, static_cast<uint8_t>((byte & ~mask) | placed));
}

}  // namespace lorvane
