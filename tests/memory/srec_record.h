// One S-record line built by the tests, and the chips they read files for.
#pragma once

#include "memory/file_images.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace srectest {

// "S<type>", count, the address in `addressBytes` bytes, data, checksum;
// `checksumDelta` is added to the right checksum to spoil it.
inline std::string record(char type, int addressBytes, uint32_t address,
                          const std::vector<uint8_t>& data, int checksumDelta = 0) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(addressBytes + data.size() + 1)};
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>(~sum + static_cast<unsigned>(checksumDelta)));
    std::string line = "S";
    line += type;
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line;
}

// ATmega328P: 32 KB flash, 1 KB EEPROM, three fuse bytes, lock bits.
inline lorvane::ChipMemories atmega328p() {
    return {32768, 1024, 3, true};
}

// ATmega2560: 256 KB flash, 4 KB EEPROM.
inline lorvane::ChipMemories atmega2560() {
    return {262144, 4096, 3, true};
}

}  // namespace srectest
