// ELF and S-record files of an avr-gcc build in the real window on the
// virtual USBasp: one load fills the flash and EEPROM images and the fuse
// editor without ticking a step; a run writes them, the fuse bytes after
// the lockout question; a file for another chip offers the switch; a file
// that cannot be used loads nothing and says why.
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "chip/fuse_word.h"
#include "emulator/state_file.h"
#include "memory/elf_file.h"
#include "tests/gui_sequencer/run_fixture.h"

namespace {

const std::string kElfDir = LORVANE_GUI_ELF;
constexpr uint32_t kFileFuses = 0xE2D9FD;  // FUSES of the program's source
constexpr uint8_t kFileLock = 0xFE;
const Bytes kFileEeprom = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6};

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class ElfWindow : public RunTest {
protected:
    std::string BedChip() const override { return "ATmega328P"; }
    std::string DeviceOnList() const override { return "ATmega328P"; }

    // avr-objcopy's flash bytes of the build, from address 0.
    Bytes FileFlash() const { return ReadBytes(kElfDir + "/run.flash.bin"); }
    // A copy of a fixture in the working directory, altered by `alter`.
    std::string Altered(const std::string& fixture, const std::string& name,
                        const std::function<void(Bytes&)>& alter) const {
        Bytes b = ReadBytes(kElfDir + "/" + fixture);
        alter(b);
        return WriteFile(name, b);
    }
    void ExpectNothingLoaded() {
        EXPECT_EQ(frame->FlashDataLen, 0);
        EXPECT_EQ(frame->EEPROMDataLen, 0);
        EXPECT_TRUE(frame->FlashFilePath.empty());
        EXPECT_TRUE(frame->EEPROMFilePath.empty());
        EXPECT_FALSE(frame->FuseValuesSet);
        EXPECT_FALSE(frame->LockValueSet);
    }
    void ExpectFileLoaded(const std::string& path) {
        const Bytes flash = FileFlash();
        ASSERT_GT(flash.size(), 100u);
        EXPECT_EQ(frame->FlashDataLen, static_cast<int>(flash.size()));
        EXPECT_TRUE(std::equal(flash.begin(), flash.end(), frame->FlashBuf.begin()));
        EXPECT_EQ(frame->FlashBuf[flash.size()], 0xFF);
        EXPECT_EQ(frame->EEPROMDataLen, 6);
        EXPECT_TRUE(std::equal(kFileEeprom.begin(), kFileEeprom.end(), frame->EEPROMBuf.begin()));
        EXPECT_EQ(U8(frame->FlashFilePath), path);
        EXPECT_EQ(U8(frame->EEPROMFilePath), path);
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_NE(U8(frame->WxStaFlashPath->GetLabel()).find(name), std::string::npos);
        EXPECT_NE(U8(frame->WxStaEEPROMPath->GetLabel()).find(name), std::string::npos);
        EXPECT_EQ(frame->FuseValue, kFileFuses);
        EXPECT_EQ(frame->LockValue, kFileLock);
        EXPECT_TRUE(frame->FuseValuesSet);
        EXPECT_TRUE(frame->LockValueSet);
    }
    // avrdude on a virtual programmer of its own, on the chip state `state`.
    int Avrdude(const std::string& state, const std::string& args) {
        const std::string cmd = "env -u LD_PRELOAD -u UMOCKDEV_DIR " + std::string(VIRTUAL_USBASP) +
                                " --timeout 120 --fast-timeouts --chip ATmega328P --state '" +
                                state + "' -- avrdude -q -q -c usbasp -p m328p -B 8 " + args +
                                " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string Hex(const std::string& path) const {
        std::string text = ReadFile(path);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
};

// The editor shows the file's bytes as set in this window; the ticks of the
// fuse and lock steps stay as the user left them, off or on.
TEST_F(ElfWindow, OneLoadFillsEveryMemoryAndTheEditorButNoTick) {
    const std::string path = kElfDir + "/run.elf";
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        SelectDevice("ATmega8");
        SelectDevice("ATmega328P");
        frame->WxChkFuseBurn->SetValue(ticked);
        frame->WxChkChipLock->SetValue(ticked);
        dialogs.shown.clear();
        LoadThroughDialog(USBASPFrm::FLASH, path);
        ASSERT_EQ(dialogs.shown.size(), 1u) << "the open dialog only";
        ExpectFileLoaded(path);
        EXPECT_EQ(frame->WxChkFuseBurn->GetValue(), ticked);
        EXPECT_EQ(frame->WxChkChipLock->GetValue(), ticked);
        EXPECT_EQ(U8(frame->WxStaticText4->GetLabel()), "低位值：E2");
        EXPECT_EQ(U8(frame->WxStaticText5->GetLabel()), "高位值：D9");
        EXPECT_EQ(U8(frame->WxStaticText6->GetLabel()), "扩展熔丝位：FD");
        EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()), "锁定位：FE");
        // The bit boxes: a tick is a 1 (E2 = 1110 0010).
        EXPECT_TRUE(frame->WxChkFuseL7->GetValue());
        EXPECT_FALSE(frame->WxChkFuseL4->GetValue());
        EXPECT_TRUE(frame->WxChkFuseL1->GetValue());
        EXPECT_FALSE(frame->WxChkLB1->GetValue());
        EXPECT_TRUE(frame->WxChkLB2->GetValue());
        EXPECT_EQ(Status(),
                  "熔丝位（低位E2 高位D9 扩展位FD）和锁定位（FE）来自文件run.elf，尚未写入芯片");
        EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 6/1024");
    }
}

