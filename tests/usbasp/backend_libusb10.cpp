// The link tests' view of libusb-1.0: its list order and a refused open.
#include <libusb.h>

#include <string>

#include "tests/usbasp/link_fixture.h"

namespace lorvane::test {

const Backend kBackend = Backend::Libusb10;

namespace {
bool refusing = false;
}

// libusb-1.0 reads descriptors from sysfs and opens the node only for
// libusb_open, so refusing the node's open(2) refuses exactly that.
void RefuseOpen(const char* bus, const char* devnum, int error) {
    if (refusing) ClearNodeRefusals();
    refusing = bus[0] != '\0';
    if (refusing)
        RefuseNodeOpens(("/dev/bus/usb/" + std::string(bus) + "/" + devnum).c_str(), error, false);
}

std::vector<std::pair<int, int>> LibraryListOrder() {
    std::vector<std::pair<int, int>> out;
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return out;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < n; ++i)
        out.push_back({libusb_get_bus_number(list[i]), libusb_get_device_address(list[i])});
    if (n >= 0) libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return out;
}

}  // namespace lorvane::test
