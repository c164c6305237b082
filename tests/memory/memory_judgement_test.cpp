#include "memory/memory_judgement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lorvane::firstDifference;
using lorvane::firstNonBlank;

TEST(FirstNonBlank, FindsTheFirstByteThatIsNotErased) {
    std::vector<uint8_t> buf(1024, 0xFF);
    EXPECT_EQ(firstNonBlank(buf, 1024), std::nullopt);
    buf[700] = 0x00;
    buf[900] = 0xFE;
    EXPECT_EQ(firstNonBlank(buf, 1024), 700u);
    // Only the first `size` bytes count.
    EXPECT_EQ(firstNonBlank(buf, 700), std::nullopt);
    EXPECT_EQ(firstNonBlank(buf, 701), 700u);
}

TEST(FirstNonBlank, SizeZeroIsBlankAndSizeIsBoundedByTheBuffer) {
    // A blank check buffer starts at 0x00, so an unread byte is never blank.
    std::vector<uint8_t> zeros(16, 0x00);
    EXPECT_EQ(firstNonBlank(zeros, 0), std::nullopt);
    EXPECT_EQ(firstNonBlank(zeros, 1), 0u);
    std::vector<uint8_t> erased(16, 0xFF);
    EXPECT_EQ(firstNonBlank(erased, 1u << 20), std::nullopt);
    EXPECT_EQ(firstNonBlank({}, 100), std::nullopt);
}

TEST(FirstDifference, ReportsAddressFileByteAndChipByte) {
    std::vector<uint8_t> image(0x100, 0xFF);
    std::vector<uint8_t> chip(0x100, 0xFF);
    for (int i = 0; i < 0x40; ++i) image[i] = chip[i] = static_cast<uint8_t>(i);
    image[0x12] = 0x0C;
    chip[0x12] = 0xFF;
    chip[0x30] = 0x00;
    auto d = firstDifference(image, chip, 0x100);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->address, 0x0012u);
    EXPECT_EQ(d->imageByte, 0x0C);
    EXPECT_EQ(d->chipByte, 0xFF);
    EXPECT_EQ(firstDifference(image, chip, 0x12), std::nullopt);
}

TEST(FirstDifference, WholeMemoryIsComparedNotOnlyTheLoadedLength) {
    // 100 bytes loaded; the check buffer keeps 0xFF beyond what was read.
    std::vector<uint8_t> image(1024, 0xFF);
    std::vector<uint8_t> chip(1024, 0xFF);
    for (int i = 0; i < 100; ++i) image[i] = chip[i] = 0x5A;
    EXPECT_EQ(firstDifference(image, chip, 1024), std::nullopt);
    chip[1023] = 0x00;
    auto d = firstDifference(image, chip, 1024);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->address, 1023u);
    EXPECT_EQ(d->imageByte, 0xFF);
    EXPECT_EQ(d->chipByte, 0x00);
}

TEST(FirstDifference, BytesBeyondABufferCountAsErased) {
    EXPECT_EQ(firstDifference({}, {}, 0), std::nullopt);
    EXPECT_EQ(firstDifference({}, {}, 4096), std::nullopt);
    std::vector<uint8_t> shortImage = {0x01, 0x02};
    std::vector<uint8_t> chip = {0x01, 0x02, 0xFF, 0x7E};
    auto d = firstDifference(shortImage, chip, 4);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->address, 3u);
    EXPECT_EQ(d->imageByte, 0xFF);
    EXPECT_EQ(d->chipByte, 0x7E);
    d = firstDifference(chip, shortImage, 100);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->address, 3u);
    EXPECT_EQ(d->imageByte, 0x7E);
    EXPECT_EQ(d->chipByte, 0xFF);
    EXPECT_EQ(firstDifference(chip, shortImage, 3), std::nullopt);
}

}  // namespace
