// The reader a file name selects, as the frame takes it: the name's last
// three characters upper-cased, and the name itself for ".srec".
#include "memory/file_kind.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using lorvane::FileKind;

// The frame's FileExt of a name.
std::string ExtOf(const std::string& name) {
    std::string ext = name.size() > 3 ? name.substr(name.size() - 3) : name;
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

TEST(FileKind, EachNameTakesItsReader) {
    const struct {
        const char* name;
        FileKind kind;
    } cases[] = {
        {"blink.hex", FileKind::IntelHex},  {"blink.EEP", FileKind::IntelHex},
        {"blink.bin", FileKind::Binary},    {"firmware.elf", FileKind::Elf},
        {"FIRMWARE.ELF", FileKind::Elf},    {"blink.srec", FileKind::Srec},
        {"blink.SREC", FileKind::Srec},     {"blink.s19", FileKind::Srec},
        {"blink.S28", FileKind::Srec},      {"blink.s37", FileKind::Srec},
        {"blink.mot", FileKind::Srec},      {"blink.rec", FileKind::Unknown},
        {"blink.xsrec", FileKind::Unknown}, {"srec", FileKind::Unknown},
        {"blink.ihx", FileKind::Unknown},   {"blink.elf.txt", FileKind::Unknown},
        {"blink.s", FileKind::Unknown},     {"", FileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lorvane::fileKindOf(ExtOf(c.name), c.name), c.kind) << c.name;
}

TEST(FileKind, OnlyElfAndSrecHoldSeveralMemories) {
    EXPECT_TRUE(lorvane::holdsSeveralMemories(FileKind::Elf));
    EXPECT_TRUE(lorvane::holdsSeveralMemories(FileKind::Srec));
    EXPECT_FALSE(lorvane::holdsSeveralMemories(FileKind::IntelHex));
    EXPECT_FALSE(lorvane::holdsSeveralMemories(FileKind::Binary));
    EXPECT_FALSE(lorvane::holdsSeveralMemories(FileKind::Unknown));
}

}  // namespace
