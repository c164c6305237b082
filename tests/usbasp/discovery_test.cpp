// Discovery: the accepted identities, bus and device order, a device that
// cannot be opened, and the handle of the previous discovery being released.
#include <cstdio>
#include <utility>
#include <vector>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

using lorvane::emu::FaultPlan;
using lorvane::emu::NodeInfo;
using lorvane::emu::TestBed;

NodeInfo Node(int bus, int devnum, uint16_t vendor, uint16_t product) {
    NodeInfo n;
    n.bus = bus;
    n.devnum = devnum;
    n.vendor = vendor;
    n.product = product;
    return n;
}

// Sends one ISP command and reports which of the bed's devices received it.
int DeviceThatAnswers(const TestBed& bed) {
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    usbaspCmd(b, b);
    int found = -1;
    for (int d = 0; d < bed.deviceCount(); ++d) {
        if (!bed.vendorLog(d).empty()) {
            EXPECT_EQ(found, -1) << "two devices received the request";
            found = d;
        }
    }
    return found;
}

class Discovery : public LinkTest {
protected:
    // Replaces the default bed by one without the programmer at 001/002.
    void EmptyBus() {
        bed.reset();
        FaultPlan none;
        none.noProgrammer = true;
        bed = std::make_unique<TestBed>("ATmega8", none);
    }
};

TEST_F(Discovery, OpensTheUsbaspAndSendsNothing) {
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(Discovery, NoProgrammerLeavesTheSlotEmpty) {
    EmptyBus();
    EXPECT_EQ(usbasp_open(), USBASP_NOT_FOUND);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
}

TEST_F(Discovery, AFailedDiscoveryEmptiesAnOpenSlot) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->unplug();
    EXPECT_EQ(usbasp_open(), USBASP_NOT_FOUND);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
}

struct IdentityCase {
    uint16_t vendor, product;
    bool accepted;
};

class Identities : public Discovery, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Identities, OnlyTheTwoProgrammerIdsAreTaken) {
    const IdentityCase& c = GetParam();
    EmptyBus();
    const int dev = bed->addDevice(Node(1, FreshDevnum(), c.vendor, c.product));
    EXPECT_EQ(usbasp_open(), c.accepted ? USBASP_OPENED : USBASP_NOT_FOUND);
    EXPECT_EQ(DeviceThatAnswers(*bed), c.accepted ? dev : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, Identities,
    ::testing::Values(IdentityCase{0x16C0, 0x05DC, true}, IdentityCase{0x03EB, 0xC7B4, true},
                      IdentityCase{0x16C0, 0x05DD, false}, IdentityCase{0x16C0, 0xC7B4, false},
                      IdentityCase{0x03EB, 0xC7B5, false}, IdentityCase{0x03EB, 0x05DC, false},
                      IdentityCase{0x05DC, 0x16C0, false}));

TEST_F(Discovery, PassesOverOtherDevicesToTheProgrammer) {
    EmptyBus();
    bed->addDevice(Node(1, FreshDevnum(), 0x16C0, 0x05DD));
    bed->addDevice(Node(1, FreshDevnum(), 0x03EB, 0xC7B5));
    const int programmer = bed->addDevice(Node(1, FreshDevnum(), 0x03EB, 0xC7B4));
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(DeviceThatAnswers(*bed), programmer);
}

// Two programmers on two buses and a third beside the first: the one that
// comes first in libusb's bus list and then its device list is opened.
TEST_F(Discovery, TakesTheFirstProgrammerInBusAndDeviceOrder) {
    const int second = FreshDevnum(), third = FreshDevnum();
    bed->addDevice(Node(1, second, 0x03EB, 0xC7B4));
    bed->addDevice(Node(2, third, 0x16C0, 0x05DC));
    const std::vector<std::pair<int, int>> places = {{1, 2}, {1, second}, {2, third}};
    int first = -1;
    for (const auto& entry : LibraryListOrder()) {
        for (int d = 0; d < 3 && first < 0; ++d)
            if (entry == places[static_cast<size_t>(d)]) first = d;
        if (first >= 0) break;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(DeviceThatAnswers(*bed), first);
}

TEST_F(Discovery, AFirstProgrammerThatCannotBeOpenedEndsTheSearch) {
    const int other = FreshDevnum();
    bed->addDevice(Node(1, other, 0x16C0, 0x05DC));
    // Whichever of the two the library lists first is the one refused.
    int refused = -1;
    for (const auto& entry : LibraryListOrder()) {
        if (entry.first == 1 && (entry.second == 2 || entry.second == other)) {
            refused = entry.second;
            break;
        }
    }
    ASSERT_GT(refused, 0);
    char file[8];
    std::snprintf(file, sizeof file, "%03d", refused);
    RefuseOpen("001", file);
    EXPECT_EQ(usbasp_open(), USBASP_OPEN_FAILED);
    EXPECT_EQ(usbaspLastOpenFailure(), UsbaspOpenFailure::OpenFailed);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
    EXPECT_EQ(DeviceThatAnswers(*bed), -1);
    RefuseOpen("", "");
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
}

TEST_F(Discovery, EachDiscoveryReleasesThePreviousHandle) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(OpenDeviceFiles(*bed), 1u);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(OpenDeviceFiles(*bed), 1u);
    usbasp_close();
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
    EXPECT_EQ(OpenDeviceFiles(*bed), 0u);
}

TEST_F(Discovery, FindsAProgrammerPluggedInAfterAFailedSearch) {
    bed->unplug();
    EXPECT_EQ(usbasp_open(), USBASP_NOT_FOUND);
    bed->plug();
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(DeviceThatAnswers(*bed), 0);
}

}  // namespace
}  // namespace lorvane::test
