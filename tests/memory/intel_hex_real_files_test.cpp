// HEX files written by real tools: the bootloaders Debian ships in
// arduino-core-avr (CRLF line ends, type 02 and 03 records) and a program
// built by avr-gcc at build time.
#include "hex_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using namespace hextest;
using lorvane::HEX_END_RECORD;

struct BootloaderCase {
    const char* file;  // under the bootloaders folder
    std::size_t flashSize;
};

void PrintTo(const BootloaderCase& c, std::ostream* os) {
    *os << c.file;
}

class ShippedBootloader : public testing::TestWithParam<BootloaderCase> {};

TEST_P(ShippedBootloader, DecodesAsSrecCatReadsIt) {
    const BootloaderCase& c = GetParam();
    const std::string path = std::string(LORVANE_ARDUINO_BOOTLOADERS) + "/" + c.file;
    const std::vector<uint8_t> expected = oracleImage(path, c.flashSize);
    const std::size_t end = oracleDataEnd(path, c.flashSize);
    ASSERT_GT(end, c.flashSize / 2) << "a bootloader sits at the top of the flash";

    // As the frame reads it (line ends removed) and cut at LF only.
    for (const auto& lines : {readLines(path), readRawLines(path)}) {
        Decoded d = decode(lines, c.flashSize);
        EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
        EXPECT_EQ(d.outcome.line, lines.size());
        EXPECT_EQ(firstMismatch(d.image, expected), -1);
        EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(end));
        EXPECT_EQ(d.outcome.bytesBeyondImage, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arduino, ShippedBootloader,
    testing::Values(BootloaderCase{"stk500v2/stk500boot_v2_mega2560.hex", 262144},
                    BootloaderCase{"atmega/ATmegaBOOT_168_atmega1280.hex", 131072},
                    BootloaderCase{"atmega/ATmegaBOOT_168_atmega328.hex", 32768},
                    BootloaderCase{"atmega/ATmegaBOOT_168_atmega328_notp.hex", 32768},
                    BootloaderCase{"atmega/ATmegaBOOT_168_atmega328_pro_8MHz.hex", 32768},
                    BootloaderCase{"atmega/ATmegaBOOT_168_diecimila.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_lilypad.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_lilypad_resonator.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_ng.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_pro_16MHz.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_pro_20mhz.hex", 16384},
                    BootloaderCase{"atmega/ATmegaBOOT_168_pro_8MHz.hex", 16384},
                    BootloaderCase{"atmega8/ATmegaBOOT.hex", 8192},
                    BootloaderCase{"bt/ATmegaBOOT_168_atmega328_bt.hex", 32768},
                    BootloaderCase{"optiboot/optiboot_atmega8.hex", 8192}));

// The ATmega2560 bootloader's type 02 record puts it at 0x3E000: facts of
// the file (srec_info: data 0x3E000 - 0x3F727, first word 0x940D).
TEST(ShippedBootloaderFacts, Mega2560BootloaderSitsAt0x3E000) {
    const std::string path =
        std::string(LORVANE_ARDUINO_BOOTLOADERS) + "/stk500v2/stk500boot_v2_mega2560.hex";
    Decoded d = decode(readLines(path), 262144);
    EXPECT_EQ(d.outcome.loadedLength, 0x3F728);
    EXPECT_EQ(d.image[0x3DFFF], 0xFF);
    EXPECT_EQ(d.image[0x3E000], 0x0D);
    EXPECT_EQ(d.image[0x3E001], 0x94);
    EXPECT_EQ(d.image[0x3F728], 0xFF);
}

// On an ATmega1280-sized image the 2560 bootloader lies wholly beyond the
// end: nothing is stored, and every data byte of the file is counted.
TEST(ShippedBootloaderFacts, Mega2560BootloaderDoesNotFitAnATmega1280) {
    const std::string path =
        std::string(LORVANE_ARDUINO_BOOTLOADERS) + "/stk500v2/stk500boot_v2_mega2560.hex";
    const std::vector<std::string> lines = readLines(path);
    std::size_t dataBytes = 0;
    for (const std::string& l : lines)
        if (l.substr(7, 2) == "00") dataBytes += std::stoul(l.substr(1, 2), nullptr, 16);
    ASSERT_GT(dataBytes, 0x1000u);
    Decoded d = decode(lines, 131072);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.bytesBeyondImage, dataBytes);
    EXPECT_EQ(d.outcome.loadedLength, 0);
    EXPECT_EQ(d.image, std::vector<uint8_t>(131072, 0xFF));
}

