// A virtual USBasp for the link functions: the process-wide handle starts
// empty in every test, and helpers read what reached the bus. The same tests
// run once per USB backend (one executable each); the few places where the
// two libraries differ ask kBackend.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "emulator/testbed.h"

namespace lorvane::test {

using Packet = std::array<uint8_t, 8>;

enum class Backend { Libusb01, Libusb10 };
// The backend this executable's link is built on (backend_<name>.cpp).
extern const Backend kBackend;

class LinkTest : public ::testing::Test {
    friend lorvane::emu::TestBed* CurrentBed();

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

// Makes the library's own open of the device at /dev/bus/usb/BUS/DEVNUM
// (names as in the path, e.g. "001", "002") fail with errno `error` until
// cleared with empty names: libusb 0.1's usb_open fails with that errno (as
// builds do that refuse the open themselves), libusb-1.0's open(2) of the node
// does (TestBed::refuseOpens), which it reports in its own codes.
void RefuseOpen(const char* bus, const char* devnum, int error = EBUSY);

// A device number no device added in this process had before. libusb 0.1
// keeps what it learnt about a device file for as long as the file stays
// listed, so every device a test adds gets a number of its own, as the kernel
// gives a device plugged in again.
int FreshDevnum();

// Files of this process open on the test bed's USB device nodes.
size_t OpenDeviceFiles(const lorvane::emu::TestBed& bed);

// (bus number, device number) of every device, in the library's own list
// order, the order in which discovery walks them.
std::vector<std::pair<int, int>> LibraryListOrder();

// The test bed of the running test, or null between tests.
lorvane::emu::TestBed* CurrentBed();

}  // namespace lorvane::test
