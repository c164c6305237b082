// Well-formed S-record files read into a chip's memories: srec_cat's files in
// every record size and address size, with and without header, count and end
// records, compared byte for byte with the image they were made from; an
// avr-objcopy file of a whole build compared with avr-objcopy's binaries of
// each section; and the addresses of each memory.
#include "memory/srec_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "hex_fixture.h"
#include "srec_record.h"

namespace {

using namespace hextest;
using lorvane::FileImagesError;
using lorvane::FileImagesRead;

// The shapes srec_cat can give a file beside its record size.
struct Shape {
    const char* name;
    // In bytes: 2 gives S1 records, 3 gives S2 and 4 gives S3.
    int addressLength;
    uint32_t offset;  // where the data starts
    // Further srec_cat options, put into the shell command as they stand; an empty text keeps its
    // defaults.
    const char* features;
};

// Lets GoogleTest print the case by name instead of dumping the struct's bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

class SrecCatFiles : public testing::TestWithParam<Shape> {};

// Every record size srec_cat writes for the address size (up to 255 bytes a
// record, less the address and checksum), each file read for an ATmega2560.
TEST_P(SrecCatFiles, EveryRecordSizeReadsToTheImage) {
    const Shape& s = GetParam();
    const std::string dir = scratchDir();
    // At 700 bytes even the largest records, with 252 data bytes, need at least three to hold it,
    // so addresses have to advance in every file.
    const std::vector<uint8_t> data =
        pattern(700, s.offset + static_cast<uint32_t>(s.addressLength));
    writeBytes(dir + "data.bin", data);
    // The count byte reaches 255 and covers address, data and one checksum byte. That leaves 252
    // data bytes for S1, 251 for S2 and 250 for S3.
    const int largest = 254 - s.addressLength;
    // One shell loop writes f1.srec, f2.srec and so on for all sizes. `|| exit 1` stops at the
    // first size that fails; otherwise the loop would end with the status of the last size and
    // hide it.
    sh("cd '" + dir + "' && for b in $(seq 1 " + std::to_string(largest) + "); do " + srecCat() +
       " data.bin -binary -offset " + std::to_string(s.offset) +
       " -o f$b.srec -motorola -address-length=" + std::to_string(s.addressLength) + " -obs=$b " +
       s.features + " || exit 1; done");
    // The expected flash is the whole chip, erased to 0xFF, with the data laid over it at the
    // offset. Comparing all of it also finds bytes written outside the data.
    std::vector<uint8_t> image(srectest::atmega2560().flashSize, 0xFF);
    std::copy(data.begin(), data.end(), image.begin() + s.offset);
    // The type digit is one less than the address length: 2 gives '1' and 4 gives '3'.
    const char type = static_cast<char>('0' + s.addressLength - 1);
    for (int b = 1; b <= largest; ++b) {
        SCOPED_TRACE("record size " + std::to_string(b));
        const std::vector<std::string> lines = readLines(dir + "f" + std::to_string(b) + ".srec");
        // srec_cat wrote records of the size and address size asked for.
        ASSERT_FALSE(lines.empty());
        // Skips a header to reach the first data record. The comparison with "S" comes first so
        // that an empty line is turned down before l[1] is looked at.
        const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.compare(0, 1, "S") == 0 && l[1] >= '1' && l[1] <= '3';
        });
        // Stops here if there is no data record, because the iterator is dereferenced next.
        ASSERT_NE(first, lines.end());
        EXPECT_EQ((*first)[1], type);
        const FileImagesRead r = lorvane::readSrecFile(lines, srectest::atmega2560(), false);
        ASSERT_TRUE(r.images) << r.fault.detail << " line " << r.fault.line;
        EXPECT_TRUE(r.images->flash.present);
        EXPECT_EQ(firstMismatch(r.images->flash.bytes, image), -1);
        // Counted from address 0, so the offset is part of it: 0xFF00 + 700 = 65980 for
        // S2Across64K.
        EXPECT_EQ(r.images->flash.loadedLength, static_cast<int32_t>(s.offset + data.size()));
        // All offsets lie inside the flash, so no other memory may be touched.
        EXPECT_FALSE(r.images->eeprom.present);
        EXPECT_TRUE(r.images->fuses.empty());
        EXPECT_FALSE(r.images->lock);
    }
}

