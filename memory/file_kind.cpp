// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/file_kind.h"

#include <cctype>

namespace lorvane {

namespace {

// Ignores case on the name's side only, so `tail` must be lower case; a name shorter than `tail`
// never matches.
bool EndsWithNoCase(const std::string& name, const std::string& tail) {
    if (name.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // UTF-8 bytes above 0x7F can be negative as char, which std::tolower must not be given.
        const unsigned char c = static_cast<unsigned char>(name[name.size() - tail.size() + i]);
        if (std::tolower(c) != tail[i]) return false;
    }
    return true;
}

}  // namespace

FileKind fileKindOf(const std::string& ext, const std::string& name) {
    if (ext == "HEX" || ext == "EEP") return FileKind::IntelHex;
    if (ext == "BIN") return FileKind::Binary;
    if (ext == "ELF") return FileKind::Elf;
    if (ext == "S19" || ext == "S28" || ext == "S37" || ext == "MOT") return FileKind::Srec;
    // "prog.srec" and "prog.rec" both arrive as "REC"; only the name tells them apart.
    if (ext == "REC" && EndsWithNoCase(name, ".srec")) return FileKind::Srec;
    return FileKind::Unknown;
}

}  // namespace lorvane
