// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/hex_row_text.h"

#include <algorithm>
#include <cstdio>

namespace lorvane {

// Formats one 16-byte row as address, hex digits and ASCII, building the last two side by side in
// a single pass.
std::string hexRowText(const std::vector<unsigned char>& bytes, std::size_t row) {
    constexpr std::size_t kRowBytes = 16;
    // Checked before multiplying, so that no row number can wrap around.
    if (row > bytes.size() / kRowBytes) return std::string();
    const std::size_t start = row * kRowBytes;
    // The division above lets the row just past a full last one through: with 32 bytes, row 2
    // passes it and starts at 32, the end.
    if (start >= bytes.size()) return std::string();
    const std::size_t end = std::min(bytes.size(), start + kRowBytes);

    char address[24];
    std::snprintf(address, sizeof address, "0x%04zX:", start);
    std::string hex = address;
    std::string ascii;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t at = start; at < end; ++at) {
        const unsigned char b = bytes[at];
        hex += ' ';
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
        ascii += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    }
    return hex + " |" + ascii + "|";
}

}  // namespace lorvane
