// libusb 1.0 against the in-process test bed: enumeration from sysfs and
// control transfers as URBs (SUBMITURB/REAPURB), timeouts by cancellation.
#include <gtest/gtest.h>
#include <libusb.h>

#include <array>
#include <chrono>
#include <string>

#include "emulator/testbed.h"

namespace lorvane::emu {
namespace {

class Usb10 : public ::testing::Test {
protected:
    void TearDown() override {
        if (h_) libusb_close(h_);
        if (ctx_) libusb_exit(ctx_);
    }
    // libusb 1.0 enumerates when it starts: start it once the bed stands.
    bool open() {
        if (libusb_init(&ctx_) != 0) return false;
        h_ = libusb_open_device_with_vid_pid(ctx_, 0x16C0, 0x05DC);
        return h_ != nullptr;
    }
    int in(uint8_t func, uint16_t value, uint16_t index, uint8_t* buf, uint16_t len,
           unsigned timeoutMs = 5000) {
        return libusb_control_transfer(h_, 0xC0, func, value, index, buf, len, timeoutMs);
    }
    libusb_context* ctx_ = nullptr;
    libusb_device_handle* h_ = nullptr;
};

TEST_F(Usb10, OpensByIdsAndReadsStrings) {
    TestBed bed("ATmega8");
    ASSERT_TRUE(open());
    unsigned char s[64] = {0};
    libusb_device_descriptor d;
    ASSERT_EQ(libusb_get_device_descriptor(libusb_get_device(h_), &d), 0);
    ASSERT_GT(libusb_get_string_descriptor_ascii(h_, d.iManufacturer, s, sizeof s), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s)), "www.fischl.de");
    ASSERT_GT(libusb_get_string_descriptor_ascii(h_, d.iProduct, s, sizeof s), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s)), "USBasp");
}

TEST_F(Usb10, ControlTransfersReachTheChip) {
    TestBed bed("ATmega328P");
    ASSERT_TRUE(open());
    uint8_t r[4] = {0};
    in(1, 1, 0, r, 4);  // connect at 93.75 kHz
    ASSERT_EQ(in(5, 0, 0, r, 4), 1);
    EXPECT_EQ(r[0], 0);
    ASSERT_EQ(in(3, 0x0030, 0x0001, r, 4), 4);  // 30 00 01 00
    EXPECT_EQ(r[3], 0x95);
    auto log = bed.vendorLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].setup,
              (std::array<uint8_t, 8>{0xC0, 0x03, 0x30, 0x00, 0x01, 0x00, 0x04, 0x00}));
    // A 128-byte block read comes back whole.
    bed.setFlash(0x40, std::vector<uint8_t>(128, 0x3C));
    uint8_t block[128];
    ASSERT_EQ(in(4, 0x40, 0, block, 128), 128);
    EXPECT_EQ(block[0], 0x3C);
    EXPECT_EQ(block[127], 0x3C);
}

TEST_F(Usb10, TimeoutEndsByTheClientsCancellation) {
    TestBed bed("ATmega8");
    bed.timeoutAt(1);
    ASSERT_TRUE(open());
    uint8_t r[4];
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(in(3, 0x0030, 0, r, 4, 300), LIBUSB_ERROR_TIMEOUT);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(s, 0.29);
    EXPECT_LT(s, 3.0);
    EXPECT_EQ(in(3, 0x0030, 0, r, 4), 4);  // the next request is served again
}

TEST_F(Usb10, UnpluggedDeviceReportsNoDevice) {
    TestBed bed("ATmega8");
    ASSERT_TRUE(open());
    uint8_t r[4];
    bed.unplug();
    EXPECT_EQ(in(3, 0x0030, 0, r, 4), LIBUSB_ERROR_NO_DEVICE);
}

}  // namespace
}  // namespace lorvane::emu
