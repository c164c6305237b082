// SPDX-License-Identifier: GPL-3.0-or-later
// The signature check: how the bytes read from the chip become the text that
// is compared with the device's expected ID, and the clock options tried.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane {

// The first clock option of a signature check and the number of attempts:
// options 5, 4, 3, 2, 1 and 0, fastest SCK first.
constexpr uint8_t kFirstClockOption = 5;
constexpr int kSignatureAttempts = 6;

// Three signature bytes as six upper-case hex digits, byte 0 first.
std::string formatSignature(const uint8_t signature[3]);
// Exact, case-sensitive comparison with the device's ID text.
bool signatureMatches(const std::string& chipId, const std::string& deviceId);

// The S51 flag of every connect: 1 for the S51 class, 0 otherwise.
uint8_t s51Flag(uint8_t chipClass);

// Enable programming succeeded: exactly one reply byte, and it is 0.
bool programmingEnabled(int bytesMoved, uint8_t firstReplyByte);

}  // namespace lorvane
