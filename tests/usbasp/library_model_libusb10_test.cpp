// What the link's access handling rests on in libusb-1.0, checked against the
// library itself: it lists a device whatever its node's permissions (from
// sysfs) and refuses to open a node it may not write, without a read-only
// fallback.
#include <libusb.h>

#include "tests/usbasp/link_fixture.h"

namespace lorvane::test {
namespace {

int OpenProgrammer(libusb_context* ctx) {
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    int result = LIBUSB_ERROR_NOT_FOUND;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d;
        if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != 0x16C0 ||
            d.idProduct != 0x05DC)
            continue;
        libusb_device_handle* h = nullptr;
        result = libusb_open(list[i], &h);
        if (h) libusb_close(h);
    }
    if (n >= 0) libusb_free_device_list(list, 1);
    return result;
}

TEST_F(LinkTest, LibusbListsANodeItMayNotWriteAndRefusesToOpenIt) {
    bed->setReadOnlyNode(true);
    libusb_context* ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), 0);
    EXPECT_EQ(OpenProgrammer(ctx), LIBUSB_ERROR_ACCESS);
    bed->setReadOnlyNode(false);
    EXPECT_EQ(OpenProgrammer(ctx), 0);
    libusb_exit(ctx);
    EXPECT_EQ(OpenDeviceFiles(*bed), 0u);
}

}  // namespace
}  // namespace lorvane::test
