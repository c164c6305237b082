// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX decoding.
//
// Fields are read by character position; a field that lies wholly or partly
// beyond the end of the line is cut there (an empty field converts to 0), so
// nothing is read past the end of a line. A record that ends before its
// checksum field does is refused as a checksum error, even when its missing
// bytes, read as 0, would make the sum agree: it was cut short.
//
// Cases decided here, where a file can be damaged or unusual:
// - Trailing carriage returns are dropped before a line is decoded, so a
//   CRLF file decodes the same whether or not its reader removed the CR.
//   Other trailing characters after the checksum field are ignored, as the
//   record's length says where it ends.
// - A record whose count, address or type field, or any data or checksum
//   character within its length, is not a hexadecimal digit is refused as a
//   checksum error, even if the converted values happen to agree. Its
//   message data are those of the converted fields. The record length field
//   holds one byte, so a record never has more than 255 data bytes.
// - An end record ends the decoding without its checksum being tested, and a
//   start segment address record (type 3) is skipped whole, as long as
//   their count, address and type fields are whole and hexadecimal.
// - In segment mode the effective address is the load address plus sixteen
//   times the segment base, and a record runs on past offset 0xFFFF instead
//   of wrapping round inside its segment; no tool writes such a record.
// - A data record of length 0 stores nothing and leaves the loaded length
//   alone, wherever it starts.
// - Data at or past the image end is not stored: a record that starts
//   inside and runs past the end stores the bytes inside, one that starts
//   beyond stores nothing. The bytes left out are counted in
//   bytesBeyondImage and decoding goes on, so the records after it load
//   (bootloader builds put a version word below the end after code that ran
//   over it).
// - Records may overlap: the later one wins, as srec_cat's -multiple has it.
// - The loaded length is the highest end of the data stored, whatever order
//   the records come in.
#include "memory/intel_hex.h"

#include "devices/hex_text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace lorvane {

