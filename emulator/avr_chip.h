// SPDX-License-Identifier: GPL-3.0-or-later
// An AVR (TINY/MEGA) target answering the serial programming instruction set.
#pragma once

#include "emulator/chip.h"

namespace lorvane::emu {

class AvrChip : public Chip {
public:
    explicit AvrChip(const ChipSpec& spec);

    void reset(bool active, bool resetHigh, uint32_t sckHz, uint64_t nowNs) override;
    IspBytes transfer(const IspBytes& cmd, uint64_t nowNs) override;
    uint32_t maxSckHz() const override;
    bool programming() const override { return enabled_; }

    // CPU clock from the fuses (0 = no clock: external source not fitted).
    uint32_t cpuHz() const;

private:
    bool fuseProgrammed(const FuseBit& b) const;
    bool writeLocked() const { return (state_.lock & 0x03) != 0x03; }
    bool readLocked() const { return (state_.lock & 0x02) == 0; }
    bool busy(uint64_t now) const { return now < busyUntil_; }
    void startBusy(uint64_t now, uint32_t us, int32_t flashPage = -1);
    void startFuseBusy(uint64_t now);  // a fuse or lock write

    uint8_t execute(const IspBytes& c, uint64_t now);  // returns the fourth reply byte
    uint8_t readFlash(uint32_t byteAddr, uint64_t now) const;
    void writePage(uint32_t wordAddr, uint64_t now);
    void writeEepromPage(uint32_t addr, uint64_t now);
    void chipErase(uint64_t now);
    void writeFuse(int index, uint8_t value, uint64_t now);
    uint8_t readFuse(int index) const;
    uint32_t flashByteAddr(uint8_t hi, uint8_t lo, bool highByte) const;

    bool listening_ = false;  // in reset, clocked, SCK slow enough, ISP not disabled
    bool enabled_ = false;
    bool fresh_ = false;  // nothing but programming enable received since the reset
    uint8_t shift_ = 0xFF;
    uint8_t extAddr_ = 0;
    std::vector<uint8_t> pageBuf_;
    std::vector<int16_t> eepromBuf_;  // -1 = not loaded
    uint64_t busyUntil_ = 0;
    int32_t busyPage_ = -1;  // flash page (byte, unpaged) being written, -1 = none
    bool busyFuse_ = false;  // the write in progress is a fuse or lock write
};

}  // namespace lorvane::emu
