// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/hex_text.h"

namespace lorvane {

namespace {

bool isLetterBeyondF(char c) {
    return (c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z');
}

// Value of a hexadecimal digit, or -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

uint32_t strHexToInt(const std::string& text) {
    for (char c : text) {
        if (isLetterBeyondF(c)) return 0xFFFFFFFFu;
    }
    uint32_t value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0) return 0;
        value = value * 16u + static_cast<uint32_t>(digit);
    }
    return value;
}

std::vector<std::string> splitBarList(const std::string& text, std::size_t count) {
    std::vector<std::string> fields;
    if (count == 0) return fields;
    fields.reserve(count);
    std::size_t start = 0;
    while (fields.size() + 1 < count && start <= text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) break;
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(start <= text.size() ? text.substr(start) : std::string());
    fields.resize(count);
    return fields;
}

}  // namespace lorvane
