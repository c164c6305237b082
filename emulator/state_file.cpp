// SPDX-License-Identifier: GPL-3.0-or-later
#include "emulator/state_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace lorvane::emu {
namespace {

constexpr size_t kLine = 32;

void writeBytes(std::ostream& out, const uint8_t* p, size_t n) {
    char hex[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", p[i]);
        out << hex;
    }
}

void writeMemory(std::ostream& out, const char* name, const std::vector<uint8_t>& mem) {
    for (size_t a = 0; a < mem.size(); a += kLine) {
        size_t n = std::min(kLine, mem.size() - a);
        bool erased = true;
        for (size_t i = 0; i < n; ++i) erased = erased && mem[a + i] == 0xFF;
        if (erased) continue;
        char addr[24];
        std::snprintf(addr, sizeof addr, "%06zX", a);
        out << name << ' ' << addr << ' ';
        writeBytes(out, mem.data() + a, n);
        out << '\n';
    }
}

bool parseHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned v;
        if (std::sscanf(text.c_str() + i, "%2x", &v) != 1) return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

bool parseByteList(std::istream& in, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned v;
        if (!(in >> std::hex >> v) || v > 0xFF) return false;
        dst[i] = static_cast<uint8_t>(v);
    }
    return true;
}

}  // namespace

bool saveState(const std::string& path, const std::string& chipName, const ChipState& s) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    char line[64];
    out << "virtual-chip 1\nchip " << chipName << '\n';
    std::snprintf(line, sizeof line, "signature %02X %02X %02X\n", s.signature[0], s.signature[1],
                  s.signature[2]);
    out << line;
    std::snprintf(line, sizeof line, "fuses %02X %02X %02X\nlock %02X\n", s.fuses[0], s.fuses[1],
                  s.fuses[2], s.lock);
    out << line << "calibration";
    for (uint8_t c : s.calibration) {
        std::snprintf(line, sizeof line, " %02X", c);
        out << line;
    }
    out << '\n';
    writeMemory(out, "flash", s.flash);
    writeMemory(out, "eeprom", s.eeprom);
    return static_cast<bool>(out.flush());
}

std::string stateChipName(const std::string& path) {
    std::ifstream in(path);
    std::string word, name;
    while (in >> word)
        if (word == "chip" && in >> name) return name;
    return "";
}

bool loadState(const std::string& path, std::string& chipName, ChipState& s, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        std::istringstream ls(text);
        std::string key;
        if (!(ls >> key)) continue;
        bool ok = true;
        std::string problem = "malformed line";
        if (key == "virtual-chip") {
        } else if (key == "chip") {
            ok = static_cast<bool>(ls >> chipName);
        } else if (key == "signature") {
            ok = parseByteList(ls, s.signature.data(), 3);
        } else if (key == "fuses") {
            ok = parseByteList(ls, s.fuses.data(), 3);
        } else if (key == "lock") {
            ok = parseByteList(ls, &s.lock, 1);
        } else if (key == "calibration") {
            ok = parseByteList(ls, s.calibration.data(), s.calibration.size());
        } else if (key == "flash" || key == "eeprom") {
            std::vector<uint8_t>& mem = key == "flash" ? s.flash : s.eeprom;
            size_t addr = 0;
            std::string hex;
            std::vector<uint8_t> bytes;
            ok = static_cast<bool>(ls >> std::hex >> addr >> hex) && parseHex(hex, bytes);
            // Compared without adding: an address near SIZE_MAX would wrap the sum.
            if (ok && (addr > mem.size() || bytes.size() > mem.size() - addr)) {
                ok = false;
                problem = "bytes outside the chip's " + std::to_string(mem.size()) + "-byte " + key;
            }
            if (ok) std::copy(bytes.begin(), bytes.end(), mem.begin() + static_cast<long>(addr));
        } else {
            ok = false;
        }
        if (!ok) {
            error = path + ":" + std::to_string(lineNo) + ": " + problem + ": " + text;
            return false;
        }
    }
    return true;
}

}  // namespace lorvane::emu
