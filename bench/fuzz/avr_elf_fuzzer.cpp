// libFuzzer target: arbitrary bytes as an ELF file for readAvrElf.
//
// Each input is read for a small chip (256 bytes of flash, 16 of EEPROM, one
// fuse byte) and a large one (256 KB, 4 KB, three fuse bytes). Besides
// crashes, out-of-bounds reads (the input is an allocation of exactly its
// size), hangs and UB, the target checks what the reader promises:
// - images exactly when there is no fault, and a fault always says what;
// - each image has its memory's size, the loaded length within it, nothing
//   changed at or past it, and data present exactly when something loaded;
// - no more fuse bytes than the chip has, a lock only for a chip with one,
//   at most three signature bytes, a printable chip name;
// - a file that loads for the small chip loads for the large one with the
//   same bytes, fuses, lock, signature and name (a larger chip only takes
//   more); a file the large chip refuses, the small one refuses too.
//
// Build and run with scripts/fuzz-elf.

#include "memory/elf_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using lorvane::ChipMemories;
using lorvane::FileImagesRead;
using lorvane::MemoryBytes;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "avr_elf_fuzzer: check failed: %s\n", what);
    std::abort();
}

#define CHECK(cond) \
    if (!(cond)) fail(#cond)

constexpr ChipMemories kSmall{256, 16, 1, true};
constexpr ChipMemories kLarge{262144, 4096, 3, true};

// True when all n bytes are 0xFF (n at most the large flash).
bool erased(const uint8_t* bytes, std::size_t n) {
    static const std::vector<uint8_t> allOnes(kLarge.flashSize, 0xFF);
    return n == 0 || std::memcmp(bytes, allOnes.data(), n) == 0;
}

void checkMemory(const MemoryBytes& m, uint32_t size) {
    CHECK(m.bytes.size() == size);
    CHECK(m.loadedLength >= 0 && static_cast<uint32_t>(m.loadedLength) <= size);
    CHECK(m.present == (m.loadedLength > 0));
    const auto from = static_cast<std::size_t>(m.loadedLength);
    CHECK(erased(m.bytes.data() + from, m.bytes.size() - from));
}

FileImagesRead read(const std::vector<uint8_t>& bytes, const ChipMemories& chip) {
    const FileImagesRead r = lorvane::readAvrElf(bytes, chip);
    CHECK(r.images.has_value() == (r.fault.error == lorvane::FileImagesError::None));
    if (!r.images) {
        CHECK(!r.fault.detail.empty());
        return r;
    }
    checkMemory(r.images->flash, chip.flashSize);
    checkMemory(r.images->eeprom, chip.eepromSize);
    CHECK(r.images->fuses.size() <= static_cast<std::size_t>(chip.fuseBytes));
    CHECK(chip.hasLock || !r.images->lock);
    CHECK(r.images->signature.size() <= 3);
    for (char c : r.images->deviceName) CHECK(c > 0x20 && c < 0x7F);
    return r;
}

// The large chip's memory holds the small one's bytes and nothing beyond.
bool extends(const MemoryBytes& large, const MemoryBytes& small) {
    return large.present == small.present && large.loadedLength == small.loadedLength &&
           std::memcmp(large.bytes.data(), small.bytes.data(), small.bytes.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const FileImagesRead small = read(bytes, kSmall);
    const FileImagesRead large = read(bytes, kLarge);
    if (small.images) {
        CHECK(large.images.has_value());
        CHECK(extends(large.images->flash, small.images->flash));
        CHECK(extends(large.images->eeprom, small.images->eeprom));
        CHECK(large.images->fuses == small.images->fuses);
        CHECK(large.images->lock == small.images->lock);
        CHECK(large.images->signature == small.images->signature);
        CHECK(large.images->deviceName == small.images->deviceName);
    }
    return 0;
}
