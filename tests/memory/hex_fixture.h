// Helpers of the Intel HEX tests: a scratch folder per test, files made with
// srec_cat, lines read as the frame reads them, and srec_cat as the oracle of
// what a file holds.
#pragma once

#include "memory/intel_hex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hextest {

// A fresh folder for the running test, ending in '/'.
std::string scratchDir();

// Runs a shell command; a non-zero exit fails the running test.
bool sh(const std::string& command);

// srec_cat's own path, quoted for the shell.
std::string srecCat();

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The file's lines without their terminators ("\n" or "\r\n"), as the frame
// reads a text file; a last line without a terminator counts.
std::vector<std::string> readLines(const std::string& path);
// The file cut at '\n' only, so a CRLF file keeps its '\r's.
std::vector<std::string> readRawLines(const std::string& path);
void writeLines(const std::string& path, const std::vector<std::string>& lines);

// `n` bytes of a fixed pseudo-random sequence.
std::vector<uint8_t> pattern(std::size_t n, uint32_t seed);

// What srec_cat reads from the HEX file for addresses below `size`, holes
// filled with 0xFF; where records overlap, the later one's bytes.
std::vector<uint8_t> oracleImage(const std::string& hexPath, std::size_t size);
// The end of the highest data below `size` by srec_cat (0 for none).
std::size_t oracleDataEnd(const std::string& hexPath, std::size_t size);

// One record with its checksum; checked against srec_cat's own records.
std::string intelRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data);

struct Decoded {
    lorvane::HexDecodeOutcome outcome;
    std::vector<uint8_t> image;
};

// Decodes into a fresh image of `size` bytes filled with 0xFF.
Decoded decode(const std::vector<std::string>& lines, std::size_t size);

// Index of the first byte where two images differ, or -1.
long firstMismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace hextest
