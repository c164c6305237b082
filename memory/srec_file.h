// SPDX-License-Identifier: GPL-3.0-or-later
// Motorola S-record files: read into the memories of one chip (flash,
// EEPROM, fuses, lock, signature at avr-gcc's addresses), and written from a
// memory image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/file_images.h"

namespace lorvane {

// Reads the lines of an S-record file (without their "\n"; a CR left at a
// line's end is dropped) for `chip`. A flash load (eepromTool false) puts
// addresses below the flash size into flash and those at kElfEepromBase,
// kElfFuseBase, kElfLockBase and kElfSignatureBase (the signature stored
// reversed, as avr-libc's .signature) into the other memories; the EEPROM
// tool reads every address as an EEPROM address from 0. Any fault loads
// nothing: a bad character or length is Malformed, a wrong checksum
// Checksum, an S5/S6 count that is not the number of data records before it
// CountMismatch, each with its 1-based line; data outside the memories is
// OutsideMemory. The rules for unusual files are listed in srec_file.cpp.
FileImagesRead readSrecFile(const std::vector<std::string>& lines, const ChipMemories& chip,
                            bool eepromTool);

// The S-record text of bytes[0, length) with CRLF line ends, as the frame
// saves its HEX files: an S0 header holding `headerText` (the file's name,
// cut to what one record holds), data records of 32 bytes, an S5 (or S6)
// count of them and the end record. The address size is that of the highest
// address written: S1/S9 up to 64 KB, S2/S8 up to 16 MB, S3/S7 above.
// Records of 32 bytes that are all 0xFF are left out, as in the HEX files:
// a load fills the image with 0xFF first.
std::string srecText(const std::vector<uint8_t>& bytes, int32_t length,
                     const std::string& headerText);

}  // namespace lorvane
