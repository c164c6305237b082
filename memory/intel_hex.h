// Intel HEX decoding into a memory image: lines in; image bytes, the loaded
// length, a result code and the data for the user's message out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {

enum HexResult : int {
    HEX_END_RECORD = 1,     // an end-of-file record was reached
    HEX_LINES_RAN_OUT = 0,  // no end record; every line was taken
    HEX_CHECKSUM_ERROR = -1,
    HEX_BEYOND_IMAGE = -2,   // a data record starts at or beyond the image end
    HEX_MISSING_COLON = -3,  // a line does not start with ':'
};

struct HexDecodeOutcome {
    int result = HEX_LINES_RAN_OUT;
    // True when the loaded length was set (a data record was stored, or a
    // record started beyond the image, which sets it to the image size).
    bool lengthSet = false;
    // Highest end of the data stored, bounded by the image size.
    int32_t loadedLength = 0;
    // HEX_CHECKSUM_ERROR / HEX_BEYOND_IMAGE: the record's effective address.
    uint32_t address = 0;
    // HEX_CHECKSUM_ERROR: the line's checksum field and the expected value.
    uint8_t checksumField = 0;
    uint8_t checksumExpected = 0;
    // HEX_MISSING_COLON: the line's first character as UTF-8 (empty for an
    // empty line).
    std::string firstCharacter;
    // Data bytes of records that ran past the image end and were not stored
    // (records that start beyond the end are reported by HEX_BEYOND_IMAGE).
    std::size_t bytesBeyondImage = 0;
    // 1-based number of the line that ended the decoding (0 when none did).
    std::size_t line = 0;
};

// Decodes the lines (without line terminators) into image, which the caller
// has filled with 0xFF. Never writes outside image. Carriage returns at the
// end of a line are dropped; a record with a character that is not a
// hexadecimal digit within its fields is a checksum error. The cases decided
// for damaged files are listed in intel_hex.cpp.
HexDecodeOutcome decodeIntelHex(const std::vector<std::string>& lines, std::vector<uint8_t>& image);

}  // namespace lorvane
