// A programmer on the bus that this user may not open, told apart from one
// that is not there. On Debian a USB node without the udev rule is 0664: the
// user can read it but not write it. libusb 0.1 then opens it read-only and
// hands out a handle on which the kernel refuses every request with EPERM;
// libusb-1.0 fails the open with LIBUSB_ERROR_ACCESS. A node the user cannot
// even read, libusb 0.1 leaves out of its list, while the kernel still shows
// the device in sysfs; libusb-1.0 lists it from sysfs and fails to open it.
#include <cerrno>
#include <string>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

using lorvane::emu::NodeInfo;
using lorvane::emu::TestBed;

struct Outcome {
    int result;
    UsbaspOpenFailure failure;
};

struct AccessCase {
    const char* name;
    void (*setup)(TestBed&);
    Outcome libusb01;
    Outcome libusb10;
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenFailure : public LinkTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(OpenFailure, IsReportedWithItsReasonAndLeavesNothingOpen) {
    const AccessCase& c = GetParam();
    const Outcome& expected = kBackend == Backend::Libusb01 ? c.libusb01 : c.libusb10;
    c.setup(*bed);
    EXPECT_EQ(usbasp_open(), expected.result);
    EXPECT_EQ(usbaspLastOpenFailure(), expected.failure);
    const bool opened = expected.result == USBASP_OPENED;
    EXPECT_EQ(usbaspLinkState(), opened ? UsbaspLinkState::Open : UsbaspLinkState::NoHandle);
    EXPECT_EQ(OpenDeviceFiles(*bed), opened ? 1u : 0u);
    EXPECT_EQ(Transfers(), 0u);  // discovery sends nothing, whatever it finds
}

constexpr Outcome kOpened{USBASP_OPENED, UsbaspOpenFailure::None};
constexpr Outcome kNotFound{USBASP_NOT_FOUND, UsbaspOpenFailure::NotFound};
constexpr Outcome kDenied{USBASP_OPEN_FAILED, UsbaspOpenFailure::AccessDenied};
constexpr Outcome kUnlistedDenied{USBASP_NOT_FOUND, UsbaspOpenFailure::AccessDenied};
constexpr Outcome kOpenFailed{USBASP_OPEN_FAILED, UsbaspOpenFailure::OpenFailed};

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenFailure,
    ::testing::Values(
        AccessCase{"usable", [](TestBed&) {}, kOpened, kOpened},
        AccessCase{"unplugged", [](TestBed& b) { b.unplug(); }, kNotFound, kNotFound},
        AccessCase{"other_device_only",
                   [](TestBed& b) {
                       b.unplug();
                       NodeInfo other;
                       other.devnum = FreshDevnum();
                       other.product = 0x05DD;
                       b.addDevice(other);
                   },
                   kNotFound, kNotFound},
        AccessCase{"read_only_node", [](TestBed& b) { b.setReadOnlyNode(true); }, kDenied, kDenied},
        AccessCase{"unreadable_node", [](TestBed& b) { b.setUnreadableNode(true); },
                   kUnlistedDenied, kDenied},
        AccessCase{"open_refused_eacces", [](TestBed&) { RefuseOpen("001", "002", EACCES); },
                   kDenied, kDenied},
        // libusb-1.0 reports every refused open(2) but EACCES as
        // LIBUSB_ERROR_IO, so EPERM cannot be told from other failures there.
        AccessCase{"open_refused_eperm", [](TestBed&) { RefuseOpen("001", "002", EPERM); }, kDenied,
                   kOpenFailed},
        AccessCase{"open_refused_busy", [](TestBed&) { RefuseOpen("001", "002", EBUSY); },
                   kOpenFailed, kOpenFailed}),
    [](const auto& info) { return std::string(info.param.name); });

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
