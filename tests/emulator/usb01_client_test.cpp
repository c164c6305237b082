// Real libusb 0.1 against the in-process test bed: the device is found by its
// ids and strings, and the setup packets arrive byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/testbed.h"
#include "tests/emulator/usb01_client.h"

namespace lorvane::emu {
namespace {

using test::Usb01Client;

TEST(Usb01Client, FindsTheProgrammerByIdsAndReadsItsStrings) {
    TestBed bed("ATmega8");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.stringDescriptor(1), "www.fischl.de");
    EXPECT_EQ(c.stringDescriptor(2), "USBasp");
    auto devs = test::programmers();
    ASSERT_EQ(devs.size(), 1u);
    EXPECT_EQ(devs[0].bus, "001");
    EXPECT_EQ(devs[0].file, "002");
}

struct SetupCase {
    const char* what;
    bool toHost;
    uint8_t func;
    std::array<uint8_t, 4> send;
    int length;
    std::array<uint8_t, 8> wire;
};

void PrintTo(const SetupCase& k, std::ostream* os) {
    *os << k.what;
}

std::string caseName(const ::testing::TestParamInfo<SetupCase>& info) {
    std::string n;
    for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

class SetupBytes : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupBytes, ArriveExactlyAsSent) {
    const SetupCase& k = GetParam();
    TestBed bed("ATmega2560");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    std::vector<uint8_t> buf(static_cast<size_t>(k.length), 0x5A);
    c.transmit(k.toHost, k.func, k.send.data(), buf.data(), k.length);
    auto log = bed.vendorLog();
    ASSERT_EQ(log.size(), 1u) << k.what;
    EXPECT_EQ(log[0].setup, k.wire) << k.what;
    if (!k.toHost) {
        EXPECT_EQ(log[0].data, buf) << k.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WireExamples, SetupBytes,
    ::testing::Values(SetupCase{"connect S51 at clock option 5",
                                true,
                                1,
                                {5, 1, 0, 0},
                                4,
                                {0xC0, 0x01, 0x05, 0x01, 0x00, 0x00, 0x04, 0x00}},
                      SetupCase{"ISP command 30 00 01 00",
                                true,
                                3,
                                {0x30, 0x00, 0x01, 0x00},
                                4,
                                {0xC0, 0x03, 0x30, 0x00, 0x01, 0x00, 0x04, 0x00}},
                      SetupCase{"set long address 0x12345",
                                true,
                                9,
                                {0x45, 0x23, 0x01, 0x00},
                                4,
                                {0xC0, 0x09, 0x45, 0x23, 0x01, 0x00, 0x04, 0x00}},
                      SetupCase{"write flash, first block at 0x80, page 64",
                                false,
                                6,
                                {0x80, 0x00, 0x40, 0x01},
                                128,
                                {0x40, 0x06, 0x80, 0x00, 0x40, 0x01, 0x80, 0x00}},
                      SetupCase{"write flash, first block at 0x80, page 256",
                                false,
                                6,
                                {0x80, 0x00, 0x00, 0x11},
                                128,
                                {0x40, 0x06, 0x80, 0x00, 0x00, 0x11, 0x80, 0x00}},
                      SetupCase{"read EEPROM 200 bytes at 0x1234",
                                true,
                                7,
                                {0x34, 0x12, 0, 0},
                                200,
                                {0xC0, 0x07, 0x34, 0x12, 0x00, 0x00, 0xC8, 0x00}}),
    caseName);

TEST(Usb01Client, ReadsTheSignatureAfterConnectAndEnable) {
    TestBed bed("ATmega16");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    c.in(1, 2);  // connect at clock option 2 (187.5 kHz): a 1 MHz chip follows it
    uint8_t r[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(c.in(5, 0, 0, 0, 0, r, 4), 1);
    EXPECT_EQ(r[0], 0);
    std::array<uint8_t, 3> sig{};
    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_EQ(c.isp(0x30, 0x00, i, 0x00, r), 4);
        EXPECT_EQ(r[2], 0x00);  // echo of the second command byte
        sig[i] = r[3];
    }
    EXPECT_EQ(sig, (std::array<uint8_t, 3>{0x1E, 0x94, 0x03}));
    EXPECT_TRUE(bed.chipProgramming());
}

TEST(Usb01Client, BlockWriteLandsInTheChipsFlash) {
    TestBed bed("ATmega328P");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    c.in(1, 1);
    uint8_t r[4];
    ASSERT_EQ(c.in(5, 0, 0, 0, 0, r, 4), 1);
    ASSERT_EQ(r[0], 0);
    std::vector<uint8_t> block(128);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
    c.in(9, 0x00, 0x01, 0, 0);  // long address 0x100
    const uint8_t hdr[4] = {0x00, 0x01, 128, kBlockFirst | kBlockLast};
    ASSERT_EQ(c.transmit(false, 6, hdr, block.data(), 128), 128);
    auto flash = bed.flash();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), flash.begin() + 0x100));
    EXPECT_EQ(flash[0xFF], 0xFF);
    EXPECT_EQ(flash[0x180], 0xFF);
}

