// The opened programmer's identity: ids and release from its descriptor, its
// strings read from the device, and nothing when no programmer is open.
#include <string>
#include <thread>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/link_claim.h"
#include "usbasp/usbasp.h"

// In the namespace of UsbaspIdentity, where the assertions look for them.
static bool operator==(const UsbaspIdentity& a, const UsbaspIdentity& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId && a.release == b.release &&
           a.manufacturer == b.manufacturer && a.product == b.product && a.serial == b.serial;
}

static void PrintTo(const UsbaspIdentity& i, std::ostream* os) {
    *os << std::hex << i.vendorId << ":" << i.productId << " rel " << i.release << " \""
        << i.manufacturer << "\" \"" << i.product << "\" \"" << i.serial << "\"";
}

namespace lorvane::test {
namespace {

using lorvane::emu::FaultPlan;
using lorvane::emu::NodeInfo;
using lorvane::emu::TestBed;

struct IdentityCase {
    const char* name;
    NodeInfo node;
    UsbaspIdentity expected;
};

NodeInfo Device(uint16_t vendor, uint16_t product, const char* manufacturer, const char* name,
                const char* serial) {
    NodeInfo n;
    n.vendor = vendor;
    n.product = product;
    n.manufacturer = manufacturer;
    n.productName = name;
    n.serial = serial;
    return n;
}

class Identity : public LinkTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Identity, IsWhatTheOpenedDeviceReports) {
    const IdentityCase& c = GetParam();
    bed.reset();
    FaultPlan none;
    none.noProgrammer = true;
    bed = std::make_unique<TestBed>("ATmega8", none);
    NodeInfo node = c.node;
    node.devnum = FreshDevnum();
    bed->addDevice(node);
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspIdentity id;
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id, c.expected);
    // Standard requests only: the programmer's firmware saw nothing.
    EXPECT_TRUE(bed->vendorLog(0).empty());
    EXPECT_FALSE(bed->connected(0));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Identity,
    ::testing::Values(IdentityCase{"usbasp_without_serial",
                                   Device(0x16C0, 0x05DC, "www.fischl.de", "USBasp", ""),
                                   {0x16C0, 0x05DC, 0x0104, "www.fischl.de", "USBasp", ""}},
                      IdentityCase{"usbasp_with_serial",
                                   Device(0x16C0, 0x05DC, "www.fischl.de", "USBasp", "LV-0042"),
                                   {0x16C0, 0x05DC, 0x0104, "www.fischl.de", "USBasp", "LV-0042"}},
                      IdentityCase{"atmel_ids_serial_only",
                                   Device(0x03EB, 0xC7B4, "", "", "7"),
                                   {0x03EB, 0xC7B4, 0x0104, "", "", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, TheDefaultProgrammerIsTheUsbaspOfTheFirmware) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspIdentity id;
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id, (UsbaspIdentity{0x16C0, 0x05DC, 0x0104, "www.fischl.de", "USBasp", ""}));
    // A second query answers from what the first one read.
    const size_t seen = Transfers();
    UsbaspIdentity again;
    ASSERT_TRUE(usbaspOpenedIdentity(&again));
    EXPECT_EQ(again, id);
    EXPECT_EQ(Transfers(), seen);
}

TEST_F(LinkTest, NoIdentityWithoutAnOpenProgrammer) {
    UsbaspIdentity id;
    id.vendorId = 0x1234;
    EXPECT_FALSE(usbaspOpenedIdentity(&id));  // never discovered
    bed->unplug();
    ASSERT_EQ(usbasp_open(), USBASP_NOT_FOUND);
    EXPECT_FALSE(usbaspOpenedIdentity(&id));
    bed->plug();
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->timeoutAt(1);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    ASSERT_EQ(usbaspCmd(b, b), -1);  // the failed request closed the handle
    EXPECT_FALSE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id.vendorId, 0x1234) << "a failed query wrote into the result";
    EXPECT_FALSE(usbaspOpenedIdentity(nullptr));
}

// The language list is read once for all three strings, and a device without
// strings is not asked at all.
TEST_F(LinkTest, TheLanguageListIsReadOncePerIdentity) {
    const auto languageReads = [&](int dev) {
        size_t n = 0;
        for (const auto& r : bed->log(dev))
            if (r.setup[0] == 0x80 && r.setup[1] == 6 && r.setup[3] == 3 && r.setup[2] == 0) ++n;
        return n;
    };
    NodeInfo serialToo;
    serialToo.devnum = FreshDevnum();
    serialToo.serial = "S1";
    bed->unplug(0);
    const int dev = bed->addDevice(serialToo);
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspIdentity id;
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id.serial, "S1");
    EXPECT_EQ(languageReads(dev), 1u);

    NodeInfo bare;
    bare.devnum = FreshDevnum();
    bare.manufacturer = bare.productName = "";
    bed->unplug(dev);
    const int bareDev = bed->addDevice(bare);
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id, (UsbaspIdentity{0x16C0, 0x05DC, 0x0104, "", "", ""}));
    EXPECT_EQ(Transfers(bareDev), 0u);
}

TEST_F(LinkTest, StringsThatCannotBeReadAreEmpty) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->unplug();  // the handle is still open; every read now fails
    UsbaspIdentity id;
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id, (UsbaspIdentity{0x16C0, 0x05DC, 0x0104, "", "", ""}));
    // Only USBasp requests close the handle.
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
}

TEST_F(LinkTest, EachDiscoveryTellsTheIdentityOfTheDeviceItOpened) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspIdentity id;
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    ASSERT_EQ(id.serial, "");
    NodeInfo other;
    other.devnum = FreshDevnum();
    other.vendor = 0x03EB;
    other.product = 0xC7B4;
    other.serial = "B2";
    bed->addDevice(other);
    bed->unplug(0);
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    ASSERT_TRUE(usbaspOpenedIdentity(&id));
    EXPECT_EQ(id, (UsbaspIdentity{0x03EB, 0xC7B4, 0x0104, "www.fischl.de", "USBasp", "B2"}));
}

TEST_F(LinkTest, AnotherThreadsOperationKeepsTheIdentityToItself) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspClaim claim;
    ASSERT_TRUE(claim);
    bool answered = true;
    std::thread other([&] {
        UsbaspIdentity id;
        answered = usbaspOpenedIdentity(&id);
    });
    other.join();
    EXPECT_FALSE(answered);
    UsbaspIdentity id;
    EXPECT_TRUE(usbaspOpenedIdentity(&id));  // the holder may ask
    EXPECT_EQ(id.product, "USBasp");
}

}  // namespace
}  // namespace lorvane::test
