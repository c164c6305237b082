// The judgement before a fuse write: which new bytes can shut the programmer
// out, on a small device of known layout and on the shipped chips, whose
// expectations are datasheet facts.
#include "fuses/fuse_lockout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lorvane::FuseField;
using lorvane::FuseWriteRisk;
using lorvane::LockoutBit;

constexpr LockoutBit kRst = LockoutBit::kResetDisabled;
constexpr LockoutBit kDw = LockoutBit::kDebugWire;
constexpr LockoutBit kSpi = LockoutBit::kSerialProgramOff;

// Low fuse: CKSEL in bits 3..0 with two internal and two outside sources
// (one value reserved); high fuse: RSTDISBL, DWEN, SPIEN at 7, 6, 5;
// extended fuse: SPIEN again at bit 0, to show the names decide.
const std::array<std::string, 3> kNames = {"NA|NA|SUT1|SUT0|CKSEL3|CKSEL2|CKSEL1|CKSEL0",
                                           "RSTDISBL|DWEN|SPIEN|WDTON|EESAVE|B2|B1|B0",
                                           "NA|NA|NA|NA|NA|NA|NA|SPIEN"};

std::vector<FuseField> Fields() {
    FuseField cksel;
    cksel.name = "CKSEL";
    cksel.fuse = "FUSEL";
    cksel.mask = "0F";
    cksel.options = {{"0000", "外部时钟", true},
                     {"0010", "内部 8 MHz", false},
                     {"0100", "内部 128 kHz", false},
                     {"1111", "外部晶体", true}};
    FuseField sut;  // an outside mark on another field means nothing
    sut.name = "SUT";
    sut.fuse = "FUSEL";
    sut.mask = "30";
    sut.options = {{"00", "x", true}, {"11", "y", true}};
    return {cksel, sut};
}

struct Case {
    const char* what;
    uint32_t enableMask;
    uint32_t newWord;
    uint32_t current;
    std::vector<LockoutBit> bits;
    const char* clock;  // nullptr: no clock warning
};

TEST(FuseWriteRisk, BitsAndClockOfTheNewBytes) {
    const Case cases[] = {
        {"harmless", 0xFFFF01, 0xE2DFFE, 0xE2DFFE, {}, nullptr},
        {"only the watchdog and EESAVE programmed", 0xFFFF01, 0xE2C7FE, 0xE2DFFE, {}, nullptr},
        {"RSTDISBL programmed", 0xFFFF01, 0xE25FFE, 0xE2DFFE, {kRst}, nullptr},
        {"DWEN programmed", 0xFFFF01, 0xE29FFE, 0xE2DFFE, {kDw}, nullptr},
        {"SPIEN unprogrammed", 0xFFFF01, 0xE2FFFE, 0xE2DFFE, {kSpi}, nullptr},
        {"all three, high byte, bit 7 first",
         0xFFFF01,
         0xE23FFE,
         0xE2DFFE,
         {kRst, kDw, kSpi},
         nullptr},
        {"the names decide: SPIEN of the extended byte",
         0xFFFF01,
         0xE2DFFF,
         0xE2DFFE,
         {kSpi},
         nullptr},
        {"extended byte not written", 0xFFFF00, 0xE2DFFF, 0xE2DFFE, {}, nullptr},
        {"already programmed on the chip: still asked",
         0xFFFF01,
         0xE25FFE,
         0xE25FFE,
         {kRst},
         nullptr},
        {"high byte not written", 0xFF0001, 0xE23FFE, 0xE2DFFE, {}, nullptr},
        {"internal RC to crystal", 0xFFFF01, 0xEFDFFE, 0xE2DFFE, {}, "外部晶体"},
        {"internal 128 kHz to outside clock", 0xFFFF01, 0xE0DFFE, 0xE4DFFE, {}, "外部时钟"},
        {"crystal to outside clock", 0xFFFF01, 0xE0DFFE, 0xEFDFFE, {}, nullptr},
        {"crystal back to internal RC", 0xFFFF01, 0xE2DFFE, 0xEFDFFE, {}, nullptr},
        {"internal to internal", 0xFFFF01, 0xE4DFFE, 0xE2DFFE, {}, nullptr},
        {"unlisted current bits count as inside", 0xFFFF01, 0xEFDFFE, 0xE7DFFE, {}, "外部晶体"},
        {"unlisted new bits ask nothing", 0xFFFF01, 0xE7DFFE, 0xE2DFFE, {}, nullptr},
        {"SUT bits alone do not count", 0xFFFF01, 0xC2DFFE, 0xF2DFFE, {}, nullptr},
        {"low byte not written", 0x00FF01, 0xEFDFFE, 0xE2DFFE, {}, nullptr},
        {"clock and RSTDISBL together", 0xFFFF01, 0xEF5FFE, 0xE2DFFE, {kRst}, "外部晶体"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FuseWriteRisk r =
            lorvane::fuseWriteRisk(kNames, c.enableMask, c.newWord, c.current, Fields());
        EXPECT_EQ(r.bits, c.bits);
        if (c.clock == nullptr) {
            EXPECT_FALSE(r.externalClock.has_value()) << *r.externalClock;
        } else {
            EXPECT_EQ(r.externalClock, std::optional<std::string>(c.clock));
        }
        EXPECT_EQ(r.any(), !c.bits.empty() || c.clock != nullptr);
    }
}

TEST(FuseWriteRisk, NoFieldsJudgesTheBitsOnly) {
    FuseWriteRisk r = lorvane::fuseWriteRisk(kNames, 0xFFFF01, 0xEF5FFE, 0xE2DFFE, {});
    EXPECT_EQ(r.bits, std::vector<LockoutBit>{kRst});
    EXPECT_FALSE(r.externalClock.has_value());
}

TEST(FuseWriteRisk, AClockFieldOutsideTheFormatIsPassedOver) {
    std::vector<FuseField> fields = Fields();
    for (const char* fuse : {"FUSELOCK", "NOSUCH"}) {
        fields[0].fuse = fuse;
        EXPECT_FALSE(lorvane::fuseWriteRisk(kNames, 0xFFFF01, 0xEFDFFE, 0xE2DFFE, fields).any())
            << fuse;
    }
    fields[0].fuse = "fusel";  // any letter case names the low fuse
    EXPECT_TRUE(lorvane::fuseWriteRisk(kNames, 0xFFFF01, 0xEFDFFE, 0xE2DFFE, fields).any());
    fields[0].mask = "1F";  // wider than the format allows
    EXPECT_FALSE(lorvane::fuseWriteRisk(kNames, 0xFFFF01, 0xEFDFFE, 0xE2DFFE, fields).any());
}

}  // namespace