// A held request stops its client mid-operation, before the model sees it,
// and goes on when the test lets it.
TEST(Usb01Client, AHeldRequestWaitsForTheTestToReleaseIt) {
    TestBed bed("ATmega328P");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    std::vector<uint8_t> pages(4 * 128);
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<uint8_t>(i * 5 + 1);
    // Connect (1), enable (2), then a long address and a block per page:
    // request 8 writes the third page.
    bed.holdAt(8);
    std::vector<int> moved;
    std::thread client([&] {
        c.in(1, 1);
        c.in(5);
        for (int page = 0; page < 4; ++page) {
            const auto lo = static_cast<uint8_t>(page * 128), hi = static_cast<uint8_t>(page / 2);
            c.in(9, lo, hi, 0, 0);
            const uint8_t hdr[4] = {lo, hi, 128, kBlockFirst | kBlockLast};
            moved.push_back(c.transmit(false, 6, hdr, pages.data() + page * 128, 128));
        }
    });
    const bool held = bed.waitForHold();
    const std::vector<uint8_t> during = bed.flash();
    bed.releaseHold();
    client.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(std::equal(pages.begin(), pages.begin() + 256, during.begin()));
    EXPECT_TRUE(std::all_of(during.begin() + 256, during.begin() + 512, [](uint8_t b) {
        return b == 0xFF;
    })) << "the held block reached the chip";
    EXPECT_EQ(moved, (std::vector<int>{128, 128, 128, 128}));
    const std::vector<uint8_t> after = bed.flash();
    EXPECT_TRUE(std::equal(pages.begin(), pages.end(), after.begin()));
    EXPECT_FALSE(bed.holdTimedOut());
}

// A hold released before its request comes holds nothing.
TEST(Usb01Client, AHoldReleasedEarlyHoldsNothing) {
    TestBed bed("ATmega8");
    bed.holdAt(2);
    bed.releaseHold();
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    uint8_t r[4];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 4);
    EXPECT_FALSE(bed.holdTimedOut());
}

// Through the usbfs handler: a block request whose data stage goes the wrong
// way is stalled (libusb 0.1 returns -EPIPE) and leaves the chip alone.
TEST(Usb01Client, BlockRequestsTheWrongWayStallAndChangeNothing) {
    TestBed bed("ATmega328P");
    std::vector<uint8_t> programmed(32768);
    for (size_t i = 0; i < programmed.size(); ++i) programmed[i] = static_cast<uint8_t>(i * 5 + 1);
    bed.setFlash(0, programmed);
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    c.in(1, 1);
    uint8_t r[4];
    ASSERT_EQ(c.in(5, 0, 0, 0, 0, r, 4), 1);
    c.in(9, 0x00, 0x01, 0, 0);  // long address 0x100
    const uint8_t hdr[4] = {0x00, 0x01, 128, kBlockFirst | kBlockLast};
    struct Case {
        bool toHost;
        uint8_t func;
    };
    for (Case k : {Case{true, kFuncWriteFlash}, Case{true, kFuncWriteEeprom},
                   Case{false, kFuncReadFlash}, Case{false, kFuncReadEeprom}}) {
        std::vector<uint8_t> block(64, 0x00);
        EXPECT_EQ(c.transmit(k.toHost, k.func, hdr, block.data(), 64), -EPIPE) << int(k.func);
        EXPECT_EQ(block, std::vector<uint8_t>(64, 0x00)) << int(k.func);
    }
    EXPECT_TRUE(bed.flash() == programmed);
    EXPECT_TRUE(bed.eeprom() == std::vector<uint8_t>(1024, 0xFF));
    // The same link still reads the right way afterwards.
    std::vector<uint8_t> back(64);
    const uint8_t at[4] = {0x00, 0x01, 0, 0};
    ASSERT_EQ(c.transmit(true, kFuncReadFlash, at, back.data(), 64), 64);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), programmed.begin() + 0x100));
}

TEST(Usb01Client, UnpluggedProgrammerFailsOpenHandlesAndLeavesTheBus) {
    TestBed bed("ATmega8");
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    uint8_t r[4];
    EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 4);
    bed.unplug();
    EXPECT_LT(c.isp(0x30, 0, 0, 0, r), 0);
    EXPECT_TRUE(test::programmers().empty());
    bed.plug();
    Usb01Client again;
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.isp(0x30, 0, 0, 0, r), 4);
}

