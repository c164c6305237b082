// libFuzzer target: arbitrary bytes as the lines of a HEX file for
// decodeIntelHex.
//
// The input is cut at '\n' (carriage returns stay in the lines) and decoded
// into images of 0, 256 and 65536 bytes. Besides crashes, out-of-bounds
// accesses (each image is an allocation of exactly its size), hangs and UB,
// the target checks what the decoder promises:
// - a known result; the loaded length within the image; no byte at or past
//   the loaded length changed (it is the highest end of the data stored);
// - the line number of every result but "lines ran out"; a line reported
//   for a missing ':' does not start with one, and its reported first
//   character begins it;
// - the same outcome and image with a CR added to every line;
// - a decode that kept within 256 bytes gives the same outcome and bytes in
//   the 64 KB image, and 0xFF beyond; one that did not gives the same bytes
//   in the first 256 and the same result and line (data beyond the end never
//   stops the decoding).
//
// Build and run with scripts/fuzz-intel-hex.

#include "memory/intel_hex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using lorvane::HexDecodeOutcome;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "intel_hex_fuzzer: check failed: %s\n", what);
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

bool sameOutcome(const HexDecodeOutcome& a, const HexDecodeOutcome& b) {
    return a.result == b.result && a.loadedLength == b.loadedLength && a.address == b.address &&
           a.checksumField == b.checksumField && a.checksumExpected == b.checksumExpected &&
           a.firstCharacter == b.firstCharacter && a.bytesBeyondImage == b.bytesBeyondImage &&
           a.line == b.line;
}

constexpr std::size_t kLarge = 0x10000;
constexpr std::size_t kSmall = 0x100;

// True when all n bytes are 0xFF (n at most kLarge).
bool erased(const uint8_t* bytes, std::size_t n) {
    static const std::vector<uint8_t> allOnes(kLarge, 0xFF);
    return n == 0 || std::memcmp(bytes, allOnes.data(), n) == 0;
}

void checkOutcome(const std::vector<std::string>& lines, const std::vector<uint8_t>& image,
                  const HexDecodeOutcome& out) {
    CHECK(out.result >= lorvane::HEX_MISSING_COLON && out.result <= lorvane::HEX_END_RECORD);
    CHECK(out.loadedLength >= 0);
    CHECK(static_cast<std::size_t>(out.loadedLength) <= image.size());
    const auto from = static_cast<std::size_t>(out.loadedLength);
    CHECK(erased(image.data() + from, image.size() - from));
    if (out.result == lorvane::HEX_LINES_RAN_OUT) {
        CHECK(out.line == 0);
        return;
    }
    CHECK(out.line >= 1 && out.line <= lines.size());
    if (out.result == lorvane::HEX_MISSING_COLON) {
        std::string line = lines[out.line - 1];
        while (!line.empty() && line.back() == '\r') line.pop_back();
        CHECK(line.empty() || line[0] != ':');
        CHECK(out.firstCharacter.empty() == line.empty());
        CHECK(out.firstCharacter.size() <= 4);
        CHECK(line.compare(0, out.firstCharacter.size(), out.firstCharacter) == 0);
    }
}

struct Decoded {
    HexDecodeOutcome outcome;
    std::vector<uint8_t> image;
};

Decoded decode(const std::vector<std::string>& lines, std::size_t size) {
    Decoded d;
    d.image.assign(size, 0xFF);
    d.outcome = lorvane::decodeIntelHex(lines, d.image);
    CHECK(d.image.size() == size);
    checkOutcome(lines, d.image, d.outcome);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = linesOf(data, size);

    decode(lines, 0);
    const Decoded small = decode(lines, kSmall);
    const Decoded large = decode(lines, kLarge);

    std::vector<std::string> withCr = lines;
    for (std::string& l : withCr) l += '\r';
    const Decoded smallCr = decode(withCr, kSmall);
    CHECK(sameOutcome(smallCr.outcome, small.outcome));
    CHECK(smallCr.image == small.image);

    CHECK(std::memcmp(large.image.data(), small.image.data(), kSmall) == 0);
    CHECK(large.outcome.result == small.outcome.result);
    CHECK(large.outcome.line == small.outcome.line);
    if (small.outcome.bytesBeyondImage == 0) {
        CHECK(sameOutcome(large.outcome, small.outcome));
        CHECK(erased(large.image.data() + kSmall, kLarge - kSmall));
    }
    return 0;
}