// The offsets sit at the edges of the address sizes. 0xFD00 + 700 = 65468 still fits in two bytes,
// 0xFF00 + 700 passes 65536, and 0x1FF00 + 700 passes 0x20000. The data at 262144 - 700 ends
// exactly on the last flash byte, so a larger pattern would no longer fit there.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SrecCatFiles,
    testing::Values(Shape{"S1WithHeaderAndCount", 2, 0, ""},
                    Shape{"S1DataOnly", 2, 0x100, "-data-only"},
                    Shape{"S1WithEndRecord", 2, 0xFD00,
                          "-execution-start-address=0 -disable=header"},
                    Shape{"S2Across64K", 3, 0xFF00, ""},
                    Shape{"S2NoCountWithEnd", 3, 0x1FF00,
                          "-disable=data-count -execution-start-address=0x1FF00"},
                    Shape{"S3AtTheFlashEnd", 4, 262144 - 700, "-execution-start-address=0"},
                    Shape{"S3DataOnly", 4, 0x20000, "-data-only"}),
    [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

// The directory is a macro set by the build. Wrapping it in std::string is what makes the + joins
// work.
std::vector<uint8_t> fixture(const char* name) {
    return readBytes(std::string(LORVANE_SREC_FIXTURES) + "/" + name);
}

// avr-objcopy's S-records of a whole build: flash (.text and .data after it),
// EEPROM at 0x810000, fuses, lock and the signature (stored reversed).
TEST(SrecObjcopyFiles, AWholeBuildFillsEveryMemory) {
    const std::vector<std::string> lines =
        readLines(std::string(LORVANE_SREC_FIXTURES) + "/fused.srec");
    const FileImagesRead r = lorvane::readSrecFile(lines, srectest::atmega328p(), false);
    ASSERT_TRUE(r.images) << r.fault.detail << " line " << r.fault.line;
    const lorvane::FileImages& m = *r.images;

    const std::vector<uint8_t> flash = fixture("flash.bin");
    // Guards the comparison below, which an empty or tiny fixture would pass without showing much.
    ASSERT_GT(flash.size(), 100u);
    // The size is the ATmega328P's whole flash; what the build leaves unused must read as 0xFF.
    std::vector<uint8_t> flashImage(32768, 0xFF);
    std::copy(flash.begin(), flash.end(), flashImage.begin());
    EXPECT_EQ(firstMismatch(m.flash.bytes, flashImage), -1);
    EXPECT_EQ(m.flash.loadedLength, static_cast<int32_t>(flash.size()));

    const std::vector<uint8_t> eeprom = fixture("eeprom.bin");
    // Checks the fixture itself first, since the later checks rely on it having 8 bytes.
    ASSERT_EQ(eeprom, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(m.eeprom.present);
    // The image covers the chip's full EEPROM, not only the 8 bytes in the file.
    EXPECT_EQ(m.eeprom.bytes.size(), 1024u);
    EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), m.eeprom.bytes.begin()));
    EXPECT_EQ(m.eeprom.bytes[8], 0xFF);
    // Counted from the start of the EEPROM, so the base 0x810000 is not in it.
    EXPECT_EQ(m.eeprom.loadedLength, 8);

    EXPECT_EQ(m.fuses, fixture("fuse.bin"));
    // In address order from 0x820000: low, high, then extended fuse.
    EXPECT_EQ(m.fuses, (std::vector<uint8_t>{0xE2, 0xD9, 0xFD}));
    ASSERT_TRUE(m.lock);
    // The lock is a single optional byte, wrapped in a vector to compare it with the file's
    // contents.
    EXPECT_EQ(std::vector<uint8_t>{*m.lock}, fixture("lock.bin"));
    // The file has 0F 95 1E from the lowest address up; the reader gives 1E 95 0F, so the fixture
    // is turned round before comparing.
    std::vector<uint8_t> signature = fixture("signature.bin");
    std::reverse(signature.begin(), signature.end());
    EXPECT_EQ(m.signature, signature);
    EXPECT_EQ(m.signature, (std::vector<uint8_t>{0x1E, 0x95, 0x0F}));
    EXPECT_TRUE(m.deviceName.empty());
}

