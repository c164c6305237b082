#include "memory/binary_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LoadBinaryImage, ShortFileFillsTheStartAndLeavesTheRestErased) {
    std::vector<uint8_t> file(100);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> image(1024, 0xFF);
    lorvane::BinaryLoadOutcome out = lorvane::loadBinaryImage(file, image);
    EXPECT_EQ(out.loadedLength, 100);
    EXPECT_EQ(out.bytesBeyondImage, 0u);
    ASSERT_EQ(image.size(), 1024u);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[99], 99);
    for (std::size_t i = 100; i < image.size(); ++i) ASSERT_EQ(image[i], 0xFF) << i;
}

TEST(LoadBinaryImage, LongFileIsCutAtTheImageEnd) {
    std::vector<uint8_t> file(1500, 0xA5);
    file[1023] = 0x11;
    file[1024] = 0x22;
    std::vector<uint8_t> image(1024, 0xFF);
    lorvane::BinaryLoadOutcome out = lorvane::loadBinaryImage(file, image);
    EXPECT_EQ(out.loadedLength, 1024);
    EXPECT_EQ(out.bytesBeyondImage, 476u);
    ASSERT_EQ(image.size(), 1024u);
    EXPECT_EQ(image[1023], 0x11);
}

TEST(LoadBinaryImage, EmptyFileAndEmptyImage) {
    std::vector<uint8_t> image(16, 0xFF);
    lorvane::BinaryLoadOutcome out = lorvane::loadBinaryImage({}, image);
    EXPECT_EQ(out.loadedLength, 0);
    EXPECT_EQ(out.bytesBeyondImage, 0u);
    EXPECT_EQ(image, std::vector<uint8_t>(16, 0xFF));

    std::vector<uint8_t> none;
    out = lorvane::loadBinaryImage(std::vector<uint8_t>(10, 0x00), none);
    EXPECT_EQ(out.loadedLength, 0);
    EXPECT_EQ(out.bytesBeyondImage, 10u);
    EXPECT_TRUE(none.empty());
}

}  // namespace
