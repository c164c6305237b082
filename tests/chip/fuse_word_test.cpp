#include <gtest/gtest.h>

#include "chip/fuse_word.h"

namespace lorvane {
namespace {

TEST(FuseWord, BytesSitLowHighExtendedFromBit23Down) {
    const uint32_t word = 0xE1D9FD;
    EXPECT_EQ(fuseByteOf(word, 0), 0xE1);
    EXPECT_EQ(fuseByteOf(word, 1), 0xD9);
    EXPECT_EQ(fuseByteOf(word, 2), 0xFD);
}

TEST(FuseWord, ReplacingOneByteKeepsTheOthers) {
    EXPECT_EQ(withFuseByte(0xE1D9FF, 0, 0x3F), 0x3FD9FFu);
    EXPECT_EQ(withFuseByte(0xE1D9FF, 1, 0x00), 0xE100FFu);
    EXPECT_EQ(withFuseByte(0xE1D9FF, 2, 0x01), 0xE1D901u);
    EXPECT_EQ(withFuseByte(0xFFE1D9FF, 0, 0x3F), 0xFF3FD9FFu);  // bits above 23 untouched
}

TEST(FuseWord, AByteIsPresentWhenItsMaskByteIsNotZero) {
    EXPECT_TRUE(fuseBytePresent(0xFFFF00, 0));
    EXPECT_TRUE(fuseBytePresent(0xFFFF00, 1));
    EXPECT_FALSE(fuseBytePresent(0xFFFF00, 2));
    EXPECT_TRUE(fuseBytePresent(0x000001, 2));
    EXPECT_FALSE(fuseBytePresent(0x00FF00, 0));
    EXPECT_FALSE(fuseBytePresent(0, 1));
}

}  // namespace
}  // namespace lorvane
