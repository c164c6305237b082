#include "devices/hex_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct HexCase {
    const char* text;
    uint32_t value;
};

// Short readable names for the test list: letters and digits only.
std::string Safe(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    return out;
}

void PrintTo(const HexCase& c, std::ostream* os) {
    *os << "text_" << Safe(c.text);
}

class StrHexToInt : public testing::TestWithParam<HexCase> {};

TEST_P(StrHexToInt, ConvertsByItsOwnRules) {
    EXPECT_EQ(lorvane::strHexToInt(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrHexToInt,
    testing::Values(HexCase{"E1D9FF", 0xE1D9FFu}, HexCase{"e1d9ff", 0xE1D9FFu},
                    HexCase{"FFFF00", 0xFFFF00u}, HexCase{"0", 0u}, HexCase{"1f", 0x1Fu},
                    HexCase{"", 0u},
                    // a letter beyond F anywhere wins over every other rule
                    HexCase{"0x1F", 0xFFFFFFFFu}, HexCase{"E1G9FF", 0xFFFFFFFFu},
                    HexCase{"e1g9ff", 0xFFFFFFFFu}, HexCase{" 1G", 0xFFFFFFFFu},
                    HexCase{"Z", 0xFFFFFFFFu},
                    // any other non-digit makes it 0 at once, wherever it stands
                    HexCase{" 1F", 0u}, HexCase{"1F ", 0u}, HexCase{"-1", 0u}, HexCase{"12.5", 0u},
                    HexCase{"\xE4\xBD\xA0", 0u},
                    // more than eight digits wrap around
                    HexCase{"FFFFFFFF", 0xFFFFFFFFu}, HexCase{"123456789", 0x23456789u}));

struct SplitCase {
    const char* text;
    std::size_t count;
    std::vector<std::string> fields;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << "text_" << Safe(c.text) << "_count_" << c.count;
}

class SplitBarList : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitBarList, GivesFieldsWithTheLastRunningToTheEnd) {
    EXPECT_EQ(lorvane::splitBarList(GetParam().text, GetParam().count), GetParam().fields)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitBarList,
    testing::Values(
        SplitCase{"1M|2M|4M|8M", 4, {"1M", "2M", "4M", "8M"}},
        SplitCase{"1M|NA|4M|NA", 4, {"1M", "NA", "4M", "NA"}},
        SplitCase{"1M|2M|4M|8M|16M", 4, {"1M", "2M", "4M", "8M|16M"}},
        SplitCase{"1M|2M", 4, {"1M", "2M", "", ""}}, SplitCase{"", 4, {"", "", "", ""}},
        SplitCase{"|||", 4, {"", "", "", ""}}, SplitCase{"A||B|", 4, {"A", "", "B", ""}},
        SplitCase{"L7|L6|L5|L4|L3|L2|L1|L0", 8, {"L7", "L6", "L5", "L4", "L3", "L2", "L1", "L0"}}));

}  // namespace
