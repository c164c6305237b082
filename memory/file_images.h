// SPDX-License-Identifier: GPL-3.0-or-later
// What a build file that can carry more than the flash image holds (an ELF
// file, a Motorola S-record file): the flash and EEPROM bytes, the fuse and
// lock bytes, the signature and the chip's name. Readers of such files fill
// it for one chip's memory sizes; a file whose data lies outside them loads
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {

// The memories of the selected chip a file is read for.
struct ChipMemories {
    uint32_t flashSize = 0;
    uint32_t eepromSize = 0;  // 0: the chip has no EEPROM
    int fuseBytes = 0;        // 0..3: low, high, extended
    bool hasLock = true;
};

// One memory's bytes as the file gave them: an image of the memory's size
// filled with 0xFF, and the highest end of the data stored (0: none).
struct MemoryBytes {
    bool present = false;  // the file holds data for this memory
    std::vector<uint8_t> bytes;
    int32_t loadedLength = 0;
};

// The addresses of avr-gcc's linker scripts, where a flat address space
// (ELF load addresses, S-record addresses) holds each memory.
constexpr uint32_t kElfEepromBase = 0x810000;
constexpr uint32_t kElfFuseBase = 0x820000;  // .fuse, and .config of the avrtiny chips
constexpr uint32_t kElfLockBase = 0x830000;
constexpr uint32_t kElfSignatureBase = 0x840000;

struct FileImages {
    MemoryBytes flash;
    MemoryBytes eeprom;
    // The fuse bytes the file sets, low first; only as many as it holds
    // (a .fuse section of 2 bytes sets low and high).
    std::vector<uint8_t> fuses;
    std::optional<uint8_t> lock;
    // The signature the file names (.signature), in the chip's order
    // (1E 95 0F); empty when it names none.
    std::vector<uint8_t> signature;
    // The chip the file was built for, as the build names it ("atmega328p",
    // from the ELF device-info note); empty when it names none.
    std::string deviceName;
};

enum class FileImagesError {
    None,
    NotThisFormat,  // not an ELF / S-record file at all
    Unsupported,    // a valid file of another kind (64-bit, big-endian, not AVR, ...)
    Malformed,      // cut short, offsets past the end, a bad record or character
    Checksum,       // an S-record whose checksum is wrong
    OutsideMemory,  // data beyond the chip's memory or in no memory at all
    FuseMisplaced,  // fuse or lock data at an address that holds none for this chip
    TooManyFuses,   // more fuse bytes than the chip has
    CountMismatch,  // an S5/S6 count that is not the number of data records
};

struct FileImagesFault {
    FileImagesError error = FileImagesError::None;
    std::size_t line = 0;  // 1-based line of a text format's fault; 0 for none
    uint64_t address = 0;  // the address at fault, where one is
    std::string detail;    // English, with the figures, for tests and logs
};

struct FileImagesRead {
    std::optional<FileImages> images;  // set only when the whole file was read without fault
    FileImagesFault fault;
};

}  // namespace lorvane