// The EEPROM tool reads addresses from 0 as EEPROM addresses; a flash load
// of the same file puts it into flash.
TEST(SrecObjcopyFiles, TheEepromToolReadsEepromAddressesFromZero) {
    const std::vector<std::string> lines =
        readLines(std::string(LORVANE_SREC_FIXTURES) + "/eeprom.srec");
    // The last argument, true, selects the EEPROM tool's view, in which address 0 is the first
    // EEPROM byte.
    const FileImagesRead r = lorvane::readSrecFile(lines, srectest::atmega328p(), true);
    ASSERT_TRUE(r.images) << r.fault.detail;
    EXPECT_FALSE(r.images->flash.present);
    EXPECT_TRUE(r.images->eeprom.present);
    EXPECT_EQ(r.images->eeprom.loadedLength, 8);
    std::vector<uint8_t> image(1024, 0xFF);
    const std::vector<uint8_t> eeprom = fixture("eeprom.bin");
    std::copy(eeprom.begin(), eeprom.end(), image.begin());
    EXPECT_EQ(r.images->eeprom.bytes, image);

    // The same lines with only the flag changed, which shows that the flag and not the file
    // decides the memory.
    const FileImagesRead asFlash = lorvane::readSrecFile(lines, srectest::atmega328p(), false);
    ASSERT_TRUE(asFlash.images);
    EXPECT_TRUE(asFlash.images->flash.present);
    EXPECT_FALSE(asFlash.images->eeprom.present);
    EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), asFlash.images->flash.bytes.begin()));
}

