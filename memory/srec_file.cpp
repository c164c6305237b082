// SPDX-License-Identifier: GPL-3.0-or-later
// Motorola S-records.
//
// A record is "S", its type digit, a count of the bytes that follow (address,
// data, checksum), the address of 2 (S0 S1 S5 S9), 3 (S2 S6 S8) or 4 (S3 S7)
// bytes, the data and a checksum: the ones' complement of the low byte of
// the sum of count, address and data bytes.
//
// Cases decided here, where a file can be damaged or unusual:
// - Carriage returns at a line's end are dropped, so a CRLF file reads the
//   same whether or not its reader removed them. Nothing else may follow the
//   record: a line longer or shorter than its count says is Malformed, as is
//   any character that is not a hexadecimal digit (either case) after "S".
// - Blank lines are accepted at the end of the file only (an editor's last
//   newline); a blank line with records after it is Malformed at that line.
// - A first line that is not a record at all makes the file NotThisFormat; a
//   later one is Malformed. A file without a single record (empty, or only
//   blank lines) is NotThisFormat too.
// - S0 header records are skipped whatever they hold, wherever they stand.
// - S4 is no record type: Malformed.
// - A count record (S5, S6) states the number of data records (S1, S2, S3)
//   before it in the file; it and an end record (S7, S8, S9) carry no data.
//   Any address size of data may stand with any end record (srec_cat reads
//   such files too).
// - A file need not end with an end record (srec_cat writes none without a
//   start address), but nothing other than blank lines may follow one.
// - A data record of no bytes stores nothing, yet counts as a data record.
// - Records may overlap: the later one wins, as srec_cat's -multiple has it.
// - Fuse bytes must run from the low fuse without a gap (the fuse vector
//   holds the first n); the signature, when there is one, is 3 bytes.
#include "memory/srec_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace lorvane {

