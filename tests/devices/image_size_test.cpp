// Image sizes from device.xml: whole bytes, and never an unbounded buffer for
// a damaged size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "devices/image_size.h"

namespace lorvane {
namespace {

struct SizeCase {
    double size;
    std::size_t bytes;
};

TEST(ImageBytes, TruncatesAndBoundsTheSize) {
    const double inf = std::numeric_limits<double>::infinity();
    const SizeCase cases[] = {
        {8192, 8192},
        {262144, 262144},
        {1024.9, 1024},
        {0, 0},
        {-64, 0},
        {std::nan(""), 0},
        {-inf, 0},
        {inf, 0},
        {1e308, kMaxImageBytes},
        {1e12, kMaxImageBytes},
        {static_cast<double>(kMaxImageBytes), kMaxImageBytes},
    };
    for (const SizeCase& k : cases) EXPECT_EQ(imageBytes(k.size), k.bytes) << k.size;
}

}  // namespace
}  // namespace lorvane
