// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX decoding into a memory image: lines in; image bytes, the loaded
// length, a result code and the data for the user's message out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {

enum HexResult : int {
    HEX_END_RECORD = 1,       // an end-of-file record was reached
    HEX_LINES_RAN_OUT = 0,    // no end record; every line was taken
    HEX_CHECKSUM_ERROR = -1,  // a wrong checksum, or a record cut short
    HEX_MISSING_COLON = -3,   // a line does not start with ':'
};

struct HexDecodeOutcome {
    int result = HEX_LINES_RAN_OUT;
    // Highest end of the data stored (0 when nothing was), bounded by the
    // image size.
    int32_t loadedLength = 0;
    // HEX_CHECKSUM_ERROR: the record's effective address.
    uint32_t address = 0;
    // HEX_CHECKSUM_ERROR: the line's checksum field and the expected value.
    uint8_t checksumField = 0;
    uint8_t checksumExpected = 0;
    // HEX_MISSING_COLON: the line's first character as UTF-8 (empty for an
    // empty line).
    std::string firstCharacter;
    // Data bytes that lay at or past the image end and were not stored.
    std::size_t bytesBeyondImage = 0;
    // 1-based number of the line that ended the decoding (0 when none did).
    std::size_t line = 0;
};

// Decodes the lines (without line terminators) into image, which the caller
// has filled with 0xFF. Never writes outside image: data beyond it is
// counted and decoding goes on, so every byte inside is stored and a later
// record for an address wins. Carriage returns at the end of a line are
// dropped; a record with a character that is not a hexadecimal digit within
// its fields, or that ends before its checksum, is a checksum error. On an
// error the image holds part of the file: the caller decodes into a scratch
// image. The cases decided for damaged files are listed in intel_hex.cpp.
HexDecodeOutcome decodeIntelHex(const std::vector<std::string>& lines, std::vector<uint8_t>& image);

}  // namespace lorvane
