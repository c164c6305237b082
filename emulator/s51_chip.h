// SPDX-License-Identifier: GPL-3.0-or-later
// An AT89S51/52 target: programming with RESET held high, byte-wide code
// memory, lock modes 1 to 4 and signature bytes read with 28 aH aL.
#pragma once

#include "emulator/chip.h"

namespace lorvane::emu {

class S51Chip : public Chip {
public:
    explicit S51Chip(const ChipSpec& spec);

    void reset(bool active, bool resetHigh, uint32_t sckHz, uint64_t nowNs) override;
    IspBytes transfer(const IspBytes& cmd, uint64_t nowNs) override;
    uint32_t maxSckHz() const override;
    bool programming() const override { return enabled_; }

    // Lock mode 1..4 from the stored lock bits (bit i clear = LB(i+1) programmed).
    int lockMode() const;

    static constexpr uint32_t kBoardCrystalHz = 12000000;

private:
    uint8_t execute(const IspBytes& c, uint64_t now);
    bool busy(uint64_t now) const { return now < busyUntil_; }
    uint64_t writeCycleNs(uint32_t us) const;  // a byte or lock write

    bool listening_ = false;
    bool enabled_ = false;
    uint8_t shift_ = 0xFF;
    uint64_t busyUntil_ = 0;
};

}  // namespace lorvane::emu
