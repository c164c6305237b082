// What a programming run checks before anything goes to the chip: an image
// for every memory a ticked step writes or verifies (a remembered file may
// be loaded first), fuse and lock values the user set in this window, and
// ticks a restart may not bring back. Each refusal is judged by the chip:
// 芯片擦除 is ticked, so a run that got as far as the chip would show.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/gui_sequencer/run_fixture.h"

namespace {

class RunGate : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        if (HasFatalFailure()) return;
        FastATmega8();
        bed->setFlash(0x1000, {0x12, 0x34, 0x56});
        bed->setEeprom(0x20, {0x78});
    }
    // The window again on the same settings, as the next start of the program.
    void Restart() {
        CloseFrame();
        StartFrame();
        frame->WxTimer_sys->Stop();
    }
    std::string SettingsPath() const { return ConfigHome() + "/lorvane/settings.ini"; }
    // Clicks 编程 and ticks the run to its end; the chip as it was before.
    lorvane::emu::ChipState Program() {
        const lorvane::emu::ChipState before = bed->chipState();
        dialogs.shown.clear();
        states.clear();
        Click(frame->WxBtnPrograme);
        EXPECT_TRUE(RunToIdle());
        return before;
    }
    void ExpectUntouched(const lorvane::emu::ChipState& before) {
        const lorvane::emu::ChipState after = bed->chipState();
        EXPECT_TRUE(after.flash == before.flash) << "the flash changed";
        EXPECT_TRUE(after.eeprom == before.eeprom) << "the EEPROM changed";
        EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE4, 0xD9, 0xFF}));
        EXPECT_EQ(bed->lockByte(), before.lock);
    }
    bool Completed() const {
        return !dialogs.shown.empty() && dialogs.shown.back().message == "编程操作完成！";
    }
};