// Where the data of a flash load and of the EEPROM tool may lie: each memory's
// first and last byte loads, the byte after it is refused with the address.
struct Placement {
    const char* name;
    lorvane::ChipMemories chip;
    // Handed to readSrecFile as its last argument.
    bool eepromTool;
    uint32_t address;
    std::size_t bytes;
    // None means that the record must load.
    FileImagesError error;
    // The first byte refused, which need not be where the record starts. PastFlashEnd puts 5 bytes
    // at 32764, so the fifth, at 32768, is the one reported. Rows that load leave it at 0 and it
    // is not looked at.
    uint32_t faultAddress;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

class SrecPlacement : public testing::TestWithParam<Placement> {};

TEST_P(SrecPlacement, DataLoadsOnlyInsideAMemory) {
    const Placement& p = GetParam();
    std::vector<uint8_t> data(p.bytes);
    // Gives 0x11, 0x22, 0x33 and so on. Up to the 16 bytes used here no two are alike, so shifted
    // or reversed data shows.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x11 * (i + 1));
    // The record under test is the third line, which the fault check below depends on. S3 is used
    // throughout because its 4 address bytes reach all the rows' addresses. The pair before it is
    // valid, so a refusal also shows that data already accepted is dropped.
    const std::vector<std::string> lines = {
        srectest::record('0', 2, 0, {'h', 'd', 'r'}),
        srectest::record('3', 4, 0, {0x01, 0x02}),  // a flash (or EEPROM) byte pair
        srectest::record('3', 4, p.address, data),
        srectest::record('7', 4, 0, {}),
    };
    const FileImagesRead r = lorvane::readSrecFile(lines, p.chip, p.eepromTool);
    if (p.error != FileImagesError::None) {
        EXPECT_FALSE(r.images);
        EXPECT_EQ(r.fault.error, p.error) << r.fault.detail;
        EXPECT_EQ(r.fault.address, p.faultAddress) << r.fault.detail;
        EXPECT_EQ(r.fault.line, 3u);
        // There are no images to look into after a refusal.
        return;
    }
    ASSERT_TRUE(r.images) << r.fault.detail;
    const lorvane::FileImages& m = *r.images;
    // Splits the address into a memory's base and the place inside it: 0x8103FC gives 0x810000 and
    // 0x3FC, which is 1020. Only rows that load get this far.
    const uint32_t base = p.address & 0xFFFF0000u;
    const std::size_t at = p.address - base;
    // Here the address is used as it is, either in flash or, for the tool, in EEPROM.
    if (p.eepromTool || p.address < p.chip.flashSize) {
        const lorvane::MemoryBytes& mem = p.eepromTool ? m.eeprom : m.flash;
        EXPECT_TRUE(
            std::equal(data.begin(), data.end(), mem.bytes.begin() + static_cast<long>(p.address)));
        // The pair at address 0 lies in the same memory, so the length is at least 2 whatever the
        // row adds.
        EXPECT_EQ(mem.loadedLength,
                  static_cast<int32_t>(std::max<std::size_t>(2, p.address + p.bytes)));
    } else if (base == lorvane::kElfEepromBase) {
        EXPECT_TRUE(m.eeprom.present);
        EXPECT_TRUE(
            std::equal(data.begin(), data.end(), m.eeprom.bytes.begin() + static_cast<long>(at)));
        // No minimum of 2 here: in a flash load the pair at address 0 went to flash, not to
        // EEPROM.
        EXPECT_EQ(m.eeprom.loadedLength, static_cast<int32_t>(at + p.bytes));
    } else if (base == lorvane::kElfFuseBase) {
        // Compares the size as well, so two fuses in the file give two and are not padded to the
        // chip's three.
        EXPECT_EQ(m.fuses, data);
    } else if (base == lorvane::kElfLockBase) {
        ASSERT_TRUE(m.lock);
        EXPECT_EQ(*m.lock, data[0]);
    } else {
        // What is left is the signature at 0x840000, which comes out reversed: 11 22 33 becomes 33
        // 22 11.
        EXPECT_EQ(m.signature, std::vector<uint8_t>(data.rbegin(), data.rend()));
    }
}

// The values are flash bytes, EEPROM bytes, number of fuses and whether there are lock bits.
constexpr lorvane::ChipMemories kNoEeprom = {1024, 0, 1, true};  // ATtiny10-like, no EEPROM
constexpr lorvane::ChipMemories kNoFuses = {8192, 512, 0, false};
constexpr FileImagesError kOk = FileImagesError::None;
constexpr FileImagesError kOutside = FileImagesError::OutsideMemory;

// Most limits come in pairs, one row ending on the last byte and one going a byte further. With
// 1024 bytes of EEPROM, 4 bytes at 0x810000 + 1020 fit and a fifth does not. A chip with some
// fuses reports TooManyFuses at the first one too many, while a chip with none reports
// FuseMisplaced. The tool does not translate 0x810000 to EEPROM address 0, so that address is
// outside for it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SrecPlacement,
    testing::Values(
        Placement{"FlashEnd", srectest::atmega328p(), false, 32768 - 4, 4, kOk, 0},
        Placement{"PastFlashEnd", srectest::atmega328p(), false, 32768 - 4, 5, kOutside, 32768},
        Placement{"BetweenFlashAndEeprom", srectest::atmega328p(), false, 0x800100, 2, kOutside,
                  0x800100},
        Placement{"EepromStart", srectest::atmega328p(), false, 0x810000, 16, kOk, 0},
        Placement{"EepromEnd", srectest::atmega328p(), false, 0x810000 + 1020, 4, kOk, 0},
        Placement{"PastEepromEnd", srectest::atmega328p(), false, 0x810000 + 1020, 5, kOutside,
                  0x810000 + 1024},
        Placement{"EepromOfAChipWithout", kNoEeprom, false, 0x810000, 1, kOutside, 0x810000},
        Placement{"ThreeFuses", srectest::atmega328p(), false, 0x820000, 3, kOk, 0},
        Placement{"LowAndHighFuse", srectest::atmega328p(), false, 0x820000, 2, kOk, 0},
        Placement{"FourthFuse", srectest::atmega328p(), false, 0x820000, 4,
                  FileImagesError::TooManyFuses, 0x820003},
        Placement{"SecondFuseOfAOneFuseChip", kNoEeprom, false, 0x820000, 2,
                  FileImagesError::TooManyFuses, 0x820001},
        Placement{"FuseOfAChipWithout", kNoFuses, false, 0x820000, 1,
                  FileImagesError::FuseMisplaced, 0x820000},
        Placement{"Lock", srectest::atmega328p(), false, 0x830000, 1, kOk, 0},
        Placement{"TwoLockBytes", srectest::atmega328p(), false, 0x830000, 2,
                  FileImagesError::FuseMisplaced, 0x830001},
        Placement{"LockOfAChipWithout", kNoFuses, false, 0x830000, 1,
                  FileImagesError::FuseMisplaced, 0x830000},
        Placement{"Signature", srectest::atmega328p(), false, 0x840000, 3, kOk, 0},
        Placement{"FourSignatureBytes", srectest::atmega328p(), false, 0x840000, 4, kOutside,
                  0x840003},
        Placement{"AboveEveryMemory", srectest::atmega328p(), false, 0x850000, 1, kOutside,
                  0x850000},
        Placement{"ToolEepromEnd", srectest::atmega328p(), true, 1024 - 8, 8, kOk, 0},
        Placement{"ToolPastEepromEnd", srectest::atmega328p(), true, 1024 - 8, 9, kOutside, 1024},
        Placement{"ToolAtTheFlatEepromAddress", srectest::atmega328p(), true, 0x810000, 1, kOutside,
                  0x810000},
        Placement{"ToolTakesNoFuses", srectest::atmega328p(), true, 0x820000, 1, kOutside,
                  0x820000}),
    [](const testing::TestParamInfo<Placement>& i) { return std::string(i.param.name); });

