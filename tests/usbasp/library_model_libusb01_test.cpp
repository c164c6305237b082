// What the link's access handling rests on in libusb 0.1, checked against the
// library itself: it opens a node it may not write read-only and hands out a
// handle, and the request fails in the kernel, before the device.
#include <usb.h>

#include <cerrno>

#include "tests/usbasp/link_fixture.h"

namespace lorvane::test {
namespace {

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

}  // namespace
}  // namespace lorvane::test
