// A programmer on the bus that this user may not open, told apart from one
// that is not there. On Debian a USB node without the udev rule is 0664: the
// user can read it, libusb 0.1 opens it read-only and hands out a handle, and
// the kernel refuses every request on it with EPERM. A node the user cannot
// even read, libusb 0.1 leaves out of its list; the kernel still shows the
// device in sysfs.
#include <usb.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

using lorvane::emu::NodeInfo;
using lorvane::emu::TestBed;

// libusb 0.1 does not list a node it cannot open at all; to a process running
// as root (the tests) every node opens, so the node goes from the directory.
void MakeNodeUnreadable(TestBed& bed) {
    std::filesystem::remove(bed.rootDir() + "/dev/bus/usb/001/002");
}

struct AccessCase {
    const char* name;
    void (*setup)(TestBed&);
    int result;
    UsbaspOpenFailure failure;
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenFailure : public LinkTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(OpenFailure, IsReportedWithItsReasonAndLeavesNothingOpen) {
    const AccessCase& c = GetParam();
    c.setup(*bed);
    EXPECT_EQ(usbasp_open(), c.result);
    EXPECT_EQ(usbaspLastOpenFailure(), c.failure);
    const bool opened = c.result == USBASP_OPENED;
    EXPECT_EQ(usbaspLinkState(), opened ? UsbaspLinkState::Open : UsbaspLinkState::NoHandle);
    EXPECT_EQ(OpenDeviceFiles(*bed), opened ? 1u : 0u);
    EXPECT_EQ(Transfers(), 0u);  // discovery sends nothing, whatever it finds
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenFailure,
    ::testing::Values(
        AccessCase{"usable", [](TestBed&) {}, USBASP_OPENED, UsbaspOpenFailure::None},
        AccessCase{"unplugged", [](TestBed& b) { b.unplug(); }, USBASP_NOT_FOUND,
                   UsbaspOpenFailure::NotFound},
        AccessCase{"other_device_only",
                   [](TestBed& b) {
                       b.unplug();
                       NodeInfo other;
                       other.devnum = 40;
                       other.product = 0x05DD;
                       b.addDevice(other);
                   },
                   USBASP_NOT_FOUND, UsbaspOpenFailure::NotFound},
        AccessCase{"read_only_node", [](TestBed& b) { b.setReadOnlyNode(true); },
                   USBASP_OPEN_FAILED, UsbaspOpenFailure::AccessDenied},
        AccessCase{"unreadable_node", MakeNodeUnreadable, USBASP_NOT_FOUND,
                   UsbaspOpenFailure::AccessDenied},
        AccessCase{"open_refused_eacces", [](TestBed&) { RefuseOpen("001", "002", EACCES); },
                   USBASP_OPEN_FAILED, UsbaspOpenFailure::AccessDenied},
        AccessCase{"open_refused_eperm", [](TestBed&) { RefuseOpen("001", "002", EPERM); },
                   USBASP_OPEN_FAILED, UsbaspOpenFailure::AccessDenied},
        AccessCase{"open_refused_busy", [](TestBed&) { RefuseOpen("001", "002", EBUSY); },
                   USBASP_OPEN_FAILED, UsbaspOpenFailure::OpenFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The model the discovery is built on: the library gives a handle on a node
// opened read-only, and the request fails in the kernel, before the device.
TEST_F(LinkTest, LibusbOpensAReadOnlyNodeAndItsRequestsAreRefused) {
    bed->setReadOnlyNode(true);
    usb_init();
    usb_find_busses();
    usb_find_devices();
    struct usb_device* programmer = nullptr;
    for (usb_bus* b = usb_get_busses(); b; b = b->next)
        for (struct usb_device* d = b->devices; d; d = d->next)
            if (d->descriptor.idVendor == 0x16C0 && d->descriptor.idProduct == 0x05DC)
                programmer = d;
    ASSERT_NE(programmer, nullptr) << "a read-only node is still listed";
    usb_dev_handle* handle = usb_open(programmer);
    ASSERT_NE(handle, nullptr);
    char reply[4];
    EXPECT_EQ(usb_control_msg(handle, 0xC0, 1, 0, 0, reply, 4, 1000), -EPERM);
    usb_close(handle);
    EXPECT_EQ(Transfers(), 0u);
}

TEST_F(LinkTest, AProgrammerMadeWritableIsOpenedByTheNextDiscovery) {
    bed->setReadOnlyNode(true);
    ASSERT_EQ(usbasp_open(), USBASP_OPEN_FAILED);
    bed->setReadOnlyNode(false);
    EXPECT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(usbaspLastOpenFailure(), UsbaspOpenFailure::None);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), 0);
    EXPECT_EQ(Requests().size(), 1u);
}

// Check and reset rediscover first: on a read-only node they send nothing,
// not even the connect that follows a discovery into an empty slot.
TEST_F(LinkTest, CheckAndResetOnAReadOnlyNodeSendNothing) {
    bed->setReadOnlyNode(true);
    EXPECT_EQ(usbaspCheck(), USBASP_OPEN_FAILED);
    EXPECT_FALSE(mcuResert());
    EXPECT_EQ(usbaspLastOpenFailure(), UsbaspOpenFailure::AccessDenied);
    EXPECT_EQ(Transfers(), 0u);
}

}  // namespace
}  // namespace lorvane::test
