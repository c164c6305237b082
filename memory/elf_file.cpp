// SPDX-License-Identifier: GPL-3.0-or-later
// ELF reading for AVR builds, written from the System V ABI's object file
// format (32-bit, little-endian) and avr-gcc's linker scripts.
//
// Which bytes: those avr-objcopy writes. Every allocated section with
// contents (not .bss/.noinit, which are NOBITS) is taken at its load
// address: the physical address of the first PT_LOAD segment that holds it
// (its file bytes within the segment's file bytes, its addresses within the
// segment's memory), plus its offset in the segment's file bytes (so .data
// lands after .text in flash, not at its RAM address 0x800100); a section
// in no segment is taken at its own address. avr-objcopy 2.26 decides so
// too, and the tests hold the reader to it on files altered to make
// sections and segments disagree. Segment bytes that no section holds
// (padding) are not file data, as for avr-objcopy -O ihex, and memsz beyond
// filesz is never data. A file without section headers is read from its
// segments alone (and then names no chip: the note is a section).
// Sections are placed by address, not by name (every flash section, not
// only .text and .data): flash below 0x800000, EEPROM from 0x810000 (the
// offset there is the EEPROM address, as with --change-section-lma
// .eeprom=0), fuses from 0x820000 (.fuse, or .config of the avrtiny chips),
// lock at 0x830000, signature from 0x840000. They are placed in the order of
// their addresses (a fault names the lowest address at fault); where two
// overlap, which a linker never makes, the one placed last wins.
//
// Faults, each loading nothing:
//   NotThisFormat  no ELF magic (7F 'E' 'L' 'F')
//   Unsupported    64-bit, big-endian, another machine, not an executable
//                  (a relocatable object or shared object), extended
//                  header counts, more than kMaxPieces loadable segments
//                  or sections
//   Malformed      header, program or section headers cut short or past the
//                  end of the file, wrong header version or entry sizes, a
//                  segment whose file size exceeds its memory size, a
//                  segment or section past the end of the file, a bad
//                  section name table, a device-info note that breaks its
//                  own bounds, signature bytes with a gap
//   OutsideMemory  data beyond the chip's flash or EEPROM (EEPROM data for a
//                  chip without EEPROM), for RAM (0x800000..0x80FFFF), past
//                  the three signature bytes, or at 0x850000 and above
//   FuseMisplaced  a .fuse, .config or .lock section away from its address
//                  (avr-libc's FUSES of an avrtiny chip lands in .data, in
//                  flash), fuse or lock data for a chip without them, fuse
//                  bytes beyond the extended byte or with a gap, lock data
//                  other than one byte at 0x830000
//   TooManyFuses   a low, high or extended byte the chip does not have
//
// The signature section holds the chip's bytes last first (avr-libc writes
// SIGNATURE_2, SIGNATURE_1, SIGNATURE_0: 0F 95 1E for an ATmega328P); the
// images give them in the chip's order.
//
// The device-info note (.note.gnu.avr.deviceinfo, avr-libc's layout): name
// "AVR", type 1; a descriptor of six words (flash, RAM and EEPROM start and
// size), the offset table's size, the device name's offset, then a string
// table whose byte 0 is NUL and whose device name the offset points at.
#include "memory/elf_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace lorvane {
namespace {

constexpr std::size_t kIdentSize = 16;
constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr uint16_t kTypeExec = 2;
constexpr uint16_t kMachineAvr = 83;
constexpr uint16_t kExtendedCount = 0xFFFF;  // PN_XNUM / SHN_XINDEX
constexpr uint32_t kSegmentLoad = 1;
constexpr uint32_t kSectionNull = 0;
constexpr uint32_t kSectionNote = 7;
constexpr uint32_t kSectionNobits = 8;
constexpr uint32_t kFlagAlloc = 2;
// No AVR build comes near this; it bounds the work a hostile file can ask.
constexpr std::size_t kMaxPieces = 1024;

constexpr uint64_t kRamBase = 0x800000;
constexpr uint64_t kUserSignatureBase = 0x850000;
constexpr int kMaxFuseBytes = 3;
constexpr uint32_t kSignatureBytes = 3;

const char kDeviceNoteName[] = ".note.gnu.avr.deviceinfo";

// A stretch of file bytes and the load address they go to.
struct Piece {
    uint64_t address = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    std::string name;  // the section's name; empty when read from a segment
};

struct Segment {
    uint64_t offset = 0;
    uint64_t fileSize = 0;
    uint64_t physical = 0;
    uint64_t virtualAddress = 0;
    uint64_t memorySize = 0;

