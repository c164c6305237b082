// Well-formed HEX files made by srec_cat, some reshaped the ways real files
// differ (order, case, line ends, missing or extra records), decoded and
// compared with what srec_cat itself reads from the unchanged file.
#include "hex_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>

namespace {

using namespace hextest;

enum class Reshape {
    kNone,
    kReverseDataRecords,   // every record but the end record, last first
    kDropEndRecord,        // the end record removed
    kDataAfterEnd,         // a second file's records after the end record
    kLowerCase,            // hexadecimal digits in lower case
    kCrLfKept,             // CRLF line ends, lines cut at LF only
    kStartRecordInMiddle,  // the type 3 or 5 record moved between data records
    kOtherTypes,           // records of types 6 and 0xA5 among the data
};

struct GeneratedCase {
    const char* name;
    // srec_cat arguments making in.hex from P.bin (a pseudo-random 192 KB).
    const char* make;
    std::size_t imageSize;
    Reshape reshape;
    int result;
};

void PrintTo(const GeneratedCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> reshaped(std::vector<std::string> lines, Reshape how,
                                  const std::string& dir) {
    switch (how) {
        case Reshape::kNone:
        case Reshape::kCrLfKept:
            break;
        case Reshape::kReverseDataRecords:
            std::reverse(lines.begin(), lines.end() - 1);
            break;
        case Reshape::kDropEndRecord:
            EXPECT_EQ(lines.back(), ":00000001FF");
            lines.pop_back();
            break;
        case Reshape::kDataAfterEnd: {
            sh("cd '" + dir + "' && " + srecCat() +
               " -generate 0 0x40 -constant 0x5A -o after.hex -intel -obs=16");
            std::vector<std::string> after = readLines(dir + "after.hex");
            lines.insert(lines.end(), after.begin(), after.end());
            break;
        }
        case Reshape::kLowerCase:
            for (std::string& l : lines) {
                for (char& c : l)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            break;
        case Reshape::kStartRecordInMiddle: {
            auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.compare(7, 2, "03") == 0 || l.compare(7, 2, "05") == 0;
            });
            EXPECT_NE(start, lines.end()) << "no start address record";
            if (start == lines.end()) break;
            std::string record = *start;
            lines.erase(start);
            lines.insert(lines.begin() + 2, record);
            break;
        }
        case Reshape::kOtherTypes:
            lines.insert(lines.begin() + 1, intelRecord(0x06, 0x0000, {0x01, 0x02, 0x03}));
            lines.insert(lines.begin() + 3, intelRecord(0xA5, 0x1234, {}));
            break;
    }
    return lines;
}

class GeneratedHex : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedHex, DecodesAsSrecCatReadsIt) {
    const GeneratedCase& c = GetParam();
    const std::string dir = scratchDir();
    writeBytes(dir + "P.bin", pattern(0x30000, 2024));
    ASSERT_TRUE(sh("cd '" + dir + "' && " + srecCat() + " " + c.make));
    const std::string original = dir + "in.hex";
    const std::vector<uint8_t> expectedImage = oracleImage(original, c.imageSize);
    const std::size_t expectedEnd = oracleDataEnd(original, c.imageSize);
    ASSERT_GT(expectedEnd, 0u);

    std::vector<std::string> lines = reshaped(readLines(original), c.reshape, dir);
    const std::string changed = dir + "changed.hex";
    writeLines(changed, lines);
    if (c.reshape == Reshape::kCrLfKept) {
        sh("sed -i 's/$/\\r/' '" + changed + "'");
        lines = readRawLines(changed);
        ASSERT_EQ(lines.front().back(), '\r');
    }
    // srec_cat takes the reshaped file as the same content (it knows no
    // record types beyond 5).
    if (c.reshape != Reshape::kOtherTypes) {
        EXPECT_EQ(oracleImage(changed, c.imageSize), expectedImage) << "reshaping changed the data";
    }

    Decoded d = decode(lines, c.imageSize);
    EXPECT_EQ(d.outcome.result, c.result);
    EXPECT_EQ(firstMismatch(d.image, expectedImage), -1);
    EXPECT_EQ(d.outcome.loadedLength, static_cast<int32_t>(expectedEnd));
    EXPECT_EQ(d.outcome.bytesBeyondImage, 0u);
    EXPECT_EQ(d.outcome.line, c.result == lorvane::HEX_END_RECORD ? lines.size() : 0u);
}

constexpr const char* kByteAddresses =
    "P.bin -binary -crop 0 0x1000 -o in.hex -intel -address-length=2 -obs=16";
constexpr const char* kSegmentsAcross64K =
    "P.bin -binary -crop 0 0x400 -offset 0xFE00 -execution-start-address 0xFE00 "
    "-o in.hex -intel -address-length=3 -obs=32";
constexpr const char* kLinearAcross64KAnd128K =
    "P.bin -binary -crop 0 0x20400 -offset 0xFE00 -execution-start-address 0x12345 "
    "-o in.hex -intel -address-length=4 -obs=32";

