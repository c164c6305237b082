// String descriptors as they come off the bus, turned into the text the
// identity shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "usbasp/usb_strings.h"

namespace lorvane::test {
namespace {

struct TextCase {
    const char* name;
    std::vector<unsigned char> bytes;  // as received
    std::string text;
};

class StringDescriptor : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringDescriptor, GivesItsText) {
    const TextCase& c = GetParam();
    EXPECT_EQ(usbStringDescriptorText(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, StringDescriptor,
    ::testing::Values(TextCase{"ascii", {8, 3, 'U', 0, 'S', 0, 'B', 0}, "USB"},
                      TextCase{"empty_string", {2, 3}, ""},
                      // Anything beyond ASCII, Latin-1 or not, is shown as '?'.
                      TextCase{"non_ascii", {8, 3, 'A', 0, 0xE9, 0x00, 0x2C, 0x67}, "A??"},
                      // The descriptor's own length ends the text, not what came along.
                      TextCase{"trailing_bytes", {6, 3, 'a', 0, 'b', 0, 'c', 0}, "ab"},
                      // A reply cut short keeps the whole characters it has.
                      TextCase{"short_reply", {10, 3, 'x', 0, 'y', 0, 'z'}, "xy"},
                      TextCase{"odd_length", {5, 3, 'q', 0, 'r'}, "q"},
                      TextCase{"not_a_string_descriptor", {6, 1, 'a', 0, 'b', 0}, ""},
                      TextCase{"one_byte", {2}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lorvane::test
