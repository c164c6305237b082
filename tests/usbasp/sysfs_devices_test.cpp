// The device list read from a sysfs-like directory: which entries count as
// USB devices and how their IDs are read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "usbasp/sysfs_devices.h"

namespace lorvane::test {
namespace {

namespace fs = std::filesystem;

class SysfsDevices : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/lorvane-sysfs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // An entry with the given attribute files; a null text leaves the file out.
    void Entry(const std::string& name, const char* vendor, const char* product) {
        fs::create_directories(dir / name);
        if (vendor) std::ofstream(dir / name / "idVendor") << vendor;
        if (product) std::ofstream(dir / name / "idProduct") << product;
    }

    fs::path dir;
};

TEST_F(SysfsDevices, ListsDeviceEntriesAndLeavesOutTheRest) {
    Entry("usb1", "1d6b\n", "0002\n");   // root hub
    Entry("1-1", "16c0\n", "05dc\n");    // a USBasp, as the kernel writes the IDs
    Entry("1-2", "03EB", "C7B4");        // upper case, no newline
    Entry("1-1:1.0", nullptr, nullptr);  // an interface: no IDs
    Entry("1-3", "16c0\n", nullptr);     // half an entry
    Entry("1-4", "16c\n", "05dc\n");     // three digits
    Entry("1-5", "16c00\n", "05dc\n");   // five digits
    Entry("1-6", "16cg\n", "05dc\n");    // not hex
    std::vector<UsbId> found = sysfsUsbDevices(dir.string());
    std::sort(found.begin(), found.end(), [](const UsbId& a, const UsbId& b) {
        return a.vendor != b.vendor ? a.vendor < b.vendor : a.product < b.product;
    });
    const std::vector<UsbId> expected = {{0x03EB, 0xC7B4}, {0x16C0, 0x05DC}, {0x1D6B, 0x0002}};
    EXPECT_EQ(found, expected);
}

TEST_F(SysfsDevices, AMissingDirectoryListsNothing) {
    EXPECT_TRUE(sysfsUsbDevices((dir / "absent").string()).empty());
}

}  // namespace
}  // namespace lorvane::test