    // The section's file bytes and its addresses both lie in the segment.
    bool holds(uint64_t sectionOffset, uint64_t sectionAddress, uint64_t size) const {
        return sectionOffset >= offset && sectionOffset + size <= offset + fileSize &&
               sectionAddress >= virtualAddress &&
               sectionAddress + size <= virtualAddress + memorySize;
    }
};

FileImagesFault Fault(FileImagesError error, std::string detail, uint64_t address = 0) {
    FileImagesFault f;
    f.error = error;
    f.address = address;
    f.detail = std::move(detail);
    return f;
}

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

// Little-endian reads; callers check the bounds first.
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool Within(uint64_t offset, uint64_t size, uint64_t total) {
    return offset <= total && size <= total - offset;
}

class ElfReader {
public:
    ElfReader(const std::vector<uint8_t>& bytes, const ChipMemories& chip)
        : b_(bytes), chip_(chip) {}

    FileImagesRead Read() {
        FileImagesRead result;
        result.fault = ReadAll();
        if (result.fault.error == FileImagesError::None) result.images = std::move(images_);
        return result;
    }

private:
    FileImagesFault ReadAll() {
        FileImagesFault f = ReadHeader();
        if (f.error != FileImagesError::None) return f;
        if ((f = ReadSegments()).error != FileImagesError::None) return f;
        if ((f = ReadSections()).error != FileImagesError::None) return f;
        if (!haveSections_) {
            for (const Segment& s : segments_)
                if (s.fileSize > 0) pieces_.push_back({s.physical, s.offset, s.fileSize, {}});
        }
        if (pieces_.size() > kMaxPieces)
            return Fault(FileImagesError::Unsupported,
                         "more than " + std::to_string(kMaxPieces) + " loadable pieces");
        for (const Piece& p : pieces_)
            if ((f = CheckNamedPlace(p)).error != FileImagesError::None) return f;
        // By address, so that a fault names the lowest address at fault.
        std::stable_sort(pieces_.begin(), pieces_.end(),
                         [](const Piece& a, const Piece& b) { return a.address < b.address; });
        // The images only once the file's structure holds.
        images_.flash.bytes.assign(chip_.flashSize, 0xFF);
        images_.eeprom.bytes.assign(chip_.eepromSize, 0xFF);
        for (const Piece& p : pieces_)
            if ((f = Place(p)).error != FileImagesError::None) return f;
        return FinishFuses();
    }

    FileImagesFault ReadHeader() {
        static const uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
        if (b_.size() < 4 || std::memcmp(b_.data(), kMagic, 4) != 0)
            return Fault(FileImagesError::NotThisFormat, "no ELF magic");
        if (b_.size() < kIdentSize) return Fault(FileImagesError::Malformed, "ELF ident cut short");
        const uint8_t elfClass = b_[4], data = b_[5], version = b_[6];
        if (elfClass == 2) return Fault(FileImagesError::Unsupported, "64-bit ELF");
        if (elfClass != 1)
            return Fault(FileImagesError::Malformed, "ELF class " + std::to_string(elfClass));
        if (data == 2) return Fault(FileImagesError::Unsupported, "big-endian ELF");
        if (data != 1)
            return Fault(FileImagesError::Malformed, "ELF data encoding " + std::to_string(data));
        if (version != 1)
            return Fault(FileImagesError::Malformed,
                         "ELF ident version " + std::to_string(version));
        if (b_.size() < kHeaderSize)
            return Fault(FileImagesError::Malformed, "ELF header cut short");
        const uint16_t type = U16(b_, 16), machine = U16(b_, 18);
        if (machine != kMachineAvr)
            return Fault(FileImagesError::Unsupported, "machine " + std::to_string(machine));
        if (type != kTypeExec)
            return Fault(FileImagesError::Unsupported,
                         "file type " + std::to_string(type) + ", not an executable");
        if (U32(b_, 20) != 1) return Fault(FileImagesError::Malformed, "ELF version");
        if (U16(b_, 40) < kHeaderSize) return Fault(FileImagesError::Malformed, "header size");
        phoff_ = U32(b_, 28);
        shoff_ = U32(b_, 32);
        phentsize_ = U16(b_, 42);
        phnum_ = U16(b_, 44);
        shentsize_ = U16(b_, 46);
        shnum_ = U16(b_, 48);
        shstrndx_ = U16(b_, 50);
        if (phnum_ == kExtendedCount || shstrndx_ == kExtendedCount || (shnum_ == 0 && shoff_ != 0))
            return Fault(FileImagesError::Unsupported, "extended header counts");
        return {};
    }

