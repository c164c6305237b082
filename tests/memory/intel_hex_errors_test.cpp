// Damaged and unusual HEX files: srec_cat's records with one thing broken,
// lines that do not start a record, records at and past the image end.
#include "hex_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

using namespace hextest;
using lorvane::HEX_CHECKSUM_ERROR;
using lorvane::HEX_END_RECORD;
using lorvane::HEX_LINES_RAN_OUT;
using lorvane::HEX_MISSING_COLON;

// Four 16-byte records at 0x00, 0x10, 0x20, 0x30 and the end record.
constexpr const char* kFourRecords =
    "P.bin -binary -crop 0 0x40 -o in.hex -intel -address-length=2 -obs=16";

// Makes in.hex in a scratch folder with srec_cat; returns its path.
std::string makeHex(const std::string& dir, const std::string& srecArgs) {
    writeBytes(dir + "P.bin", pattern(0x30000, 99));
    sh("cd '" + dir + "' && " + srecCat() + " " + srecArgs);
    return dir + "in.hex";
}

uint8_t checksumOf(const std::string& line) {
    return static_cast<uint8_t>(std::stoul(line.substr(line.size() - 2), nullptr, 16));
}

std::string hexByte(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// --- checksums ---------------------------------------------------------------

struct ChecksumCase {
    const char* name;
    const char* make;
    std::size_t line;    // 1-based line whose checksum is changed
    uint32_t address;    // its effective address
    std::size_t stored;  // data bytes stored before it, from address `storedFrom`
    uint32_t storedFrom;
};

void PrintTo(const ChecksumCase& c, std::ostream* os) {
    *os << c.name;
}

class BadChecksum : public testing::TestWithParam<ChecksumCase> {};

TEST_P(BadChecksum, StopsWithFieldAndExpectedValue) {
    const ChecksumCase& c = GetParam();
    const std::string dir = scratchDir();
    const std::string hex = makeHex(dir, c.make);
    std::vector<std::string> lines = readLines(hex);
    const std::vector<uint8_t> full = oracleImage(hex, 0x20000);
    std::string& bad = lines[c.line - 1];
    const uint8_t right = checksumOf(bad);
    bad = bad.substr(0, bad.size() - 2) + hexByte(right + 1u);

    Decoded d = decode(lines, 0x20000);
    EXPECT_EQ(d.outcome.result, HEX_CHECKSUM_ERROR);
    EXPECT_EQ(d.outcome.line, c.line);
    EXPECT_EQ(d.outcome.address, c.address);
    EXPECT_EQ(d.outcome.checksumField, static_cast<uint8_t>(right + 1u));
    EXPECT_EQ(d.outcome.checksumExpected, right);
    // Earlier records stay; the bad one and later ones store nothing.
    std::vector<uint8_t> expected(0x20000, 0xFF);
    std::copy(full.begin() + c.storedFrom, full.begin() + c.storedFrom + c.stored,
              expected.begin() + c.storedFrom);
    EXPECT_EQ(firstMismatch(d.image, expected), -1);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(c.storedFrom + c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadChecksum,
    testing::Values(ChecksumCase{"third_data_record", kFourRecords, 3, 0x20, 0x20, 0},
                    ChecksumCase{"linear_base_in_the_address",
                                 "P.bin -binary -crop 0 0x30 -offset 0x10000 -o in.hex -intel "
                                 "-address-length=4 -obs=16",
                                 3, 0x10010, 0x10, 0x10000},
                    ChecksumCase{"segment_base_in_the_address",
                                 "P.bin -binary -crop 0 0x30 -offset 0x10000 -o in.hex -intel "
                                 "-address-length=3 -obs=16",
                                 3, 0x10010, 0x10, 0x10000},
                    ChecksumCase{"extended_linear_record",
                                 "P.bin -binary -crop 0 0x30 -offset 0x10000 -o in.hex -intel "
                                 "-address-length=4 -obs=16",
                                 1, 0x10000, 0, 0}),
    [](const testing::TestParamInfo<ChecksumCase>& info) { return std::string(info.param.name); });

// The end record's checksum is not tested: a wrong one still ends the file.
TEST(BadChecksumOnEnd, EndRecordEndsTheFileAnyway) {
    const std::string dir = scratchDir();
    const std::string hex = makeHex(dir, kFourRecords);
    std::vector<std::string> lines = readLines(hex);
    ASSERT_EQ(lines[4], ":00000001FF");
    lines[4] = ":00000001EE";
    Decoded d = decode(lines, 0x100);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.line, 5u);
    EXPECT_EQ(d.outcome.loadedLength, 0x40);
}

// --- characters that are not hexadecimal -------------------------------------

struct NonHexCase {
    const char* name;
    const char* make;  // srec_cat arguments, or "" for the line alone
    std::size_t line;  // 1-based line changed
    std::size_t pos;   // first character replaced
    const char* with;  // replacement text (same length), or the whole line
    uint32_t address;
    bool valuesAgree;  // the converted fields give the right checksum
};

void PrintTo(const NonHexCase& c, std::ostream* os) {
    *os << c.name;
}

class NonHexField : public testing::TestWithParam<NonHexCase> {};

// Decided: a record with any non-hexadecimal character in the fields its
// length covers is a checksum error, even when the values the characters
// convert to would give the right checksum.
TEST_P(NonHexField, IsACheckSumError) {
    const NonHexCase& c = GetParam();
    std::vector<std::string> lines;
    if (*c.make) {
        const std::string dir = scratchDir();
        lines = readLines(makeHex(dir, c.make));
        ASSERT_GE(lines.size(), c.line);
        lines[c.line - 1].replace(c.pos, std::string(c.with).size(), c.with);
    } else {
        lines = {c.with};
    }
    Decoded d = decode(lines, 0x1000);
    EXPECT_EQ(d.outcome.result, HEX_CHECKSUM_ERROR);
    EXPECT_EQ(d.outcome.line, c.line);
    EXPECT_EQ(d.outcome.address, c.address);
    EXPECT_EQ(d.outcome.checksumField == d.outcome.checksumExpected, c.valuesAgree);
    // Records before the bad line are stored, the bad one is not.
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(16 * (c.line - 1)));
    for (std::size_t i = 16 * (c.line - 1); i < d.image.size(); ++i)
        ASSERT_EQ(d.image[i], 0xFF) << "byte " << i << " stored";
}

