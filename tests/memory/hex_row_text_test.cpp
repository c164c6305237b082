/*
 * Compares hexRowText's whole output line with a literal, once per entry of kRows. Each entry
 * carries its own memory, built by Counting or WithText or filled directly. Rows are 16 bytes, so
 * row 511 starts at 0x1FF0.
 */
#include "memory/hex_row_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each byte is its address modulo 256, so a row taken from the wrong offset shows.
Bytes Counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i);
    return b;
}

struct RowCase {
    const char* what;
    Bytes memory;
    std::size_t row;
    std::string text;
};

class HexRowText : public ::testing::TestWithParam<RowCase> {};

TEST_P(HexRowText, IsTheAddressTheBytesAndTheirAscii) {
    const RowCase& c = GetParam();
    EXPECT_EQ(lorvane::hexRowText(c.memory, c.row), c.text);
}

// The text must fit: at + text.size() may not exceed size, as nothing checks it.
Bytes WithText(std::size_t size, std::size_t at, const std::string& text) {
    Bytes b(size, 0xFF);
    for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<unsigned char>(text[i]);
    return b;
}

// The space after \x1f ends that escape; an A directly behind it would be read as a hex digit. In
// the huge row, SIZE_MAX / 8 * 16 wraps to SIZE_MAX - 15, and 16 more gives 0.
const RowCase kRows[] = {
    {"ErasedFirstRow", Bytes(64, 0xFF), 0,
     "0x0000: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF |................|"},
    {"PrintableAndNot", WithText(64, 0x10, "Hi ~\x7f\x1f AZaz09{"), 1,
     "0x0010: 48 69 20 7E 7F 1F 20 41 5A 61 7A 30 39 7B FF FF |Hi ~.. AZaz09{..|"},
    {"ControlAndHighBytes", Counting(256), 8,
     "0x0080: 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F |................|"},
    {"SpaceToTilde", Counting(256), 2,
     "0x0020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F | !\"#$%&'()*+,-./|"},
    {"LastRowOfEightKilobytes", WithText(8192, 8191, "!"), 511,
     "0x1FF0: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 21 |...............!|"},
    {"AboveSixtyFourKilobytesFiveDigits", WithText(0x40000, 0x3FFF0, "END"), 0x3FFF,
     "0x3FFF0: 45 4E 44 FF FF FF FF FF FF FF FF FF FF FF FF FF |END.............|"},
    {"ShortLastRowShowsOnlyItsBytes", Counting(20), 1, "0x0010: 10 11 12 13 |....|"},
    {"RowPastTheEndIsEmpty", Counting(32), 2, ""},
    {"RowOfAnEmptyMemoryIsEmpty", Bytes(), 0, ""},
    {"HugeRowNumberIsEmpty", Counting(32), static_cast<std::size_t>(-1) / 8, ""},
};

// gtest needs these names unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Rows, HexRowText, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