// A write or verify step of a memory with no image stops the run before the
// signature check: one error box names the memory, nothing reaches the chip.
TEST_F(RunGate, AWriteOrVerifyOfAMemoryWithoutImageStopsBeforeTheChip) {
    struct Case {
        const char* name;
        wxCheckBox* USBASPFrm::*box;
        bool flashLoaded;  // the other memory's image is there
        const char* memory;
    };
    const Case cases[] = {
        {"write flash", &USBASPFrm::WxChkChipFlashBurn, false, "Flash"},
        {"verify flash", &USBASPFrm::WxChkVerifyFlash, false, "Flash"},
        {"write EEPROM", &USBASPFrm::WxChkChipEEPROMBurn, true, "EEPROM"},
        {"verify EEPROM", &USBASPFrm::WxChkVerifyEEPROM, true, "EEPROM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->FlashDataLen = 0;
        if (c.flashLoaded) LoadFlash();
        TickOptions({frame->WxChkReadID, frame->WxChkChipErasure, frame->*c.box});
        dialogs.Answer(wxID_OK);
        const lorvane::emu::ChipState before = Program();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const ShownDialog& box = dialogs.shown[0];
        EXPECT_TRUE(HasErrorIcon(box.style));
        EXPECT_EQ(box.caption, "出错了！");
        EXPECT_EQ(box.message, std::string("编程未开始：\n") + c.memory +
                                   "没有加载文件，无法写入或校验：请先加载" + c.memory + "文件。");
        EXPECT_EQ(Status(), "编程未开始");
        ExpectUntouched(before);
    }
}

// Both memories and the fuse and lock values missing: one box names them all.
TEST_F(RunGate, EverythingMissingIsNamedInOneBox) {
    TickOptions({frame->WxChkChipErasure, frame->WxChkChipFlashBurn, frame->WxChkVerifyEEPROM,
                 frame->WxChkFuseBurn, frame->WxChkChipLock});
    dialogs.Answer(wxID_OK);
    const lorvane::emu::ChipState before = Program();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const std::string& text = dialogs.shown[0].message;
    for (const char* part :
         {"Flash没有加载文件", "EEPROM没有加载文件", "熔丝位的值尚未设定", "锁定位的值尚未设定"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    ExpectUntouched(before);
}

// After a restart the label names the last file as not loaded. The run
// offers to load it (default No): a No leaves the chip as it was, a load
// that fails too, and a Yes loads it and programs it.
TEST_F(RunGate, ARememberedFileIsOfferedAndTheRunGoesOnOnlyAfterItLoaded) {
    const Bytes code = Pattern(600, 91);
    const std::string hex = MakeHex("blink.hex", {{0, code}});
    LoadThroughDialog(USBASPFrm::FLASH, hex);
    ASSERT_EQ(frame->FlashDataLen, 600);
    TickOptions({frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipFlashBurn,
                 frame->WxChkVerifyFlash});
    Restart();
    ASSERT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：blink.hex（未加载）");
    ASSERT_EQ(frame->FlashDataLen, 0);
    ASSERT_TRUE(frame->WxChkChipErasure->GetValue());
    const std::string question =
        "Flash没有加载文件，无法写入或校验。\n要加载上次使用的文件吗？\n" + hex;

    dialogs.Answer(wxID_NO);
    lorvane::emu::ChipState before = Program();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, question);
    EXPECT_TRUE(HasQuestionIcon(dialogs.shown[0].style));
    EXPECT_EQ(dialogs.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(frame->FlashDataLen, 0);
    ExpectUntouched(before);

    // The file is no HEX file any more: its load fails with its own box.
    const std::string saved = ReadFile(hex);
    std::ofstream(hex, std::ios::binary | std::ios::trunc) << "not a hex file\n";
    dialogs.Answer(wxID_YES);
    dialogs.answerWhenNoneQueued = wxID_OK;
    before = Program();
    dialogs.answerWhenNoneQueued = 0;
    EXPECT_GE(dialogs.shown.size(), 2u);
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_FALSE(Completed());
    ExpectUntouched(before);

    std::ofstream(hex, std::ios::binary | std::ios::trunc) << saved;
    dialogs.Answer(wxID_YES);
    dialogs.Answer(wxID_OK);  // 编程操作完成！
    Program();
    EXPECT_EQ(frame->FlashDataLen, 600);
    const Bytes flash = bed->flash();
    EXPECT_TRUE(std::equal(code.begin(), code.end(), flash.begin()));
    EXPECT_EQ(flash[0x1001], 0xFF) << "not erased beyond the file";
    EXPECT_TRUE(SawLabel("校验Flash...成功"));
    EXPECT_TRUE(Completed());
}

// The fuse and lock ticks do not come back with the others, neither from a
// file this version wrote nor from one that still holds them; the run after
// the start leaves the chip's fuses and lock byte as they were.
TEST_F(RunGate, TheFuseAndLockTicksAreNotRestored) {
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "file with the ticks" : "file of this version");
        TickOptions({frame->WxChkReadID, frame->WxChkFuseBurn, frame->WxChkChipLock,
                     frame->WxChkVerifyEEPROM});
        CloseFrame();
        if (oldFile) {
            std::ifstream in(SettingsPath());
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            for (const char* key : {"WriteFuses=0", "Lock=0"}) {
                const size_t at = text.find(key);
                ASSERT_NE(at, std::string::npos) << key << " in " << text;
                text[at + std::string(key).size() - 1] = '1';
            }
            std::ofstream(SettingsPath(), std::ios::trunc) << text;
        }
        StartFrame();
        frame->WxTimer_sys->Stop();
        EXPECT_TRUE(frame->WxChkReadID->GetValue());
        EXPECT_TRUE(frame->WxChkVerifyEEPROM->GetValue());
        EXPECT_FALSE(frame->WxChkFuseBurn->GetValue());
        EXPECT_FALSE(frame->WxChkChipLock->GetValue());
        frame->WxChkVerifyEEPROM->SetValue(false);
        dialogs.Answer(wxID_OK);  // 编程操作完成！
        const lorvane::emu::ChipState before = Program();
        EXPECT_TRUE(Completed());
        ExpectUntouched(before);
    }
}

// A fuse or lock step whose values the user never set in this window (only
// the device's defaults are in the editor) refuses the run. Read from the
// chip or edited, they go; another device puts the defaults back and the
// refusal with them.
TEST_F(RunGate, FuseAndLockStepsNeedValuesTheUserSet) {
    struct Case {
        const char* name;
        bool lock;          // the lock step; otherwise the fuse step
        bool readFromChip;  // set by reading; otherwise by a click on a bit
        const char* refusal;
    };
    const Case cases[] = {
        {"fuses read", false, true, "熔丝位的值尚未设定"},
        {"fuses edited", false, false, "熔丝位的值尚未设定"},
        {"lock read", true, true, "锁定位的值尚未设定"},
        {"lock edited", true, false, "锁定位的值尚未设定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bed->replaceChip("ATmega8");
        FastATmega8();
        bed->setFlash(0x1000, {0x12, 0x34, 0x56});
        SelectDevice("ATmega88");
        SelectDevice("ATmega8");
        TickOptions(
            {frame->WxChkChipErasure, c.lock ? frame->WxChkChipLock : frame->WxChkFuseBurn});
        dialogs.Answer(wxID_OK);
        lorvane::emu::ChipState before = Program();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_NE(dialogs.shown[0].message.find(c.refusal), std::string::npos)
            << dialogs.shown[0].message;
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
        ExpectUntouched(before);

        if (c.readFromChip) {
            Click(c.lock ? frame->WxBtnReadLockBit : frame->WxBtnReadFuse);
        } else {
            // The lock's LB1 bit, or EESAVE of the high fuse byte.
            wxCheckBox* bit = c.lock ? frame->WxChkLB1 : frame->WxChkFuseH3;
            Toggle(bit, false);
        }
        dialogs.Answer(wxID_OK);  // 编程操作完成！
        before = Program();
        EXPECT_TRUE(Completed()) << (dialogs.shown.empty() ? "" : dialogs.shown.back().message);
        EXPECT_FALSE(bed->chipState().flash == before.flash) << "not erased";
        if (c.lock) {
            EXPECT_EQ(bed->lockByte() & 0x3F, c.readFromChip ? 0x3F : 0x3E);
        } else {
            // Read: the chip's own bytes go back. Edited: what the editor
            // shows, the device's low byte E1 with the high byte's edit.
            const std::array<uint8_t, 3> read{0xE4, 0xD9, 0xFF}, edited{0xE1, 0xD1, 0xFF};
            EXPECT_EQ(bed->fuses(), c.readFromChip ? read : edited);
        }

        // Another device and back: the defaults again, the refusal again.
        SelectDevice("ATmega88");
        SelectDevice("ATmega8");
        bed->setFlash(0x1000, {0x12});
        dialogs.Answer(wxID_OK);
        before = Program();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_NE(dialogs.shown[0].message.find(c.refusal), std::string::npos);
        EXPECT_TRUE(bed->chipState().flash == before.flash);
    }
}

// The step label of the last run does not stay into the next; a lock byte
// that locks nothing is not reported as written.
TEST_F(RunGate, TheLabelStartsEmptyAndALockByteOfFFLocksNothing) {
    LoadFlash();
    SetFuses(0xEFD9FF);  // asks: the clock source becomes an external crystal
    TickOptions({frame->WxChkChipFlashBurn, frame->WxChkFuseBurn});
    dialogs.Answer(wxID_NO);
    dialogs.Answer(wxID_OK);  // 编程操作结束，以下步骤未成功：写熔丝位
    Program();
    ASSERT_EQ(U8(frame->WxStaProgStatus->GetLabel()), "写熔丝位...失败");

    // The user reads the lock byte of the fresh chip: FF, nothing locked.
    Click(frame->WxBtnReadLockBit);
    ASSERT_TRUE(frame->LockValueSet);
    ASSERT_EQ(frame->LockValue, 0xFF);
    const uint8_t lockBefore = bed->lockByte();
    TickOptions({frame->WxChkChipFlashBurn, frame->WxChkChipLock});
    Click(frame->WxBtnPrograme);
    EXPECT_EQ(U8(frame->WxStaProgStatus->GetLabel()), "");
    dialogs.shown.clear();
    labels.clear();
    statuses.clear();
    dialogs.Answer(wxID_OK);  // 编程操作完成！
    ASSERT_TRUE(RunToIdle());
    EXPECT_FALSE(SawLabel("写熔丝位...失败"));
    EXPECT_TRUE(SawLabel("写入Flash...完成"));
    EXPECT_FALSE(SawStatus("写锁定位成功"));
    EXPECT_EQ(Status(), "锁定位为FF，未锁定任何内容");
    EXPECT_EQ(U8(frame->WxStaProgStatus->GetLabel()), "写锁定位...未锁定任何内容");
    EXPECT_EQ(bed->lockByte(), lockBefore);
    EXPECT_TRUE(Completed());
}

// Check boxes are read as their step comes: one ticked after the start, for
// a memory without image or fuse values never set, ends the run at that step
// with nothing sent for it and nothing claimed.
TEST_F(RunGate, AStepTickedDuringTheRunWithoutItsInputEndsTheRun) {
    struct Case {
        const char* name;
        wxCheckBox* USBASPFrm::*box;
        const char* label;
        const char* lacks;
    };
    const Case cases[] = {
        {"write EEPROM", &USBASPFrm::WxChkChipEEPROMBurn, "写入EEPROM...失败",
         "EEPROM没有加载文件"},
        {"verify EEPROM", &USBASPFrm::WxChkVerifyEEPROM, "校验EEPROM...失败", "EEPROM没有加载文件"},
        {"fuses", &USBASPFrm::WxChkFuseBurn, "写熔丝位...失败", "熔丝位的值尚未设定"},
        {"lock", &USBASPFrm::WxChkChipLock, "写锁定位...失败", "锁定位的值尚未设定"},
    };
    const Bytes code = Pattern(300, 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFlash(code);
        // No erase: the EEPROM keeps its byte, so a write of it would show.
        TickOptions({frame->WxChkChipFlashBurn});
        const lorvane::emu::ChipState before = bed->chipState();
        dialogs.shown.clear();
        Click(frame->WxBtnPrograme);
        ASSERT_TRUE(TickTo(9));  // flash written, the EEPROM step next
        (frame->*c.box)->SetValue(true);
        dialogs.Answer(wxID_OK);
        ASSERT_TRUE(RunToIdle());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
        EXPECT_NE(dialogs.shown[0].message.find(c.lacks), std::string::npos)
            << dialogs.shown[0].message;
        EXPECT_FALSE(Completed());
        EXPECT_EQ(U8(frame->WxStaProgStatus->GetLabel()), c.label);
        EXPECT_FALSE(SawStatus("EEPROM写入完成"));
        EXPECT_FALSE(SawStatus("校验EEPROM成功"));
        EXPECT_FALSE(SawStatus("写熔丝成功"));
        EXPECT_FALSE(SawStatus("写锁定位成功"));
        const lorvane::emu::ChipState after = bed->chipState();
        EXPECT_TRUE(std::equal(code.begin(), code.end(), after.flash.begin()));
        EXPECT_TRUE(after.eeprom == before.eeprom);
        EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE4, 0xD9, 0xFF}));
        EXPECT_EQ(bed->lockByte(), before.lock);
    }
}

}  // namespace