constexpr const char* kErased =
    "-generate 0 0x30 -constant 0xFF -o in.hex -intel -address-length=2 -obs=16";
constexpr const char* kZeros =
    "-generate 0 0x30 -constant 0x00 -o in.hex -intel -address-length=2 -obs=16";

INSTANTIATE_TEST_SUITE_P(
    Table, NonHexField,
    testing::Values(
        // "FG" converts to all ones, whose low byte is the 0xFF it replaces.
        NonHexCase{"letter_past_f_in_data_agrees", kErased, 2, 9, "FG", 0x10, true},
        // " 0" converts to 0, the value it replaces.
        NonHexCase{"space_in_data_agrees", kZeros, 2, 11, " 0", 0x10, true},
        NonHexCase{"x_in_data", kFourRecords, 3, 15, "x", 0x20, false},
        // A count of all ones is cut to 255 bytes, read as far as the line
        // reaches.
        NonHexCase{"count_not_hex", kFourRecords, 2, 1, "1G", 0x10, false},
        // "00-0" converts to 0: the message gives the converted address.
        NonHexCase{"address_not_hex", kFourRecords, 2, 3, "00-0", 0x0000, false},
        NonHexCase{"checksum_not_hex", kFourRecords, 2, 41, "Z", 0x10, false},
        // A type field " 0" converts to data type 0; the sums agree.
        NonHexCase{"type_not_hex_agrees", "", 1, 0, ":000000 000", 0x0000, true},
        NonHexCase{"end_type_not_hex", "", 1, 0, ":0000000!FF", 0x0000, false},
        NonHexCase{"linear_base_not_hex_agrees", "", 1, 0, ":0200000400 0FA", 0x0000, true},
        // A line cut short: its missing fields are 0.
        NonHexCase{"short_line", "", 1, 0, ":1000", 0x0000, false}),
    [](const testing::TestParamInfo<NonHexCase>& info) { return std::string(info.param.name); });