    FileImagesFault ReadSegments() {
        if (phnum_ == 0) return {};
        if (phentsize_ != kProgramHeaderSize)
            return Fault(FileImagesError::Malformed,
                         "program header size " + std::to_string(phentsize_));
        if (!Within(phoff_, uint64_t{phnum_} * kProgramHeaderSize, b_.size()))
            return Fault(FileImagesError::Malformed, "program headers past the end of the file",
                         phoff_);
        for (uint32_t i = 0; i < phnum_; ++i) {
            const std::size_t at = phoff_ + std::size_t{i} * kProgramHeaderSize;
            if (U32(b_, at) != kSegmentLoad) continue;
            Segment s;
            s.offset = U32(b_, at + 4);
            s.virtualAddress = U32(b_, at + 8);
            s.physical = U32(b_, at + 12);
            s.fileSize = U32(b_, at + 16);
            s.memorySize = U32(b_, at + 20);
            if (s.fileSize > s.memorySize)
                return Fault(FileImagesError::Malformed,
                             "segment " + std::to_string(i) + " holds more than its memory size",
                             s.physical);
            if (!Within(s.offset, s.fileSize, b_.size()))
                return Fault(FileImagesError::Malformed,
                             "segment " + std::to_string(i) + " past the end of the file",
                             s.physical);
            segments_.push_back(s);
            if (segments_.size() > kMaxPieces)
                return Fault(FileImagesError::Unsupported,
                             "more than " + std::to_string(kMaxPieces) + " loadable segments");
        }
        return {};
    }

    // The section's name from the section name table, or a fault.
    FileImagesFault SectionName(uint32_t nameOffset, std::string& name) const {
        if (nameOffset >= names_.size())
            return Fault(FileImagesError::Malformed, "section name past its table");
        const auto* start = names_.data() + nameOffset;
        const void* end = std::memchr(start, 0, names_.size() - nameOffset);
        if (end == nullptr) return Fault(FileImagesError::Malformed, "section name not ended");
        name.assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
        return {};
    }

    FileImagesFault ReadSections() {
        if (shnum_ == 0) return {};
        if (shentsize_ != kSectionHeaderSize)
            return Fault(FileImagesError::Malformed,
                         "section header size " + std::to_string(shentsize_));
        if (!Within(shoff_, uint64_t{shnum_} * kSectionHeaderSize, b_.size()))
            return Fault(FileImagesError::Malformed, "section headers past the end of the file",
                         shoff_);
        if (shstrndx_ >= shnum_)
            return Fault(FileImagesError::Malformed, "section name table index out of range");
        const std::size_t strAt = shoff_ + std::size_t{shstrndx_} * kSectionHeaderSize;
        const uint32_t strOffset = U32(b_, strAt + 16), strSize = U32(b_, strAt + 20);
        if (U32(b_, strAt + 4) == kSectionNobits || !Within(strOffset, strSize, b_.size()))
            return Fault(FileImagesError::Malformed, "section name table past the end of the file");
        names_.assign(b_.begin() + strOffset, b_.begin() + strOffset + strSize);
        haveSections_ = true;

        for (uint32_t i = 1; i < shnum_; ++i) {
            const std::size_t at = shoff_ + std::size_t{i} * kSectionHeaderSize;
            const uint32_t type = U32(b_, at + 4), flags = U32(b_, at + 8);
            const uint32_t address = U32(b_, at + 12), offset = U32(b_, at + 16);
            const uint32_t size = U32(b_, at + 20);
            if (type == kSectionNull || type == kSectionNobits) continue;
            const bool loaded = (flags & kFlagAlloc) != 0 && size > 0;
            std::string name;
            if (loaded || type == kSectionNote) {
                FileImagesFault f = SectionName(U32(b_, at), name);
                if (f.error != FileImagesError::None) return f;
            }
            if (loaded || name == kDeviceNoteName) {
                if (!Within(offset, size, b_.size()))
                    return Fault(FileImagesError::Malformed,
                                 "section " + name + " past the end of the file", address);
            }
            if (type == kSectionNote && name == kDeviceNoteName && images_.deviceName.empty()) {
                FileImagesFault f = ReadDeviceNote(offset, size);
                if (f.error != FileImagesError::None) return f;
            }
            if (!loaded) continue;
            Piece p{address, offset, size, name};
            // The first segment that holds the section gives its load
            // address, as the linker placed it: the segment's physical
            // address plus the section's offset in the segment's file bytes.
            for (const Segment& s : segments_) {
                if (s.holds(offset, address, size)) {
                    p.address = s.physical + (offset - s.offset);
                    break;
                }
            }
            pieces_.push_back(std::move(p));
            if (pieces_.size() > kMaxPieces) return {};  // refused by the caller
        }
        return {};
    }

