// Image files for the sequence walk, written by the walk itself: good HEX,
// BIN and ELF files, damaged HEX and ELF files, files with data past the end
// of the memory and files of another type. Each comes with the bytes it must put in
// the image, worked out here from the records written, never by decoding the
// file again.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace walk {

using Bytes = std::vector<uint8_t>;

enum class FileKind {
    Hex,              // data records and an end record
    HexNoEnd,         // no end record: the lines run out
    HexPastEnd,       // records beyond the memory between records inside it
    HexBadChecksum,   // one record's checksum is wrong
    HexMissingColon,  // one line starts with something else
    HexCutShort,      // one record ends before its length says
    HexCutShortZero,  // the same, with the bytes present summing to 0 mod 256
    HexBadDigit,      // a data character that is not a hex digit
    Bin,              // raw bytes from address 0
    BinTooBig,        // raw bytes, more than the memory holds
    OtherType,        // a HEX file named .ihx, .txt and so on
    Elf,              // an ELF file of one segment per block, flash or EEPROM (0x810000)
    ElfCutShort,      // the same, cut off inside its headers or data
};

const char* KindName(FileKind kind);

struct ImageFile {
    std::string dir;   // the folder, no trailing separator
    std::string name;  // the file name
    std::string path() const { return dir + "/" + name; }
    FileKind kind = FileKind::Hex;
    bool eeprom = false;  // written for the EEPROM tool (an ELF file's addresses)
    // A load takes the file; otherwise the image loaded before stays.
    bool loads = false;
    // The file holds data beyond the memory, which is never stored.
    bool dropsBytes = false;
    // Memory-sized: the bytes the file puts inside the memory, 0xFF elsewhere.
    Bytes image;
    // End of the highest byte stored (0: none).
    uint32_t extent = 0;
};

// Writes a file of a randomly chosen kind under `workDir` (at times in a
// sub-folder, with spaces or Chinese in its name) for a memory of
// `memorySize` bytes; `eeprom` picks the usual EEPROM names. `serial` makes
// the name unique. `onlyGood`: only whole HEX and BIN files of a HEX or BIN
// type, all inside the memory.
ImageFile MakeImageFile(std::mt19937& rng, const std::string& workDir, uint32_t memorySize,
                        bool eeprom, int serial, bool onlyGood);

// Writes new contents of a random kind to the file at `old`'s path (its type
// stays that of the name) and returns what that version holds.
ImageFile RewriteImageFile(std::mt19937& rng, const ImageFile& old, uint32_t memorySize,
                           bool onlyGood);

}  // namespace walk