// A run with every step ticked puts the file on the chip: flash, EEPROM,
// fuses (harmless ones: no question) and the lock byte; avrdude reads the
// same back.
TEST_F(ElfWindow, ARunWritesTheFilesMemoriesAndAvrdudeReadsThemBack) {
    const std::string path = kElfDir + "/run.elf";
    LoadThroughDialog(USBASPFrm::FLASH, path);
    ExpectFileLoaded(path);
    TickOptions({frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipFlashBurn,
                 frame->WxChkChipEEPROMBurn, frame->WxChkVerifyFlash, frame->WxChkVerifyEEPROM,
                 frame->WxChkFuseBurn, frame->WxChkChipLock});
    dialogs.shown.clear();
    dialogs.Answer(wxID_OK);  // the end of the run
    Click(frame->WxBtnPrograme);
    ASSERT_TRUE(RunToIdle());
    ASSERT_EQ(dialogs.shown.size(), 1u) << "no lockout question for these bytes";
    EXPECT_EQ(dialogs.shown[0].message, "编程操作完成！");

    const Bytes flash = FileFlash();
    const Bytes chipFlash = bed->flash();
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), chipFlash.begin()));
    EXPECT_EQ(chipFlash[flash.size()], 0xFF);
    const Bytes chipEeprom = bed->eeprom();
    EXPECT_TRUE(std::equal(kFileEeprom.begin(), kFileEeprom.end(), chipEeprom.begin()));
    EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE2, 0xD9, 0xFD}));
    EXPECT_EQ(bed->lockByte() & 0x3F, kFileLock & 0x3F);

    const std::string state = WorkDir() + "/m328p.state";
    ASSERT_TRUE(lorvane::emu::saveState(state, "ATmega328P", bed->chipState()));
    const std::string d = WorkDir() + "/";
    ASSERT_EQ(Avrdude(state, "-U flash:r:" + d + "flash.bin:r -U eeprom:r:" + d +
                                 "eeprom.bin:r -U lfuse:r:" + d + "l.hex:h -U hfuse:r:" + d +
                                 "h.hex:h -U efuse:r:" + d + "e.hex:h"),
              0);
    Bytes back = ReadBytes(d + "flash.bin");
    back.resize(std::max(back.size(), flash.size()), 0xFF);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), back.begin()));
    const Bytes eepromBack = ReadBytes(d + "eeprom.bin");
    ASSERT_GE(eepromBack.size(), kFileEeprom.size());
    EXPECT_TRUE(std::equal(kFileEeprom.begin(), kFileEeprom.end(), eepromBack.begin()));
    EXPECT_EQ(Hex(d + "l.hex"), "0xe2");
    EXPECT_EQ(Hex(d + "h.hex"), "0xd9");
    // avrdude reads the unused extended bits as 0: BODLEVEL 101 alone.
    EXPECT_EQ(std::strtoul(Hex(d + "e.hex").c_str(), nullptr, 16) & 0x07, 0x05u);
}