// --- records cut short --------------------------------------------------------

struct CutCase {
    const char* name;
    uint8_t type;
    uint16_t address;
    std::vector<uint8_t> data;  // of the whole record
    std::size_t keep;           // characters of the whole record kept
    uint8_t checksumField;      // as the cut line gives it
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutShort : public testing::TestWithParam<CutCase> {};

// Missing characters read as 0 and would make each of these sums agree:
// a record that ends before its checksum field is refused all the same.
TEST_P(CutShort, IsACheckSumErrorOfItsLine) {
    const CutCase& c = GetParam();
    const std::string dir = scratchDir();
    std::vector<std::string> lines = readLines(makeHex(dir, kFourRecords));
    const std::vector<uint8_t> full = oracleImage(dir + "in.hex", 0x100);
    const std::string cut = intelRecord(c.type, c.address, c.data).substr(0, c.keep);
    lines.insert(lines.begin() + 2, cut);

    Decoded d = decode(lines, 0x100);
    EXPECT_EQ(d.outcome.result, HEX_CHECKSUM_ERROR) << cut;
    EXPECT_EQ(d.outcome.line, 3u);
    EXPECT_EQ(d.outcome.address, c.address);
    EXPECT_EQ(d.outcome.checksumField, c.checksumField);
    EXPECT_EQ(d.outcome.loadedLength, 0x20);
    for (std::size_t i = 0; i < d.image.size(); ++i)
        ASSERT_EQ(d.image[i], i < 0x20 ? full[i] : 0xFF) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutShort,
    testing::Values(
        // 10 + 00 + 80 + 00 + 70 = 0x100: the fifteen bytes after it, and the
        // checksum, would be 0.
        CutCase{"after_the_first_data_byte",
                0x00,
                0x0080,
                {0x70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                11,
                0},
        // 04 + 00 + 80 + 00 + 7C = 0x100.
        CutCase{"without_its_checksum", 0x00, 0x0080, {0x7C, 0x00, 0x00, 0x00}, 17, 0},
        // The checksum is 00; its first digit alone reads as 0.
        CutCase{"half_a_checksum", 0x00, 0x0080, {0x7F}, 12, 0},
        CutCase{"colon_alone", 0x00, 0x0000, {}, 1, 0},
        // The type field's last digit missing.
        CutCase{"header_cut_in_its_type", 0x00, 0x0000, {}, 8, 0}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// --- lines that do not start a record ----------------------------------------

struct ColonCase {
    const char* name;
    std::size_t line;      // 1-based line replaced
    const char* text;      // the line inserted, or nullptr: a space put before it
    const char* expected;  // first character reported
};

void PrintTo(const ColonCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingColon : public testing::TestWithParam<ColonCase> {};

TEST_P(MissingColon, StopsAndReportsTheFirstCharacter) {
    const ColonCase& c = GetParam();
    const std::string dir = scratchDir();
    const std::string hex = makeHex(dir, kFourRecords);
    std::vector<std::string> lines = readLines(hex);
    const std::vector<uint8_t> full = oracleImage(hex, 0x100);
    if (c.text == nullptr) {
        lines[c.line - 1] = " " + lines[c.line - 1];
    } else {
        lines.insert(lines.begin() + static_cast<long>(c.line) - 1, c.text);
    }
    Decoded d = decode(lines, 0x100);
    EXPECT_EQ(d.outcome.result, HEX_MISSING_COLON);
    EXPECT_EQ(d.outcome.line, c.line);
    EXPECT_EQ(d.outcome.firstCharacter, std::string(c.expected));
    const std::size_t stored = 16 * (c.line - 1);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(stored));
    for (std::size_t i = 0; i < d.image.size(); ++i)
        ASSERT_EQ(d.image[i], i < stored ? full[i] : 0xFF) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingColon,
    testing::Values(ColonCase{"empty_line", 3, "", ""},
                    ColonCase{"carriage_return_alone", 2, "\r", ""},
                    ColonCase{"leading_space", 2, nullptr, " "},
                    ColonCase{"first_line", 1, "S00600004844521B", "S"},
                    ColonCase{"chinese", 4, "\xE4\xBD\xA0\xE5\xA5\xBD:1000", "\xE4\xBD\xA0"},
                    ColonCase{"cut_utf8_sequence", 2, "\xE4\xBD", "\xE4\xBD"},
                    ColonCase{"stray_continuation_byte", 2, "\x80:10", "\x80"}),
    [](const testing::TestParamInfo<ColonCase>& info) { return std::string(info.param.name); });

// --- carriage returns --------------------------------------------------------

// Decided: carriage returns at the end of a line are dropped, so a CRLF file
// cut at LF only decodes as the same file cut at CRLF, errors included.
TEST(CarriageReturns, TrailingOnesAreDropped) {
    const std::string dir = scratchDir();
    std::vector<std::string> lines = readLines(makeHex(dir, kFourRecords));
    lines[2] = lines[2].substr(0, lines[2].size() - 2) + "00";  // a wrong checksum
    std::vector<std::string> withCr = lines;
    for (std::string& l : withCr) l += "\r";
    withCr[1] += "\r";  // CR CR LF, as a file converted twice has

    Decoded plain = decode(lines, 0x100);
    Decoded cr = decode(withCr, 0x100);
    EXPECT_EQ(cr.outcome.result, HEX_CHECKSUM_ERROR);
    EXPECT_EQ(cr.outcome.line, 3u);
    EXPECT_EQ(cr.outcome.result, plain.outcome.result);
    EXPECT_EQ(cr.outcome.checksumField, plain.outcome.checksumField);
    EXPECT_EQ(cr.outcome.checksumExpected, plain.outcome.checksumExpected);
    EXPECT_EQ(cr.outcome.loadedLength, 0x20);
    EXPECT_EQ(cr.image, plain.image);

    // A record cut short just before its CR: the CR is not taken for part of
    // a field, and the record is refused as it is without the CR.
    Decoded cut = decode({":0400000001\r", ":00000001FF\r"}, 16);
    Decoded cutPlain = decode({":0400000001", ":00000001FF"}, 16);
    EXPECT_EQ(cut.outcome.result, HEX_CHECKSUM_ERROR);
    EXPECT_EQ(cut.outcome.line, 1u);
    EXPECT_EQ(cut.outcome.checksumField, cutPlain.outcome.checksumField);
    EXPECT_EQ(cut.outcome.checksumExpected, cutPlain.outcome.checksumExpected);
}

// --- the image end -----------------------------------------------------------

TEST(ImageEnd, RecordEndingAtTheEndIsStored) {
    const std::string dir = scratchDir();
    const std::string hex =
        makeHex(dir, "P.bin -binary -crop 0 0x20 -offset 0xFFE0 -o in.hex -intel -obs=16");
    Decoded d = decode(readLines(hex), 0x10000);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, 0x10000);
    EXPECT_EQ(d.outcome.bytesBeyondImage, 0u);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(hex, 0x10000)), -1);
}

struct BeyondCase {
    const char* name;
    const char* make;
    std::size_t imageSize;
    std::size_t beyond;  // data bytes at or past the image end
    int32_t loadedLength;
};

void PrintTo(const BeyondCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordBeyondImage : public testing::TestWithParam<BeyondCase> {};

// Nothing is stored past the end, everything inside is, and the file is read
// to its end record.
TEST_P(RecordBeyondImage, StoresWhatIsInsideAndCountsTheRest) {
    const BeyondCase& c = GetParam();
    const std::string dir = scratchDir();
    const std::string hex = makeHex(dir, c.make);
    const std::vector<std::string> lines = readLines(hex);
    Decoded d = decode(lines, c.imageSize);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.line, lines.size());
    EXPECT_EQ(d.outcome.bytesBeyondImage, c.beyond);
    EXPECT_EQ(d.outcome.loadedLength, c.loadedLength);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(hex, c.imageSize)), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordBeyondImage,
    testing::Values(
        // 0xFFE0, 0xFFF0, base 1, then records at 0x10000 and 0x10010.
        BeyondCase{"linear_at_64k",
                   "P.bin -binary -crop 0 0x40 -offset 0xFFE0 -o in.hex -intel "
                   "-address-length=4 -obs=16",
                   0x10000, 0x20, 0x10000},
        BeyondCase{"segment_at_64k",
                   "P.bin -binary -crop 0 0x40 -offset 0xFFE0 -o in.hex -intel "
                   "-address-length=3 -obs=16",
                   0x10000, 0x20, 0x10000},
        BeyondCase{"linear_beyond_64k",
                   "P.bin -binary -crop 0 0x10 -offset 0x12340 -o in.hex "
                   "-intel -address-length=4 -obs=16",
                   0x10000, 0x10, 0},
        // Data inside, then two blocks beyond.
        BeyondCase{"inside_then_beyond_twice",
                   "P.bin -binary -crop 0 0x10 -offset 0x12340 P.bin -binary -crop 0x20 0x30 "
                   "P.bin -binary -crop 0x40 0x50 -offset 0x20000 -o in.hex -intel "
                   "-address-length=4 -obs=16",
                   0x10000, 0x20, 0x30},
        // A device without EEPROM: its image has no bytes at all.
        BeyondCase{"empty_image", "P.bin -binary -crop 0 0x10 -o in.hex -intel -obs=16", 0, 0x10,
                   0}),
    [](const testing::TestParamInfo<BeyondCase>& info) { return std::string(info.param.name); });

