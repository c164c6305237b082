// Damaged and unusual S-record files: each fault loads nothing and names its
// line; the unusual files that are still whole load as srec_cat reads them.
#include "memory/srec_file.h"

#include <gtest/gtest.h>

#include <ostream>

#include "hex_fixture.h"
#include "srec_record.h"

namespace {

using lorvane::FileImagesError;
using lorvane::FileImagesRead;
using srectest::record;

// Counts the text as address 0 plus 'f' and 'w', giving S00500006677 and the checksum 1D.
const std::string kHeader = record('0', 2, 0, {'f', 'w'});
// The bytes 07 00 10 DE AD BE EF add up to 0x34F, so the inverted low byte, B0, ends the line.
// Starting at 0x10 rather than 0 leaves erased flash on both sides of the data, which the tests of
// whole files look at.
const std::string kData = record('1', 2, 0x10, {0xDE, 0xAD, 0xBE, 0xEF});  // "S1070010DEADBEEF..."
const std::string kEnd = record('9', 2, 0, {});

struct Fault {
    const char* name;
    // The text lines as readSrecFile takes them, without "\n"; a "\r" may still be there.
    std::vector<std::string> lines;
    FileImagesError error;
    // Counted from 1. It is 0 when no single line is to blame: an empty file, or a gap in the
    // fuses or signature that shows only once all records are known.
    std::size_t line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Fault.
// Without it a failing case is printed as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class SrecFaults : public testing::TestWithParam<Fault> {};

TEST_P(SrecFaults, LoadNothingAndNameTheLine) {
    const Fault& f = GetParam();
    // The last argument, false, asks for a flash load, so kData's address 0x10 is a flash address.
    const FileImagesRead r = lorvane::readSrecFile(f.lines, srectest::atmega328p(), false);
    // The records before the fault are valid in many cases, yet no partly filled image may come
    // back.
    EXPECT_FALSE(r.images);
    EXPECT_EQ(r.fault.error, f.error) << r.fault.detail;
    EXPECT_EQ(r.fault.line, f.line) << r.fault.detail;
    EXPECT_FALSE(r.fault.detail.empty());
}

// Overwrites as many characters as `text` has, so the length still agrees with the count byte and
// only the changed character is wrong. In kData, index 1 is the type, 5 an address digit and 9 the
// second digit of the first data byte. The line is taken by value, so the constant stays as it is.
std::string with(std::string line, std::size_t at, const std::string& text) {
    return line.replace(at, text.size(), text);
}

constexpr FileImagesError kMalformed = FileImagesError::Malformed;

// Each row breaks one rule where it can. "S1020000" really has the 2 bytes it counts, but an S1
// needs at least 3: two of address and a checksum. S6CountWrong gives 0x10002 for 2 records, so a
// comparison of the low 16 bits alone would let it pass. In S5CountTooHigh the header is not
// counted, which leaves 1 data record against 2. FirstFaultWins starts at 0x7FFF, the last flash
// byte, so its second byte falls on 0x8000, outside.
INSTANTIATE_TEST_SUITE_P(
    Files, SrecFaults,
    testing::Values(
        Fault{"WrongChecksum",
              {kHeader, kData, record('1', 2, 0x14, {1, 2}, 1), kEnd},
              FileImagesError::Checksum,
              3},
        Fault{"WrongChecksumOfTheHeader",
              {record('0', 2, 0, {'x'}, -1), kData},
              FileImagesError::Checksum,
              1},
        Fault{"WrongChecksumOfTheEnd",
              {kData, record('9', 2, 0, {}, 2)},
              FileImagesError::Checksum,
              2},
        Fault{"LetterInTheData", {kHeader, with(kData, 9, "G"), kEnd}, kMalformed, 2},
        Fault{"SpaceInTheAddress", {kData, with(kData, 5, " ")}, kMalformed, 2},
        Fault{"LowerCaseS", {kData, "s" + kData.substr(1)}, kMalformed, 2},
        Fault{"TypeNotADigit", {kData, with(kData, 1, "X")}, kMalformed, 2},
        Fault{"TypeFourIsReserved", {kData, record('4', 2, 0, {1})}, kMalformed, 2},
        Fault{"CutShortAfterTheType", {kData, "S1"}, kMalformed, 2},
        Fault{"OneCountDigit", {kData, "S10"}, kMalformed, 2},
        Fault{"CountLongerThanTheLine", {kData, kData.substr(0, kData.size() - 2)}, kMalformed, 2},
        Fault{"CountShorterThanTheLine", {kData, kData + "00"}, kMalformed, 2},
        Fault{"OddDigitAtTheEnd", {kData, kData + "0"}, kMalformed, 2},
        Fault{"TrailingSpace", {kData + " "}, kMalformed, 1},
        Fault{"CountTooSmallForTheAddress", {"S1020000"}, kMalformed, 1},
        Fault{"S3CountTooSmallForItsAddress", {"S30400000000"}, kMalformed, 1},
        Fault{"NotARecordLater", {kHeader, kData, ":00000001FF"}, kMalformed, 3},
        Fault{"NotARecordFirst", {":00000001FF"}, FileImagesError::NotThisFormat, 1},
        Fault{"Nothing", {}, FileImagesError::NotThisFormat, 0},
        Fault{"OnlyBlankLines", {"", "\r"}, FileImagesError::NotThisFormat, 0},
        Fault{"BlankLineBeforeMoreRecords", {kHeader, "", kData, kEnd}, kMalformed, 2},
        Fault{"RecordAfterTheEnd", {kData, kEnd, kData}, kMalformed, 3},
        Fault{"S5CountTooLow",
              {kData, kData, record('5', 2, 1, {}), kEnd},
              FileImagesError::CountMismatch,
              3},
        Fault{"S5CountTooHigh",
              {kHeader, kData, record('5', 2, 2, {})},
              FileImagesError::CountMismatch,
              3},
        Fault{"S6CountWrong",
              {kData, kData, record('6', 3, 0x10002, {})},
              FileImagesError::CountMismatch,
              3},
        Fault{"S5WithData", {kData, record('5', 2, 1, {0})}, kMalformed, 2},
        Fault{"S9WithData", {kData, record('9', 2, 0, {0})}, kMalformed, 2},
        Fault{"FuseGap",
              {kData, record('2', 3, 0x820001, {0xD9})},
              FileImagesError::FuseMisplaced,
              0},
        Fault{
            "SignatureOfTwoBytes", {kData, record('2', 3, 0x840000, {0x0F, 0x95})}, kMalformed, 0},
        // The line at fault is the first: a bad record after it is not reached.
        Fault{"FirstFaultWins",
              {kData, record('1', 2, 0x7FFF, {1, 2}), record('1', 2, 0, {1}, 1)},
              FileImagesError::OutsideMemory,
              2}),
    [](const testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

// Files that are unusual but whole: what they hold loads.
struct Whole {
    const char* name;
    // Must put DE AD BE EF at 0x10 and nothing else, because one set of checks serves all the
    // rows.
    std::vector<std::string> lines;
};

void PrintTo(const Whole& w, std::ostream* os) {
    *os << w.name;
}

class SrecWholeFiles : public testing::TestWithParam<Whole> {};

TEST_P(SrecWholeFiles, LoadTheSameBytes) {
    // Again a flash load, so a data record of any address size lands in flash.
    const FileImagesRead r = lorvane::readSrecFile(GetParam().lines, srectest::atmega328p(), false);
    // Has to be an ASSERT: the lines below dereference the images.
    ASSERT_TRUE(r.images) << r.fault.detail << " line " << r.fault.line;
    const std::vector<uint8_t>& flash = r.images->flash.bytes;
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x10, flash.begin() + 0x14),
              (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    // The length runs from address 0 to the end of the data, 0x10 + 4, and not just over the 4
    // bytes loaded. The empty record at 0x7FFF in one of the rows must not stretch it.
    EXPECT_EQ(r.images->flash.loadedLength, 0x14);
    // The neighbours on both sides keep the erased value 0xFF, so nothing was written too early or
    // too far.
    EXPECT_EQ(flash[0x0F], 0xFF);
    EXPECT_EQ(flash[0x14], 0xFF);
}

// Starts at index 2 to leave the "S" and the type alone, since a lower-case "s" is a fault of its
// own; only the hex digits change.
std::string lower(std::string s) {
    for (std::size_t i = 2; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(s[i]));
    return s;
}

// Count records hold the number of data records so far: CountAfterEachRecord has 1 after the first
// and 2 after the second, once as S5 and once as S6. A data record without data counts too, hence
// the 2 in EmptyDataRecordCounts. The end record need not match the address size of the data, and
// a lone "\r" is a blank line.
INSTANTIATE_TEST_SUITE_P(
    Files, SrecWholeFiles,
    testing::Values(Whole{"Plain", {kHeader, kData, record('5', 2, 1, {}), kEnd}},
                    Whole{"CrLf", {kHeader + "\r", kData + "\r", kEnd + "\r"}},
                    Whole{"BlankLinesAtTheEnd", {kHeader, kData, kEnd, "", "\r", ""}},
                    Whole{"NoHeaderNoCountNoEnd", {kData}},
                    Whole{"LowerCaseDigits", {lower(kHeader), lower(kData), lower(kEnd)}},
                    Whole{"EmptyDataRecordCounts",
                          {kData, record('1', 2, 0x7FFF, {}), record('5', 2, 2, {}), kEnd}},
                    Whole{"S2DataWithAnS9End",
                          {record('2', 3, 0x10, {0xDE, 0xAD, 0xBE, 0xEF}), kEnd}},
                    Whole{"TwoHeaders", {kHeader, kData, kHeader, kEnd}},
                    Whole{"CountAfterEachRecord",
                          {kData, record('5', 2, 1, {}), kData, record('6', 3, 2, {}), kEnd}}),
    [](const testing::TestParamInfo<Whole>& i) { return std::string(i.param.name); });

// The records built here are those srec_cat writes for the same bytes.
TEST(SrecRecords, TheTestRecordsAreSrecCats) {
    const std::string dir = hextest::scratchDir();
    hextest::writeBytes(dir + "d.bin", {0xDE, 0xAD, 0xBE, 0xEF});
    // The offset puts the bytes at kData's address. The header is turned off because srec_cat
    // would write its own text there, and the start address 0 brings the S9 line that equals kEnd.
    hextest::sh("cd '" + dir + "' && " + hextest::srecCat() +
                " d.bin -binary -offset 0x10 -o d.srec -motorola -disable=header "
                "-execution-start-address=0");
    // Compares whole lines as text, so the count, digit case and checksum made by record() are all
    // held against srec_cat's.
    EXPECT_EQ(hextest::readLines(dir + "d.srec"),
              (std::vector<std::string>{kData, record('5', 2, 1, {}), kEnd}));
    // A file srec_cat reads without complaint, also with every fault above fixed.
    hextest::writeLines(dir + "plain.srec", {kHeader, kData, record('5', 2, 1, {}), kEnd});
    // Only success matters here, so the binary output is thrown away.
    EXPECT_TRUE(hextest::sh(hextest::srecCat() + " '" + dir +
                            "plain.srec' -motorola -o /dev/null -binary"));
}

}  // namespace