// Fuse bytes from the file that select a crystal: the run asks first, as
// for an edit; No leaves the chip's fuses, Yes writes the file's.
TEST_F(ElfWindow, RiskyFuseBytesFromTheFileAreAskedAboutFirst) {
    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "yes" : "no");
        bed->replaceChip("ATmega328P");
        const std::array<uint8_t, 3> factory = bed->fuses();
        LoadThroughDialog(USBASPFrm::FLASH, kElfDir + "/crystal.elf");
        ASSERT_EQ(frame->FuseValue, 0xFFD9FDu);
        TickOptions({frame->WxChkChipFlashBurn, frame->WxChkFuseBurn});
        dialogs.shown.clear();
        dialogs.Answer(answer);
        dialogs.Answer(wxID_OK);  // the end of the run
        Click(frame->WxBtnPrograme);
        ASSERT_TRUE(RunToIdle());
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].message.rfind("将把时钟源由内部振荡器改为", 0), 0u)
            << dialogs.shown[0].message;
        EXPECT_NE(dialogs.shown[0].style & wxNO_DEFAULT, 0);
        if (answer == wxID_YES)
            EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xFF, 0xD9, 0xFD}));
        else
            EXPECT_EQ(bed->fuses(), factory);
        const Bytes flash = bed->flash();
        EXPECT_EQ(flash[0], frame->FlashBuf[0]);
        EXPECT_NE(flash[0], 0xFF);
    }
}

// The note (or, in an S-record, the signature) names the ATmega328P while
// the ATmega8 is selected: the box offers the switch (No the default). No keeps the device and
// loads nothing; the switch changes the device as the list does and loads the file into the new
// chip's memories.
TEST_F(ElfWindow, AFileForAnotherChipOffersTheSwitch) {
    struct Case {
        std::string path;
        const char* says;  // what the box says of the file's chip
    };
    // The S-record has no note: its signature (avr-libc's .signature) names the chip.
    const Case cases[] = {
        {kElfDir + "/run.elf", "文件run.elf为atmega328p编译"},
        {WriteFile("run.srec", ReadBytes(kElfDir + "/run.srec")),
         "文件run.srec的签名1E950F是ATmega328P的"},
    };
    for (const Case& c : cases) {
        for (const int answer : {wxID_NO, wxID_YES}) {
            SCOPED_TRACE(c.path + (answer == wxID_YES ? " switch" : " keep"));
            SelectDevice("ATmega8");
            dialogs.shown.clear();
            dialogs.Answer(answer);
            frame->OpenFileAt(wxString::FromUTF8(c.path.c_str()));
            ASSERT_EQ(dialogs.shown.size(), 1u);
            const ShownDialog& box = dialogs.shown[0];
            EXPECT_EQ(box.message, std::string(c.says) +
                                       "，与选定MCU（ATmega8）不同。\n改用ATmega328P后载入该"
                                       "文件？不改用则不载入。");
            EXPECT_TRUE(HasQuestionIcon(box.style));
            EXPECT_EQ(box.style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
            if (answer == wxID_NO) {
                EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
                ExpectNothingLoaded();
                EXPECT_EQ(Status(), std::string(c.says) + "，未载入");
            } else {
                EXPECT_EQ(U8(frame->DeviceName), "ATmega328P");
                EXPECT_EQ(U8(frame->WxChoice1->GetStringSelection()), "ATmega328P");
                EXPECT_EQ(frame->FlashBuf.size(), 32768u);
                ExpectFileLoaded(c.path);
            }
        }
    }
}

// A changed ELF file is offered once, by the flash watch: its reload puts
// every memory in again, so the EEPROM watch has nothing left to ask.
TEST_F(ElfWindow, AChangedElfFileIsOfferedOnceAndReloadsEveryMemory) {
    const std::string path = WriteFile("prog.elf", ReadBytes(kElfDir + "/run.elf"));
    LoadThroughDialog(USBASPFrm::FLASH, path);
    ExpectFileLoaded(path);
    frame->WxChkReloadFlash->SetValue(true);
    frame->WxChkReloadEEPROM->SetValue(true);
    // The user's own edits, which the reload replaces.
    frame->FlashBuf[0] ^= 0xFF;
    frame->EEPROMBuf[0] = 0x00;
    frame->FuseValue = 0x62D9FF;
    const Bytes flash = FileFlash();
    const std::string again = WriteFile("again.elf", ReadBytes(kElfDir + "/run.elf"));
    ASSERT_EQ(std::rename(again.c_str(), path.c_str()), 0);
    const std::time_t later = std::time(nullptr) + 30;
    struct utimbuf t {};
    t.actime = t.modtime = later;
    ASSERT_EQ(utime(path.c_str(), &t), 0);
    dialogs.shown.clear();
    dialogs.Answer(wxID_YES);
    Tick();
    Tick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "Flash文件有更新，是否重新加载？");
    ExpectFileLoaded(path);
}