TEST(Usb01Client, UnplugAfterNRequestsEndsTheNextOne) {
    TestBed bed("ATmega8");
    bed.unplugAfter(2);
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    uint8_t r[4];
    EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 4);
    EXPECT_EQ(c.isp(0x30, 0, 1, 0, r), 4);
    EXPECT_LT(c.isp(0x30, 0, 2, 0, r), 0);
    EXPECT_FALSE(bed.plugged());
    EXPECT_TRUE(test::programmers().empty());
}

TEST(Usb01Client, TimeoutAndShortReplyAtTheirRequests) {
    TestBed bed("ATmega8");
    bed.timeoutAt(2);
    bed.shortReplyAt(3);
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    uint8_t r[4];
    EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 4);
    EXPECT_LT(c.isp(0x30, 0, 0, 0, r), 0);
    EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 2);
    EXPECT_EQ(c.isp(0x30, 0, 0, 0, r), 4);
    EXPECT_GE(bed.virtualSeconds(), 5.0);  // the timeout's 5000 ms are on the clock
}

TEST(Usb01Client, NoProgrammerMeansNothingOnTheBus) {
    FaultPlan f;
    f.noProgrammer = true;
    TestBed bed("ATmega8", f);
    EXPECT_TRUE(test::programmers().empty());
    Usb01Client c;
    EXPECT_FALSE(c.ok());
}

TEST(Usb01Client, SeveralTestBedsInSequenceEachServeTheirChip) {
    const std::pair<const char*, uint8_t> chips[] = {
        {"ATtiny85", 0x0B}, {"ATmega128", 0x02}, {"ATtiny2313", 0x0A}};
    for (auto [name, sig2] : chips) {
        TestBed bed(name);
        Usb01Client c;
        ASSERT_TRUE(c.ok()) << name;
        c.in(1, 1);
        uint8_t r[4];
        ASSERT_EQ(c.in(5, 0, 0, 0, 0, r, 4), 1);
        EXPECT_EQ(r[0], 0) << name;
        ASSERT_EQ(c.isp(0x30, 0, 2, 0, r), 4);
        EXPECT_EQ(r[3], sig2) << name;
    }
}

TEST(Usb01Client, EnumeratesExtraDevicesInBusOrder) {
    TestBed bed("ATmega8");
    NodeInfo second;
    second.devnum = 3;
    int i2 = bed.addDevice(second, "ATmega16");
    NodeInfo other;
    other.devnum = 4;
    other.product = 0x05DD;
    bed.addDevice(other);
    NodeInfo atmel;
    atmel.devnum = 5;
    atmel.vendor = 0x03EB;
    atmel.product = 0xC7B4;
    bed.addDevice(atmel);
    auto devs = test::enumerate();
    ASSERT_EQ(devs.size(), 5u);  // with the root hub at 001
    std::vector<std::string> files;
    for (auto& d : devs) {
        files.push_back(d.file);
        if (d.file == "004") {
            EXPECT_EQ(d.product, 0x05DD);
        } else if (d.file == "005") {
            EXPECT_EQ(d.vendor, 0x03EB);
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"001", "002", "003", "004", "005"}));
    // The second programmer answers with its own chip.
    bed.unplug(0);
    Usb01Client c;
    ASSERT_TRUE(c.ok());
    c.in(1, 1);
    uint8_t r[4];
    c.in(5, 0, 0, 0, 0, r, 4);
    c.isp(0x30, 0, 1, 0, r);
    EXPECT_EQ(r[3], 0x94);
    EXPECT_EQ(bed.vendorLog(i2).size(), 3u);
    EXPECT_TRUE(bed.vendorLog(0).empty());
}

}  // namespace
}  // namespace lorvane::emu

namespace lorvane::emu {
namespace {

TEST(Usb01Client, HandleLeftFromAnEarlierTestBedFailsCleanly) {
    auto bed = std::make_unique<TestBed>("ATmega8");
    test::Usb01Client old;
    ASSERT_TRUE(old.ok());
    uint8_t r[4];
    EXPECT_EQ(old.isp(0x30, 0, 0, 0, r), 4);
    bed.reset();
    TestBed next("ATmega16");
    EXPECT_LT(old.isp(0x30, 0, 0, 0, r), 0);
    EXPECT_TRUE(next.vendorLog().empty());
    test::Usb01Client fresh;
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.isp(0x30, 0, 0, 0, r), 4);
}

}  // namespace
}  // namespace lorvane::emu
