// A virtual USBasp for the link functions: the process-wide handle starts
// empty in every test, and helpers read what reached the bus.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "emulator/testbed.h"

namespace lorvane::test {

using Packet = std::array<uint8_t, 8>;

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The USBasp requests (setup packets) device `dev` has received so far.
    std::vector<Packet> Requests(int dev = 0) const;
    // Every control transfer the device saw, standard requests included.
    size_t Transfers(int dev = 0) const;

    // Made by SetUp unless a test replaces it; ATmega8 on the cable.
    std::unique_ptr<lorvane::emu::TestBed> bed;
};

// Setup packets of the link's own requests.
inline Packet ConnectPacket(uint8_t clockOption = 0, uint8_t s51 = 0) {
    return {0xC0, 0x01, clockOption, s51, 0x00, 0x00, 0x04, 0x00};
}
inline Packet DisconnectPacket() {
    return {0xC0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00};
}

// Makes usb_open fail with errno `error` for the device at
// /dev/bus/usb/BUS/DEVNUM (by the names libusb lists it under, e.g. "001",
// "002") until cleared with empty names, as libusb builds do that refuse the
// open itself (Debian's libusb 0.1 hands out a handle whatever the node's
// permissions; see TestBed::setReadOnlyNode).
void RefuseOpen(const char* bus, const char* devnum, int error = EBUSY);

// Files of this process open on the test bed's USB device nodes.
size_t OpenDeviceFiles(const lorvane::emu::TestBed& bed);

}  // namespace lorvane::test
