// libFuzzer target: arbitrary bytes as the lines of an S-record file for
// readSrecFile, and the writer srecText on what it read.
//
// The input is cut at '\n' (carriage returns stay in the lines) and read as a
// flash load for a small chip (256 bytes of flash, 64 of EEPROM, three fuses,
// lock bits), for one without EEPROM, fuses or lock, and through the EEPROM
// tool. Besides crashes, out-of-bounds accesses, hangs and UB, the target
// checks what the reader promises:
// - an image or a fault, never both; a fault of a line names one the file
//   has; every fault carries a detail;
// - each memory's image of exactly its size, the loaded length within it and
//   0xFF from it on; present exactly when something was stored; no more fuse
//   bytes than the chip has; a signature of 3 bytes or none; the EEPROM tool
//   fills no flash, fuses, lock or signature;
// - the same outcome with a CR added to every line;
// - the writer's text of the flash (and EEPROM) read back gives the same
//   bytes, and the writer's lines end in CRLF.
//
// Build and run with scripts/fuzz-srec.

#include "memory/srec_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lorvane::ChipMemories;
using lorvane::FileImagesError;
using lorvane::FileImagesRead;
using lorvane::MemoryBytes;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "srec_fuzzer: check failed: %s\n", what);
    std::abort();
}

#define CHECK(cond) \
    if (!(cond)) fail(#cond)

std::vector<std::string> linesOf(const uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

constexpr ChipMemories kSmall = {256, 64, 3, true};
constexpr ChipMemories kBare = {128, 0, 0, false};

void checkMemory(const MemoryBytes& m, std::size_t size) {
    CHECK(m.bytes.size() == size);
    CHECK(m.loadedLength >= 0);
    CHECK(static_cast<std::size_t>(m.loadedLength) <= size);
    CHECK(m.present == (m.loadedLength > 0));
    for (std::size_t i = static_cast<std::size_t>(m.loadedLength); i < size; ++i)
        CHECK(m.bytes[i] == 0xFF);
}

bool sameRead(const FileImagesRead& a, const FileImagesRead& b) {
    if (a.images.has_value() != b.images.has_value()) return false;
    if (!a.images)
        return a.fault.error == b.fault.error && a.fault.line == b.fault.line &&
               a.fault.address == b.fault.address && a.fault.detail == b.fault.detail;
    const lorvane::FileImages& x = *a.images;
    const lorvane::FileImages& y = *b.images;
    return x.flash.bytes == y.flash.bytes && x.flash.loadedLength == y.flash.loadedLength &&
           x.eeprom.bytes == y.eeprom.bytes && x.eeprom.loadedLength == y.eeprom.loadedLength &&
           x.fuses == y.fuses && x.lock == y.lock && x.signature == y.signature;
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        CHECK(end != std::string::npos);
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The writer's text of `m` read back through the EEPROM tool gives its bytes.
void checkRoundTrip(const MemoryBytes& m) {
    if (!m.present) return;
    const std::string text = lorvane::srecText(m.bytes, static_cast<int32_t>(m.bytes.size()), "f");
    const ChipMemories asEeprom = {0, static_cast<uint32_t>(m.bytes.size()), 0, false};
    const FileImagesRead back = lorvane::readSrecFile(textLines(text), asEeprom, true);
    CHECK(back.images.has_value());
    CHECK(back.images->eeprom.bytes == m.bytes);
}

FileImagesRead read(const std::vector<std::string>& lines, const ChipMemories& chip, bool tool) {
    const FileImagesRead r = lorvane::readSrecFile(lines, chip, tool);
    if (!r.images) {
        CHECK(r.fault.error != FileImagesError::None);
        CHECK(!r.fault.detail.empty());
        CHECK(r.fault.line <= lines.size());
        if (r.fault.error == FileImagesError::Checksum ||
            r.fault.error == FileImagesError::CountMismatch ||
            r.fault.error == FileImagesError::OutsideMemory)
            CHECK(r.fault.line >= 1);
        return r;
    }
    CHECK(r.fault.error == FileImagesError::None);
    const lorvane::FileImages& m = *r.images;
    checkMemory(m.flash, tool ? 0 : chip.flashSize);
    checkMemory(m.eeprom, chip.eepromSize);
    CHECK(m.fuses.size() <= static_cast<std::size_t>(chip.fuseBytes));
    CHECK(m.signature.empty() || m.signature.size() == 3);
    CHECK(!m.lock || chip.hasLock);
    CHECK(m.deviceName.empty());
    if (tool) CHECK(m.fuses.empty() && !m.lock && m.signature.empty());
    checkRoundTrip(m.flash);
    checkRoundTrip(m.eeprom);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = linesOf(data, size);
    const FileImagesRead small = read(lines, kSmall, false);
    read(lines, kBare, false);
    read(lines, kSmall, true);

    std::vector<std::string> withCr = lines;
    for (std::string& l : withCr) l += '\r';
    CHECK(sameRead(read(withCr, kSmall, false), small));
    return 0;
}
