#include <gtest/gtest.h>

#include "chip/signature.h"

namespace lorvane {
namespace {

TEST(Signature, SixUpperCaseDigitsByteZeroFirst) {
    const uint8_t m8[3] = {0x1E, 0x93, 0x07};
    EXPECT_EQ(formatSignature(m8), "1E9307");
    const uint8_t small[3] = {0x00, 0x0A, 0xBC};
    EXPECT_EQ(formatSignature(small), "000ABC");
    const uint8_t blank[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(formatSignature(blank), "FFFFFF");
}

TEST(Signature, MatchesOnlyTheExactText) {
    EXPECT_TRUE(signatureMatches("1E9307", "1E9307"));
    EXPECT_FALSE(signatureMatches("1E930B", "1e930b"));  // lower case never matches
    EXPECT_FALSE(signatureMatches("1E9307", "1E9307 "));
    EXPECT_FALSE(signatureMatches("1E9307", "0x1E9307"));
    EXPECT_FALSE(signatureMatches("1E9307", ""));
}

TEST(Signature, S51FlagOnlyForTheS51Class) {
    EXPECT_EQ(s51Flag(3), 1);
    for (uint8_t c : {0, 1, 2, 255}) EXPECT_EQ(s51Flag(c), 0) << int(c);
}

TEST(Signature, ProgrammingEnabledByOneZeroByte) {
    EXPECT_TRUE(programmingEnabled(1, 0));
    EXPECT_FALSE(programmingEnabled(1, 1));
    EXPECT_FALSE(programmingEnabled(0, 0));
    EXPECT_FALSE(programmingEnabled(4, 0));
    EXPECT_FALSE(programmingEnabled(-110, 0));
}

}  // namespace
}  // namespace lorvane