// Debian's optiboot builds for the ATmega168 and ATmega328 are 20 bytes too
// long: their code runs on from the last 512 bytes of the flash past its
// end (records at 0x4000 / 0x8000 on lines 33 and 34), and a record for the
// last flash word, the version 4.4, follows. Every byte inside the flash is
// stored, the version over the code it rewrites (as srec_cat -multiple
// reads the file), the 20 bytes past the end are counted, and nothing
// stops the decoding.
class OptibootPastTheFlash : public testing::TestWithParam<BootloaderCase> {};

TEST_P(OptibootPastTheFlash, StoresAllInsideAndTheLaterVersionWord) {
    const BootloaderCase& c = GetParam();
    const std::string path = std::string(LORVANE_ARDUINO_BOOTLOADERS) + "/" + c.file;
    std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 37u);
    const std::string head = scratchDir() + "head.hex";
    writeLines(head, std::vector<std::string>(lines.begin(), lines.begin() + 32));
    const std::vector<uint8_t> code = oracleImage(head, c.flashSize);
    ASSERT_NE(code[c.flashSize - 2], 0x04) << "the version word no longer lands on code";

    Decoded d = decode(lines, c.flashSize);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.line, 37u);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(c.flashSize));
    EXPECT_EQ(d.outcome.bytesBeyondImage, 20u);
    EXPECT_EQ(d.image[c.flashSize - 2], 0x04);
    EXPECT_EQ(d.image[c.flashSize - 1], 0x04);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(path, c.flashSize)), -1);
    std::vector<uint8_t> expected = code;
    expected[c.flashSize - 2] = expected[c.flashSize - 1] = 0x04;
    EXPECT_EQ(firstMismatch(d.image, expected), -1);
}

INSTANTIATE_TEST_SUITE_P(Arduino, OptibootPastTheFlash,
                         testing::Values(BootloaderCase{"optiboot/optiboot_atmega168.hex", 16384},
                                         BootloaderCase{"optiboot/optiboot_atmega328.hex", 32768}));

const std::string kAvr = LORVANE_AVR_FIXTURES;

TEST(AvrGccProgram, FlashFromAddressZero) {
    const std::string path = kAvr + "/program.hex";
    Decoded d = decode(readLines(path), 262144);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(path, 262144)), -1);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(oracleDataEnd(path, 262144)));
    // The reset vector is a JMP (0x940C, low byte first).
    EXPECT_EQ(d.image[0], 0x0C);
    EXPECT_EQ(d.image[1], 0x94);
}

TEST(AvrGccProgram, ProgramAcross64KMatchesObjcopyBinary) {
    const std::string path = kAvr + "/program64k.hex";
    const std::vector<std::string> lines = readLines(path);
    ASSERT_NE(std::find(lines.begin(), lines.end(), ":020000021000EC"), lines.end())
        << "avr-objcopy no longer writes a type 02 record at 64 KB";
    const std::vector<uint8_t> raw = readBytes(kAvr + "/program64k.bin");
    ASSERT_GT(raw.size(), 0x40u);

    Decoded d = decode(lines, 262144);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(0xFFC0 + raw.size()));
    std::vector<uint8_t> expected(262144, 0xFF);
    std::copy(raw.begin(), raw.end(), expected.begin() + 0xFFC0);
    EXPECT_EQ(firstMismatch(d.image, expected), -1);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(path, 262144)), -1);
}

TEST(AvrGccProgram, EepromFile) {
    Decoded d = decode(readLines(kAvr + "/program.eep"), 4096);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, 8);
    const std::vector<uint8_t> settings = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::vector<uint8_t>(d.image.begin(), d.image.begin() + 8), settings);
    EXPECT_EQ(d.image[8], 0xFF);
}

}  // namespace
