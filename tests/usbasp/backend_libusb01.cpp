// The link tests' view of libusb 0.1: its list order and a refused usb_open.
#include <dlfcn.h>
#include <usb.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tests/usbasp/link_fixture.h"

namespace lorvane::test {

const Backend kBackend = Backend::Libusb01;

namespace {
std::string refusedBus;
std::string refusedDev;
int refusedErrno = EBUSY;
}  // namespace

void RefuseOpen(const char* bus, const char* devnum, int error) {
    refusedBus = bus;
    refusedDev = devnum;
    refusedErrno = error;
}

std::vector<std::pair<int, int>> LibraryListOrder() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<std::pair<int, int>> out;
    for (usb_bus* b = usb_get_busses(); b; b = b->next)
        for (struct usb_device* d = b->devices; d; d = d->next)
            out.push_back({std::atoi(b->dirname), std::atoi(d->filename)});
    return out;
}

}  // namespace lorvane::test

// The link's own usb_open call resolves here first and is refused for the
// chosen device; everything else goes on to libusb.
extern "C" usb_dev_handle* usb_open(struct usb_device* dev) {
    using Real = usb_dev_handle* (*)(struct usb_device*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "usb_open"));
    using lorvane::test::refusedBus;
    using lorvane::test::refusedDev;
    if (!refusedBus.empty() && dev != nullptr && dev->bus != nullptr &&
        refusedBus == dev->bus->dirname && refusedDev == dev->filename) {
        errno = lorvane::test::refusedErrno;
        return nullptr;
    }
    return real(dev);
}