// The EEPROM tool on a chip without EEPROM: every byte lies outside.
TEST(SrecPlacementWhole, TheEepromToolOfAChipWithoutEepromLoadsNothing) {
    // Address 0 would be valid in the chip's 1024 bytes of flash, but the tool must not fall back
    // to it.
    const FileImagesRead r =
        lorvane::readSrecFile({srectest::record('1', 2, 0, {1})}, kNoEeprom, true);
    EXPECT_FALSE(r.images);
    EXPECT_EQ(r.fault.error, kOutside);
    EXPECT_EQ(r.fault.line, 1u);
}

// Records in any order and overlapping: the later one wins, as srec_cat's
// -multiple reads them.
TEST(SrecPlacementWhole, LaterRecordsWinAsSrecCatReadsThem) {
    // The third record covers bytes 2 and 3 of the first, leaving 1 2 7 7 5 6 at 0x40. The second
    // goes back to a lower address, so order in the file and order in memory differ. The S5 count
    // is 3 because overlapping records are counted in full.
    const std::vector<std::string> lines = {
        srectest::record('1', 2, 0x40, {1, 2, 3, 4, 5, 6}),
        srectest::record('1', 2, 0x00, {9, 9}),
        srectest::record('1', 2, 0x42, {7, 7}),
        srectest::record('5', 2, 3, {}),
    };
    const std::string path = scratchDir() + "overlap.srec";
    writeLines(path, lines);
    const std::string bin = path + ".bin";
    // -fill makes srec_cat's output start at 0 and run for 0x80 bytes with 0xFF in the gaps, as in
    // the reader's image, so the two can be compared byte by byte.
    sh(srecCat() + " -multiple '" + path + "' -motorola -fill 0xFF 0 0x80 -o '" + bin +
       "' -binary 2>/dev/null");
    const FileImagesRead r = lorvane::readSrecFile(lines, srectest::atmega328p(), false);
    ASSERT_TRUE(r.images) << r.fault.detail;
    const std::vector<uint8_t> oracle = readBytes(bin);
    ASSERT_EQ(oracle.size(), 0x80u);
    EXPECT_TRUE(std::equal(oracle.begin(), oracle.end(), r.images->flash.bytes.begin()));
    // Set by the highest byte loaded, 0x40 + 6, although the last data record ends earlier, at
    // 0x44.
    EXPECT_EQ(r.images->flash.loadedLength, 0x46);
}

}  // namespace
