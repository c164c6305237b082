// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/intel_hex_writer.h"

#include <algorithm>
#include <cstddef>

namespace lorvane {

namespace {

// Encodes an image as Intel HEX by walking it in 16-byte rows. encodeIntelHex decides which rows
// to write and when the upper address half must be announced, while record lays out each line and
// its checksum.
constexpr std::size_t kRowBytes = 16;

void appendHexByte(std::string& line, uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    line.push_back(digits[b >> 4]);
    line.push_back(digits[b & 0x0F]);
}

// ":" count, address, type, data, then the two's complement of the sum.
std::string record(uint8_t type, uint16_t address, const uint8_t* data, std::size_t count) {
    std::string line = ":";
    // The 11 fixed characters are the colon, count (2), address (4), type (2) and checksum (2).
    line.reserve(11 + 2 * count);
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    appendHexByte(line, static_cast<uint8_t>(count));
    appendHexByte(line, static_cast<uint8_t>(address >> 8));
    appendHexByte(line, static_cast<uint8_t>(address & 0xFF));
    appendHexByte(line, type);
    for (std::size_t i = 0; i < count; ++i) {
        appendHexByte(line, data[i]);
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    // Makes the record's bytes add up to 0 modulo 256: the end record sums to 1, so it closes with
    // FF, as :00000001FF.
    appendHexByte(line, static_cast<uint8_t>(-sum));
    return line;
}

}  // namespace

std::vector<std::string> encodeIntelHex(const std::vector<uint8_t>& image) {
    std::vector<std::string> lines;
    uint32_t segment = 0;  // upper 16 address bits the reader is using
    for (std::size_t at = 0; at < image.size(); at += kRowBytes) {
        const std::size_t count = std::min(kRowBytes, image.size() - at);
        const uint8_t* row = image.data() + at;
        if (std::all_of(row, row + count, [](uint8_t b) { return b == 0xFF; })) continue;
        const uint32_t upper = static_cast<uint32_t>(at >> 16);
        // Tested after the blank-row skip, so a 64 KB block of nothing but 0xFF gets no address
        // record. At 0x10000 upper is 1 and the line is :020000040001F9.
        if (upper != segment) {
            const uint8_t base[2] = {static_cast<uint8_t>(upper >> 8),
                                     static_cast<uint8_t>(upper & 0xFF)};
            lines.push_back(record(0x04, 0, base, 2));
            segment = upper;
        }
        // Rows start at multiples of 16, so none straddles a 64 KB boundary.
        lines.push_back(record(0x00, static_cast<uint16_t>(at & 0xFFFF), row, count));
    }
    lines.push_back(record(0x01, 0, nullptr, 0));
    return lines;
}

}  // namespace lorvane