// As a bootloader build that runs 20 bytes over a 32 KB flash has it: two
// records at 0x8000, then a record that puts a version word at 0x7FFE over
// code. Nothing lands past the end, and the later bytes win at 0x7FFE.
TEST(ImageEnd, RecordsPastTheEndThenALaterOneBelowIt) {
    const std::string dir = scratchDir();
    std::vector<std::string> lines =
        readLines(makeHex(dir,
                          "P.bin -binary -crop 0 0x34 -offset 0x7FE0 -o in.hex -intel "
                          "-address-length=2 -obs=16"));
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(lines[2].substr(0, 7), ":108000");
    const std::vector<uint8_t> code = readBytes(dir + "P.bin");
    ASSERT_NE(code[0x1E], 0x04);
    lines.insert(lines.end() - 1, intelRecord(0x00, 0x7FFE, {0x04, 0x04}));
    const std::string file = dir + "over.hex";
    writeLines(file, lines);

    Decoded d = decode(lines, 0x8000);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.line, 6u);
    EXPECT_EQ(d.outcome.bytesBeyondImage, 20u);
    EXPECT_EQ(d.outcome.loadedLength, 0x8000);
    EXPECT_EQ(d.image[0x7FE0], code[0]);
    EXPECT_EQ(d.image[0x7FFD], code[0x1D]);
    EXPECT_EQ(d.image[0x7FFE], 0x04);
    EXPECT_EQ(d.image[0x7FFF], 0x04);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(file, 0x8000)), -1);
}