// A file that sets the low and high fuse of a chip with an extended one
// too: the editor shows them, but they do not count as set, so a run with
// 编程熔丝 ticked stops before the chip rather than write the extended
// byte's default over the chip's own.
TEST_F(ElfWindow, FuseBytesOfPartOfTheChipAreNotASetValue) {
    LoadThroughDialog(USBASPFrm::FLASH, kElfDir + "/two_fuses.elf");
    EXPECT_EQ(lorvane::fuseByteOf(frame->FuseValue, 0), 0xE2);
    EXPECT_EQ(lorvane::fuseByteOf(frame->FuseValue, 1), 0xD9);
    EXPECT_FALSE(frame->FuseValuesSet);
    EXPECT_TRUE(frame->LockValueSet);
    const std::array<uint8_t, 3> factory = bed->fuses();
    TickOptions({frame->WxChkFuseBurn});
    dialogs.shown.clear();
    dialogs.Answer(wxID_OK);
    Click(frame->WxBtnPrograme);
    ASSERT_TRUE(RunToIdle());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].message.find("熔丝位的值尚未设定"), std::string::npos)
        << dialogs.shown[0].message;
    EXPECT_EQ(bed->fuses(), factory);
}

// An ATtiny10 build with its configuration byte in .config at 0x820000:
// the code into flash, the byte into the editor as the chip's one fuse byte.
TEST_F(ElfWindow, AnAvrtinyConfigSectionLoadsIntoTheEditor) {
    SelectDevice("ATtiny10");
    dialogs.shown.clear();
    LoadThroughDialog(USBASPFrm::FLASH, kElfDir + "/tiny10_config.elf");
    ASSERT_EQ(dialogs.shown.size(), 1u) << "the open dialog only";
    EXPECT_GT(frame->FlashDataLen, 0x50);
    EXPECT_NE(frame->FlashBuf[0], 0xFF);
    EXPECT_EQ(lorvane::fuseByteOf(frame->FuseValue, 0), 0xFB);
    EXPECT_TRUE(frame->FuseValuesSet);
    EXPECT_EQ(frame->LockValue, 0xFC);
    EXPECT_EQ(frame->EEPROMDataLen, 0);
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_EQ(Status().rfind("熔丝位（低位FB）和锁定位（FC）来自文件tiny10_config.elf", 0), 0u)
        << Status();
}

// Through the EEPROM tool an ELF file gives its EEPROM data alone.
TEST_F(ElfWindow, TheEepromToolTakesOnlyTheEeprom) {
    LoadThroughDialog(USBASPFrm::EEPROM, kElfDir + "/run.elf");
    EXPECT_EQ(frame->EEPROMDataLen, 6);
    EXPECT_TRUE(std::equal(kFileEeprom.begin(), kFileEeprom.end(), frame->EEPROMBuf.begin()));
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_FALSE(frame->FuseValuesSet);
    EXPECT_FALSE(frame->LockValueSet);
}

// avr-objcopy's S-record of the same build loads as the ELF does.
TEST_F(ElfWindow, TheBuildsSrecordLoadsAsItsElf) {
    for (const char* name : {"run.srec", "run.s19", "run.mot"}) {
        SCOPED_TRACE(name);
        SelectDevice("ATmega8");
        SelectDevice("ATmega328P");
        const std::string path = WriteFile(name, ReadBytes(kElfDir + "/run.srec"));
        frame->OpenFileAt(wxString::FromUTF8(path.c_str()));
        ExpectFileLoaded(path);
    }
}