INSTANTIATE_TEST_SUITE_P(
    Table, GeneratedHex,
    testing::Values(
        GeneratedCase{"types_00_01", kByteAddresses, 0x2000, Reshape::kNone, 1},
        GeneratedCase{"out_of_order", kByteAddresses, 0x2000, Reshape::kReverseDataRecords, 1},
        GeneratedCase{"no_end_record", kByteAddresses, 0x2000, Reshape::kDropEndRecord, 0},
        GeneratedCase{"other_types", kByteAddresses, 0x2000, Reshape::kOtherTypes, 1},
        GeneratedCase{"segments_02_03_across_64k", kSegmentsAcross64K, 0x20000, Reshape::kNone, 1},
        GeneratedCase{"type_03_between_data", kSegmentsAcross64K, 0x20000,
                      Reshape::kStartRecordInMiddle, 1},
        GeneratedCase{"linear_04_05_across_64k_128k", kLinearAcross64KAnd128K, 0x40000,
                      Reshape::kNone, 1},
        GeneratedCase{"type_05_between_data", kLinearAcross64KAnd128K, 0x40000,
                      Reshape::kStartRecordInMiddle, 1},
        GeneratedCase{"lower_case", kLinearAcross64KAnd128K, 0x40000, Reshape::kLowerCase, 1},
        GeneratedCase{"crlf_kept", kLinearAcross64KAnd128K, 0x40000, Reshape::kCrLfKept, 1},
        GeneratedCase{"sparse_islands",
                      "P.bin -binary -crop 0 0x100 -offset 0x100 P.bin -binary -crop 0x1000 0x1233 "
                      "-o in.hex -intel -obs=16",
                      0x8000, Reshape::kNone, 1},
        GeneratedCase{"records_of_255_bytes",
                      "P.bin -binary -crop 0 0x1000 -offset 0x10 -o in.hex -intel -obs=255", 0x2000,
                      Reshape::kNone, 1},
        GeneratedCase{"fills_image_exactly",
                      "P.bin -binary -crop 0 0x1000 -o in.hex -intel -obs=16", 0x1000,
                      Reshape::kNone, 1}),
    [](const testing::TestParamInfo<GeneratedCase>& info) { return std::string(info.param.name); });

// Data after the end record is not taken; the end record's line is reported.
TEST(GeneratedHexEnd, DataAfterEndRecordIsIgnored) {
    const std::string dir = scratchDir();
    writeBytes(dir + "P.bin", pattern(0x1000, 7));
    ASSERT_TRUE(sh("cd '" + dir + "' && " + srecCat() + " " + kByteAddresses));
    const std::vector<std::string> lines = reshaped(readLines(dir + "in.hex"), Reshape::kNone, dir);
    std::vector<std::string> withMore = reshaped(lines, Reshape::kDataAfterEnd, dir);
    ASSERT_GT(withMore.size(), lines.size());
    Decoded d = decode(withMore, 0x2000);
    EXPECT_EQ(d.outcome.result, lorvane::HEX_END_RECORD);
    EXPECT_EQ(d.outcome.line, lines.size());
    EXPECT_EQ(firstMismatch(d.image, oracleImage(dir + "in.hex", 0x2000)), -1);
    EXPECT_EQ(d.outcome.loadedLength, 0x1000);
}

// The loaded length is the highest end of the data, not the end of the last
// record: with the records reversed the last one stored is at address 0.
TEST(GeneratedHexEnd, LoadedLengthIsTheHighestEndWhateverTheOrder) {
    const std::string dir = scratchDir();
    writeBytes(dir + "P.bin", pattern(0x1000, 8));
    ASSERT_TRUE(sh("cd '" + dir + "' && " + srecCat() + " " + kByteAddresses));
    std::vector<std::string> lines =
        reshaped(readLines(dir + "in.hex"), Reshape::kReverseDataRecords, dir);
    ASSERT_EQ(lines[lines.size() - 2].substr(0, 7), ":100000");
    Decoded d = decode(lines, 0x2000);
    EXPECT_EQ(d.outcome.loadedLength, 0x1000);
}

// The record builder the other tests use for what srec_cat cannot write
// gives srec_cat's own records.
TEST(IntelRecordBuilder, MatchesSrecCat) {
    const std::string dir = scratchDir();
    ASSERT_TRUE(sh("cd '" + dir + "' && " + srecCat() +
                   " -generate 0x1FFF8 0x20004 -repeat-data 0xDE 0xAD 0xBE 0xEF "
                   "-o out.hex -intel -address-length=4 -obs=8"));
    std::vector<std::string> expected = readLines(dir + "out.hex");
    std::vector<std::string> built = {
        intelRecord(0x04, 0x0000, {0x00, 0x01}),
        intelRecord(0x00, 0xFFF8, {0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF}),
        intelRecord(0x04, 0x0000, {0x00, 0x02}),
        intelRecord(0x00, 0x0000, {0xDE, 0xAD, 0xBE, 0xEF}), intelRecord(0x01, 0x0000, {})};
    EXPECT_EQ(built, expected);
}

}  // namespace