    FileImagesFault ReadDeviceNote(uint32_t offset, uint32_t size) {
        const auto bad = [](const char* what) {
            return Fault(FileImagesError::Malformed, std::string("device-info note: ") + what);
        };
        if (size < 12) return bad("cut short");
        const uint32_t nameSize = U32(b_, offset), descSize = U32(b_, offset + 4);
        const uint32_t type = U32(b_, offset + 8);
        const uint64_t descAt = 12 + ((uint64_t{nameSize} + 3) & ~uint64_t{3});
        if (descAt > size || descSize > size - descAt) return bad("past its section");
        static const uint8_t kOwner[4] = {'A', 'V', 'R', 0};
        if (nameSize != 4 || std::memcmp(&b_[offset + 12], kOwner, 4) != 0 || type != 1)
            return {};                     // a note of another kind: no name
        constexpr uint32_t kTableAt = 32;  // six words, the table's size, the name's offset
        if (descSize < kTableAt) return bad("descriptor cut short");
        const std::size_t desc = offset + descAt;
        const uint32_t nameAt = U32(b_, desc + 28);
        const uint32_t tableSize = descSize - kTableAt;
        if (nameAt >= tableSize) return bad("device name past the string table");
        const uint8_t* start = &b_[desc + kTableAt + nameAt];
        const void* end = std::memchr(start, 0, tableSize - nameAt);
        if (end == nullptr) return bad("device name not ended");
        std::string name(reinterpret_cast<const char*>(start),
                         static_cast<const uint8_t*>(end) - start);
        for (char c : name)
            if (c <= 0x20 || c >= 0x7F) return bad("device name not printable");
        images_.deviceName = std::move(name);
        return {};
    }

    // The fuse and lock sections at their own addresses; avr-libc's FUSES of
    // an avrtiny chip is placed in .data, in flash, where it must not load.
    FileImagesFault CheckNamedPlace(const Piece& p) const {
        const bool fuse = p.name == ".fuse" || p.name == ".config";
        const bool lock = p.name == ".lock";
        if (!fuse && !lock) return {};
        const uint64_t base = fuse ? kElfFuseBase : kElfLockBase;
        if (p.address >= base && p.address < base + 0x10000) return {};
        return Fault(FileImagesError::FuseMisplaced,
                     "section " + p.name + " at " + Hex(p.address) + ", not " + Hex(base),
                     p.address);
    }

