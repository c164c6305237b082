// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulator/avr_chip.h"

#include <algorithm>

namespace lorvane::emu {

AvrChip::AvrChip(const ChipSpec& spec)
    : Chip(spec),
      pageBuf_(std::max<size_t>(spec.flashPageSize, 1), 0xFF),
      eepromBuf_(std::max<size_t>(spec.eepromPageSize, 1), -1) {}

bool AvrChip::fuseProgrammed(const FuseBit& b) const {
    return b.mask != 0 && (state_.fuses[b.byte] & b.mask) == 0;
}

uint32_t AvrChip::cpuHz() const {
    uint32_t hz = spec_.ckselHz[state_.fuses[0] & spec_.ckselMask & 0x0F];
    if (hz == 0) hz = externalHz_;
    if (fuseProgrammed(spec_.ckdiv8)) hz /= 8;
    return hz;
}

uint32_t AvrChip::maxSckHz() const {
    // SCK high and low phases need two CPU clocks each below 12 MHz, three above.
    uint32_t f = cpuHz();
    uint32_t limit = f < 12000000 ? f / 4 : f / 6;
    if (sckLimitHz_ != 0) limit = std::min(limit, sckLimitHz_);
    return limit;
}

void AvrChip::reset(bool active, bool resetHigh, uint32_t sckHz, uint64_t) {
    enabled_ = false;
    fresh_ = active;
    shift_ = 0xFF;
    // RSTDISBL turns RESET into a port pin and DWEN hands it to debugWIRE: from
    // the next reset on the programmer cannot stop the chip any more.
    bool resetPinWorks = !fuseProgrammed(spec_.rstdisbl) && !fuseProgrammed(spec_.dwen);
    listening_ = active && !resetHigh && resetPinWorks && fuseProgrammed(spec_.spien) &&
                 sckHz != 0 && sckHz <= maxSckHz();
}

void AvrChip::startBusy(uint64_t now, uint32_t us, int32_t flashPage) {
    busyUntil_ = now + uint64_t{us} * 1000;
    busyPage_ = flashPage;
    busyFuse_ = false;
}

void AvrChip::startFuseBusy(uint64_t now) {
    startBusy(now, spec_.fuseUs);
    busyFuse_ = true;
}

IspBytes AvrChip::transfer(const IspBytes& c, uint64_t now) {
    if (!listening_) return {0xFF, 0xFF, 0xFF, 0xFF};  // MISO left floating high
    // The shift register echoes each byte one byte later.
    IspBytes r{shift_, c[0], c[1], c[2]};
    if (!enabled_) {
        // Right after reset the chip waits for programming enable; anything
        // else first leaves it out of step until the next reset.
        if (c[0] == 0xAC && c[1] == 0x53 && fresh_) {
            enabled_ = true;
            shift_ = c[3];
            return r;
        }
        fresh_ = false;
        return {0xFF, 0xFF, 0xFF, 0xFF};
    }
    shift_ = c[3];
    r[3] = execute(c, now);
    return r;
}

uint32_t AvrChip::flashByteAddr(uint8_t hi, uint8_t lo, bool highByte) const {
    uint32_t word = (uint32_t{extAddr_} << 16) | (uint32_t{hi} << 8) | lo;
    return (word * 2 + (highByte ? 1 : 0)) & (spec_.flashSize - 1);
}

uint8_t AvrChip::readFlash(uint32_t a, uint64_t now) const {
    if (readLocked()) return lockedReadValue(a);
    uint32_t page = spec_.flashPageSize ? a / spec_.flashPageSize : a;
    if (busy(now) && busyPage_ >= 0 && page == static_cast<uint32_t>(busyPage_)) return 0xFF;
    return state_.flash[a];
}

uint8_t AvrChip::execute(const IspBytes& c, uint64_t now) {
    const uint8_t echo = c[2];
    switch (c[0]) {
        case 0xAC:
            if (c[1] == 0x53) return echo;
            if (busy(now)) return echo;  // a write instruction during a write is lost
            if ((c[1] & 0xE0) == 0x80)
                chipErase(now);
            else if (c[1] == 0xA0)
                writeFuse(0, c[3], now);
            else if (c[1] == 0xA8)
                writeFuse(1, c[3], now);
            else if (c[1] == 0xA4)
                writeFuse(2, c[3], now);
            else if (spec_.oldLockForm && (c[1] & 0xF9) == 0xF9) {
                state_.lock &= static_cast<uint8_t>(((c[1] >> 1) & 0x03) | ~spec_.lockMask);
                startFuseBusy(now);
            } else if (!spec_.oldLockForm && (c[1] & 0xE0) == 0xE0) {
                // Lock bits only go from 1 to 0; a chip erase clears them.
                state_.lock &= static_cast<uint8_t>(c[3] | ~spec_.lockMask);
                startFuseBusy(now);
            }
            return echo;
        case 0x20:
        case 0x28:
            return readFlash(flashByteAddr(c[1], c[2], c[0] == 0x28), now);
        case 0x40:
        case 0x48:
            if (spec_.flashPageSize) {
                uint32_t a = flashByteAddr(c[1], c[2], c[0] == 0x48);
                pageBuf_[a % spec_.flashPageSize] = c[3];
            } else if (!busy(now) && !writeLocked()) {
                // Unpaged flash programs the byte at once; until it is done
                // that byte reads 0xFF (data polling).
                const uint32_t a = flashByteAddr(c[1], c[2], c[0] == 0x48);
                state_.flash[a] &= c[3];
                startBusy(now, spec_.flashUs, static_cast<int32_t>(a));
            }
            return echo;
        case 0x4C:
            if (!busy(now))
                writePage((uint32_t{extAddr_} << 16) | (uint32_t{c[1]} << 8) | c[2], now);
            return echo;
        case 0x4D:
            if (spec_.flashSize > 131072) extAddr_ = c[2];
            return echo;
        case 0xA0: {
            const uint32_t a = ((c[1] << 8) | c[2]) % spec_.eepromSize;
            if (busy(now)) return 0xFF;
            return readLocked() ? lockedReadValue(a) : state_.eeprom[a];
        }
        case 0xC0:
            if (!busy(now) && !writeLocked()) {
                state_.eeprom[((c[1] << 8) | c[2]) % spec_.eepromSize] = c[3];
                startBusy(now, spec_.eepromUs);
            }
            return echo;
        case 0xC1:
            if (spec_.eepromPageWrite) eepromBuf_[c[2] % spec_.eepromPageSize] = c[3];
            return echo;
        case 0xC2:
            if (spec_.eepromPageWrite && !busy(now)) writeEepromPage((c[1] << 8) | c[2], now);
            return echo;
        case 0x30:
            return (c[2] & 0x03) < 3 ? state_.signature[c[2] & 0x03] : 0xFF;
        case 0x38: {
            size_t n = state_.calibration.size();
            return n ? state_.calibration[c[2] & (n - 1)] : 0xFF;
        }
        case 0x50:
            // Fuse and lock cells read 0xFF while one of them is being
            // written, as flash and EEPROM locations do under data polling.
            if (busyFuse_ && busy(now)) return 0xFF;
            return c[1] == 0x00 ? readFuse(0) : c[1] == 0x08 ? readFuse(2) : 0xFF;
        case 0x58:
            if (busyFuse_ && busy(now)) return 0xFF;
            if (c[1] == 0x08) return readFuse(1);
            if (spec_.oldLockForm) return static_cast<uint8_t>(0xF9 | ((state_.lock & 0x03) << 1));
            return static_cast<uint8_t>(state_.lock | ~spec_.lockMask);
        case 0xF0:
            return busy(now) ? 0x01 : 0x00;
        default:
            return echo;
    }
}

void AvrChip::writePage(uint32_t wordAddr, uint64_t now) {
    if (spec_.flashPageSize == 0) return;
    uint32_t base = (wordAddr * 2) & (spec_.flashSize - 1);
    base -= base % spec_.flashPageSize;
    if (!writeLocked()) {
        // Programming can only clear bits: an unerased page keeps its zeros.
        for (uint32_t i = 0; i < spec_.flashPageSize; ++i) state_.flash[base + i] &= pageBuf_[i];
        startBusy(now, spec_.flashUs, static_cast<int32_t>(base / spec_.flashPageSize));
    }
    std::fill(pageBuf_.begin(), pageBuf_.end(), 0xFF);
}

void AvrChip::writeEepromPage(uint32_t addr, uint64_t now) {
    uint32_t base = addr % spec_.eepromSize;
    base -= base % spec_.eepromPageSize;
    bool any = false;
    for (uint32_t i = 0; i < spec_.eepromPageSize; ++i) {
        if (eepromBuf_[i] < 0) continue;
        if (!writeLocked()) state_.eeprom[base + i] = static_cast<uint8_t>(eepromBuf_[i]);
        eepromBuf_[i] = -1;
        any = true;
    }
    if (any && !writeLocked()) startBusy(now, spec_.eepromUs);
}

void AvrChip::chipErase(uint64_t now) {
    std::fill(state_.flash.begin(), state_.flash.end(), 0xFF);
    if (!fuseProgrammed(spec_.eesave)) std::fill(state_.eeprom.begin(), state_.eeprom.end(), 0xFF);
    state_.lock = 0xFF;
    startBusy(now, spec_.eraseUs);
}

void AvrChip::writeFuse(int index, uint8_t value, uint64_t now) {
    uint8_t mask = spec_.fuseMask[index];
    if (mask == 0 || (state_.lock & 0x03) != 0x03) return;  // locked chips keep their fuses
    uint8_t v = static_cast<uint8_t>(value | ~mask);
    // SPIEN cannot be changed in serial programming mode.
    const FuseBit& sp = spec_.spien;
    if (sp.mask != 0 && sp.byte == index)
        v = static_cast<uint8_t>((v & ~sp.mask) | (state_.fuses[index] & sp.mask));
    state_.fuses[index] = v;
    startFuseBusy(now);
}

uint8_t AvrChip::readFuse(int index) const {
    if (spec_.fuseMask[index] == 0) return 0xFF;
    return static_cast<uint8_t>(state_.fuses[index] | ~spec_.fuseMask[index]);
}

}  // namespace lorvane::emu
