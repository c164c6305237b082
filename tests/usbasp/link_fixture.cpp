#include "tests/usbasp/link_fixture.h"

#include <dlfcn.h>
#include <usb.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {
std::string refusedBus;
std::string refusedDev;
int refusedErrno = EBUSY;
}  // namespace

void LinkTest::SetUp() {
    usbasp_close();
    bed = std::make_unique<lorvane::emu::TestBed>("ATmega8");
}

void LinkTest::TearDown() {
    usbasp_close();
    RefuseOpen("", "");
    bed.reset();
}

std::vector<Packet> LinkTest::Requests(int dev) const {
    std::vector<Packet> out;
    for (const auto& r : bed->vendorLog(dev)) out.push_back(r.setup);
    return out;
}

size_t LinkTest::Transfers(int dev) const {
    return bed->log(dev).size();
}

void RefuseOpen(const char* bus, const char* devnum, int error) {
    refusedBus = bus;
    refusedDev = devnum;
    refusedErrno = error;
}

size_t OpenDeviceFiles(const lorvane::emu::TestBed& bed) {
    const std::string nodes = bed.rootDir() + "/dev/bus/usb/";
    size_t n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.compare(0, nodes.size(), nodes) == 0) ++n;
    }
    return n;
}

}  // namespace lorvane::test

// A device node the user may not open (wrong permissions, claimed elsewhere):
// the link's own usb_open call resolves here first and is refused for the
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