    FileImagesFault Place(const Piece& p) {
        const uint64_t start = p.address, end = p.address + p.size;
        const uint8_t* data = &b_[p.offset];
        const std::string what = p.name.empty() ? "segment" : "section " + p.name;
        if (start < kRamBase) {
            if (end > chip_.flashSize)
                return Fault(FileImagesError::OutsideMemory,
                             what + " ends at " + Hex(end) + ", beyond the flash of " +
                                 Hex(chip_.flashSize) + " bytes",
                             std::max<uint64_t>(start, chip_.flashSize));
            Store(images_.flash, start, data, p.size);
            return {};
        }
        if (start < kElfEepromBase)
            return Fault(FileImagesError::OutsideMemory, what + " at " + Hex(start) + " is for RAM",
                         start);
        if (start < kElfFuseBase) {
            const uint64_t from = start - kElfEepromBase, to = end - kElfEepromBase;
            if (to > chip_.eepromSize)
                return Fault(FileImagesError::OutsideMemory,
                             what + " ends at EEPROM address " + Hex(to) + ", beyond the " +
                                 Hex(chip_.eepromSize) + " bytes of EEPROM",
                             kElfEepromBase + std::max<uint64_t>(from, chip_.eepromSize));
            Store(images_.eeprom, from, data, p.size);
            return {};
        }
        if (start < kElfLockBase) {
            for (uint64_t i = 0; i < p.size; ++i) {
                const uint64_t at = start + i - kElfFuseBase;
                if (chip_.fuseBytes == 0 || at >= kMaxFuseBytes)
                    return Fault(FileImagesError::FuseMisplaced,
                                 what + " sets fuse byte " + std::to_string(at) +
                                     ", which this chip does not have",
                                 start + i);
                if (at >= static_cast<uint64_t>(chip_.fuseBytes))
                    return Fault(FileImagesError::TooManyFuses,
                                 what + " sets fuse byte " + std::to_string(at) +
                                     "; the chip has " + std::to_string(chip_.fuseBytes),
                                 start + i);
                fuses_[at] = data[i];
                fuseSet_[at] = true;
            }
            return {};
        }
        if (start < kElfSignatureBase) {
            if (!chip_.hasLock || start != kElfLockBase || p.size != 1)
                return Fault(FileImagesError::FuseMisplaced,
                             what + " of " + std::to_string(p.size) + " bytes at " + Hex(start) +
                                 " is no lock byte of this chip",
                             start);
            images_.lock = data[0];
            return {};
        }
        if (start < kUserSignatureBase && end <= kElfSignatureBase + kSignatureBytes) {
            const uint64_t from = start - kElfSignatureBase;
            if (from > images_.signature.size())
                return Fault(FileImagesError::Malformed,
                             what + " leaves a gap in the signature bytes", start);
            if (images_.signature.size() < from + p.size) images_.signature.resize(from + p.size);
            std::copy(data, data + p.size, images_.signature.begin() + from);
            return {};
        }
        return Fault(FileImagesError::OutsideMemory, what + " at " + Hex(start) + " in no memory",
                     start);
    }

    static void Store(MemoryBytes& memory, uint64_t at, const uint8_t* data, uint64_t size) {
        if (size == 0) return;
        std::copy(data, data + size, memory.bytes.begin() + at);
        memory.present = true;
        memory.loadedLength =
            std::max<int32_t>(memory.loadedLength, static_cast<int32_t>(at + size));
    }

    FileImagesFault FinishFuses() {
        int count = 0;
        while (count < kMaxFuseBytes && fuseSet_[count]) ++count;
        for (int i = count; i < kMaxFuseBytes; ++i)
            if (fuseSet_[i])
                return Fault(
                    FileImagesError::FuseMisplaced,
                    "fuse byte " + std::to_string(i) + " set without byte " + std::to_string(count),
                    kElfFuseBase + i);
        images_.fuses.assign(fuses_.begin(), fuses_.begin() + count);
        // Stored last byte first.
        std::reverse(images_.signature.begin(), images_.signature.end());
        return {};
    }

    const std::vector<uint8_t>& b_;
    const ChipMemories chip_;
    FileImages images_;
    uint32_t phoff_ = 0, shoff_ = 0;
    uint16_t phentsize_ = 0, phnum_ = 0, shentsize_ = 0, shnum_ = 0, shstrndx_ = 0;
    std::vector<Segment> segments_;
    std::vector<uint8_t> names_;
    bool haveSections_ = false;
    std::vector<Piece> pieces_;
    std::array<uint8_t, kMaxFuseBytes> fuses_{};
    std::array<bool, kMaxFuseBytes> fuseSet_{};
};

}  // namespace

FileImagesRead readAvrElf(const std::vector<uint8_t>& fileBytes, const ChipMemories& chip) {
    return ElfReader(fileBytes, chip).Read();
}

}  // namespace lorvane
