// Intel HEX written from memory images: srec_cat reads every file back to the
// image it was made from, and the records follow the format byte for byte.
#include "memory/intel_hex_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "hex_fixture.h"

namespace {

using namespace hextest;

struct ImageCase {
    const char* name;
    std::size_t size;
    // Bytes 0xFF from `holeFrom` up to `holeTo` (rows the file leaves out).
    std::size_t holeFrom, holeTo;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenHex : public testing::TestWithParam<ImageCase> {};

// The file srec_cat reads is written with CRLF, as the frame saves it.
TEST_P(WrittenHex, SrecCatReadsTheSameBytesBack) {
    const ImageCase& c = GetParam();
    std::vector<uint8_t> image = pattern(c.size, static_cast<uint32_t>(c.size));
    std::fill(image.begin() + static_cast<long>(std::min(c.holeFrom, c.size)),
              image.begin() + static_cast<long>(std::min(c.holeTo, c.size)), 0xFF);
    std::vector<std::string> lines = lorvane::encodeIntelHex(image);
    for (std::string& l : lines) l += '\r';
    const std::string path = scratchDir() + "saved.hex";
    writeLines(path, lines);
    EXPECT_EQ(firstMismatch(oracleImage(path, c.size), image), -1);
    // Without a fill, srec_cat's data ends with the row of the last byte
    // that is not 0xFF: nothing erased is written after it.
    const auto last =
        std::find_if(image.rbegin(), image.rend(), [](uint8_t b) { return b != 0xFF; });
    const std::size_t dataEnd = static_cast<std::size_t>(image.rend() - last);
    EXPECT_EQ(oracleDataEnd(path, c.size), std::min(c.size, (dataEnd + 15) / 16 * 16));
    // And the program's own reader.
    const Decoded d = decode(readLines(path), c.size);
    EXPECT_EQ(d.outcome.result, lorvane::HEX_END_RECORD);
    EXPECT_EQ(firstMismatch(d.image, image), -1);
}

INSTANTIATE_TEST_SUITE_P(Images, WrittenHex,
                         testing::Values(ImageCase{"Attiny13Eeprom64", 64, 0, 0},
                                         ImageCase{"OddSize17", 17, 0, 0},
                                         ImageCase{"Atmega8Eeprom512WithHole", 512, 32, 100},
                                         ImageCase{"Atmega8Flash8K", 8192, 4096, 8192},
                                         ImageCase{"Atmega128Flash128K", 131072, 60000, 70000},
                                         ImageCase{"Atmega2560Flash256K", 262144, 0, 65536 + 16},
                                         ImageCase{"Atmega2560LastRowOnly", 262144, 0, 262144 - 16},
                                         ImageCase{"OddAbove64K", 65536 + 7, 0, 65000}),
                         [](const testing::TestParamInfo<ImageCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(WrittenHexRecords, SixteenByteRecordsThenTheEndRecord) {
    std::vector<uint8_t> image(20);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(lorvane::encodeIntelHex(image),
              (std::vector<std::string>{":10000000000102030405060708090A0B0C0D0E0F78",
                                        ":0400100010111213A6", ":00000001FF"}));
}

TEST(WrittenHexRecords, ErasedRowsAndEmptyMemoriesGiveOnlyTheEndRecord) {
    EXPECT_EQ(lorvane::encodeIntelHex({}), std::vector<std::string>{":00000001FF"});
    EXPECT_EQ(lorvane::encodeIntelHex(std::vector<uint8_t>(4096, 0xFF)),
              std::vector<std::string>{":00000001FF"});
}

// One type 04 record per 64 KB segment that holds data, none for the first.
TEST(WrittenHexRecords, ExtendedLinearAddressBeforeEachSegmentAbove64K) {
    std::vector<uint8_t> image(0x40000, 0xFF);
    image[0x00010] = 0x12;
    image[0x1FFFF] = 0x34;
    image[0x30000] = 0x56;
    EXPECT_EQ(lorvane::encodeIntelHex(image), (std::vector<std::string>{
                                                  ":1000100012FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFDD",
                                                  ":020000040001F9",
                                                  ":10FFF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF34DC",
                                                  ":020000040003F7",
                                                  ":1000000056FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFA9",
                                                  ":00000001FF",
                                              }));
}

}  // namespace
