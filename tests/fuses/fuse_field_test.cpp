#include "fuses/fuse_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using lorvane::FuseByte;
using lorvane::FuseBytes;

TEST(Byte2Bin, KeepsAsManyDigitsAsTheWidthMaskHasBits) {
    struct Case {
        uint8_t value, widthMask;
        const char* text;
    } cases[] = {
        {2, 3, "10"},      {5, 7, "101"},        {1, 15, "0001"},
        {1, 1, "1"},       {0, 1, "0"},          {0x0E, 1, "0"},
        {0x0E, 3, "10"},   {0x0E, 7, "110"},     {0x1F, 15, "1111"},  // only the low four bits
        {3, 2, "0011"},  // a width mask that is no run of ones: four digits
        {0xA5, 0, "0101"}, {0xFF, 0xFF, "1111"}, {0x30, 0x30, "0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lorvane::byteToBin(c.value, c.widthMask), c.text)
            << int(c.value) << ", " << int(c.widthMask);
    }
}

TEST(GetFusePos, PositionOfTheLowestOneBit) {
    struct Case {
        uint8_t mask, pos;
    } cases[] = {{0x00, 8}, {0x01, 0}, {0x0F, 0}, {0x06, 1}, {0x1C, 2}, {0x30, 4},
                 {0xA0, 5}, {0xC0, 6}, {0x80, 7}, {0xFF, 0}, {0x05, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(lorvane::lowestSetBit(c.mask), c.pos) << std::hex << int(c.mask);
    }
}

TEST(FieldMask, HexadecimalTextLowByteWithTheReadersRules) {
    EXPECT_EQ(lorvane::fieldMask("30"), 0x30);
    EXPECT_EQ(lorvane::fieldMask("0f"), 0x0F);
    EXPECT_EQ(lorvane::fieldMask("130"), 0x30);
    EXPECT_EQ(lorvane::fieldMask("0x30"), 0xFF);  // a letter beyond F
    EXPECT_EQ(lorvane::fieldMask(" 30"), 0x00);   // a space
    EXPECT_EQ(lorvane::fieldMask(""), 0x00);
}

TEST(MaskInFormat, OneRunOfOneToFourAdjacentBits) {
    for (uint8_t mask : {0x01, 0x80, 0x03, 0x06, 0x0C, 0x30, 0xC0, 0x07, 0x1C, 0x0F, 0xF0, 0x78})
        EXPECT_TRUE(lorvane::maskInFormat(mask)) << std::hex << int(mask);
    for (uint8_t mask : {0x00, 0x1F, 0x3F, 0xFF, 0xF8, 0x05, 0x81, 0x0B, 0x90})
        EXPECT_FALSE(lorvane::maskInFormat(mask)) << std::hex << int(mask);
}

TEST(FieldValueText, OneDigitPerBitOfTheField) {
    struct Case {
        uint8_t byte, mask;
        const char* text;
    } cases[] = {
        {0xE1, 0x0F, "0001"}, {0xE1, 0x30, "10"},   {0xE1, 0x80, "1"},   {0xE1, 0x40, "1"},
        {0xD9, 0x01, "1"},    {0xD9, 0x06, "00"},   {0xD9, 0x1C, "110"}, {0xFC, 0x03, "00"},
        {0xDF, 0x30, "01"},   {0x62, 0x0F, "0010"}, {0xF9, 0x07, "001"}, {0x7F, 0xF0, "0111"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lorvane::fieldValueText(c.byte, c.mask), c.text)
            << std::hex << int(c.byte) << " & " << int(c.mask);
    }
}

TEST(CkselBitsText, BitsThreeToZeroOfTheLowFuse) {
    EXPECT_EQ(lorvane::ckselBitsText(0xE1D9FF), "0001");
    EXPECT_EQ(lorvane::ckselBitsText(0xE2D9FF), "0010");
    EXPECT_EQ(lorvane::ckselBitsText(0x6F0000), "1111");
    EXPECT_EQ(lorvane::ckselBitsText(0x00FFFF), "0000");
}

TEST(SutTableApplies, TheCkselListContainsTheBits) {
    EXPECT_TRUE(lorvane::sutTableApplies("0001,0010", "0001"));
    EXPECT_TRUE(lorvane::sutTableApplies("0001,0010", "0010"));
    EXPECT_TRUE(lorvane::sutTableApplies("0000 0010 0011", "0011"));
    EXPECT_FALSE(lorvane::sutTableApplies("0011,0100", "0001"));
    EXPECT_FALSE(lorvane::sutTableApplies("", "0001"));
}

TEST(FuseByteNamed, TheFourBytesInAnyLetterCase) {
    EXPECT_EQ(lorvane::fuseByteNamed("FUSEL"), FuseByte::kLow);
    EXPECT_EQ(lorvane::fuseByteNamed("fusel"), FuseByte::kLow);
    EXPECT_EQ(lorvane::fuseByteNamed("FuseH"), FuseByte::kHigh);
    EXPECT_EQ(lorvane::fuseByteNamed("FUSEEXT"), FuseByte::kExtended);
    EXPECT_EQ(lorvane::fuseByteNamed("fuselock"), FuseByte::kLock);
    for (const char* other : {"FUSE", "", "FUSELL", "LOCK", " FUSEL"})
        EXPECT_EQ(lorvane::fuseByteNamed(other), FuseByte::kUnknown) << other;
}

TEST(WithBit, OneBitOfOneByteChanges) {
    const FuseBytes start{0xE1D9FF, 0xFF};
    struct Case {
        FuseByte which;
        int bit;
        bool one;
        uint32_t fuses;
        uint8_t lock;
    } cases[] = {
        {FuseByte::kLow, 7, false, 0x61D9FF, 0xFF},
        {FuseByte::kLow, 1, true, 0xE3D9FF, 0xFF},
        {FuseByte::kLow, 0, true, 0xE1D9FF, 0xFF},
        {FuseByte::kHigh, 0, false, 0xE1D8FF, 0xFF},
        {FuseByte::kExtended, 3, false, 0xE1D9F7, 0xFF},
        {FuseByte::kLock, 5, false, 0xE1D9FF, 0xDF},
        {FuseByte::kUnknown, 2, false, 0xE1D9FF, 0xFF},
        {FuseByte::kLow, 8, false, 0xE1D9FF, 0xFF},
    };
    for (const Case& c : cases) {
        FuseBytes b = lorvane::withBit(start, c.which, c.bit, c.one);
        EXPECT_EQ(b.fuseValue, c.fuses) << int(c.which) << " bit " << c.bit;
        EXPECT_EQ(b.lockValue, c.lock) << int(c.which) << " bit " << c.bit;
    }
}

TEST(WithFieldValue, ReplacesTheFieldsBitsAndNothingElse) {
    const FuseBytes start{0xE1D9FF, 0xFF};
    struct Case {
        const char *fuse, *mask, *value;
        uint32_t fuses;
        uint8_t lock;
    } cases[] = {
        {"FUSEL", "0F", "0010", 0xE2D9FF, 0xFF},  {"fusel", "30", "00", 0xC1D9FF, 0xFF},
        {"FUSEL", "80", "0", 0x61D9FF, 0xFF},     {"FUSEH", "06", "11", 0xE1DFFF, 0xFF},
        {"FUSEH", "1C", "001", 0xE1C5FF, 0xFF},   {"FuseExt", "07", "100", 0xE1D9FC, 0xFF},
        {"FUSELOCK", "03", "00", 0xE1D9FF, 0xFC}, {"FUSELOCK", "30", "10", 0xE1D9FF, 0xEF},
        {"FUSEL", "F0", "0110", 0x61D9FF, 0xFF},  {"FUSEL", "130", "01", 0xD1D9FF, 0xFF},
    };
    for (const Case& c : cases) {
        auto b = lorvane::withFieldValue(start, c.fuse, c.mask, c.value);
        ASSERT_TRUE(b.has_value()) << c.fuse << " " << c.mask << " " << c.value;
        EXPECT_EQ(b->fuseValue, c.fuses) << c.fuse << " " << c.mask << " " << c.value;
        EXPECT_EQ(b->lockValue, c.lock) << c.fuse << " " << c.mask << " " << c.value;
    }
}

TEST(WithFieldValue, NothingOutsideTheFormat) {
    const FuseBytes start{0xE1D9FF, 0xFF};
    struct Case {
        const char *fuse, *mask, *value;
    } cases[] = {
        {"FUSEL", "00", "0000"},   {"FUSEL", "00", ""},      // no bits
        {"FUSEL", "3F", "000000"}, {"FUSEL", "3F", "0000"},  // six bits
        {"FUSEH", "05", "00"},     {"FUSEH", "05", "0101"},  // not adjacent
        {"FUSEL", "0x30", "00"},   {"FUSEL", "3 0", "00"},   // unreadable mask
        {"FUSEX", "01", "0"},      {"", "01", "0"},          // no such byte
        {"FUSEL", "30", "2"},      {"FUSEL", "30", "111"},   // not the field's digits
        {"FUSEL", "30", "0"},      {"FUSEL", "30", ""},
        {"FUSEL", "30", "1 "},     {"FUSEL", "30", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lorvane::withFieldValue(start, c.fuse, c.mask, c.value), std::nullopt)
            << c.fuse << " " << c.mask << " '" << c.value << "'";
    }
}

}  // namespace
