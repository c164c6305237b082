// The warning's judgement on the shipped device.xml: bit names and the
// ExternalClock marks of the CKSEL options, against datasheet facts of the
// chips (ATtiny85, ATmega328P, ATmega8, ATtiny13).
#include "devices/device_file.h"
#include "fuses/fuse_lockout.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

using lorvane::FuseField;
using lorvane::FuseWriteRisk;
using lorvane::LockoutBit;

constexpr LockoutBit kRst = LockoutBit::kResetDisabled;
constexpr LockoutBit kDw = LockoutBit::kDebugWire;
constexpr LockoutBit kSpi = LockoutBit::kSerialProgramOff;

FuseWriteRisk RiskOn(const std::string& chip, uint32_t newWord, uint32_t current) {
    lorvane::DeviceRecord record;
    std::vector<FuseField> fields;
    EXPECT_EQ(lorvane::loadDeviceRecord(LORVANE_SHIPPED_DEVICE_XML, chip, record),
              lorvane::DeviceFileStatus::kOk);
    EXPECT_EQ(lorvane::readFuseFields(LORVANE_SHIPPED_DEVICE_XML, chip, fields),
              lorvane::DeviceFileStatus::kOk);
    return lorvane::fuseWriteRisk(
        {record.lowFuseBitNames, record.highFuseBitNames, record.extFuseBitNames},
        record.fuseEnableMask, newWord, current, fields);
}

struct Case {
    const char* chip;
    const char* what;
    uint32_t newWord;
    uint32_t current;
    std::vector<LockoutBit> bits;
    bool clock;
};

TEST(ShippedFuseWriteRisk, DatasheetCases) {
    const Case cases[] = {
        // ATtiny85: high fuse RSTDISBL 7, DWEN 6, SPIEN 5, BODLEVEL 2..0;
        // CKSEL 0001 PLL, 0010 internal 8 MHz, 0100 watchdog oscillator,
        // 0000 external clock, 0110 low-frequency crystal, 1xxx crystal.
        {"ATtiny85", "factory bytes", 0x62DFFF, 0x62DFFF, {}, false},
        {"ATtiny85", "RSTDISBL", 0x625FFF, 0x62DFFF, {kRst}, false},
        {"ATtiny85", "DWEN", 0x629FFF, 0x62DFFF, {kDw}, false},
        {"ATtiny85", "SPIEN unprogrammed", 0x62FFFF, 0x62DFFF, {kSpi}, false},
        {"ATtiny85", "BOD 2.7 V", 0x62DDFF, 0x62DFFF, {}, false},
        {"ATtiny85", "no divide by 8", 0xE2DFFF, 0x62DFFF, {}, false},
        {"ATtiny85", "PLL", 0xE1DFFF, 0x62DFFF, {}, false},
        {"ATtiny85", "watchdog oscillator", 0x64DFFF, 0x62DFFF, {}, false},
        {"ATtiny85", "crystal 8 MHz and up", 0xFEDFFF, 0x62DFFF, {}, true},
        {"ATtiny85", "external clock", 0x60DFFF, 0x62DFFF, {}, true},
        {"ATtiny85", "low-frequency crystal", 0x66DFFF, 0x62DFFF, {}, true},
        {"ATtiny85", "crystal to external clock", 0x60DFFF, 0xFEDFFF, {}, false},
        // ATmega328P: BODLEVEL in the extended fuse; CKSEL 0010 internal RC,
        // 0011 internal 128 kHz, 1111 low-power crystal, 0111 full-swing.
        {"ATmega328P", "factory bytes", 0x62D9FF, 0x62D9FF, {}, false},
        {"ATmega328P", "DWEN", 0x6299FF, 0x62D9FF, {kDw}, false},
        {"ATmega328P", "RSTDISBL", 0x6259FF, 0x62D9FF, {kRst}, false},
        {"ATmega328P", "BOD 2.7 V", 0x62D9FD, 0x62D9FF, {}, false},
        {"ATmega328P", "128 kHz RC", 0x63D9FF, 0x62D9FF, {}, false},
        {"ATmega328P", "low-power crystal", 0xFFD9FF, 0x62D9FF, {}, true},
        {"ATmega328P", "full-swing crystal", 0xF7D9FF, 0x62D9FF, {}, true},
        {"ATmega328P", "one crystal to another", 0xF7D9FF, 0xFFD9FF, {}, false},
        // ATmega8: CKSEL 0001-0100 internal RC, 0000 external clock,
        // 0101-1000 external RC, 1001 low-frequency crystal, 1010-1111 crystal.
        {"ATmega8", "factory bytes", 0xE1D9FF, 0xE1D9FF, {}, false},
        {"ATmega8", "internal 8 MHz", 0xE4D9FF, 0xE1D9FF, {}, false},
        {"ATmega8", "BOD level 4.0 V", 0x61D9FF, 0xE1D9FF, {}, false},
        {"ATmega8", "CKOPT", 0xE1C9FF, 0xE1D9FF, {}, false},
        {"ATmega8", "crystal", 0xFFD9FF, 0xE1D9FF, {}, true},
        {"ATmega8", "external clock", 0xE0D9FF, 0xE4D9FF, {}, true},
        {"ATmega8", "external RC", 0xE5D9FF, 0xE1D9FF, {}, true},
        {"ATmega8", "low-frequency crystal", 0xE9D9FF, 0xE1D9FF, {}, true},
        {"ATmega8", "crystal to external clock", 0xE0D9FF, 0xFFD9FF, {}, false},
        {"ATmega8", "RSTDISBL", 0xE159FF, 0xE1D9FF, {kRst}, false},
        {"ATmega8", "SPIEN unprogrammed", 0xE1F9FF, 0xE1D9FF, {kSpi}, false},
        // ATtiny13: CKSEL 1..0 = 00 external clock, 01 4.8 MHz, 10 9.6 MHz,
        // 11 128 kHz; RSTDISBL at bit 0, DWEN at 3 of the high fuse.
        {"ATtiny13", "factory bytes", 0x6AFFFF, 0x6AFFFF, {}, false},
        {"ATtiny13", "4.8 MHz", 0x69FFFF, 0x6AFFFF, {}, false},
        {"ATtiny13", "external clock", 0x68FFFF, 0x6AFFFF, {}, true},
        {"ATtiny13", "RSTDISBL", 0x6AFEFF, 0x6AFFFF, {kRst}, false},
        {"ATtiny13", "DWEN", 0x6AF7FF, 0x6AFFFF, {kDw}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + ": " + c.what);
        FuseWriteRisk r = RiskOn(c.chip, c.newWord, c.current);
        EXPECT_EQ(r.bits, c.bits);
        EXPECT_EQ(r.externalClock.has_value(), c.clock);
    }
}

