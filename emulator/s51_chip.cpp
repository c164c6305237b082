// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulator/s51_chip.h"

#include <algorithm>

namespace lorvane::emu {

S51Chip::S51Chip(const ChipSpec& spec) : Chip(spec) {}

uint32_t S51Chip::maxSckHz() const {
    // The shift clock must stay below 1/16 of the crystal frequency.
    uint32_t f = externalHz_ ? externalHz_ : kBoardCrystalHz;
    uint32_t limit = f / 16;
    if (sckLimitHz_ != 0) limit = std::min(limit, sckLimitHz_);
    return limit;
}

void S51Chip::reset(bool active, bool resetHigh, uint32_t sckHz, uint64_t) {
    enabled_ = false;
    shift_ = 0xFF;
    listening_ = active && resetHigh && sckHz != 0 && sckHz <= maxSckHz();
}

uint64_t S51Chip::writeCycleNs(uint32_t us) const {
    // Part of the write cycle is counted in periods of the crystal.
    uint64_t f = externalHz_ ? externalHz_ : kBoardCrystalHz;
    return uint64_t{us} * 1000 + (uint64_t{spec_.writeClocks} * 1000000000ull + f - 1) / f;
}

int S51Chip::lockMode() const {
    uint8_t programmed = static_cast<uint8_t>(~state_.lock & 0x07);
    if (programmed & 0x04) return 4;
    if (programmed & 0x02) return 3;
    if (programmed & 0x01) return 2;
    return 1;
}

IspBytes S51Chip::transfer(const IspBytes& c, uint64_t now) {
    if (!listening_) return {0xFF, 0xFF, 0xFF, 0xFF};
    IspBytes r{shift_, c[0], c[1], c[2]};
    if (!enabled_) {
        if (c[0] != 0xAC || c[1] != 0x53) return {0xFF, 0xFF, 0xFF, 0xFF};
        enabled_ = true;
        shift_ = c[3];
        r[3] = 0x69;
        return r;
    }
    shift_ = c[3];
    r[3] = execute(c, now);
    return r;
}

uint8_t S51Chip::execute(const IspBytes& c, uint64_t now) {
    const uint32_t addr = ((uint32_t{c[1]} << 8) | c[2]) & (spec_.flashSize - 1);
    switch (c[0]) {
        case 0xAC:
            if (c[1] == 0x53) return 0x69;
            if (busy(now)) return c[2];
            if ((c[1] & 0xE0) == 0x80) {
                std::fill(state_.flash.begin(), state_.flash.end(), 0xFF);
                state_.lock = 0xFF;
                busyUntil_ = now + uint64_t{spec_.eraseUs} * 1000;
            } else if ((c[1] & 0xFC) == 0xE0) {
                // Write lock bits: 1110 00B1B2 selects mode 1..4; modes only go up.
                static const uint8_t kBits[4] = {0xFF, 0xFE, 0xFC, 0xF8};
                state_.lock &= kBits[c[1] & 0x03];
                busyUntil_ = now + writeCycleNs(spec_.fuseUs);
            }
            return c[2];
        case 0x20:
            if (busy(now)) return 0xFF;
            // Mode 3 and above disable verification.
            return lockMode() >= 3 ? lockedReadValue(addr) : state_.flash[addr];
        case 0x40:
            if (!busy(now) && lockMode() < 2) {
                state_.flash[addr] &= c[3];
                busyUntil_ = now + writeCycleNs(spec_.flashUs);
            }
            return c[2];
        case 0x24: {
            // Programmed lock bits read as 1 in bits 4..2 (LB3..LB1).
            uint8_t programmed = static_cast<uint8_t>(~state_.lock & 0x07);
            return static_cast<uint8_t>(programmed << 2);
        }
        case 0x28: {
            uint32_t row = c[1] & 0x1F;
            return row < 3 ? state_.signature[row] : 0xFF;
        }
        default:
            return c[2];
    }
}

}  // namespace lorvane::emu
