// SPDX-License-Identifier: GPL-3.0-or-later
// The ELF files avr-gcc links (32-bit, little-endian, machine AVR): the
// flash, EEPROM, fuse, lock and signature bytes at the load addresses of
// avr-gcc's linker scripts, and the chip's name from the device-info note.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/file_images.h"

namespace lorvane {

// Reads a whole ELF file for the memories of `chip`. The bytes are those
// avr-objcopy writes for the file's allocated sections, each at the load
// address its segment gives it (see elf_file.cpp for the rules and the
// faults); a file with any fault yields no images.
FileImagesRead readAvrElf(const std::vector<uint8_t>& fileBytes, const ChipMemories& chip);

}  // namespace lorvane
