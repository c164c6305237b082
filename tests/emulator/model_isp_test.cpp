// The chip models alone: which reply each serial instruction gets, per chip
// class, and what the instructions do to the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/emulator/model_harness.h"

namespace lorvane::emu {
namespace {

using test::ModelHarness;

struct ReplyCase {
    const char* chip;
    bool s51;
    std::array<uint8_t, 4> cmd;
    std::array<uint8_t, 3> reply;  // r1..r3
};

void PrintTo(const ReplyCase& k, std::ostream* os) {
    char b[64];
    std::snprintf(b, sizeof b, "%s %02X %02X %02X %02X", k.chip, k.cmd[0], k.cmd[1], k.cmd[2],
                  k.cmd[3]);
    *os << b;
}

class IspReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(IspReplies, EchoAndDataAsTheChipSendsThem) {
    const ReplyCase& k = GetParam();
    ModelHarness h(k.chip);
    ASSERT_TRUE(h.open(k.s51 ? 4 : 1, k.s51));
    auto r = h.isp(k.cmd[0], k.cmd[1], k.cmd[2], k.cmd[3]);
    EXPECT_EQ(r[1], k.reply[0]);
    EXPECT_EQ(r[2], k.reply[1]);
    EXPECT_EQ(r[3], k.reply[2]);
}

INSTANTIATE_TEST_SUITE_P(
    PerClass, IspReplies,
    ::testing::Values(
        // MEGA: r1/r2 echo the first two command bytes, r3 carries the data.
        ReplyCase{"ATmega8", false, {0xAC, 0x53, 0x00, 0x00}, {0xAC, 0x53, 0x00}},
        ReplyCase{"ATmega8", false, {0x30, 0x00, 0x00, 0x00}, {0x30, 0x00, 0x1E}},
        ReplyCase{"ATmega8", false, {0x30, 0x00, 0x01, 0x00}, {0x30, 0x00, 0x93}},
        ReplyCase{"ATmega8", false, {0x30, 0x00, 0x02, 0x00}, {0x30, 0x00, 0x07}},
        ReplyCase{"ATmega8", false, {0x38, 0x00, 0x03, 0x00}, {0x38, 0x00, 0xB0}},
        ReplyCase{"ATmega8", false, {0x50, 0x00, 0x00, 0x00}, {0x50, 0x00, 0xE1}},
        ReplyCase{"ATmega8", false, {0x58, 0x08, 0x00, 0x00}, {0x58, 0x08, 0xD9}},
        ReplyCase{"ATmega8", false, {0x58, 0x00, 0x00, 0x00}, {0x58, 0x00, 0xFF}},
        ReplyCase{"ATmega8", false, {0xAC, 0x80, 0x00, 0x00}, {0xAC, 0x80, 0x00}},
        ReplyCase{"ATmega328P", false, {0x50, 0x08, 0x00, 0x00}, {0x50, 0x08, 0xFF}},
        ReplyCase{"ATmega328P", false, {0x58, 0x08, 0x00, 0x00}, {0x58, 0x08, 0xD9}},
        ReplyCase{"ATmega328P", false, {0x38, 0x00, 0x02, 0x00}, {0x38, 0x00, 0x9B}},
        ReplyCase{"ATmega128", false, {0x50, 0x08, 0x00, 0x00}, {0x50, 0x08, 0xFD}},
        ReplyCase{"ATmega2560", false, {0x30, 0x00, 0x01, 0x00}, {0x30, 0x00, 0x98}},
        // ATtiny13: calibration 9.6 MHz at address 0, 4.8 MHz at 1; two fuse bytes.
        ReplyCase{"ATtiny13", false, {0x38, 0x00, 0x01, 0x00}, {0x38, 0x00, 0x4A}},
        ReplyCase{"ATtiny13", false, {0x50, 0x00, 0x00, 0x00}, {0x50, 0x00, 0x6A}},
        ReplyCase{"ATtiny13", false, {0x58, 0x08, 0x00, 0x00}, {0x58, 0x08, 0xFF}},
        // ATtiny26: lock bits in bits 1..0, unused bits read 1.
        ReplyCase{"ATtiny26", false, {0x58, 0x00, 0x00, 0x00}, {0x58, 0x00, 0xFF}},
        ReplyCase{"ATtiny26", false, {0x58, 0x08, 0x00, 0x00}, {0x58, 0x08, 0xF7}},
        // S51: enable answers 0x69 in r3; the AVR-form signature read is served.
        ReplyCase{"AT89S51", true, {0xAC, 0x53, 0x00, 0x00}, {0xAC, 0x53, 0x69}},
        ReplyCase{"AT89S51", true, {0x30, 0x00, 0x00, 0x00}, {0x30, 0x00, 0x1E}},
        ReplyCase{"AT89S51", true, {0x30, 0x00, 0x01, 0x00}, {0x30, 0x00, 0x51}},
        ReplyCase{"AT89S52", true, {0x30, 0x00, 0x01, 0x00}, {0x30, 0x00, 0x52}},
        ReplyCase{"AT89S52", true, {0x30, 0x00, 0x02, 0x00}, {0x30, 0x00, 0x06}},
        ReplyCase{"AT89S52", true, {0x24, 0x00, 0x00, 0x00}, {0x24, 0x00, 0xFF}},
        ReplyCase{"AT89S52", true, {0xAC, 0x80, 0x00, 0x00}, {0xAC, 0x80, 0x00}}));

TEST(IspModel, NothingAnswersBeforeConnectOrWithoutAChip) {
    ModelHarness h("ATmega8");
    EXPECT_EQ(h.isp(0x30, 0x00, 0x00, 0x00), (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    FaultPlan f;
    f.noChip = true;
    ModelHarness none("ATmega8", f);
    EXPECT_FALSE(none.open(0));
    EXPECT_EQ(none.isp(0x30, 0x00, 0x00, 0x00)[3], 0xFF);
}

TEST(IspModel, ProgrammingEnableOnlyRightAfterReset) {
    ModelHarness h("ATmega8");
    h.connect(1);
    h.isp(0x30, 0x00, 0x00, 0x00);  // not a programming enable: the chip stays out of sync
    EXPECT_NE(h.isp(0xAC, 0x53, 0x00, 0x00)[2], 0x53);
    EXPECT_FALSE(h.dev.chip().programming());
    h.connect(1);  // a new reset
    EXPECT_EQ(h.isp(0xAC, 0x53, 0x00, 0x00)[2], 0x53);
    EXPECT_TRUE(h.dev.chip().programming());
    h.disconnect();
    EXPECT_FALSE(h.enable());  // released: the chip runs its program
}

TEST(IspModel, WrongLockFormLocksTheChip) {
    // The TINY form (lock bits in the second byte) sent to a chip that takes
    // them from the fourth: byte 2 still reads as a lock write, with byte 4 = 0.
    for (const char* chip : {"ATtiny13", "ATmega8", "ATtiny26"}) {
        ModelHarness h(chip);
        ASSERT_TRUE(h.open()) << chip;
        h.isp(0xAC, 0xFD, 0x00, 0x00);  // program LB1 only, as the TINY form means it
        EXPECT_EQ(h.state().lock & 0x03, 0x00) << chip;
    }
    ModelHarness h("ATtiny13");
    ASSERT_TRUE(h.open());
    h.isp(0xAC, 0xE0, 0x00, 0xFE);  // its own form
    EXPECT_EQ(h.state().lock, 0xFE);
    // The lock cells read 0xFF while the write goes on (4.5 ms), then the value.
    EXPECT_EQ(h.isp(0x58, 0x00, 0x00, 0x00)[3], 0xFF);
    EXPECT_EQ(h.isp(0x50, 0x00, 0x00, 0x00)[3], 0xFF);
    h.idleNs = 5000000;
    EXPECT_EQ(h.isp(0x58, 0x00, 0x00, 0x00)[3], 0xFE);
    EXPECT_EQ(h.isp(0x50, 0x00, 0x00, 0x00)[3], 0x6A);
}

TEST(IspModel, OldTinyLockFormTakesBitsTwoAndOneOfTheSecondByte) {
    struct Case {
        uint8_t c1;        // AC c1 00 00
        uint8_t lockBits;  // LB2 LB1 afterwards
        uint8_t readBack;  // r3 of 58 00 00 00
    };
    for (const Case& k : {Case{0xFF, 0x03, 0xFF}, Case{0xFD, 0x02, 0xFD}, Case{0xFB, 0x01, 0xFB},
                          Case{0xF9, 0x00, 0xF9}}) {
        ModelHarness h("ATtiny12");
        ASSERT_TRUE(h.open());
        h.isp(0xAC, k.c1, 0x00, 0x00);
        EXPECT_EQ(h.state().lock & 0x03, k.lockBits) << int(k.c1);
        h.idleNs = 5000000;
        EXPECT_EQ(h.isp(0x58, 0x00, 0x00, 0x00)[3], k.readBack) << int(k.c1);
    }
    // The modern form means nothing to it.
    ModelHarness h("ATtiny12");
    ASSERT_TRUE(h.open());
    h.isp(0xAC, 0xE0, 0x00, 0x00);
    EXPECT_EQ(h.state().lock & 0x03, 0x03);
}

TEST(IspModel, UnpagedFlashProgramsEachByteAtOnce) {
    ModelHarness h("ATtiny12");
    ASSERT_TRUE(h.open());
    h.isp(0x40, 0x00, 0x05, 0x3C);  // low byte of word 5
    EXPECT_EQ(h.state().flash[10], 0x3C);
    EXPECT_EQ(h.state().flash[11], 0xFF);
}

TEST(IspModel, S51LockForms) {
    ModelHarness h("AT89S51");
    ASSERT_TRUE(h.open(4, true));
    h.isp(0xAC, 0xFF, 0x00, 0x00);  // nothing programmed
    EXPECT_EQ(h.isp(0x24, 0x00, 0x00, 0x00)[3], 0xFF);
    h.isp(0xAC, 0xFE, 0x00, 0x00);  // LB1
    EXPECT_EQ(h.isp(0x24, 0x00, 0x00, 0x00)[3], 0xFE);
    h.idleNs = 10000000;
    h.isp(0xAC, 0xFC, 0x00, 0x00);  // LB1 + LB2
    EXPECT_EQ(h.isp(0x24, 0x00, 0x00, 0x00)[3], 0xFC);
    h.isp(0xAC, 0x80, 0x00, 0x00);  // erase clears them
    h.idleNs = 600000000;
    EXPECT_EQ(h.isp(0x24, 0x00, 0x00, 0x00)[3], 0xFF);
}

TEST(IspModel, FuseWritesKeepSpienAndMissingBits) {
    ModelHarness h("ATmega8");
    ASSERT_TRUE(h.open());
    h.isp(0xAC, 0xA8, 0x00, 0xFF);  // tries to unprogram SPIEN (bit 5)
    h.idleNs = 5000000;
    EXPECT_EQ(h.state().fuses[1], 0xDF);
    h.isp(0xAC, 0xA0, 0x00, 0x2E);
    EXPECT_EQ(h.state().fuses[0], 0x2E);
    ModelHarness t("ATtiny13");
    ASSERT_TRUE(t.open());
    t.isp(0xAC, 0xA8, 0x00, 0x00);  // only five high-fuse bits exist
    t.idleNs = 5000000;
    EXPECT_EQ(t.isp(0x58, 0x08, 0x00, 0x00)[3], 0xE0);
    t.isp(0xAC, 0xA0, 0x00, 0xFF);  // SPIEN sits in the low byte here
    EXPECT_EQ(t.state().fuses[0], 0x7F);
}

TEST(IspModel, ChipEraseClearsMemoriesAndLockButKeepsFuses) {
    ModelHarness h("ATmega16");
    h.state().flash[100] = 0x12;
    h.state().eeprom[5] = 0x34;
    h.state().lock = 0xC0;
    h.state().fuses = {0xE4, 0x89, 0xFF};
    ASSERT_TRUE(h.open(2));
    h.isp(0xAC, 0x80, 0x00, 0x00);
    EXPECT_EQ(h.state().flash[100], 0xFF);
    EXPECT_EQ(h.state().eeprom[5], 0xFF);
    EXPECT_EQ(h.state().lock, 0xFF);
    EXPECT_EQ(h.state().fuses, (std::array<uint8_t, 3>{0xE4, 0x89, 0xFF}));
}

TEST(IspModel, EesaveKeepsEepromThroughErase) {
    ModelHarness h("ATmega328P");
    h.state().eeprom[7] = 0x55;
    h.state().flash[7] = 0x66;
    h.state().fuses[1] = 0xD1;  // EESAVE (bit 3) programmed
    ASSERT_TRUE(h.open());
    h.isp(0xAC, 0x80, 0x00, 0x00);
    EXPECT_EQ(h.state().eeprom[7], 0x55);
    EXPECT_EQ(h.state().flash[7], 0xFF);
}

TEST(IspModel, LockBitsBlockWritesThenReads) {
    ModelHarness h("ATmega8");
    h.state().flash[0] = 0x11;
    ASSERT_TRUE(h.open());
    h.isp(0xAC, 0xE0, 0x00, 0xFE);  // mode 2: no further programming
    h.idleNs = 5000000;
    EXPECT_EQ(h.write(true, 0, 64, kBlockFirst | kBlockLast, test::pattern(64, 1)), 64);
    EXPECT_EQ(h.state().flash[1], 0xFF);
    h.isp(0xAC, 0xA0, 0x00, 0x00);  // fuses are locked too
    EXPECT_EQ(h.state().fuses[0], 0xE1);
    EXPECT_EQ(h.read(true, 0, 1)[0], 0x11);  // verification still allowed
    h.isp(0xAC, 0xE0, 0x00, 0xFC);           // mode 3: no verification either
    h.idleNs = 5000000;
    EXPECT_NE(h.read(true, 0, 1)[0], 0x11);
    h.isp(0xAC, 0xE0, 0x00, 0xFF);  // lock bits cannot be unprogrammed
    EXPECT_EQ(h.state().lock & 0x03, 0x00);
}

// A chip locked against reading answers every flash and EEPROM read with the
// low seven bits of the byte address: a programmed chip never looks blank,
// nor like its contents.
TEST(IspModel, ReadLockedMemoriesAnswerTheAddressPatternNeverErased) {
    struct Case {
        const char* chip;
        bool s51;
        std::vector<std::array<uint8_t, 4>> lock;  // instructions that lock reading
    };
    const Case cases[] = {
        {"ATmega8", false, {{0xAC, 0xE0, 0x00, 0xFC}}},
        {"ATtiny13", false, {{0xAC, 0xE0, 0x00, 0xFC}}},
        {"AT89S52", true, {{0xAC, 0xE1, 0x00, 0x00}, {0xAC, 0xE2, 0x00, 0x00}}},
    };
    for (const Case& k : cases) {
        ModelHarness h(k.chip);
        const size_t flashSize = h.state().flash.size();
        h.state().flash.assign(flashSize, 0x5A);
        ASSERT_TRUE(h.open(k.s51 ? 4 : 1, k.s51)) << k.chip;
        for (const auto& c : k.lock) {
            h.isp(c[0], c[1], c[2], c[3]);
            h.idleNs = 10000000;
        }
        std::vector<uint8_t> all =
            h.read(true, 0, static_cast<uint16_t>(std::min<size_t>(flashSize, 4096)));
        EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](uint8_t b) { return b == 0xFF; }))
            << k.chip;
        EXPECT_EQ(h.read(true, 0x17E, 4), (std::vector<uint8_t>{0x7E, 0x7F, 0x00, 0x01})) << k.chip;
        if (!h.state().eeprom.empty()) {
            EXPECT_EQ(h.read(false, 0x3D, 3), (std::vector<uint8_t>{0x3D, 0x3E, 0x3F})) << k.chip;
        }
    }
}

struct DeafCase {
    const char* chip;
    uint8_t fuseIndex;
    uint8_t value;
};

class DeafAfterReset : public ::testing::TestWithParam<DeafCase> {};

TEST_P(DeafAfterReset, FromTheNextConnectOn) {
    const DeafCase& k = GetParam();
    ModelHarness h(k.chip);
    ASSERT_TRUE(h.open());
    static const uint8_t kOp[3] = {0xA0, 0xA8, 0xA4};
    h.isp(0xAC, kOp[k.fuseIndex], 0x00, k.value);
    EXPECT_EQ(h.state().fuses[k.fuseIndex], k.value);
    EXPECT_EQ(h.isp(0x30, 0x00, 0x00, 0x00)[3], 0x1E);  // still listening in this session
    h.disconnect();
    for (uint8_t opt = 0; opt <= 5; ++opt) EXPECT_FALSE(h.open(opt)) << int(opt);
}

INSTANTIATE_TEST_SUITE_P(Fuses, DeafAfterReset,
                         ::testing::Values(DeafCase{"ATmega8", 1, 0x59},     // RSTDISBL
                                           DeafCase{"ATmega328P", 1, 0x59},  // RSTDISBL
                                           DeafCase{"ATmega328P", 1, 0x99},  // DWEN
                                           DeafCase{"ATtiny85", 1, 0x9F},    // DWEN
                                           DeafCase{"ATtiny13", 1, 0xFE},    // RSTDISBL
                                           DeafCase{"ATmega16", 0,
                                                    0xEF}));  // external crystal, none fitted

struct ClockCase {
    const char* chip;
    int lowFuse;  // -1 = factory value
    int highestOption;
};

class ClockLimits : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockLimits, ChipAnswersUpToSckOfAQuarterOfItsClock) {
    const ClockCase& k = GetParam();
    const bool s51 = std::string(k.chip).rfind("AT89", 0) == 0;
    for (int opt = 0; opt <= 5; ++opt) {
        ModelHarness h(k.chip);
        if (k.lowFuse >= 0) h.state().fuses[0] = static_cast<uint8_t>(k.lowFuse);
        EXPECT_EQ(h.open(static_cast<uint8_t>(opt), s51), opt <= k.highestOption)
            << k.chip << " option " << opt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chips, ClockLimits,
    ::testing::Values(ClockCase{"ATmega8", -1, 2},     // 1 MHz RC: 187.5 kHz at most
                      ClockCase{"ATmega8", 0xE4, 5},   // 8 MHz RC: 1.5 MHz
                      ClockCase{"ATmega8", 0xE2, 3},   // 2 MHz RC: 375 kHz
                      ClockCase{"ATmega328P", -1, 2},  // 8 MHz / 8
                      ClockCase{"ATmega328P", 0xE2, 5},
                      ClockCase{"ATmega328P", 0xE3, 0},  // 128 kHz: only option 0 (32 kHz)
                      ClockCase{"ATtiny13", -1, 2},      // 9.6 MHz / 8
                      ClockCase{"ATtiny13", 0x7A, 5},    // 9.6 MHz
                      ClockCase{"ATtiny2313", 0xE4, 5},  // 8 MHz
                      ClockCase{"AT89S51", -1, 4}));     // 12 MHz crystal / 16

TEST(IspModel, RequestTenSinceTheLastConnectOverridesTheClockOption) {
    ModelHarness h("ATmega8");  // factory: follows 187.5 kHz at most
    uint8_t b[4];
    h.request(true, 10, {12, 0, 0, 0}, b, 4);  // 1.5 MHz
    EXPECT_FALSE(h.open(0));
    EXPECT_EQ(h.dev.firmware().sckHz(), 1500000u);
    EXPECT_TRUE(h.open(0));  // no request 10 since: the clock option (32 kHz) counts
    h.request(true, 10, {9, 0, 0, 0}, b, 4);  // 187.5 kHz
    EXPECT_TRUE(h.open(5));
    EXPECT_EQ(h.dev.firmware().sckHz(), 187500u);
}

TEST(IspModel, MaxClockOptionFault) {
    FaultPlan f;
    f.maxClockOption = 1;
    ModelHarness h("ATmega8", f);
    h.state().fuses[0] = 0xE4;  // 8 MHz: would follow any option
    EXPECT_FALSE(h.open(2));
    EXPECT_TRUE(h.open(1));
}

}  // namespace
}  // namespace lorvane::emu