// Files that cannot be used: an error box names the fault (and the line of
// an S-record), and nothing of the window changes.
TEST_F(ElfWindow, AFileThatCannotBeUsedLoadsNothingAndSaysWhy) {
    const auto cut = [](Bytes& b) { b.resize(0x200); };
    // The signature the build stores (1E 95 0F, last byte first) made `chip`'s.
    const auto signature = [](Bytes& b, const Bytes& chip) {
        const Bytes stored = {0x0F, 0x95, 0x1E};
        const auto at = std::search(b.begin(), b.end(), stored.begin(), stored.end());
        ASSERT_NE(at, b.end());
        std::copy(chip.rbegin(), chip.rend(), at);
    };
    // The device-info note's owner "AVR" (after its type, 1) made "XVR": a
    // note of no chip.
    const auto noNote = [](Bytes& b) {
        const std::string owner("\x01\0\0\0AVR\0", 8);
        const auto at = std::search(b.begin(), b.end(), owner.begin(), owner.end());
        ASSERT_NE(at, b.end());
        at[4] = 'X';
    };
    const auto forAtmega48 = [&](Bytes& b) {
        noNote(b);
        signature(b, {0x1E, 0x92, 0x05});
    };
    const auto unknownSignature = [&](Bytes& b) {
        noNote(b);
        signature(b, {0x1E, 0xFF, 0xFE});
    };
    const auto otherName = [](Bytes& b) {
        const std::string name = "atmega328p";
        const auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
        ASSERT_NE(at, b.end());
        std::copy_n("atmega999x", 10, at);
    };
    const auto machine = [](Bytes& b) { b[18] = 40; };
    std::string srec = ReadFile(kElfDir + "/run.srec");
    // The second line's checksum turned over.
    const size_t second = srec.find('\n') + 1;
    const size_t end = srec.find('\n', second);
    const size_t sum = end - (srec[end - 1] == '\r' ? 3 : 2);
    srec[sum] = srec[sum] == '0' ? '1' : '0';
    const std::string badSrec = WriteFile("bad.srec", Bytes(srec.begin(), srec.end()));

    struct Case {
        const char* name;
        std::string device;
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"cut short", "ATmega328P", Altered("run.elf", "cut.elf", cut),
         "文件cut.elf结构有误（文件头、程序段或节超出文件，或文件不完整），未载入任何数据！"},
        {"another machine", "ATmega328P", Altered("run.elf", "arm.elf", machine),
         "文件arm.elf不是AVR的程序文件（须为32位、小端、AVR的ELF可执行文件），未载入任何数据！"},
        {"too large for the chip", "ATmega48", Altered("high.elf", "noname.elf", forAtmega48),
         "文件noname.elf在地址0x1000有数据，超出ATmega48的存储器，未载入任何数据！"},
        {"avrtiny FUSES in flash", "ATtiny10", kElfDir + "/tiny10_fuses.elf",
         "文件tiny10_fuses.elf的熔丝位或锁定位不在ATtiny10的熔丝位、锁定位地址上（地址0x"},
        {"chip not in the list", "ATmega328P", Altered("run.elf", "other.elf", otherName),
         "文件other.elf为atmega999x编译，与选定MCU（ATmega328P）不同，器件库中也没有这个芯片，"
         "未载入！"},
        {"signature of no listed chip", "ATmega328P",
         Altered("run.elf", "unknown.elf", unknownSignature),
         "文件unknown."
         "elf的签名1EFFFE，与选定MCU（ATmega328P）不同，器件库中也没有这个芯片，未载入！"},
        {"S-record checksum", "ATmega328P", badSrec,
         "文件bad.srec校验和错误，未载入任何数据！\n第2行"},
        {"not ELF", "ATmega328P", WriteFile("text.elf", Bytes{'h', 'e', 'l', 'l', 'o'}),
         "文件text.elf不是ELF文件，未载入任何数据！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectDevice("ATmega8");
        SelectDevice(c.device);
        dialogs.shown.clear();
        dialogs.Answer(wxID_OK);
        frame->OpenFileAt(wxString::FromUTF8(c.path.c_str()));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message.rfind(c.message, 0), 0u) << dialogs.shown[0].message;
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
        EXPECT_EQ(U8(frame->DeviceName), c.device);
        ExpectNothingLoaded();
    }
}

}  // namespace
