// S-records written from memory images: srec_cat reads every file back to
// the image it was made from (checksums, count and end record checked by
// it), the program's own reader too, and the records follow the format.
#include "memory/srec_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "hex_fixture.h"
#include "srec_record.h"

namespace {

using namespace hextest;

struct ImageCase {
    const char* name;
    std::size_t size;
    std::size_t holeFrom, holeTo;  // bytes 0xFF there (records the file leaves out)
    char dataType;                 // '1', '2' or '3'
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenSrec : public testing::TestWithParam<ImageCase> {};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        EXPECT_NE(end, std::string::npos) << "the last line has no line end";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

TEST_P(WrittenSrec, SrecCatReadsTheSameBytesBack) {
    const ImageCase& c = GetParam();
    std::vector<uint8_t> image = pattern(c.size, static_cast<uint32_t>(c.size) + 7);
    std::fill(image.begin() + static_cast<long>(std::min(c.holeFrom, c.size)),
              image.begin() + static_cast<long>(std::min(c.holeTo, c.size)), 0xFF);
    const std::string text =
        lorvane::srecText(image, static_cast<int32_t>(image.size()), "atmega_flash.srec");
    const std::string dir = scratchDir();
    writeBytes(dir + "saved.srec", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string end = std::to_string(c.size);
    sh("cd '" + dir + "' && " + srecCat() + " saved.srec -motorola -fill 0xFF 0 " + end +
       " -o back.bin -binary");
    EXPECT_EQ(firstMismatch(readBytes(dir + "back.bin"), image), -1);

    // CRLF on every line, as the HEX files are saved.
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& l : lines) ASSERT_EQ(l.back(), '\r') << l;
    EXPECT_EQ(lines.front().substr(0, 8), "S0140000");  // 17 bytes of name + address + checksum
    const std::size_t dataRecords = lines.size() - 3;
    std::size_t erasedRows = 0;
    for (std::size_t at = 0; at < c.size; at += 32)
        erasedRows += std::all_of(image.begin() + static_cast<long>(at),
                                  image.begin() + static_cast<long>(std::min(at + 32, c.size)),
                                  [](uint8_t b) { return b == 0xFF; });
    EXPECT_EQ(dataRecords, (c.size + 31) / 32 - erasedRows);
    for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
        ASSERT_EQ(lines[i][1], c.dataType) << lines[i];
        // 32 data bytes but in the last record.
        const std::size_t addressBytes = static_cast<std::size_t>(c.dataType - '0') + 1;
        EXPECT_LE(lines[i].size(), 2 + 2 * (1 + addressBytes + 32 + 1) + 1) << lines[i];
    }
    EXPECT_EQ(lines[lines.size() - 2],
              srectest::record('5', 2, static_cast<uint32_t>(dataRecords), {}) + "\r");
    const char endType = static_cast<char>('9' - (c.dataType - '1'));
    EXPECT_EQ(lines.back(), srectest::record(endType, c.dataType - '0' + 1, 0, {}) + "\r");

    // And the program's own reader, into the EEPROM tool's image of that size.
    const lorvane::ChipMemories memories = {0, static_cast<uint32_t>(c.size), 0, false};
    const lorvane::FileImagesRead r = lorvane::readSrecFile(lines, memories, true);
    ASSERT_TRUE(r.images) << r.fault.detail << " line " << r.fault.line;
    EXPECT_EQ(firstMismatch(r.images->eeprom.bytes, image), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Images, WrittenSrec,
    testing::Values(ImageCase{"Attiny13Eeprom64", 64, 0, 0, '1'},
                    ImageCase{"OddSize17", 17, 0, 0, '1'},
                    ImageCase{"Atmega8Eeprom512WithHole", 512, 32, 100, '1'},
                    ImageCase{"Atmega328pFlash32K", 32768, 1000, 30000, '1'},
                    ImageCase{"Exactly64K", 65536, 100, 65000, '1'},
                    ImageCase{"OneByteAbove64K", 65537, 0, 65500, '2'},
                    ImageCase{"Atmega2560Flash256K", 262144, 0, 0, '2'},
                    ImageCase{"Atmega2560LastRecordOnly", 262144, 0, 262144 - 32, '2'}),
    [](const testing::TestParamInfo<ImageCase>& i) { return std::string(i.param.name); });

// Above 16 MB the addresses take 4 bytes: S3 records and an S7 end.
TEST(WrittenSrecRecords, AboveSixteenMegabytesS3AndS7) {
    std::vector<uint8_t> image(0x1000000 + 40, 0xFF);
    image[5] = 0x12;
    image[0x1000000 + 33] = 0x34;
    const std::string text = lorvane::srecText(image, static_cast<int32_t>(image.size()), "x");
    EXPECT_EQ(
        linesOf(text),
        (std::vector<std::string>{
            srectest::record('0', 2, 0, {'x'}) + "\r",
            srectest::record('3', 4, 0, std::vector<uint8_t>(image.begin(), image.begin() + 32)) +
                "\r",
            srectest::record('3', 4, 0x1000020, {0xFF, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                "\r",
            srectest::record('5', 2, 2, {}) + "\r", srectest::record('7', 4, 0, {}) + "\r"}));
}

// Only bytes below the length are written; the header holds the name as
// UTF-8, cut where a record ends without splitting a character.
TEST(WrittenSrecRecords, LengthAndHeader) {
    const std::vector<uint8_t> image = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(
        lorvane::srecText(image, 3, "闪存.srec"),
        srectest::record('0', 2, 0, {0xE9, 0x97, 0xAA, 0xE5, 0xAD, 0x98, '.', 's', 'r', 'e', 'c'}) +
            "\r\n" + srectest::record('1', 2, 0, {0, 1, 2}) + "\r\n" +
            srectest::record('5', 2, 1, {}) + "\r\n" + srectest::record('9', 2, 0, {}) + "\r\n");
    EXPECT_EQ(lorvane::srecText({}, 0, ""), srectest::record('0', 2, 0, {}) + "\r\n" +
                                                srectest::record('5', 2, 0, {}) + "\r\n" +
                                                srectest::record('9', 2, 0, {}) + "\r\n");
    // 251 ASCII bytes then a 3-byte character: the character does not fit.
    const std::string longName = std::string(251, 'a') + "字";
    const std::vector<std::string> lines = linesOf(lorvane::srecText(image, 6, longName));
    EXPECT_EQ(lines.front(), srectest::record('0', 2, 0, std::vector<uint8_t>(251, 'a')) + "\r");
}

}  // namespace
