// SPDX-License-Identifier: GPL-3.0-or-later
// Which reader a file to load takes, from the last three characters of its
// name, upper-cased (the frame's FileExt), and for the S-records of
// ".srec", from the name itself.
#pragma once

#include <string>

namespace lorvane {

enum class FileKind {
    Unknown,
    IntelHex,  // "HEX", "EEP"
    Binary,    // "BIN"
    Elf,       // "ELF"
    Srec,      // "S19", "S28", "S37", "MOT", and "REC" of a name ending in ".srec"
};

// `ext`: the name's last three characters, upper-cased; `name`: the file's
// name (UTF-8). "prog.rec" is no S-record file: only ".srec" is.
FileKind fileKindOf(const std::string& ext, const std::string& name);

// The file holds more than one memory's data (flash, EEPROM, fuses, lock).
inline bool holdsSeveralMemories(FileKind kind) {
    return kind == FileKind::Elf || kind == FileKind::Srec;
}

}  // namespace lorvane