namespace {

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

constexpr uint32_t kSignatureBytes = 3;
constexpr std::size_t kMaxFuses = 3;       // low, high, extended
constexpr uint32_t kRegionSpan = 0x10000;  // each memory above flash has 64 KB of addresses

std::string hexText(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

FileImagesRead faultOf(FileImagesError error, std::size_t line, uint64_t address,
                       std::string detail) {
    FileImagesRead r;
    r.fault.error = error;
    r.fault.line = line;
    r.fault.address = address;
    r.fault.detail = std::move(detail);
    return r;
}

int addressBytesOf(int type) {
    switch (type) {
        case 2:
        case 6:
        case 8:
            return 3;
        case 3:
        case 7:
            return 4;
        default:
            return 2;
    }
}

enum class Place { Flash, Eeprom, Fuse, Lock, Signature };

struct Region {
    uint64_t base;
    uint64_t size;
    Place place;
};

class Reader {
public:
    Reader(const ChipMemories& chip, bool eepromTool) : chip_(chip), eepromTool_(eepromTool) {
        if (eepromTool) {
            regions_.push_back({0, chip.eepromSize, Place::Eeprom});
        } else {
            regions_.push_back({0, chip.flashSize, Place::Flash});
            regions_.push_back({kElfEepromBase, chip.eepromSize, Place::Eeprom});
            const int fuses = std::clamp(chip.fuseBytes, 0, static_cast<int>(kMaxFuses));
            regions_.push_back({kElfFuseBase, static_cast<uint64_t>(fuses), Place::Fuse});
            regions_.push_back({kElfLockBase, chip.hasLock ? 1u : 0u, Place::Lock});
            regions_.push_back({kElfSignatureBase, kSignatureBytes, Place::Signature});
            images_.flash.bytes.assign(chip.flashSize, 0xFF);
        }
        images_.eeprom.bytes.assign(chip.eepromSize, 0xFF);
    }

    // Reads one line (1-based number `number`); false with fault_ set when
    // it stops the read.
    bool line(std::string_view text, std::size_t number);
    FileImagesRead finish();
    const FileImagesRead& failure() const { return failure_; }

private:
    bool fail(FileImagesError error, std::size_t line, uint64_t address, std::string detail) {
        failure_ = faultOf(error, line, address, std::move(detail));
        return false;
    }
    bool malformed(std::size_t line, std::string detail) {
        return fail(FileImagesError::Malformed, line, 0, std::move(detail));
    }
    bool record(std::string_view text, std::size_t number);
    bool store(uint64_t address, const uint8_t* data, std::size_t n, std::size_t number);
    bool outside(uint64_t address, std::size_t number);

    const ChipMemories& chip_;
    const bool eepromTool_;
    std::vector<Region> regions_;
    FileImages images_;
    std::array<int, kMaxFuses> fuses_{-1, -1, -1};
    std::array<int, kSignatureBytes> signature_{-1, -1, -1};
    std::size_t firstBlank_ = 0;  // first line of the blank lines seen last
    bool anyRecord_ = false;
    bool ended_ = false;
    uint32_t dataRecords_ = 0;
    std::vector<uint8_t> bytes_;  // the record's bytes after its type
    FileImagesRead failure_;
};

bool Reader::line(std::string_view text, std::size_t number) {
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty()) {
        if (firstBlank_ == 0) firstBlank_ = number;
        return true;
    }
    if (firstBlank_ != 0) return malformed(firstBlank_, "a blank line before more records");
    if (ended_) return malformed(number, "a record after the end record");
    if (text[0] != 'S') {
        if (!anyRecord_)
            return fail(FileImagesError::NotThisFormat, number, 0,
                        "the file does not start with 'S'");
        return malformed(number, "the line does not start with 'S'");
    }
    anyRecord_ = true;
    return record(text, number);
}

bool Reader::record(std::string_view text, std::size_t number) {
    if (text.size() < 4) return malformed(number, "a record cut short");
    const int type = text[1] >= '0' && text[1] <= '9' ? text[1] - '0' : -1;
    if (type < 0 || type == 4) return malformed(number, std::string("no record type S") + text[1]);
    const std::size_t pairs = (text.size() - 2) / 2;
    if ((text.size() - 2) % 2 != 0)
        return malformed(number, "an odd number of digits after the type");
    bytes_.resize(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const int hi = digitValue(text[2 + 2 * i]);
        const int lo = digitValue(text[3 + 2 * i]);
        if (hi < 0 || lo < 0) {
            const std::size_t column = hi < 0 ? 3 + 2 * i : 4 + 2 * i;
            return malformed(number, "a character that is not a hexadecimal digit at column " +
                                         std::to_string(column));
        }
        bytes_[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    const std::size_t count = bytes_[0];
    if (count != pairs - 1)
        return malformed(number, "the count says " + std::to_string(count) +
                                     " bytes, the line holds " + std::to_string(pairs - 1));
    const int addressBytes = addressBytesOf(type);
    if (count < static_cast<std::size_t>(addressBytes) + 1)
        return malformed(number, "a record of " + std::to_string(count) +
                                     " bytes cannot hold its address and checksum");
    uint64_t address = 0;
    for (int i = 0; i < addressBytes; ++i) address = address << 8 | bytes_[1 + i];
    unsigned sum = 0;
    for (std::size_t i = 0; i < pairs - 1; ++i) sum += bytes_[i];
    const auto expected = static_cast<uint8_t>(~sum & 0xFF);
    if (bytes_[pairs - 1] != expected)
        return fail(
            FileImagesError::Checksum, number, address,
            "checksum " + hexText(bytes_[pairs - 1]) + ", the record sums to " + hexText(expected));
    const uint8_t* data = bytes_.data() + 1 + addressBytes;
    const std::size_t dataBytes = count - 1 - static_cast<std::size_t>(addressBytes);
    switch (type) {
        case 0:
            return true;
        case 1:
        case 2:
        case 3:
            ++dataRecords_;
            return store(address, data, dataBytes, number);
        case 5:
        case 6:
            if (dataBytes != 0) return malformed(number, "a count record with data");
            if (address != dataRecords_)
                return fail(FileImagesError::CountMismatch, number, address,
                            "the count record says " + std::to_string(address) + ", " +
                                std::to_string(dataRecords_) + " data records came before it");
            return true;
        default:  // 7, 8, 9
            if (dataBytes != 0) return malformed(number, "an end record with data");
            ended_ = true;
            return true;
    }
}

// The fault of data at `address`, which lies in no memory of the chip.
bool Reader::outside(uint64_t address, std::size_t number) {
    if (!eepromTool_ && address >= kElfFuseBase && address < kElfFuseBase + kRegionSpan) {
        if (chip_.fuseBytes == 0)
            return fail(FileImagesError::FuseMisplaced, number, address,
                        "fuse data for a chip without fuses at " + hexText(address));
        return fail(FileImagesError::TooManyFuses, number, address,
                    "fuse byte " + std::to_string(address - kElfFuseBase + 1) + " of a chip with " +
                        std::to_string(chip_.fuseBytes));
    }
    if (!eepromTool_ && address >= kElfLockBase && address < kElfLockBase + kRegionSpan)
        return fail(FileImagesError::FuseMisplaced, number, address,
                    "lock data at " + hexText(address) +
                        (chip_.hasLock ? ", past the lock byte" : " for a chip without lock bits"));
    return fail(FileImagesError::OutsideMemory, number, address,
                "data at " + hexText(address) + " lies in no memory of the chip");
}

bool Reader::store(uint64_t address, const uint8_t* data, std::size_t n, std::size_t number) {
    if (n == 0) return true;
    const auto found = std::find_if(regions_.begin(), regions_.end(), [&](const Region& r) {
        return address >= r.base && address < r.base + r.size;
    });
    if (found == regions_.end()) return outside(address, number);
    const Region& r = *found;
    if (address + n > r.base + r.size) return outside(r.base + r.size, number);
    const std::size_t at = static_cast<std::size_t>(address - r.base);
    switch (r.place) {
        case Place::Flash:
        case Place::Eeprom: {
            MemoryBytes& m = r.place == Place::Flash ? images_.flash : images_.eeprom;
            std::copy(data, data + n, m.bytes.begin() + static_cast<long>(at));
            m.present = true;
            m.loadedLength = std::max(m.loadedLength, static_cast<int32_t>(at + n));
            return true;
        }
        case Place::Fuse:
            for (std::size_t i = 0; i < n; ++i) fuses_[at + i] = data[i];
            return true;
        case Place::Lock:
            images_.lock = data[0];
            return true;
        case Place::Signature:
            for (std::size_t i = 0; i < n; ++i) signature_[at + i] = data[i];
            return true;
    }
    return true;
}

FileImagesRead Reader::finish() {
    if (!anyRecord_)
        return faultOf(FileImagesError::NotThisFormat, 0, 0, "the file holds no records");
    const auto fuseEnd = std::find_if(fuses_.rbegin(), fuses_.rend(), [](int v) { return v >= 0; });
    const std::size_t fuseCount = static_cast<std::size_t>(fuses_.rend() - fuseEnd);
    for (std::size_t i = 0; i < fuseCount; ++i) {
        if (fuses_[i] < 0)
            return faultOf(FileImagesError::FuseMisplaced, 0, kElfFuseBase + i,
                           "fuse byte " + std::to_string(i + 1) + " is missing before byte " +
                               std::to_string(fuseCount));
        images_.fuses.push_back(static_cast<uint8_t>(fuses_[i]));
    }
    const bool anySignature =
        std::any_of(signature_.begin(), signature_.end(), [](int v) { return v >= 0; });
    if (anySignature) {
        for (std::size_t i = 0; i < kSignatureBytes; ++i) {
            if (signature_[i] < 0)
                return faultOf(FileImagesError::Malformed, 0, kElfSignatureBase + i,
                               "the signature lacks its byte at " + hexText(kElfSignatureBase + i));
        }
        // Stored lowest byte last, as avr-libc's .signature section.
        for (std::size_t i = kSignatureBytes; i-- > 0;)
            images_.signature.push_back(static_cast<uint8_t>(signature_[i]));
    }
    FileImagesRead r;
    r.images = std::move(images_);
    return r;
}

void appendHexByte(std::string& out, uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
}

// One record and its CRLF.
void appendRecord(std::string& out, char type, int addressBytes, uint32_t address,
                  const uint8_t* data, std::size_t n) {
    const auto count = static_cast<uint8_t>(addressBytes + n + 1);
    out.push_back('S');
    out.push_back(type);
    appendHexByte(out, count);
    unsigned sum = count;
    for (int i = addressBytes - 1; i >= 0; --i) {
        const auto b = static_cast<uint8_t>(address >> (8 * i));
        appendHexByte(out, b);
        sum += b;
    }
    for (std::size_t i = 0; i < n; ++i) {
        appendHexByte(out, data[i]);
        sum += data[i];
    }
    appendHexByte(out, static_cast<uint8_t>(~sum & 0xFF));
    out += "\r\n";
}

// A header record's data byte count is at most 255 - 2 (address) - 1.
constexpr std::size_t kHeaderMax = 252;
// 32 data bytes keep the longest line (S3) at 78 characters, inside the 80
// columns that line-based loaders and terminals read; srec_cat writes records
// of 32 bytes too.
constexpr std::size_t kRecordBytes = 32;

// The text cut to at most kHeaderMax bytes, not inside a UTF-8 sequence.
std::string headerOf(const std::string& text) {
    if (text.size() <= kHeaderMax) return text;
    std::size_t n = kHeaderMax;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

FileImagesRead readSrecFile(const std::vector<std::string>& lines, const ChipMemories& chip,
                            bool eepromTool) {
    Reader reader(chip, eepromTool);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!reader.line(lines[i], i + 1)) return reader.failure();
    }
    return reader.finish();
}

std::string srecText(const std::vector<uint8_t>& bytes, int32_t length,
                     const std::string& headerText) {
    const std::size_t n =
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max(length, 0)));
    const std::size_t top = n > 0 ? n - 1 : 0;
    const int addressBytes = top <= 0xFFFF ? 2 : top <= 0xFFFFFF ? 3 : 4;
    const char dataType = static_cast<char>('1' + (addressBytes - 2));
    const char endType = static_cast<char>('9' - (addressBytes - 2));
    std::string out;
    out.reserve(n / kRecordBytes * (10 + 2 * kRecordBytes) + 600);
    const std::string header = headerOf(headerText);
    appendRecord(out, '0', 2, 0, reinterpret_cast<const uint8_t*>(header.data()), header.size());
    std::size_t records = 0;
    for (std::size_t at = 0; at < n; at += kRecordBytes) {
        const std::size_t count = std::min(kRecordBytes, n - at);
        const uint8_t* row = bytes.data() + at;
        if (std::all_of(row, row + count, [](uint8_t b) { return b == 0xFF; })) continue;
        appendRecord(out, dataType, addressBytes, static_cast<uint32_t>(at), row, count);
        ++records;
    }
    // Only a count that fits a count record's address is written.
    if (records <= 0xFFFF)
        appendRecord(out, '5', 2, static_cast<uint32_t>(records), nullptr, 0);
    else if (records <= 0xFFFFFF)
        appendRecord(out, '6', 3, static_cast<uint32_t>(records), nullptr, 0);
    appendRecord(out, endType, addressBytes, 0, nullptr, 0);
    return out;
}

}  // namespace lorvane
