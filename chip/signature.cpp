// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/signature.h"

#include <cstdio>

#include "devices/chip_class.h"

namespace lorvane {

std::string formatSignature(const uint8_t signature[3]) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", signature[0], signature[1], signature[2]);
    return text;
}

bool signatureMatches(const std::string& chipId, const std::string& deviceId) {
    return chipId == deviceId;
}

uint8_t s51Flag(uint8_t chipClass) {
    return chipClass == kChipS51 ? 1 : 0;
}

bool programmingEnabled(int bytesMoved, uint8_t firstReplyByte) {
    return bytesMoved == 1 && firstReplyByte == 0;
}

}  // namespace lorvane
