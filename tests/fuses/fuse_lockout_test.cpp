// The judgement before a fuse write: which new bytes can shut the programmer
// out, on a small device of known layout.
#include "fuses/fuse_lockout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using lorvane::ClockRisk;
using lorvane::FuseField;
using lorvane::FuseWriteRisk;
using lorvane::LockoutBit;

constexpr LockoutBit kRst = LockoutBit::kResetDisabled;
constexpr LockoutBit kDw = LockoutBit::kDebugWire;
constexpr LockoutBit kSpi = LockoutBit::kSerialProgramOff;

// Low fuse: CKSEL in bits 3..0 with three internal and two outside sources,
// one value reserved and the rest not listed; high fuse: RSTDISBL, DWEN,
// SPIEN at 7, 6, 5; extended fuse: SPIEN again at bit 0, to show the names
// decide.
const std::array<std::string, 3> kNames = {"NA|NA|SUT1|SUT0|CKSEL3|CKSEL2|CKSEL1|CKSEL0",
                                           "RSTDISBL|DWEN|SPIEN|WDTON|EESAVE|B2|B1|B0",
                                           "NA|NA|NA|NA|NA|NA|NA|SPIEN"};

std::vector<FuseField> Fields() {
    FuseField cksel;
    cksel.name = "CKSEL";
    cksel.fuse = "FUSEL";
    cksel.mask = "0F";
    cksel.options = {{"0000", "外部时钟", false},  {"0001", "内部 1 MHz", true},
                     {"0010", "内部 8 MHz", true}, {"0100", "内部 128 kHz", true},
                     {"0111", "保留", false},      {"1111", "外部晶体", false}};
    FuseField sut;  // an inside mark on another field means nothing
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
    std::optional<uint32_t> chip;
    std::vector<LockoutBit> bits;
    std::optional<ClockRisk> clock;
};

void ExpectRisk(const FuseWriteRisk& r, const std::vector<LockoutBit>& bits,
                const std::optional<ClockRisk>& clock) {
    EXPECT_EQ(r.bits, bits);
    ASSERT_EQ(r.clock.has_value(), clock.has_value()) << (r.clock ? r.clock->bits : "");
    if (clock) {
        EXPECT_EQ(r.clock->source, clock->source);
        EXPECT_EQ(r.clock->bits, clock->bits);
        EXPECT_EQ(r.clock->fromInternal, clock->fromInternal);
        EXPECT_EQ(r.clock->slowHz, clock->slowHz);
    }
    EXPECT_EQ(r.any(), !bits.empty() || clock.has_value());
}