namespace {

enum class AddressMode { kNone, kSegment, kLinear };

constexpr std::size_t kCountPos = 1;
constexpr std::size_t kAddressPos = 3;
constexpr std::size_t kTypePos = 7;
constexpr std::size_t kDataPos = 9;

constexpr uint32_t kTypeData = 0;
constexpr uint32_t kTypeEnd = 1;
constexpr uint32_t kTypeSegment = 2;
constexpr uint32_t kTypeStartSegment = 3;
constexpr uint32_t kTypeLinear = 4;

// Value of each character as a hexadecimal digit, -1 for any other.
constexpr std::array<int8_t, 256> kDigitValues = [] {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<int8_t>(c - 'a' + 10);
    return t;
}();

int digitValue(char c) {
    return kDigitValues[static_cast<unsigned char>(c)];
}

// The field of `width` characters at `pos`, cut at the end of the line.
// Fields of hexadecimal digits, nearly all of them, are converted here;
// strHexToInt gives the value of any other text.
uint32_t field(std::string_view line, std::size_t pos, std::size_t width) {
    if (pos >= line.size()) return 0;
    const std::string_view text = line.substr(pos, width);
    uint32_t value = 0;
    for (char c : text) {
        const int digit = digitValue(c);
        if (digit < 0) return strHexToInt(std::string(text));
        value = value * 16u + static_cast<uint32_t>(digit);
    }
    return value;
}

// True when every character from `from` up to `to` that the line has is a
// hexadecimal digit.
bool allHex(std::string_view line, std::size_t from, std::size_t to) {
    to = std::min(to, line.size());
    for (std::size_t i = from; i < to; ++i) {
        if (digitValue(line[i]) < 0) return false;
    }
    return true;
}

// The line's first character as UTF-8: a lead byte with the continuation
// bytes it announces that the line has; a byte that starts no sequence alone.
std::string firstCharacterOf(std::string_view line) {
    if (line.empty()) return std::string();
    const auto lead = static_cast<unsigned char>(line[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    std::size_t n = 1;
    while (n < length && n < line.size() && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80)
        ++n;
    return std::string(line.substr(0, n));
}

std::string_view withoutTrailingCr(const std::string& line) {
    std::string_view text(line);
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

// A length within the image as the loaded length's type.
int32_t asLength(std::size_t n) {
    return static_cast<int32_t>(std::min<std::size_t>(n, std::numeric_limits<int32_t>::max()));
}

class Decoder {
public:
    explicit Decoder(std::vector<uint8_t>& image) : image_(image) {}

    // Decodes one line; returns false when it ends the decoding.
    bool line(std::string_view text, HexDecodeOutcome& out);

private:
    uint32_t effectiveAddress(uint32_t loadAddress) const;
    void store(uint32_t address, const uint8_t* bytes, uint32_t count, HexDecodeOutcome& out);

    std::vector<uint8_t>& image_;
    AddressMode mode_ = AddressMode::kNone;
    uint32_t segmentBase_ = 0;
    uint32_t linearBase_ = 0;
};

uint32_t Decoder::effectiveAddress(uint32_t loadAddress) const {
    switch (mode_) {
        case AddressMode::kSegment:
            return loadAddress + segmentBase_ * 16u;
        case AddressMode::kLinear:
            return loadAddress + (linearBase_ << 16);
        case AddressMode::kNone:
            break;
    }
    return loadAddress;
}

bool Decoder::line(std::string_view text, HexDecodeOutcome& out) {
    if (text.empty() || text[0] != ':') {
        out.result = HEX_MISSING_COLON;
        out.firstCharacter = firstCharacterOf(text);
        return false;
    }
    const uint32_t count = field(text, kCountPos, 2) & 0xFFu;
    const uint32_t loadAddress = field(text, kAddressPos, 4) & 0xFFFFu;
    const uint32_t type = field(text, kTypePos, 2) & 0xFFu;
    const bool headerHex = text.size() >= kDataPos && allHex(text, kCountPos, kDataPos);
    if (headerHex && type == kTypeEnd) {
        out.result = HEX_END_RECORD;
        return false;
    }
    if (headerHex && type == kTypeStartSegment) return true;

    const std::size_t checksumPos = kDataPos + 2 * std::size_t{count};
    const bool whole = text.size() >= checksumPos + 2;
    bool fieldsHex = headerHex && whole && allHex(text, kDataPos, checksumPos + 2);
    std::array<uint8_t, 255> bytes{};
    uint32_t sum = 0;
    if (type == kTypeSegment || type == kTypeLinear) {
        const uint32_t base = field(text, kDataPos, 4) & 0xFFFFu;
        fieldsHex = fieldsHex && allHex(text, kDataPos, kDataPos + 4);
        if (type == kTypeSegment) {
            segmentBase_ = base;
            mode_ = AddressMode::kSegment;
        } else {
            linearBase_ = base;
            mode_ = AddressMode::kLinear;
        }
        sum = (base >> 8) + (base & 0xFFu);
    } else if (fieldsHex) {
        // The usual record: every data field whole and made of digits.
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t p = kDataPos + 2 * std::size_t{i};
            bytes[i] = static_cast<uint8_t>(digitValue(text[p]) * 16 + digitValue(text[p + 1]));
            sum += bytes[i];
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<uint8_t>(field(text, kDataPos + 2 * std::size_t{i}, 2));
            sum += bytes[i];
        }
    }

    const auto checksumField = static_cast<uint8_t>(field(text, checksumPos, 2));
    const auto expected = static_cast<uint8_t>(
        0x100u - ((count + (loadAddress >> 8) + (loadAddress & 0xFFu) + type + sum) & 0xFFu));
    const uint32_t address = effectiveAddress(loadAddress);
    if (checksumField != expected || !fieldsHex) {
        out.result = HEX_CHECKSUM_ERROR;
        out.address = address;
        out.checksumField = checksumField;
        out.checksumExpected = expected;
        return false;
    }
    if (type != kTypeData) return true;
    store(address, bytes.data(), count, out);
    return true;
}

void Decoder::store(uint32_t address, const uint8_t* bytes, uint32_t count, HexDecodeOutcome& out) {
    const std::size_t size = image_.size();
    const std::size_t start = std::min<std::size_t>(address, size);
    const std::size_t end = std::min<std::size_t>(std::size_t{address} + count, size);
    const std::size_t stored = end - start;
    std::copy(bytes, bytes + stored, image_.begin() + static_cast<std::ptrdiff_t>(start));
    out.bytesBeyondImage += count - stored;
    if (stored > 0) out.loadedLength = std::max(out.loadedLength, asLength(end));
}

}  // namespace

HexDecodeOutcome decodeIntelHex(const std::vector<std::string>& lines,
                                std::vector<uint8_t>& image) {
    HexDecodeOutcome out;
    Decoder decoder(image);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (!decoder.line(withoutTrailingCr(lines[n]), out)) {
            out.line = n + 1;
            return out;
        }
    }
    out.result = HEX_LINES_RAN_OUT;
    return out;
}

}  // namespace lorvane