// A 255-byte record from 0xFF80 runs 0x7F bytes past a 64 KB image: the part
// inside is stored, the rest counted, and the records after it still load.
TEST(ImageEnd, LongRecordAcrossTheEndStoresThePartInside) {
    const std::string dir = scratchDir();
    std::vector<uint8_t> data = pattern(255, 5);
    const std::string low =
        makeHex(dir, "P.bin -binary -crop 0 0x20 -offset 0x100 -o in.hex -intel -obs=16");
    std::vector<std::string> lines = {intelRecord(0x04, 0, {0x00, 0x00}),
                                      intelRecord(0x00, 0xFF80, data)};
    std::vector<std::string> after = readLines(low);
    lines.insert(lines.end(), after.begin(), after.end());
    const std::string file = dir + "across.hex";
    writeLines(file, lines);

    Decoded d = decode(lines, 0x10000);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, 0x10000);
    EXPECT_EQ(d.outcome.bytesBeyondImage, 0x7Fu);
    EXPECT_EQ(firstMismatch(d.image, oracleImage(file, 0x10000)), -1);
    EXPECT_EQ(d.image[0xFF80], data[0]);
    EXPECT_EQ(d.image[0xFFFF], data[0x7F]);
    EXPECT_EQ(d.image[0x100], readBytes(dir + "P.bin")[0]);
}

