// ELF files built by avr-gcc at build time, read for a chip's memories and
// held to avr-objcopy's output of each memory; the same files altered to
// make sections and segments disagree, with avr-objcopy run on them as the
// oracle; and damaged or foreign files, each refused with its fault.
#include "memory/elf_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hex_fixture.h"

namespace {

using lorvane::ChipMemories;
using lorvane::FileImages;
using lorvane::FileImagesError;
using lorvane::FileImagesRead;
using lorvane::readAvrElf;

// The fields are flash bytes, EEPROM bytes, the number of fuse bytes and whether the chip has a
// lock byte. The fault cases further down vary one of them at a time from these ATmega328P values.
const ChipMemories kMega328p{32768, 1024, 3, true};
const ChipMemories kMega2560{262144, 4096, 3, true};
// No EEPROM at all, so the EEPROM image compared for this chip has size zero and its avr-objcopy
// copy must be empty too.
const ChipMemories kTiny10{1024, 0, 1, true};

std::string Fixture(const std::string& name) {
    return std::string(LORVANE_ELF_FIXTURES) + "/" + name;
}

std::vector<uint8_t> FixtureBytes(const std::string& name) {
    return hextest::readBytes(Fixture(name));
}

// The image of `size` bytes an Intel HEX file of avr-objcopy's describes.
std::vector<uint8_t> HexImage(const std::string& path, std::size_t size) {
    // `size` bounds the image. Both checks are non-fatal, so the image is returned even when the
    // HEX file lacks its end record or runs past `size`; the test has failed by then and goes on
    // to compare.
    const hextest::Decoded d = hextest::decode(hextest::readLines(path), size);
    EXPECT_EQ(d.outcome.result, lorvane::HEX_END_RECORD) << path;
    EXPECT_EQ(d.outcome.bytesBeyondImage, 0u) << path;
    return d.image;
}

// Little-endian fields of an ELF file, for altering one.
uint32_t Get32(const std::vector<uint8_t>& b, std::size_t at) {
    // The four bytes at `at` must lie inside `b`. Only the top byte needs the cast: a byte
    // promotes to int, and one of 0x80 or more shifted left by 24 would not fit in a signed int,
    // while the lower three stay below 0x1000000.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Low byte first: 0x800180 is stored as 80 01 80 00. The vector is never grown, so the field must
// already exist.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Offsets of the fields of a program header and a section header.
constexpr std::size_t kPOffset = 4, kPVaddr = 8, kPPaddr = 12, kPFilesz = 16, kPMemsz = 20;
// The section's name index is at offset 0 of its header, so a case that alters the name passes a
// plain 0 as the field.
constexpr std::size_t kSAddr = 12, kSOffset = 16, kSSize = 20;

// The word at 28 is e_phoff, the file offset of the program header table; each 32-bit ELF entry
// takes 32 bytes, so entry 2 begins 64 bytes into the table. The index is not checked against the
// entry count.
std::size_t ProgramHeader(const std::vector<uint8_t>& b, int i) {
    return Get32(b, 28) + 32 * i;
}

// The section header named `name`; the test fails when there is none.
std::size_t SectionHeader(const std::vector<uint8_t>& b, const std::string& name) {
    // e_shoff at 32, e_shnum at 48 and e_shstrndx at 50 are read afresh on each call, so look a
    // section up before altering those header fields, not after.
    const uint32_t shoff = Get32(b, 32);
    const unsigned shnum = b[48] | (b[49] << 8), shstrndx = b[50] | (b[51] << 8);
    // Section names are kept in a section of their own. e_shstrndx gives the index of its 40-byte
    // header, and that header's offset field tells where the strings start in the file.
    const uint32_t names = Get32(b, shoff + 40 * shstrndx + kSOffset);
    for (unsigned i = 0; i < shnum; ++i) {
        const std::size_t at = shoff + 40 * i;
        // The first word of a section header is an offset into the name strings. Comparing with a
        // C string reads up to the terminating zero, so the whole name has to match: ".data" does
        // not find ".data1".
        if (name == reinterpret_cast<const char*>(&b[names + Get32(b, at)])) return at;
    }
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and 0 returned. The caller carries on with offset 0, but the test is already marked
    // as failed.
    ADD_FAILURE() << "no section " << name;
    return 0;
}

// The program header whose physical address is `paddr`.
std::size_t SegmentAt(const std::vector<uint8_t>& b, uint32_t paddr) {
    // e_phnum, a 16-bit count. The first entry with the address wins; the code segment is found
    // this way as the one loaded at 0.
    const unsigned phnum = b[44] | (b[45] << 8);
    for (unsigned i = 0; i < phnum; ++i)
        if (Get32(b, ProgramHeader(b, i) + kPPaddr) == paddr) return ProgramHeader(b, i);
    ADD_FAILURE() << "no segment at " << paddr;
    return 0;
}

// The .data segment: the one whose RAM address differs from its load address.
std::size_t DataSegment(const std::vector<uint8_t>& b) {
    const unsigned phnum = b[44] | (b[45] << 8);
    for (unsigned i = 0; i < phnum; ++i) {
        const std::size_t at = ProgramHeader(b, i);
        // The test is on the virtual address alone: avr-gcc's tools number RAM from 0x800000 and
        // EEPROM from 0x810000. The load address isn't looked at, so the segment is still found
        // after a case has moved it, and a new virtual address must stay in this range for later
        // lookups.
        if (Get32(b, at + kPVaddr) >= 0x800000 && Get32(b, at + kPVaddr) < 0x810000) return at;
    }
    ADD_FAILURE() << "no .data segment";
    return 0;
}

// Checks one memory twice: the full image with its fill bytes, then only the loaded part against
// avr-objcopy's raw copy. A fatal check here ends this helper, not the calling test, so the
// remaining memories are still compared; `what` tells which one failed.
void ExpectMemoryIs(const lorvane::MemoryBytes& m, const std::vector<uint8_t>& image,
                    const std::vector<uint8_t>& rawCopy, const char* what) {
    ASSERT_EQ(m.bytes.size(), image.size()) << what;
    EXPECT_EQ(hextest::firstMismatch(m.bytes, image), -1) << what;
    // avr-objcopy -O binary starts at the lowest address it writes and ends
    // at the highest: the used part of the image.
    EXPECT_EQ(m.present, !rawCopy.empty()) << what;
    // An empty raw copy means the file holds nothing for this memory, and there is no used part to
    // cut out.
    if (rawCopy.empty()) return;
    // Has to come before the subtraction below, which would otherwise give a start before the
    // beginning of the image.
    ASSERT_GE(static_cast<std::size_t>(m.loadedLength), rawCopy.size()) << what;
    // loadedLength is the end of the loaded bytes, so the used part is found by counting back from
    // it. With a length of 0x104 and a raw copy of 4 bytes, the range is 0x100 up to 0x104.
    const std::vector<uint8_t> used(m.bytes.begin() + (m.loadedLength - rawCopy.size()),
                                    m.bytes.begin() + m.loadedLength);
    EXPECT_EQ(used, rawCopy) << what;
}

struct BuiltCase {
    const char* name;  // fixture base name
    ChipMemories chip;
    const char* device;
    std::vector<uint8_t> signature;  // in the chip's order
};

// GoogleTest finds this overload by the argument's type and prints the fixture name for the
// parameter instead of a dump of the struct's bytes.
void PrintTo(const BuiltCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltElf : public testing::TestWithParam<BuiltCase> {};

// Each memory is compared with a separate file that avr-objcopy wrote from the same ELF file, so
// the reader is never measured against its own output.
TEST_P(BuiltElf, EveryMemoryAsAvrObjcopyWritesIt) {
    const BuiltCase& c = GetParam();
    const std::string base = c.name;
    const FileImagesRead read = readAvrElf(FixtureBytes(base + ".elf"), c.chip);
    // Fatal because `images` is dereferenced below; the fault's detail tells why the file was
    // refused.
    ASSERT_TRUE(read.images) << read.fault.detail;
    EXPECT_EQ(read.fault.error, FileImagesError::None);
    const FileImages& im = *read.images;

    ExpectMemoryIs(im.flash, HexImage(Fixture(base + ".flash.hex"), c.chip.flashSize),
                   FixtureBytes(base + ".flash.bin"), "flash");
    std::vector<uint8_t> eeprom = FixtureBytes(base + ".eeprom.bin");
    // The raw copy has only the bytes in use, so it is laid over an erased image, all 0xFF, of the
    // chip's EEPROM size. This takes the data to start at address 0 and to be no longer than the
    // EEPROM.
    std::vector<uint8_t> eepromImage(c.chip.eepromSize, 0xFF);
    std::copy(eeprom.begin(), eeprom.end(), eepromImage.begin());
    ExpectMemoryIs(im.eeprom, eepromImage, eeprom, "eeprom");
    // The helper accepts a length larger than the raw copy. Equality here also pins the start of
    // the data to address 0.
    EXPECT_EQ(im.eeprom.loadedLength, static_cast<int32_t>(eeprom.size()));

    EXPECT_EQ(im.fuses, FixtureBytes(base + ".fuse.bin"));
    const std::vector<uint8_t> lock = FixtureBytes(base + ".lock.bin");
    // Guards the lock[0] below, and the next check guards the dereference of the optional.
    ASSERT_EQ(lock.size(), 1u);
    ASSERT_TRUE(im.lock);
    EXPECT_EQ(*im.lock, lock[0]);
    // Stored last byte first in the file.
    std::vector<uint8_t> stored = FixtureBytes(base + ".signature.bin");
    // The file's bytes 0F 95 1E must come out as 1E 95 0F for the ATmega328P. The next check holds
    // the same result to the table, so an empty signature on both sides could not pass.
    EXPECT_EQ(std::vector<uint8_t>(stored.rbegin(), stored.rend()), im.signature);
    EXPECT_EQ(im.signature, c.signature);
    EXPECT_EQ(im.deviceName, c.device);
}

INSTANTIATE_TEST_SUITE_P(
    AvrGcc, BuiltElf,
    testing::Values(BuiltCase{"mega328p", kMega328p, "atmega328p", {0x1E, 0x95, 0x0F}},
                    BuiltCase{"tiny10_config", kTiny10, "attiny10", {0x1E, 0x90, 0x03}},
                    BuiltCase{"mega2560_high", kMega2560, "atmega2560", {0x1E, 0x98, 0x01}}));

TEST(ElfFixtures, HoldWhatTheSourceSets) {
    // The oracle's own files, against the values the program's source sets:
    // a build that lost its fuses or EEPROM would make the comparisons empty.
    EXPECT_EQ(FixtureBytes("mega328p.fuse.bin"), (std::vector<uint8_t>{0xE2, 0xD9, 0xFD}));
    // These six bytes are what the small-EEPROM case relies on to overflow its four, and what the
    // test without section headers expects as a loaded length of 6.
    EXPECT_EQ(FixtureBytes("mega328p.eeprom.bin"),
              (std::vector<uint8_t>{0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6}));
    EXPECT_EQ(FixtureBytes("tiny10_config.fuse.bin"), std::vector<uint8_t>{0xFB});
    const FileImagesRead read = readAvrElf(FixtureBytes("mega328p.elf"), kMega328p);
    ASSERT_TRUE(read.images);
    // .data's initial values follow the code in flash.
    const std::vector<uint8_t> data{0x11, 0x22, 0x33, 0x44};
    const auto& f = read.images->flash;
    // The end of the loaded flash is the end of .data's initial values, so the four bytes just
    // below loadedLength must be them.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), f.bytes.begin() + f.loadedLength - 4));
    // Code across 64 KB with .data above it.
    const FileImagesRead high = readAvrElf(FixtureBytes("mega2560_high.elf"), kMega2560);
    ASSERT_TRUE(high.images);
    // The code starts at 0x1FF00, just above an erased byte, and the loaded part ends beyond
    // 0x20000, so it crosses a 64 KB boundary. An address cut to 16 bits would put that start at
    // 0xFF00 and leave 0x1FF00 erased.
    EXPECT_GT(high.images->flash.loadedLength, 0x20000);
    EXPECT_EQ(high.images->flash.bytes[0x1FEFF], 0xFF);
    EXPECT_NE(high.images->flash.bytes[0x1FF00], 0xFF);
}

TEST(ElfTiny, FusesMacroInFlashIsRefused) {
    // avr-libc puts FUSES of an avrtiny chip in a .fuse section in RAM; the
    // linker then loads it after .data, in flash.
    const FileImagesRead read = readAvrElf(FixtureBytes("tiny10_fuses.elf"), kTiny10);
    EXPECT_FALSE(read.images);
    EXPECT_EQ(read.fault.error, FileImagesError::FuseMisplaced);
    // 0x400 is the 1024 bytes of flash in kTiny10, so the reported address must be one in flash
    // and not the section's RAM address.
    EXPECT_LT(read.fault.address, 0x400u) << "the address in flash it would have loaded at";
    EXPECT_NE(read.fault.detail.find(".fuse"), std::string::npos) << read.fault.detail;
}

TEST(ElfFile, WithoutSectionHeadersFromItsSegments) {
    std::vector<uint8_t> b = FixtureBytes("mega328p.elf");
    // With these three fields zero the program headers are all that is left to tell where bytes
    // go. Flash, fuses and EEPROM must still load as before; only the device name is lost.
    Put32(b, 32, 0);  // e_shoff
    Put16(b, 48, 0);  // e_shnum
    Put16(b, 50, 0);  // e_shstrndx
    const FileImagesRead read = readAvrElf(b, kMega328p);
    ASSERT_TRUE(read.images) << read.fault.detail;
    EXPECT_EQ(hextest::firstMismatch(read.images->flash.bytes,
                                     HexImage(Fixture("mega328p.flash.hex"), kMega328p.flashSize)),
              -1);
    EXPECT_EQ(read.images->fuses, (std::vector<uint8_t>{0xE2, 0xD9, 0xFD}));
    EXPECT_EQ(read.images->eeprom.loadedLength, 6);
    EXPECT_TRUE(read.images->deviceName.empty()) << "the note is a section";
}

// Files altered so that sections and segments disagree: the reader places
// .data where avr-objcopy does.
struct DisagreeCase {
    const char* what;
    // Edits a fresh copy of mega328p.elf in place, so no case sees another's changes.
    std::function<void(std::vector<uint8_t>&)> alter;
};

void PrintTo(const DisagreeCase& c, std::ostream* os) {
    *os << c.what;
}

class Disagreeing : public testing::TestWithParam<DisagreeCase> {};

TEST_P(Disagreeing, FlashAsAvrObjcopyPlacesIt) {
    std::vector<uint8_t> b = FixtureBytes("mega328p.elf");
    GetParam().alter(b);
    // File names are appended directly, so the returned path has to end in a separator.
    const std::string dir = hextest::scratchDir();
    hextest::writeBytes(dir + "altered.elf", b);
    // Only .text and .data are copied, the sections that belong in flash; EEPROM, fuses and the
    // rest would otherwise add addresses far outside it. The quotes keep paths with spaces whole.
    ASSERT_TRUE(hextest::sh(std::string("'") + LORVANE_AVR_OBJCOPY +
                            "' -O ihex -j .text -j .data '" + dir + "altered.elf' '" + dir +
                            "flash.hex'"));
    // Decoded directly and not through HexImage, which would fail the test on bytes beyond the
    // image. Here they are a valid answer that selects the branch below.
    const hextest::Decoded oracle =
        hextest::decode(hextest::readLines(dir + "flash.hex"), kMega328p.flashSize);
    const FileImagesRead read = readAvrElf(b, kMega328p);
    // Which cases end in a refusal is not written in the table: avr-objcopy's output decides it. A
    // .data left at 0x800100 in the HEX file lies far beyond 32768 bytes of flash, and the reader
    // must then report a RAM address.
    if (oracle.outcome.bytesBeyondImage > 0) {
        // avr-objcopy put .data at its RAM address: no memory holds it.
        EXPECT_FALSE(read.images);
        EXPECT_EQ(read.fault.error, FileImagesError::OutsideMemory);
        EXPECT_GE(read.fault.address, 0x800000u);
        return;
    }
    ASSERT_TRUE(read.images) << read.fault.detail;
    EXPECT_EQ(hextest::firstMismatch(read.images->flash.bytes, oracle.image), -1);
}

// In the fixture .data is four bytes at 0x800100, with a segment starting at the same address. The
// cases move one of the two by small steps around the point where the segment still contains the
// section, in addresses or in file offsets.
INSTANTIATE_TEST_SUITE_P(
    AvrObjcopy, Disagreeing,
    testing::Values(
        DisagreeCase{"data segment loaded elsewhere",
                     [](std::vector<uint8_t>& b) { Put32(b, DataSegment(b) + kPPaddr, 0x200); }},
        DisagreeCase{"section address outside its segment",
                     [](std::vector<uint8_t>& b) {
                         // Moves the section 0x80 bytes up while its segment still starts at
                         // 0x800100.
                         Put32(b, SectionHeader(b, ".data") + kSAddr, 0x800180);
                     }},
        DisagreeCase{"segment starts one byte after the section",
                     [](std::vector<uint8_t>& b) { Put32(b, DataSegment(b) + kPVaddr, 0x800101); }},
        DisagreeCase{"segment memory ends before the section",
                     [](std::vector<uint8_t>& b) {
                         // The segment now covers 0x800000 up to 0x800103, exclusive, and the
                         // section's last byte is at 0x800103: one byte too few.
                         const std::size_t p = DataSegment(b);
                         Put32(b, p + kPVaddr, 0x800000);
                         Put32(b, p + kPMemsz, 0x103);
                     }},
        DisagreeCase{"segment memory just holds the section",
                     [](std::vector<uint8_t>& b) {
                         // One byte more than the case above: the segment ends at 0x800104,
                         // exactly where the section does.
                         const std::size_t p = DataSegment(b);
                         Put32(b, p + kPVaddr, 0x800000);
                         Put32(b, p + kPMemsz, 0x104);
                     }},
        DisagreeCase{"section one address into its segment",
                     [](std::vector<uint8_t>& b) {
                         // The segment runs from 0x8000FF to 0x800104, so by address the section
                         // starts one byte in, while the two still start at the same file offset.
                         const std::size_t p = DataSegment(b);
                         Put32(b, p + kPVaddr, 0x8000FF);
                         Put32(b, p + kPMemsz, 5);
                     }},
        DisagreeCase{"section one file byte into its segment",
                     [](std::vector<uint8_t>& b) {
                         // The reverse of the case above: the addresses still agree, but the
                         // segment's file bytes start one before the section's. Both sizes become
                         // 5 so that the segment still reaches the end of the section.
                         const std::size_t p = DataSegment(b);
                         Put32(b, p + kPOffset, Get32(b, p + kPOffset) - 1);
                         Put32(b, p + kPFilesz, 5);
                         Put32(b, p + kPMemsz, 5);
                     }},
        DisagreeCase{"padding in the code segment", [](std::vector<uint8_t>& b) {
                         // The code segment's file bytes run on into .data's:
                         // only the sections are file data.
                         const std::size_t p = SegmentAt(b, 0);
                         // File and memory size grow together, since a file size larger than the
                         // memory size is a fault of its own.
                         Put32(b, p + kPFilesz, Get32(b, p + kPFilesz) + 2);
                         Put32(b, p + kPMemsz, Get32(b, p + kPMemsz) + 2);
                     }}));

// A damaged or foreign file and the fault it must give.
struct HostileCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> alter;
    FileImagesError error;
    ChipMemories chip = kMega328p;
    const char* fixture = "mega328p.elf";
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.what;
}

class Hostile : public testing::TestWithParam<HostileCase> {};

// A refusal must be complete: no images, not even the memories read before the fault, plus the
// expected error and a text for the user.
TEST_P(Hostile, LoadsNothing) {
    const HostileCase& c = GetParam();
    std::vector<uint8_t> b = FixtureBytes(c.fixture);
    c.alter(b);
    const FileImagesRead read = readAvrElf(b, c.chip);
    EXPECT_FALSE(read.images);
    EXPECT_EQ(read.fault.error, c.error) << read.fault.detail;
    EXPECT_FALSE(read.fault.detail.empty());
}

// Meant for sizes below the file's, as resize would pad with zeros beyond it. Cut(51) leaves the
// 52-byte ELF header one byte short.
auto Cut(std::size_t n) {
    return [n](std::vector<uint8_t>& b) { b.resize(n); };
}
auto Byte(std::size_t at, uint8_t v) {
    return [at, v](std::vector<uint8_t>& b) { b[at] = v; };
}
// For the 16-bit header fields. A count of 0xFFFE is an ordinary number whose table runs past the
// end of the file, hence Malformed, while 0xFFFF is ELF's mark that the real value is stored
// elsewhere, hence Unsupported.
auto Half(std::size_t at, uint16_t v) {
    return [at, v](std::vector<uint8_t>& b) { Put16(b, at, v); };
}
auto Word(std::size_t at, uint32_t v) {
    return [at, v](std::vector<uint8_t>& b) { Put32(b, at, v); };
}
// The header is looked up when the case runs, since the bytes don't exist while the table is
// built. `name` is captured as a pointer, so pass a string literal. Values such as a size of
// 0xFFFFFFFF make offset plus size wrap in 32 bits, where a plain sum would look small enough to
// fit.
auto SectionField(const char* name, std::size_t field, uint32_t v) {
    return [=](std::vector<uint8_t>& b) { Put32(b, SectionHeader(b, name) + field, v); };
}
// Finds the segment by its load address before the write, so that address itself can be the
// altered field. 32768 - 16 leaves the code 16 bytes of flash; 0xFFFFFFF0 makes its end wrap past
// 32 bits.
auto SegmentField(uint32_t paddr, std::size_t field, uint32_t v) {
    return [=](std::vector<uint8_t>& b) { Put32(b, SegmentAt(b, paddr) + field, v); };
}
// For cases where the file is left intact and the chip is what does not match it.
auto Keep() {
    return [](std::vector<uint8_t>&) {};
}
// The device-info note's descriptor size (after namesz).
auto NoteDescSize(uint32_t v) {
    // Of the sizes used, 20 is shorter than the descriptor's 32 fixed bytes, and 32 + 5 leaves
    // five bytes of string table, too few for "atmega328p" and its terminating zero.
    return [v](std::vector<uint8_t>& b) {
        Put32(b, Get32(b, SectionHeader(b, ".note.gnu.avr.deviceinfo") + kSOffset) + 4, v);
    };
}
// The device name's offset in the note's string table.
auto NoteNameOffset(uint32_t v) {
    return [v](std::vector<uint8_t>& b) {
        // The descriptor starts 16 bytes into the note, after three words and the four-byte owner
        // "AVR"; the name's offset is its word at 28, and the string table follows at 32.
        Put32(b, Get32(b, SectionHeader(b, ".note.gnu.avr.deviceinfo") + kSOffset) + 16 + 28, v);
    };
}

// Four bytes of EEPROM against the fixture's six.
constexpr ChipMemories kSmallEeprom{32768, 4, 3, true};
constexpr ChipMemories kNoEeprom{32768, 0, 3, true};
constexpr ChipMemories kTwoFuses{32768, 1024, 2, true};
constexpr ChipMemories kNoFuses{32768, 1024, 0, true};
constexpr ChipMemories kNoLock{32768, 1024, 3, false};
// Has to stay smaller than the fixture's program, or the case would load.
constexpr ChipMemories kSmallFlash{128, 1024, 3, true};

// Apart from the rows that use Keep, each row breaks one thing in a file that otherwise loads, so
// the error can be put down to that edit. Malformed is for files that contradict themselves,
// Unsupported for proper ELF files of another kind. The fuse rows probe the edges: the three bytes
// of .fuse placed at kElfFuseBase + 1 would cover fuses 1 to 3, one past the extended fuse at 2.
INSTANTIATE_TEST_SUITE_P(
    Faults, Hostile,
    testing::Values(
        HostileCase{"empty", Cut(0), FileImagesError::NotThisFormat},
        HostileCase{"three magic bytes", Cut(3), FileImagesError::NotThisFormat},
        HostileCase{"no magic", Byte(1, 'e'), FileImagesError::NotThisFormat},
        HostileCase{"ident cut short", Cut(10), FileImagesError::Malformed},
        HostileCase{"header cut short", Cut(51), FileImagesError::Malformed},
        HostileCase{"64-bit", Byte(4, 2), FileImagesError::Unsupported},
        HostileCase{"class none", Byte(4, 0), FileImagesError::Malformed},
        HostileCase{"big-endian", Byte(5, 2), FileImagesError::Unsupported},
        HostileCase{"data encoding none", Byte(5, 0), FileImagesError::Malformed},
        HostileCase{"ident version", Byte(6, 0), FileImagesError::Malformed},
        HostileCase{"ARM machine", Half(18, 40), FileImagesError::Unsupported},
        HostileCase{"relocatable object", Half(16, 1), FileImagesError::Unsupported},
        HostileCase{"shared object", Half(16, 3), FileImagesError::Unsupported},
        HostileCase{"header version", Word(20, 0), FileImagesError::Malformed},
        HostileCase{"header size", Half(40, 20), FileImagesError::Malformed},
        HostileCase{"phnum huge", Half(44, 0xFFFE), FileImagesError::Malformed},
        HostileCase{"phnum extended", Half(44, 0xFFFF), FileImagesError::Unsupported},
        HostileCase{"phoff past the end", Word(28, 0xFFFFFFF0), FileImagesError::Malformed},
        HostileCase{"program header size", Half(42, 31), FileImagesError::Malformed},
        HostileCase{"shnum huge", Half(48, 0xFFFE), FileImagesError::Malformed},
        HostileCase{"shoff past the end", Word(32, 0xFFFFFFF0), FileImagesError::Malformed},
        HostileCase{"section header size", Half(46, 64), FileImagesError::Malformed},
        HostileCase{"section names index", Half(50, 200), FileImagesError::Malformed},
        HostileCase{"section names extended", Half(50, 0xFFFF), FileImagesError::Unsupported},
        HostileCase{"section names past the end", SectionField(".shstrtab", kSSize, 0xFFFFFF00),
                    FileImagesError::Malformed},
        HostileCase{"section name past its table", SectionField(".text", 0, 0x7FFFFFFF),
                    FileImagesError::Malformed},
        HostileCase{"section headers cut off", Cut(0x300), FileImagesError::Malformed},
        HostileCase{"segment offset past the end", SegmentField(0, kPOffset, 0xFFFFFFFF),
                    FileImagesError::Malformed},
        HostileCase{"segment size past the end", SegmentField(0, kPFilesz, 0x7FFFFFFF),
                    FileImagesError::Malformed},
        HostileCase{"segment file size over memory size", SegmentField(0, kPMemsz, 1),
                    FileImagesError::Malformed},
        HostileCase{"section offset past the end", SectionField(".eeprom", kSOffset, 0xFFFFFFF0),
                    FileImagesError::Malformed},
        HostileCase{"section size wraps", SectionField(".eeprom", kSSize, 0xFFFFFFFF),
                    FileImagesError::Malformed},
        HostileCase{"code past flash", SegmentField(0, kPPaddr, 32768 - 16),
                    FileImagesError::OutsideMemory},
        HostileCase{"code at the top of 32-bit space", SegmentField(0, kPPaddr, 0xFFFFFFF0),
                    FileImagesError::OutsideMemory},
        HostileCase{"flash too small", Keep(), FileImagesError::OutsideMemory, kSmallFlash},
        HostileCase{"data for RAM", SectionField(".data", kSAddr, 0x800200),
                    FileImagesError::OutsideMemory},
        HostileCase{"EEPROM too small", Keep(), FileImagesError::OutsideMemory, kSmallEeprom},
        HostileCase{"no EEPROM", Keep(), FileImagesError::OutsideMemory, kNoEeprom},
        HostileCase{"signature beyond 3 bytes", SectionField(".signature", kSSize, 4),
                    FileImagesError::OutsideMemory},
        HostileCase{"user signature area", SectionField(".eeprom", kSAddr, 0x850000),
                    FileImagesError::OutsideMemory},
        HostileCase{"three fuses for two", Keep(), FileImagesError::TooManyFuses, kTwoFuses},
        HostileCase{"fuses for none", Keep(), FileImagesError::FuseMisplaced, kNoFuses},
        HostileCase{"lock for none", Keep(), FileImagesError::FuseMisplaced, kNoLock},
        HostileCase{"fuse section in flash", SectionField(".fuse", kSAddr, 0x100),
                    FileImagesError::FuseMisplaced},
        HostileCase{"fuse section at the lock", SectionField(".fuse", kSAddr, 0x830000),
                    FileImagesError::FuseMisplaced},
        HostileCase{"lock section in EEPROM", SectionField(".lock", kSAddr, 0x810010),
                    FileImagesError::FuseMisplaced},
        HostileCase{"fuse bytes past the extended",
                    SectionField(".fuse", kSAddr, lorvane::kElfFuseBase + 1),
                    FileImagesError::FuseMisplaced},
        HostileCase{"EEPROM data at the fourth fuse",
                    SectionField(".eeprom", kSAddr, lorvane::kElfFuseBase + 3),
                    FileImagesError::FuseMisplaced},
        HostileCase{"two lock bytes", SectionField(".lock", kSSize, 2),
                    FileImagesError::FuseMisplaced},
        HostileCase{"note descriptor past its section", NoteDescSize(0x1000),
                    FileImagesError::Malformed},
        HostileCase{"note descriptor cut short", NoteDescSize(20), FileImagesError::Malformed},
        HostileCase{"device name past the note", NoteNameOffset(0x1000),
                    FileImagesError::Malformed},
        HostileCase{"device name not ended", NoteDescSize(32 + 5), FileImagesError::Malformed},
        HostileCase{"avrtiny FUSES in flash", Keep(), FileImagesError::FuseMisplaced, kTiny10,
                    "tiny10_fuses.elf"},
        HostileCase{"avrtiny .config for a chip without fuses", Keep(),
                    FileImagesError::FuseMisplaced, ChipMemories{1024, 0, 0, true},
                    "tiny10_config.elf"}));

TEST(ElfFile, AProgramOfTheBuildMachineIsNotAvr) {
    // avr-objcopy itself: an ELF file for the machine the tests are built on
    // (read through Wine's Z: drive by the Windows build).
    const std::vector<uint8_t> host = hextest::readBytes(LORVANE_AVR_OBJCOPY);
    // Makes sure the path led to a real ELF file. A script in the tool's place would be refused as
    // well, but for lacking the magic.
    ASSERT_GT(host.size(), 64u);
    ASSERT_EQ(host[1], 'E');
    const FileImagesRead read = readAvrElf(host, kMega328p);
    EXPECT_FALSE(read.images);
    EXPECT_EQ(read.fault.error, FileImagesError::Unsupported) << read.fault.detail;
}

TEST(ElfFile, OtherNotesNameNoChip) {
    std::vector<uint8_t> b = FixtureBytes("mega328p.elf");
    const std::size_t note = Get32(b, SectionHeader(b, ".note.gnu.avr.deviceinfo") + kSOffset);
    // Byte 12 is the first letter of the owner, after the name size, descriptor size and type. The
    // sizes stay right, so the note is well formed and must be passed over, not reported as
    // damaged.
    b[note + 12] = 'X';  // owner "XVR"
    const FileImagesRead read = readAvrElf(b, kMega328p);
    ASSERT_TRUE(read.images) << read.fault.detail;
    EXPECT_TRUE(read.images->deviceName.empty());
    // The memories must load as usual even though the note was ignored.
    EXPECT_EQ(read.images->fuses.size(), 3u);
}

}  // namespace
