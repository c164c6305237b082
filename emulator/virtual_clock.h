// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual clock: what each request would cost on a real USBasp.
#pragma once

#include <cstdint>

namespace lorvane::emu {

// Costs of a low-speed USB control transfer and of the programmer's work.
// Fitted to avrdude with a USBasp at 375 kHz on an ATmega8A (5670 bytes
// written in 1.43 s, read back in 0.66 s; avrdude sends one set-long-address
// and one 64-byte block request per page). OUT data packets cost more than
// IN ones: the firmware must finish a packet's ISP work before it takes the
// next one, and the host retries the refused packet later.
struct CostModel {
    uint64_t requestNs = 500000;     // setup and status stages of one control transfer
    uint64_t inPacketNs = 120000;    // one 8-byte data packet to the host
    uint64_t outPacketNs = 627500;   // one 8-byte data packet from the host
    uint64_t ispByteOverheadNs = 0;  // firmware work around each SPI byte
};

struct VirtualClock {
    uint64_t busNs = 0;   // modelled time of the requests themselves
    uint64_t idleNs = 0;  // host time between requests, as the wall clock saw it
    // The chip's time: programming operations go on while the host waits.
    uint64_t now() const { return busNs + idleNs; }
    void advance(uint64_t ns) { busNs += ns; }
};

// SCK of the USBasp's own clock options (request 10): 0 = automatic (375 kHz),
// 1..12 = 0.5 kHz .. 1.5 MHz.
uint32_t sckHzForOption(uint8_t option);
// SCK of connect's clock option: 5 = fastest (1.5 MHz) down to 0 = slowest
// (32 kHz); other values leave the firmware's default of 375 kHz.
uint32_t sckHzForClockOption(uint8_t clockOption);
// The request-10 option that connect's clock option selects.
uint8_t optionForClockOption(uint8_t clockOption);

}  // namespace lorvane::emu