TEST(ShippedFuseWriteRisk, TheWarningNamesTheOptionOfTheTree) {
    EXPECT_EQ(RiskOn("ATmega8", 0xE0D9FF, 0xE1D9FF).externalClock,
              std::optional<std::string>("外部时钟"));
    EXPECT_EQ(RiskOn("ATtiny85", 0x66DFFF, 0x62DFFF).externalClock,
              std::optional<std::string>("外部低频晶体"));
}

// The mark sits only on clock-source options, reads "TRUE", and every chip
// with a clock-source field offers both kinds of source.
TEST(ShippedFuseWriteRisk, ExternalClockMarksOnlyClockSources) {
    TiXmlDocument doc;
    ASSERT_TRUE(lorvane::parseDeviceFile(LORVANE_SHIPPED_DEVICE_XML, doc));
    int chipsWithClock = 0;
    lorvane::forEachIC(doc, [&](const TiXmlElement&, const TiXmlElement& ic) {
        int outside = 0, inside = 0;
        for (const TiXmlElement* f = ic.FirstChildElement("FUSE"); f != nullptr;
             f = f->NextSiblingElement("FUSE")) {
            const bool cksel = std::string(f->Attribute("name")) == "CKSEL";
            for (const TiXmlElement* v = f->FirstChildElement("VALUE"); v != nullptr;
                 v = v->NextSiblingElement("VALUE")) {
                const char* mark = v->Attribute("ExternalClock");
                if (mark != nullptr) {
                    EXPECT_TRUE(cksel) << ic.Attribute("name") << " " << f->Attribute("name");
                    EXPECT_STREQ(mark, "TRUE");
                    ++outside;
                } else if (cksel && std::string(v->Attribute("Tips")) != "保留") {
                    ++inside;
                }
            }
        }
        if (outside + inside == 0) return;
        ++chipsWithClock;
        EXPECT_GT(outside, 0) << ic.Attribute("name");
        EXPECT_GT(inside, 0) << ic.Attribute("name");
    });
    EXPECT_EQ(chipsWithClock, 59);  // every AVR of the file; the AT89S have no fuses
}

}  // namespace