TEST(FuseWriteRisk, BitsAndClockOfTheNewBytesAgainstTheChips) {
    const Case cases[] = {
        {"harmless", 0xFFFF01, 0xE2DFFE, 0xE2DFFE, {}, {}},
        {"only the watchdog and EESAVE programmed", 0xFFFF01, 0xE2C7FE, 0xE2DFFE, {}, {}},
        {"RSTDISBL programmed", 0xFFFF01, 0xE25FFE, 0xE2DFFE, {kRst}, {}},
        {"DWEN programmed", 0xFFFF01, 0xE29FFE, 0xE2DFFE, {kDw}, {}},
        {"SPIEN unprogrammed", 0xFFFF01, 0xE2FFFE, 0xE2DFFE, {kSpi}, {}},
        {"all three, high byte, bit 7 first", 0xFFFF01, 0xE23FFE, 0xE2DFFE, {kRst, kDw, kSpi}, {}},
        {"the names decide: SPIEN of the extended byte", 0xFFFF01, 0xE2DFFF, 0xE2DFFE, {kSpi}, {}},
        {"extended byte not written", 0xFFFF00, 0xE2DFFF, 0xE2DFFE, {}, {}},
        {"already programmed on the chip: still asked", 0xFFFF01, 0xE25FFE, 0xE25FFE, {kRst}, {}},
        {"high byte not written", 0xFF0001, 0xE23FFE, 0xE2DFFE, {}, {}},
        {"internal RC to crystal",
         0xFFFF01,
         0xEFDFFE,
         0xE2DFFE,
         {},
         ClockRisk{"外部晶体", "CKSEL=1111", true}},
        {"internal 128 kHz to outside clock",
         0xFFFF01,
         0xE0DFFE,
         0xE4DFFE,
         {},
         ClockRisk{"外部时钟", "CKSEL=0000", true}},
        {"crystal to outside clock: asked as well",
         0xFFFF01,
         0xE0DFFE,
         0xEFDFFE,
         {},
         ClockRisk{"外部时钟", "CKSEL=0000", false}},
        {"crystal back to internal RC", 0xFFFF01, 0xE2DFFE, 0xEFDFFE, {}, {}},
        {"internal to internal", 0xFFFF01, 0xE4DFFE, 0xE2DFFE, {}, {}},
        {"a reserved value", 0xFFFF01, 0xE7DFFE, 0xE2DFFE, {}, ClockRisk{"", "CKSEL=0111", true}},
        {"a value no option names",
         0xFFFF01,
         0xE5DFFE,
         0xE2DFFE,
         {},
         ClockRisk{"", "CKSEL=0101", true}},
        {"from bits no option names to a crystal",
         0xFFFF01,
         0xEFDFFE,
         0xE5DFFE,
         {},
         ClockRisk{"外部晶体", "CKSEL=1111", false}},
        {"the outside clock the chip runs from now", 0xFFFF01, 0xEF5FFE, 0xEFDFFE, {kRst}, {}},
        {"the reserved value the chip has now", 0xFFFF01, 0xE7DFFE, 0xE7DFFE, {}, {}},
        {"SUT bits alone do not count", 0xFFFF01, 0xCFDFFE, 0xFFDFFE, {}, {}},
        {"chip unknown, internal RC", 0xFFFF01, 0xE2DFFE, std::nullopt, {}, {}},
        {"chip unknown, crystal",
         0xFFFF01,
         0xEFDFFE,
         std::nullopt,
         {},
         ClockRisk{"外部晶体", "CKSEL=1111", false}},
        {"low byte not written", 0x00FF01, 0xEFDFFE, 0xE2DFFE, {}, {}},
        {"clock and RSTDISBL together",
         0xFFFF01,
         0xEF5FFE,
         0xE2DFFE,
         {kRst},
         ClockRisk{"外部晶体", "CKSEL=1111", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRisk(lorvane::fuseWriteRisk(kNames, c.enableMask, c.newWord, c.chip, Fields()),
                   c.bits, c.clock);
    }
}

// CKDIV8 (bit 6 of the low fuse here) divides the internal oscillators by 8:
// below 128 kHz the programmer's slowest SCK is too fast for the chip.
TEST(FuseWriteRisk, AnInternalOscillatorThatCkdiv8SlowsBelowTheProgrammer) {
    std::vector<FuseField> fields = Fields();
    for (lorvane::FuseOption& o : fields[0].options) {
        if (o.value == "0001") o.clockKHz = 1000;
        if (o.value == "0010") o.clockKHz = 8000;
        if (o.value == "0100") o.clockKHz = 128;
    }
    FuseField div8;
    div8.name = "CKDIV8";
    div8.fuse = "FUSEL";
    div8.mask = "40";
    div8.options = {{"0", "已编程（0）"}, {"1", "未编程（1）"}};
    fields.push_back(div8);
    const Case cases[] = {
        {"8 MHz divided: 1 MHz", 0xFFFF01, 0xA2DFFE, 0xE2DFFE, {}, {}},
        {"128 kHz undivided", 0xFFFF01, 0xE4DFFE, 0xE2DFFE, {}, {}},
        {"128 kHz divided",
         0xFFFF01,
         0xA4DFFE,
         0xE2DFFE,
         {},
         ClockRisk{"内部 128 kHz", "CKSEL=0100", true, 16000}},
        {"1 MHz divided: 125 kHz",
         0xFFFF01,
         0xA1DFFE,
         0xE2DFFE,
         {},
         ClockRisk{"内部 1 MHz", "CKSEL=0001", true, 125000}},
        {"CKDIV8 alone, on a chip that runs from 128 kHz",
         0xFFFF01,
         0xA4DFFE,
         0xE4DFFE,
         {},
         ClockRisk{"内部 128 kHz", "CKSEL=0100", true, 16000}},
        {"from a crystal to 128 kHz divided",
         0xFFFF01,
         0xA4DFFE,
         0xEFDFFE,
         {},
         ClockRisk{"内部 128 kHz", "CKSEL=0100", false, 16000}},
        {"chip unknown, 128 kHz divided",
         0xFFFF01,
         0xA4DFFE,
         std::nullopt,
         {},
         ClockRisk{"内部 128 kHz", "CKSEL=0100", false, 16000}},
        {"the chip runs that slow already", 0xFFFF01, 0xA4DFFE, 0xA4DFFE, {}, {}},
        {"CKDIV8 unprogrammed again", 0xFFFF01, 0xE4DFFE, 0xA4DFFE, {}, {}},
        {"other low bits of a slow chip change", 0xFFFF01, 0x84DFFE, 0xA4DFFE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRisk(lorvane::fuseWriteRisk(kNames, c.enableMask, c.newWord, c.chip, fields), c.bits,
                   c.clock);
    }
}

// ATtiny26-like: PLLCK (bit 7 of the low fuse) at 0 picks the PLL, which
// works with CKSEL 0001 only; at 1 it leaves the source to CKSEL.
TEST(FuseWriteRisk, ABitAboveCkselThatPicksItsOwnSource) {
    std::vector<FuseField> fields = Fields();
    FuseField pll;
    pll.name = "PLLCK";
    pll.fuse = "FUSEL";
    pll.mask = "80";
    pll.options = {{"0", "PLL 时钟", true, "0001"}, {"1", "其他时钟源", false}};
    fields.insert(fields.begin(), pll);
    const Case cases[] = {
        {"internal RC to PLL", 0xFFFF01, 0x61DFFE, 0xE2DFFE, {}, {}},
        {"PLL to internal RC", 0xFFFF01, 0xE2DFFE, 0x61DFFE, {}, {}},
        {"PLL with another CKSEL value",
         0xFFFF01,
         0x62DFFE,
         0xE1DFFE,
         {},
         ClockRisk{"", "PLLCK=0, CKSEL=0010", true}},
        {"PLL with the outside clock's value",
         0xFFFF01,
         0x60DFFE,
         0x61DFFE,
         {},
         ClockRisk{"", "PLLCK=0, CKSEL=0000", true}},
        {"CKSEL decides again: a crystal",
         0xFFFF01,
         0xEFDFFE,
         0x61DFFE,
         {},
         ClockRisk{"外部晶体", "PLLCK=1, CKSEL=1111", true}},
        {"the PLL bit alone changes from a crystal",
         0xFFFF01,
         0x6FDFFE,
         0xEFDFFE,
         {},
         ClockRisk{"", "PLLCK=0, CKSEL=1111", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRisk(lorvane::fuseWriteRisk(kNames, c.enableMask, c.newWord, c.chip, fields), c.bits,
                   c.clock);
    }
}

// Sources of two values each, told apart by " (CKSEL=...)" in the texts, a
// value whose SUT bits pick between two sources, and SUT tables with
// reserved start-up values, as device.xml describes an ATmega328P or an
// ATtiny261.
std::vector<FuseField> SourceFields() {
    FuseField cksel;
    cksel.name = "CKSEL";
    cksel.fuse = "FUSEL";
    cksel.mask = "0F";
    cksel.options = {{"0000", "外部时钟", false},
                     {"0010", "内部 8 MHz", true},
                     {"1000", "外部陶瓷谐振器", false},
                     {"1001", "外部陶瓷谐振器 / 外部晶体振荡器", false},
                     {"1110", "外部晶体 8 MHz 以上 (CKSEL=1110)", false},
                     {"1111", "外部晶体 8 MHz 以上 (CKSEL=1111)", false},
                     {"1100", "外部晶体 3-8 MHz (CKSEL=1100)", false}};
    auto sut = [](const char* serves, std::vector<std::string> tips) {
        FuseField t;
        t.name = "SUT";
        t.fuse = "FUSEL";
        t.mask = "30";
        t.cksel = serves;
        for (unsigned v = 0; v < 4; ++v)
            t.options.push_back({std::string{char('0' + (v >> 1)), char('0' + (v & 1))}, tips[v]});
        return t;
    };
    return {
        cksel, sut("0000,0010", {"6 CK + 0 ms", "6 CK + 4 ms", "6 CK + 64 ms", "保留"}),
        sut("1000,1100,1110", {"258 CK", "258 CK + 65 ms", "1K CK", "1K CK + 4 ms"}),
        sut("1001", {"1K CK；外部陶瓷谐振器", "16K CK；外部晶体振荡器",
                     "16K CK + 4 ms；外部晶体振荡器 (SUT=10)", "16K CK + 65 ms；外部晶体振荡器"}),
        sut("1111", {"1K CK + 65 ms", "16K CK", "16K CK + 4 ms", "保留"})};
}

TEST(FuseWriteRisk, AnotherStartUpTimeOfTheSameSourceIsNoRisk) {
    struct SourceCase {
        const char* what;
        uint32_t newWord;
        std::optional<uint32_t> chip;
        std::optional<ClockRisk> clock;
        std::optional<std::string> reservedStartUp;
    };
    const SourceCase cases[] = {
        {"the other value of the crystal's range", 0xEEDFFE, 0xEFDFFE, {}, {}},
        {"the crystal's range, start-up bits changed too", 0xDEDFFE, 0xEFDFFE, {}, {}},
        {"another crystal range",
         0xECDFFE,
         0xEFDFFE,
         ClockRisk{"外部晶体 3-8 MHz (CKSEL=1100)", "CKSEL=1100", false},
         {}},
        {"a crystal from the internal RC",
         0xEEDFFE,
         0xE2DFFE,
         ClockRisk{"外部晶体 8 MHz 以上 (CKSEL=1110)", "CKSEL=1110", true},
         {}},
        {"chip unknown: the crystal is asked",
         0xEEDFFE,
         std::nullopt,
         ClockRisk{"外部晶体 8 MHz 以上 (CKSEL=1110)", "CKSEL=1110", false},
         {}},
        {"internal RC with a reserved start-up time",
         0xF2DFFE,
         0xE2DFFE,
         {},
         std::string("CKSEL=0010, SUT=11")},
        {"internal RC, a listed start-up time", 0xD2DFFE, 0xE2DFFE, {}, {}},
        {"the reserved start-up time the chip has now", 0xF2DFFE, 0xF2DFFE, {}, {}},
        {"chip unknown, reserved start-up time",
         0xF2DFFE,
         std::nullopt,
         {},
         std::string("CKSEL=0010, SUT=11")},
        {"the crystal's range with its reserved start-up time",
         0xFFDFFE,
         0xEEDFFE,
         {},
         std::string("CKSEL=1111, SUT=11")},
        {"crystal and reserved start-up time from the internal RC", 0xFFDFFE, 0xE2DFFE,
         ClockRisk{"外部晶体 8 MHz 以上 (CKSEL=1111)", "CKSEL=1111", true},
         std::string("CKSEL=1111, SUT=11")},
        {"the start-up bits pick the crystal over the resonator",
         0xD9DFFE,
         0xC9DFFE,
         ClockRisk{"外部陶瓷谐振器 / 外部晶体振荡器", "CKSEL=1001", false},
         {}},
        {"two start-up times of the crystal the start-up bits pick", 0xE9DFFE, 0xD9DFFE, {}, {}},
        {"the resonator of the other value", 0xC8DFFE, 0xC9DFFE, {}, {}},
        {"the resonator from the crystal of the other value",
         0xC8DFFE,
         0xD9DFFE,
         ClockRisk{"外部陶瓷谐振器", "CKSEL=1000", false},
         {}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FuseWriteRisk r =
            lorvane::fuseWriteRisk(kNames, 0xFFFF01, c.newWord, c.chip, SourceFields());
        ExpectRisk(FuseWriteRisk{r.bits, r.clock, {}}, {}, c.clock);
        EXPECT_EQ(r.reservedStartUp, c.reservedStartUp);
        EXPECT_EQ(r.any(), c.clock.has_value() || c.reservedStartUp.has_value());
    }
}

TEST(ClockSourceOf, TheSourceAnOptionTextNames) {
    const struct {
        const char* option;
        const char* startUp;
        const char* source;
    } cases[] = {
        {"外部晶体 8 MHz 以上 (CKSEL=1110)", "", "外部晶体 8 MHz 以上"},
        {"外部时钟", "启动时间：6 CK", "外部时钟"},
        {"内部 RC 振荡器 9.6 MHz；启动时间：14 CK + 0 ms", "", "内部 RC 振荡器 9.6 MHz"},
        {"PLL 时钟 (CKSEL=0001)", "", "PLL 时钟"},
        {"外部陶瓷谐振器 / 外部晶体振荡器", "16K CK；外部晶体振荡器", "外部晶体振荡器"},
        {"外部陶瓷谐振器 / 外部晶体振荡器", "1K CK；外部陶瓷谐振器 (SUT=00)", "外部陶瓷谐振器"},
        // a start-up text that names neither: the pair stands for the source
        {"外部陶瓷谐振器 / 外部晶体振荡器", "1K CK", "外部陶瓷谐振器 / 外部晶体振荡器；1K CK"},
        // only bits in the brackets are the device file's own suffix
        {"外部 RC (3 MHz)", "", "外部 RC (3 MHz)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lorvane::clockSourceOf(c.option, c.startUp), c.source) << c.option;
}

TEST(FuseWriteRisk, NoClockFieldJudgesTheBitsOnly) {
    FuseWriteRisk r = lorvane::fuseWriteRisk(kNames, 0xFFFF01, 0xEF5FFE, 0xE2DFFE, {});
    EXPECT_EQ(r.bits, std::vector<LockoutBit>{kRst});
    EXPECT_FALSE(r.clock.has_value());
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