// Decided: in segment mode a record runs on past offset 0xFFFF of its
// segment (load address + 16 x base); srec_cat would wrap it round to the
// segment's start. No tool writes such a record.
TEST(ImageEnd, SegmentRecordRunsOnPastTheSegmentOffsetEnd) {
    std::vector<uint8_t> data(16);
    for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    Decoded d =
        decode({intelRecord(0x02, 0, {0x10, 0x00}), intelRecord(0x00, 0xFFF8, data)}, 0x30000);
    EXPECT_EQ(d.outcome.result, HEX_LINES_RAN_OUT);
    EXPECT_EQ(d.outcome.loadedLength, 0x20008);
    EXPECT_EQ(d.image[0x1FFF8], 0xA0);
    EXPECT_EQ(d.image[0x20007], 0xAF);
    EXPECT_EQ(d.image[0x10000], 0xFF);
}

// The mode is that of the last extended address record; each base keeps
// its value.
TEST(AddressModes, LastExtendedRecordDecidesEachBaseKeepsItsValue) {
    Decoded d = decode({intelRecord(0x04, 0, {0x00, 0x02}),  // linear 0x20000
                        intelRecord(0x02, 0, {0x10, 0x00}),  // segment 0x10000
                        intelRecord(0x00, 0x0010, {0x11}),   // 0x10010
                        intelRecord(0x04, 0, {0x00, 0x02}),  // linear again
                        intelRecord(0x00, 0x0010, {0x22}),   // 0x20010
                        intelRecord(0x02, 0, {0x00, 0x10}),  // segment 0x100
                        intelRecord(0x00, 0x0010, {0x33})},  // 0x110
                       0x30000);
    EXPECT_EQ(d.outcome.result, HEX_LINES_RAN_OUT);
    EXPECT_EQ(d.image[0x10010], 0x11);
    EXPECT_EQ(d.image[0x20010], 0x22);
    EXPECT_EQ(d.image[0x110], 0x33);
    EXPECT_EQ(d.outcome.loadedLength, 0x20011);
}

// --- the loaded length -------------------------------------------------------

TEST(LoadedLength, NotSetWithoutData) {
    Decoded d = decode({":00000001FF"}, 64);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, 0);

    // Decided: a data record of length 0 stores nothing and sets nothing,
    // wherever it starts.
    for (uint16_t at : {0x0030, 0x0040, 0x1000}) {
        d = decode({intelRecord(0x00, at, {}), ":00000001FF"}, 64);
        EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
        EXPECT_EQ(d.outcome.loadedLength, 0);
        EXPECT_EQ(d.outcome.bytesBeyondImage, 0u);
    }

    // Data only beyond the image sets nothing either.
    d = decode({intelRecord(0x00, 0x0040, {1, 2}), ":00000001FF"}, 64);
    EXPECT_EQ(d.outcome.result, HEX_END_RECORD);
    EXPECT_EQ(d.outcome.loadedLength, 0);
    EXPECT_EQ(d.outcome.bytesBeyondImage, 2u);
    EXPECT_EQ(d.image, std::vector<uint8_t>(64, 0xFF));

    // No lines at all.
    d = decode({}, 64);
    EXPECT_EQ(d.outcome.result, HEX_LINES_RAN_OUT);
    EXPECT_EQ(d.outcome.line, 0u);
    EXPECT_EQ(d.outcome.loadedLength, 0);
}

}  // namespace
